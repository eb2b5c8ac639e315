// Headless Chromium driven through its DevTools protocol over --remote-debugging-pipe:
// nothing but node and the browser, no network port and no downloaded browser.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The browser binary: CHROMIUM when set, else Debian's.
export function chromiumPath() {
  for (const p of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && fs.existsSync(p)) return p;
  }
  return null;
}

export class Browser {
  static async launch() {
    const exe = chromiumPath();
    if (!exe) throw new Error('no chromium');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'site-browser-'));
    const child = spawn(exe, [
      '--headless=new', '--remote-debugging-pipe', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--no-default-browser-check', '--disable-extensions', '--disable-background-networking',
      '--autoplay-policy=no-user-gesture-required', '--mute-audio', '--hide-scrollbars',
      '--font-render-hinting=none', '--force-color-profile=srgb', `--user-data-dir=${profile}`, 'about:blank',
    ], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
      // A group of its own, so that its helper processes go with it and none writes into the
      // profile while it is removed.
      detached: true,
      // The browser's own scratch folders go into the profile, which goes when it closes.
      env: { ...process.env, TMPDIR: profile },
    });
    const b = new Browser(child, profile);
    await b.send('Target.setDiscoverTargets', { discover: false });
    return b;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = '';
    child.stderr.on('data', (d) => { this.stderr += d; });
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.receive(message);
      }
    });
    this.closed = new Promise((resolve) => child.on('exit', resolve));
  }

  receive(m) {
    if (m.id && this.waiting.has(m.id)) {
      const { resolve, reject, method } = this.waiting.get(m.id);
      this.waiting.delete(m.id);
      if (m.error) reject(new Error(`${method}: ${m.error.message}`));
      else resolve(m.result);
      return;
    }
    for (const l of this.listeners) l(m);
  }

  send(method, params = {}, sessionId) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject, method }));
  }

  // A new tab of the given size, attached and with its page, console and log events on.
  async newPage(width, height) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    this.listeners.push((m) => { if (m.sessionId === sessionId) page.event(m); });
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Log.enable');
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: width < 600 });
    return page;
  }

  async close() {
    try { await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]); } catch { /* gone */ }
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    await this.closed;
    try { process.kill(-this.child.pid, 'SIGKILL'); } catch { /* the group is gone */ }
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 50 });
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.errors = [];      // console errors, uncaught exceptions, failed loads
    this.handlers = new Map();
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  event(m) {
    if (m.method === 'Runtime.exceptionThrown') {
      const d = m.params.exceptionDetails;
      this.errors.push(`exception: ${d.exception?.description ?? d.text}`);
    } else if (m.method === 'Runtime.consoleAPICalled' && (m.params.type === 'error' || m.params.type === 'assert')) {
      this.errors.push(`console.${m.params.type}: ${m.params.args.map((a) => a.value ?? a.description).join(' ')}`);
    } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') {
      this.errors.push(`log: ${m.params.entry.text} ${m.params.entry.url ?? ''}`);
    }
    const h = this.handlers.get(m.method);
    if (h) { this.handlers.delete(m.method); h(m.params); }
  }

  once(method) { return new Promise((resolve) => this.handlers.set(method, resolve)); }

  async goto(url) {
    const loaded = this.once('Page.loadEventFired');
    await this.send('Page.navigate', { url });
    await loaded;
  }

  // The value of a JavaScript expression (awaited when it is a promise).
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Waits until the expression is true (one that throws, as during a navigation, is not
  // yet); returns the milliseconds it took.
  async until(expression, timeout = 20000) {
    const start = Date.now();
    for (;;) {
      if (await this.eval(`(() => { try { return !!(${expression}); } catch (e) { return false; } })()`)) return Date.now() - start;
      if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((r) => setTimeout(r, 10));
    }
  }

  async key(key, code = key, keyCode = 0, text) {
    const base = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await this.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', ...base, ...(text ? { text } : {}) });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  }

  async type(text) {
    for (const ch of text) await this.send('Input.dispatchKeyEvent', { type: 'char', text: ch });
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: false });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  async close() { await this.browser.send('Target.closeTarget', { targetId: this.targetId }); }
}

// The SDL window: the picture at 4:3, scaled by whole numbers where it fits, the host
// mouse mapped back to screen pixels, host keys turned into what a German DOS keyboard
// gives.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "pc/host/drivers.h"
#include "pc/io/input.h"
#include "pc/io/keymap.h"
#include "pc/machine.h"
#include "pc/settings.h"
#include "pc/io/frame.h"

namespace pc {

namespace {

constexpr char NO_DISPLAY[] =
    "no display (set DISPLAY or WAYLAND_DISPLAY, or run headless with PC_VIDEO=headless and a PC_SCRIPT)";

// Keys that SDL reports without text: (char, scan) plain, then with Shift, Ctrl, Alt.
struct SpecialKey {
    SDL_Keycode code;
    BiosKey plain, shift, ctrl, alt;
};
constexpr SpecialKey SPECIAL[] = {
    {SDLK_RETURN, {13, 0x1C}, {13, 0x1C}, {10, 0x1C}, {0, 0x1C}},
    {SDLK_KP_ENTER, {13, 0x1C}, {13, 0x1C}, {10, 0x1C}, {0, 0x1C}},
    {SDLK_ESCAPE, {27, 0x01}, {27, 0x01}, {27, 0x01}, {0, 0x01}},
    {SDLK_BACKSPACE, {8, 0x0E}, {8, 0x0E}, {127, 0x0E}, {0, 0x0E}},
    {SDLK_TAB, {9, 0x0F}, {0, 0x0F}, {0, 0x94}, {0, 0xA5}},
    {SDLK_UP, {0, 0x48}, {0, 0x48}, {0, 0x8D}, {0, 0x98}},
    {SDLK_DOWN, {0, 0x50}, {0, 0x50}, {0, 0x91}, {0, 0xA0}},
    {SDLK_LEFT, {0, 0x4B}, {0, 0x4B}, {0, 0x73}, {0, 0x9B}},
    {SDLK_RIGHT, {0, 0x4D}, {0, 0x4D}, {0, 0x74}, {0, 0x9D}},
    {SDLK_PAGEUP, {0, 0x49}, {0, 0x49}, {0, 0x84}, {0, 0x99}},
    {SDLK_PAGEDOWN, {0, 0x51}, {0, 0x51}, {0, 0x76}, {0, 0xA1}},
    {SDLK_HOME, {0, 0x47}, {0, 0x47}, {0, 0x77}, {0, 0x97}},
    {SDLK_END, {0, 0x4F}, {0, 0x4F}, {0, 0x75}, {0, 0x9F}},
    {SDLK_INSERT, {0, 0x52}, {0, 0x52}, {0, 0x92}, {0, 0xA2}},
    {SDLK_DELETE, {0, 0x53}, {0, 0x53}, {0, 0x93}, {0, 0xA3}},
    {SDLK_F11, {0, 0x85}, {0, 0x87}, {0, 0x89}, {0, 0x8B}},
    {SDLK_F12, {0, 0x86}, {0, 0x88}, {0, 0x8A}, {0, 0x8C}},
};

// The keypad's cursor block when Num Lock is off.
constexpr std::pair<SDL_Keycode, SDL_Keycode> KEYPAD[] = {
    {SDLK_KP_8, SDLK_UP},     {SDLK_KP_2, SDLK_DOWN},     {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},  {SDLK_KP_9, SDLK_PAGEUP},   {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_7, SDLK_HOME},   {SDLK_KP_1, SDLK_END},      {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

bool ctrl_held(Uint16 mod) { return (mod & KMOD_CTRL) && !(mod & KMOD_RALT) && !(mod & KMOD_MODE); }
bool alt_held(Uint16 mod) { return (mod & KMOD_LALT) != 0; }

class SdlBackend final : public Backend {
public:
    ~SdlBackend() override {
        graphics_off();
        if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool graphics_on(std::string& why) override {
        if (window_) return true;
        if (!video_started_) {
            // Without a display SDL's own drivers would each print their complaint before it
            // settles for one that shows nothing: a display is looked for first.
            const auto set = [](const char* name) { const char* v = SDL_getenv(name); return v && *v; };
            if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
                why = NO_DISPLAY;
                return false;
            }
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C is the machine's
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                why = SDL_GetError();
                return false;
            }
            video_started_ = true;
            const char* driver = SDL_GetCurrentVideoDriver();
            if (!SDL_getenv("SDL_VIDEODRIVER") && driver &&
                (!SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy"))) {
                why = NO_DISPLAY;
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                video_started_ = false;
                return false;
            }
        }
        const int scale = window_scale();
        window_ = SDL_CreateWindow(program_name(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   SCREEN_W * scale, SCREEN_H * scale, SDL_WINDOW_RESIZABLE);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, SCREEN_W, SCREEN_H);
        if (!texture_) {
            why = SDL_GetError();
            graphics_off();
            return false;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        SDL_SetWindowMinimumSize(window_, SCREEN_W / 2, SCREEN_H / 2);
        SDL_ShowCursor(SDL_DISABLE);  // the driver's pointer is drawn in the picture
        SDL_StartTextInput();
        host_fd_ = connection_fd(window_);
        return true;
    }

    void graphics_off() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        has_frame_ = false;
        host_fd_ = -1;
    }

    void pump(uint64_t wait_ns) override {
        if (!window_) {
            if (wait_ns) wait_for_host(-1, wait_ns);
            return;
        }
        SDL_Event e;
        Uint64 now = SDL_GetTicks64();
        if (host_fd_ >= 0 && !wait_ns && !must_pump_ && now == last_look_) {
            // A program polls its input thousands of times a second: the display connection
            // is looked at once a millisecond at most.
            if (needs_redraw_) draw();
            return;
        }
        if (host_fd_ >= 0) {
            // Reading the display connection is what costs: only when it has something,
            // after a frame (drawing may have queued events) and now and then for SDL's
            // own events. Before a wait everything queued is read, so that the wait sees
            // only what is new.
            if (wait_ns && (must_pump_ || now - last_pump_ >= 16) && pump_all(now)) wait_ns = 0;
            const bool readable = wait_for_host(host_fd_, wait_ns ? until_late_release(wait_ns) : 0);
            now = SDL_GetTicks64();
            if (readable || must_pump_ || now - last_pump_ >= 16) pump_all(now);
        } else if (wait_ns ? SDL_WaitEventTimeout(&e, sdl_wait_ms(wait_ns)) : SDL_PollEvent(&e)) {
            do handle(e);
            while (SDL_PollEvent(&e));
        }
        last_look_ = SDL_GetTicks64();
        late_releases();
        if (needs_redraw_) draw();
    }

    bool shows_frames() const override { return window_ != nullptr; }

    void present(const uint32_t* rgb) override {
        if (!texture_) return;
        SDL_UpdateTexture(texture_, nullptr, rgb, SCREEN_W * static_cast<int>(sizeof(uint32_t)));
        has_frame_ = true;
        draw();
    }

private:
    // True when there was an event.
    bool pump_all(Uint64 now) {
        must_pump_ = false;
        last_pump_ = now;
        SDL_Event e;
        bool any = false;
        while (SDL_PollEvent(&e)) {
            handle(e);
            any = true;
        }
        return any;
    }

    // A wait ends when a held-back release falls due.
    uint64_t until_late_release(uint64_t wait_ns) const {
        const Uint64 now = SDL_GetTicks64();
        for (Uint64 due : release_due_)
            if (due) wait_ns = std::min<uint64_t>(wait_ns, due > now ? (due - now) * 1000000 : 0);
        return wait_ns;
    }

    // SDL's own wait, where the display connection cannot be watched: in milliseconds, and
    // at most 50, since a close signal does not end it.
    int sdl_wait_ms(uint64_t wait_ns) const {
        return static_cast<int>(std::clamp<uint64_t>(until_late_release(wait_ns) / 1000000, 1, 50));
    }

    // The file descriptor of the display connection, to wait on; -1 where SDL's own
    // waiting has to do.
    static int connection_fd(SDL_Window* window) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
        if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
        return -1;
    }

    static int window_scale() {
        if (settings().scale > 0) return settings().scale;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
        // Leave room for the window's frame and title bar.
        const int fit = std::min((usable.w - 16) / SCREEN_W, (usable.h - 48) / SCREEN_H);
        return std::max(1, fit);
    }

    // Where the picture lies in the window: 4:3, whole-number scale when it fits,
    // otherwise as large as fits; centred, the rest black.
    SDL_Rect picture_rect() const {
        int w = SCREEN_W, h = SCREEN_H;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        const int whole = std::min(w / SCREEN_W, h / SCREEN_H);
        SDL_Rect r;
        if (whole >= 1) {
            r.w = SCREEN_W * whole;
            r.h = SCREEN_H * whole;
        } else if (w * SCREEN_H <= h * SCREEN_W) {
            r.w = w;
            r.h = w * SCREEN_H / SCREEN_W;
        } else {
            r.h = h;
            r.w = h * SCREEN_W / SCREEN_H;
        }
        r.x = (w - r.w) / 2;
        r.y = (h - r.h) / 2;
        return r;
    }

    void draw() {
        needs_redraw_ = false;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (has_frame_) {
            const SDL_Rect r = picture_rect();
            SDL_RenderCopy(renderer_, texture_, nullptr, &r);
        }
        SDL_RenderPresent(renderer_);
        must_pump_ = true;
    }

    void pointer_moved(int wx, int wy) {
        // Window coordinates to output pixels (they differ on high-density screens).
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        const SDL_Rect r = picture_rect();
        const int ox = wx * ow / std::max(ww, 1), oy = wy * oh / std::max(wh, 1);
        const int x = std::clamp((ox - r.x) * SCREEN_W / std::max(r.w, 1), 0, SCREEN_W - 1);
        const int y = std::clamp((oy - r.y) * SCREEN_H / std::max(r.h, 1), 0, SCREEN_H - 1);
        mouse_host_position(x, y);
    }

    // The old programs see a click only while they find the button held in a poll, and a
    // pass of a main loop polls a dozen controls. A tap on a touchpad delivers press and
    // release at once, so a release follows its press only after MIN_PRESS_MS.
    static constexpr Uint64 MIN_PRESS_MS = 60;

    void button(Uint8 which, bool down) {
        const int bit = which == SDL_BUTTON_LEFT ? 1 : which == SDL_BUTTON_RIGHT ? 2 : 0;
        if (!bit) return;
        const int i = bit - 1;
        const Uint64 now = SDL_GetTicks64();
        if (down) {
            pressed_at_[i] = now;
            release_due_[i] = 0;
            buttons_ |= bit;
        } else if (now - pressed_at_[i] < MIN_PRESS_MS) {
            release_due_[i] = pressed_at_[i] + MIN_PRESS_MS;
            return;
        } else {
            buttons_ &= ~bit;
        }
        mouse_host_buttons(buttons_);
    }

    void late_releases() {
        const Uint64 now = SDL_GetTicks64();
        for (int i = 0; i < 2; ++i)
            if (release_due_[i] && now >= release_due_[i]) {
                release_due_[i] = 0;
                buttons_ &= ~(i + 1);
                mouse_host_buttons(buttons_);
            }
    }

    void text(const char* utf8) {
        if (combination_) {  // the key down that typed it gave its combination already
            combination_ = false;
            return;
        }
        for (std::string_view s = utf8; !s.empty();) {
            const uint32_t cp = utf8_next(s);
            const uint8_t ch = cp == UINT32_MAX ? 0 : unicode_to_cp437(cp);
            if (ch == 0) continue;
            const BiosKey k = key_for_char(ch);
            key_push(k.ch, k.scan);
        }
    }

    void key_down(const SDL_KeyboardEvent& e) {
        const Uint16 mod = e.keysym.mod;
        // Text follows the key down that typed it. The modifiers are the key down's own:
        // the ones of the moment may already be released when a batch of events is read.
        combination_ = alt_held(mod) || ctrl_held(mod);
        SDL_Keycode code = e.keysym.sym;
        if (!(mod & KMOD_NUM))
            for (const auto& [pad, cursor] : KEYPAD)
                if (code == pad) code = cursor;
        for (const SpecialKey& k : SPECIAL) {
            if (k.code != code) continue;
            const BiosKey b = alt_held(mod) ? k.alt : ctrl_held(mod) ? k.ctrl
                              : (mod & KMOD_SHIFT) ? k.shift : k.plain;
            key_push(b.ch, b.scan);
            return;
        }
        if (code >= SDLK_F1 && code <= SDLK_F10) {
            const int n = static_cast<int>(code - SDLK_F1);
            const int base = alt_held(mod) ? 0x68 : ctrl_held(mod) ? 0x5E
                             : (mod & KMOD_SHIFT) ? 0x54 : 0x3B;
            key_push(0, static_cast<uint8_t>(base + n));
            return;
        }
        // Letters with Ctrl give the control characters, with Alt their scan code alone.
        if (code >= SDLK_a && code <= SDLK_z && (ctrl_held(mod) || alt_held(mod))) {
            const BiosKey letter = key_for_char(static_cast<uint8_t>(code));
            if (alt_held(mod)) key_push(0, letter.scan);
            else key_push(static_cast<uint8_t>(code - SDLK_a + 1), letter.scan);
        }
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            request_close();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) request_close();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                needs_redraw_ = true;
            break;
        case SDL_MOUSEMOTION:
            pointer_moved(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            pointer_moved(e.button.x, e.button.y);
            button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_TEXTINPUT:
            text(e.text.text);
            break;
        case SDL_KEYDOWN:
            key_down(e.key);
            break;
        default:
            break;
        }
    }

    bool video_started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool has_frame_ = false;
    bool combination_ = false;  // the latest key down was an Alt or Ctrl combination
    bool needs_redraw_ = false;
    int buttons_ = 0;
    Uint64 last_look_ = 0;  // ms of the last look at the display connection
    Uint64 pressed_at_[2] = {0, 0};
    Uint64 release_due_[2] = {0, 0};  // 0: no release waiting
    int host_fd_ = -1;
    bool must_pump_ = true;
    Uint64 last_pump_ = 0;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() { return std::make_unique<SdlBackend>(); }

}  // namespace pc

// Scripted input (PC_SCRIPT): a user's keys, pointer moves, clicks and screenshots,
// fed through the BIOS queue and the mouse driver from the program's own input polls.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/io/frame.h"
#include "pc/clock.h"
#include "pc/hw/keyboard.h"
#include "pc/io/keymap.h"
#include "pc/machine_internal.h"
#include "pc/hw/mouse.h"
#include "pc/screen.h"

namespace pc {

namespace {

// Times in this file are now_ns times in nanoseconds; scripts give milliseconds.
constexpr uint64_t NS_PER_MS = 1000000;
constexpr uint64_t KEY_PAUSE_NS = 20 * NS_PER_MS;   // a typist's pace
constexpr uint64_t CLICK_HOLD_MS = 30;
constexpr uint64_t STILL_WAITING_NS = 10000 * NS_PER_MS;

// One step of the script. A line may become several: `type ab` gives two Key commands, `click`
// gives four commands.
struct Command {
    enum Kind { Wait, Move, Press, Release, Key, Shot, Close } kind;
    explicit Command(Kind k) : kind(k) {}
    int line = 0;
    long a = 0, b = 0;  // wait: ms; move: x, y; press/release: button bit
    BiosKey key;
    std::string file;
};

struct ScriptState {
    bool active = false;
    std::string name;
    std::string start_dir;  // where the program was started: shot paths are relative to it
    std::vector<Command> commands;
    // Commands before this index have run. The one at it runs once now_ns reaches due_ns, which
    // starts at 0 so the first is due at once.
    size_t next = 0;
    uint64_t due_ns = 0;
    // Buttons held now, as bits: 1 left, 2 right.
    int buttons = 0;
    bool ended = false;
    uint64_t ended_ns = 0;
};

ScriptState script;

// Returns nothing, so parse_line can report and leave in one statement; the lines after it are
// still read.
void complain(int line, const std::string& what) {
    std::fprintf(stderr, "pc: script %s line %d: %s; line skipped\n", script.name.c_str(), line,
                 what.c_str());
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the first word; `rest` keeps what follows the one blank after it.
std::string_view first_word(std::string_view line, std::string_view& rest) {
    size_t end = 0;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    std::string_view word = line.substr(0, end);
    // Exactly one blank is dropped, so `type` followed by two blanks and "hi" types a blank, then
    // "hi".
    rest = end < line.size() ? line.substr(end + 1) : std::string_view{};
    return word;
}

// Outside `key` and `type`, a '#' after a blank starts a comment.
std::string_view strip_comment(std::string_view s) {
    // A '#' inside a word stays: "a#b.png # note" becomes "a#b.png ". At index 0 it counts as
    // well, since first_word has already taken the blank before it.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(s[i - 1]))))
            return s.substr(0, i);
    return s;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::string_view rest;
    // Trimming before each word means runs of blanks give no empty words.
    for (s = trim(s); !s.empty(); s = trim(rest)) out.push_back(first_word(s, rest));
    return out;
}

bool to_number(std::string_view s, long min, long max, long& out) {
    // Nine characters, a minus sign included, keep the value below 1000000000, so the sum cannot
    // overflow even a 32-bit long. `out` is written only on success.
    if (s.empty() || s.size() > 9) return false;
    long v = 0;
    bool negative = s.front() == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < min || v > max) return false;
    out = v;
    return true;
}

// Ignores case in `a` only, so `b` must be given in lower case. Both must end together: "clic"
// does not match "click".
bool same_word(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return i == a.size() && !b[i];
}

// A character of the script (UTF-8) as the key that types it.
bool char_key(std::string_view& text, BiosKey& key) {
    const uint32_t cp = utf8_next(text);
    // Text that does not decode and characters without a code page 437 equivalent both end as 0,
    // which is refused and leaves `key` untouched.
    const uint8_t ch = cp == UINT32_MAX ? 0 : unicode_to_cp437(cp);
    if (ch == 0) return false;
    key = key_for_char(ch);
    return true;
}

void parse_line(std::string_view line, int number, std::vector<Command>& out) {
    // std::getline removes only the newline; the carriage return of a CRLF file would otherwise be
    // typed by `type`.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only leading blanks go, because trailing ones belong to the text of `type`.
    std::string_view start = line;
    while (!start.empty() && std::isspace(static_cast<unsigned char>(start.front())))
        start.remove_prefix(1);
    if (start.empty() || start.front() == '#') return;
    std::string_view rest;
    const std::string_view verb = first_word(start, rest);
    auto add = [&](Command c) {
        c.line = number;
        out.push_back(std::move(c));
    };

    if (same_word(verb, "type")) {
        // Collected first and added at the end, so a line with one character that cannot be typed
        // adds no keys at all.
        std::vector<Command> keys;
        for (std::string_view text = rest; !text.empty();) {
            Command c{Command::Key};
            if (!char_key(text, c.key)) return complain(number, "a character of the text cannot be typed");
            keys.push_back(c);
        }
        for (Command& c : keys) add(c);
        return;
    }
    if (same_word(verb, "key")) {
        std::string_view name = trim(rest);
        Command c{Command::Key};
        // Key names come before single characters. The text is not stripped of comments, so `key
        // #` is the '#' key.
        if (key_for_name(name, c.key)) return add(c);
        // A copy, since char_key consumes what it reads: `name` stays whole for the message, and
        // an empty `text` afterwards proves there was just one character.
        std::string_view text = name;
        if (!name.empty() && char_key(text, c.key) && text.empty()) return add(c);
        return complain(number, "unknown key '" + std::string(name) + "'");
    }
    if (same_word(verb, "shot")) {
        // The whole rest is the name, so it may contain blanks: "my shot.png # note" gives "my
        // shot.png".
        const std::string_view file = trim(strip_comment(rest));
        if (file.empty()) return complain(number, "shot needs a file name");
        Command c{Command::Shot};
        c.file = std::string(file);
        return add(c);
    }

    const std::vector<std::string_view> args = words(strip_comment(rest));
    if (same_word(verb, "close")) {  // the window's close button
        if (!args.empty()) return complain(number, "close takes nothing");
        return add(Command{Command::Close});
    }
    if (same_word(verb, "wait")) {
        Command c{Command::Wait};
        if (args.size() != 1 || !to_number(args[0], 0, 100000000, c.a))
            return complain(number, "wait needs a number of milliseconds");
        return add(c);
    }
    if (same_word(verb, "move") || same_word(verb, "click")) {
        Command move{Command::Move};
        if (args.size() != 2 || !to_number(args[0], -32768, 32767, move.a) ||
            !to_number(args[1], -32768, 32767, move.b))
            return complain(number, std::string(verb) + " needs X and Y");
        add(move);
        if (same_word(verb, "click")) {
            // `click 10 20` becomes Move 10,20, Press 1, Wait 30, Release 1. The wait keeps the
            // button down over several input polls, so the program can notice it.
            Command press{Command::Press}, hold{Command::Wait}, release{Command::Release};
            press.a = release.a = 1;
            hold.a = CLICK_HOLD_MS;
            add(press);
            add(hold);
            add(release);
        }
        return;
    }
    if (same_word(verb, "press") || same_word(verb, "release")) {
        Command c{same_word(verb, "press") ? Command::Press : Command::Release};
        // Without an argument the left button is meant.
        if (args.empty() || (args.size() == 1 && same_word(args[0], "left"))) c.a = 1;
        else if (args.size() == 1 && same_word(args[0], "right")) c.a = 2;
        else return complain(number, "the button is left or right");
        return add(c);
    }
    complain(number, "unknown command '" + std::string(verb) + "'");
}

std::string resolve(const std::string& file) {
    // `file` must not be empty, which parse_line ensures for `shot`. With no known start folder
    // the name is used as it is.
    if (file.front() == '/' || script.start_dir.empty()) return file;
    return script.start_dir + "/" + file;
}

// Runs one command if its time has come; false when the script must wait.
bool step(uint64_t now) {
    // The caller must have checked that `next` is below the number of commands.
    const Command& c = script.commands[script.next];
    switch (c.kind) {
    case Command::Wait:
        // Counted from the poll that runs it, not from when it was due: a `wait 100` run at 1003
        // ms ends at 1103 ms, so late polls push back all that follows.
        script.due_ns = now + static_cast<uint64_t>(c.a) * NS_PER_MS;
        break;
    case Command::Move:
        mouse_host_position(static_cast<int>(c.a), static_cast<int>(c.b));
        break;
    case Command::Press:
        // The driver gets the full set of held buttons: right pressed while left is down gives 3,
        // and releasing left then leaves 2.
        script.buttons |= static_cast<int>(c.a);
        mouse_host_buttons(script.buttons);
        break;
    case Command::Release:
        script.buttons &= ~static_cast<int>(c.a);
        mouse_host_buttons(script.buttons);
        break;
    case Command::Key:
        // `next` stays put, so the same key is tried again at the next poll, and scripted keys
        // never pile up in the queue.
        if (key_queue_length() > 0) return false;  // the program has not taken the last one
        key_push(c.key.ch, c.key.scan);
        script.due_ns = now + KEY_PAUSE_NS;
        break;
    case Command::Close:
        // Only sets a flag. poll_host looks at it before it feeds the script, so the close runs at
        // the following poll.
        request_close();
        break;
    case Command::Shot:
        // A failed screenshot is reported, but the script goes on.
        if (!screenshot(resolve(c.file).c_str()))
            std::fprintf(stderr, "pc: script %s line %d: cannot write %s\n", script.name.c_str(),
                         c.line, c.file.c_str());
        break;
    }
    ++script.next;
    return true;
}

}  // namespace

void script_open(const char* path) {
    script = ScriptState{};
    script.name = path;
    // With a null buffer getcwd allocates the string itself, so it must be freed here. If it
    // fails, start_dir stays empty.
    if (char* cwd = getcwd(nullptr, 0)) {
        script.start_dir = cwd;
        std::free(cwd);
    }
    // A script is a file that ends: a folder holds no steps, a device such as /dev/zero
    // would be read for ever. A named pipe ends when its writer closes it.
    struct stat st;
    // Checked before opening, since merely opening some devices has effects. `kind` is null when
    // the path may be read, else it holds the reason for the message.
    const char* kind = stat(path, &st) != 0       ? std::strerror(errno)
                       : S_ISDIR(st.st_mode)      ? "is a folder, not a script"
                       : S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) ? nullptr
                                                   : "is a device, not a script";
    std::ifstream in;
    if (!kind) {
        in.open(path, std::ios::binary);
        if (!in) kind = std::strerror(errno);
    }
    if (kind) {
        std::fprintf(stderr, "pc: cannot open the script %s (PC_SCRIPT): %s\n", path, kind);
        std::exit(2);
    }
    std::string line;
    // Blank and comment lines are counted too, so the numbers in messages match the file.
    for (int number = 1; std::getline(in, line); ++number) parse_line(line, number, script.commands);
    // The loop ends at the end of the file and on a read error alike; only bad() tells them apart,
    // and half a script must not run.
    if (in.bad()) {
        std::fprintf(stderr, "pc: cannot read the script %s (PC_SCRIPT)\n", path);
        std::exit(2);
    }
    script.active = true;
}

void script_close() { script = ScriptState{}; }

void script_feed(bool idle) {
    if (!script.active) return;
    uint64_t now = now_ns();
    // `now` is read once for the whole loop. Moves and button changes run back to back, while a
    // key or a wait above 0 sets due_ns past `now` and stops the loop until a later poll.
    while (script.next < script.commands.size() && now >= script.due_ns && step(now)) {
    }
    // A wait or key pause at the end must pass first, so a closing `wait 500` delays the end by
    // 500 ms.
    if (!script.ended && script.next == script.commands.size() && now >= script.due_ns) {
        script.ended = true;
        script.ended_ns = now;
    }
    // Only an idle poll can end the program here, 10 seconds or more after the script ended.
    // Status 3 sets this apart from a script that could not be read, which exits with 2.
    if (script.ended && idle && now - script.ended_ns >= STILL_WAITING_NS) {
        std::fprintf(stderr, "pc: script ended, program still waiting for input\n");
        std::exit(3);
    }
}

uint64_t script_next_due_ns() {
    if (!script.active) return UINT64_MAX;
    // May lie in the past while a key waits for the queue to empty, so callers must compare it
    // with now_ns before subtracting, as quiet_wait_ns does.
    if (!script.ended) return script.due_ns;
    return script.ended_ns + STILL_WAITING_NS;
}

}  // namespace pc

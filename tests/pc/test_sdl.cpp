// The SDL window on SDL's offscreen driver: events are pushed as the host would send them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "pc/hw/keyboard.h"
#include "pc/machine.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"
#include "tests/pc/pc_env.h"

namespace {

bool closed = false;
void on_close() { closed = true; }

class SdlWindow : public ::testing::Test {
protected:
    pc_test::ScopedEnv env{{{"PC_VIDEO", "sdl"}, {"PC_CLOCK", "virtual"}, {"PC_SCALE", "2"}}};
    SDL_Window* window = nullptr;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        pc::boot("sdltest");
        pc::key_reset();
        pc::mouse_reset();
#if defined(__SANITIZE_ADDRESS__)
        // The libraries SDL loads for its renderer and its event sources keep some memory
        // to the end of the program.
        __lsan_disable();
#endif
        ASSERT_EQ(pc::graph_open(), 0);
        for (Uint32 id = 1; id < 100 && !window; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        pc::graph_close();
        pc::set_close_handler(nullptr);
        pc::shutdown();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        unsetenv("SDL_VIDEODRIVER");
        pc::key_reset();
        pc::mouse_reset();
    }

    static void key_down(SDL_Keycode code, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    void motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        pc::kbhit();
    }
    static pc::MouseRegs position() {
        pc::MouseRegs r;
        r.ax = 3;
        pc::int33(r);
        return r;
    }
    // Every key the queue holds, as character and, for extended keys, scan code.
    static std::vector<int> keys() {
        std::vector<int> v;
        while (pc::kbhit()) v.push_back(pc::getch());
        return v;
    }
};

TEST_F(SdlWindow, TitledWithTheProgramAndScaled) {
    EXPECT_STREQ(SDL_GetWindowTitle(window), "sdltest");
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
}

TEST_F(SdlWindow, GermanCharactersArriveAsCodePageBytes) {
    key_down(SDLK_a, KMOD_NONE);
    text("a");
    text("\xC3\xA4");  // ä
    text("\xC3\x9F");  // ß
    text("\xC2\xA7");  // §, Shift+3
    key_down(SDLK_UP, KMOD_NONE);
    key_down(SDLK_F9, KMOD_NONE);
    EXPECT_EQ(keys(), (std::vector<int>{'a', 0x84, 0xE1, 0x15, 0, 0x48, 0, 0x43}));
}

// The modifiers of a key down count, not those of the moment its text is read: a quick
// Alt+A whose Alt is already up when the events are read must not type an "a" as well.
TEST_F(SdlWindow, AltAndCtrlCombinationsTypeNoText) {
    key_down(SDLK_a, KMOD_LALT);
    text("a");
    key_down(SDLK_x, KMOD_LCTRL);
    text("x");
    key_down(SDLK_b, KMOD_NONE);
    text("b");
    EXPECT_EQ(keys(), (std::vector<int>{0, 0x1E, 0x18, 'b'}));
}

TEST_F(SdlWindow, PointerMapsThroughTheLetterboxedPicture) {
    motion(200, 100);  // scale 2: screen pixel (100, 50)
    EXPECT_EQ(position().cx, 100);
    EXPECT_EQ(position().dx, 50);

    SDL_SetWindowSize(window, 600, 400);  // too small for a whole scale: 533 x 400 at x 33
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&e);
    motion(300, 200);
    EXPECT_EQ(position().cx, 320);
    EXPECT_EQ(position().dx, 240);
    motion(10, 0);  // on the black bar: the screen's edge
    EXPECT_EQ(position().cx, 0);
    EXPECT_EQ(position().dx, 0);
}

TEST_F(SdlWindow, ClosingTheWindowRunsTheProgramsWayOut) {
    closed = false;
    pc::set_close_handler(on_close);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
    pc::kbhit();
    EXPECT_TRUE(closed);
}

}  // namespace

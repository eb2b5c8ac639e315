// Scripted users for the dialog tests and the fixture that checks the far heap comes back.
#include "test_dialog_support.h"

#include <cstdio>
#include <cstdlib>

#include "pc/devices.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"

namespace dlgtest {

namespace {
constexpr uint64_t MS = 1000000;
}

Nutzer::Nutzer(unsigned notbremse_ms) : zeit_ns_(pc::now_ns()) {
    const uint64_t bremse = zeit_ns_ + notbremse_ms * MS;
    taten_.push_back({bremse, [] {
                          std::fprintf(stderr, "dialog test: the dialog never ended\n");
                          std::abort();
                      }});
    // The playback devices attach themselves at their first use (the bell is one) and
    // take the clock's tick source then; attached first, they leave ours alone.
    pc::playback_devices_start();
    pc::set_tick_source(this);
}

Nutzer::~Nutzer() { pc::set_tick_source(nullptr); }

Nutzer& Nutzer::warte(unsigned ms) {
    zeit_ns_ += ms * MS;
    return *this;
}

Nutzer& Nutzer::tu(std::function<void()> tat) {
    // Keep the emergency brake last; the rest in the order given.
    taten_.insert(taten_.end() - 1, Tat{zeit_ns_, std::move(tat)});
    return *this;
}

Nutzer& Nutzer::taste(int ch) {
    tu([ch] { pc::key_push(static_cast<uint8_t>(ch), 0); });
    return warte(50);
}

Nutzer& Nutzer::erweitert(int scan) {
    tu([scan] { pc::key_push(0, static_cast<uint8_t>(scan)); });
    return warte(50);
}

Nutzer& Nutzer::tippe(const std::string& text) {
    for (const char c : text) taste(static_cast<unsigned char>(c));
    return *this;
}

Nutzer& Nutzer::bewege(int x, int y) {
    tu([x, y] { pc::mouse_host_position(x, y); });
    return warte(50);
}

Nutzer& Nutzer::knoepfe(int k) {
    tu([k] { pc::mouse_host_buttons(k); });
    return warte(50);
}

Nutzer& Nutzer::klick(int x, int y) {
    tu([x, y] { pc::mouse_host_position(x, y); }).warte(10);
    tu([] { pc::mouse_host_buttons(1); }).warte(30);
    tu([] { pc::mouse_host_buttons(0); });
    return warte(50);
}

Nutzer& Nutzer::schau(std::vector<uint8_t>& bild) {
    return tu([&bild] { bild = gratest::screen_copy(); });
}

uint64_t Nutzer::next_due_ns() { return naechste_ < taten_.size() ? taten_[naechste_].due_ns : UINT64_MAX; }

void Nutzer::fire() {
    // The actions were given in time order; one action per call.
    const auto tat = taten_[naechste_++].tat;
    tat();
}

void Dialog::SetUp() {
    GraTest::SetUp();
    BildSchirmSchonZeit = 90;
    pressed = 0;
    MOUSE_X = MOUSE_Y = altmausx = altmausy = 0;
    GrInitMouse();
    for (int y = 0; y < pc::SCREEN_H; ++y)
        for (int x = 0; x < pc::SCREEN_W; ++x) pc::putpixel(x, y, (x / 7 + y / 5 + x * y) % 16);
    vorher = gratest::screen_copy();
    frei = pc::farcoreleft();
}

void Dialog::knapp(unsigned long bytes) {
    pc::farfree(ballast);
    ballast = pc::farmalloc(pc::farcoreleft() - bytes - 16);
    ASSERT_NE(ballast, nullptr);
    frei = pc::farcoreleft();
    ASSERT_EQ(frei, bytes);
}

void Dialog::TearDown() {
    EXPECT_EQ(pc::farcoreleft(), frei) << "far heap not given back";
    pc::farfree(ballast);
    GraTest::TearDown();
}

}  // namespace dlgtest

// Scripted users for the dialog tests: actions at exact virtual times, delivered from
// inside the program's own polls (the clock fires them as it passes their time), so a
// test can press keys, move and click the mouse and look at the screen while a modal
// dialog waits.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gra_fixture.h"
#include "pc/clock.h"

namespace dlgtest {

class Nutzer : public pc::TickSource {
public:
    // Aborts the test program when the dialog still runs `notbremse_ms` virtual ms on.
    explicit Nutzer(unsigned notbremse_ms = 600000);
    ~Nutzer() override;

    Nutzer& warte(unsigned ms);                       // the next action comes later
    Nutzer& tu(std::function<void()> tat);            // now (at the current script time)
    Nutzer& taste(int ch);                            // a character key, then 50 ms
    Nutzer& erweitert(int scan);                      // an extended key (0, scan), then 50 ms
    Nutzer& tippe(const std::string& text);           // one key each
    Nutzer& bewege(int x, int y);                     // pointer, then 50 ms
    Nutzer& knoepfe(int knoepfe);                     // buttons held from now, then 50 ms
    Nutzer& klick(int x, int y);                      // move, press, 30 ms, release, 50 ms
    Nutzer& schau(std::vector<uint8_t>& bild);        // a copy of the screen, now

    uint64_t jetzt_ms() const { return zeit_ns_ / 1000000; }

    uint64_t next_due_ns() override;
    void fire() override;

private:
    struct Tat {
        uint64_t due_ns;
        std::function<void()> tat;
    };
    std::vector<Tat> taten_;
    size_t naechste_ = 0;
    uint64_t zeit_ns_;
};

// GRA started with the mouse, a patterned screen of all 16 colours, the program's
// start values of the globals; the far heap is checked to come back after each test.
class Dialog : public gratest::GraTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Leaves only `bytes` of the far heap free (until the test ends).
    void knapp(unsigned long bytes);
    std::vector<uint8_t> vorher;  // the screen before the dialog
    unsigned long frei = 0;       // far heap free before the dialog
    void* ballast = nullptr;
};

}  // namespace dlgtest

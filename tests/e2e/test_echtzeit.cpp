// melkonv playing in real time: the timer thread's scheduling, and the log of how late
// each tick came (PC_TIMING).
#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "lauf.h"

namespace {

constexpr uid_t NOBODY = 65534;

// In the child: neither a real-time priority nor a lower nice value is allowed; the
// superuser also becomes an ordinary user, who has no privilege to go past the limits.
void ohne_echtzeit() {
    const rlimit keins{0, 0};
    setrlimit(RLIMIT_RTPRIO, &keins);
    setrlimit(RLIMIT_NICE, &keins);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(125);
}

struct Tick {
    double ms, spaet;
    unsigned long nummer;
};

// "   125.012 tick 5 late 0.012"
std::vector<Tick> ticks(const std::string& log) {
    std::vector<Tick> t;
    for (const std::string& z : logzeilen(log)) {
        Tick x{};
        char rest = 0;
        EXPECT_EQ(std::sscanf(z.c_str(), "%lf tick %lu late %lf%c", &x.ms, &x.nummer, &x.spaet, &rest), 3) << z;
        t.push_back(x);
    }
    return t;
}

// 700 ms of the demonstration melody at 40 ticks a second, then "Ende".
const char* const kSpielen = "wait 700\nkey e\n";

TEST(Echtzeit, RefusedTheTimerSaysSoOnceAndKeepsPlaying) {
    Lauf l = Lauf::neu("echtzeit-verweigert");
    chmod(l.ordner.c_str(), 0777);  // the program may run as another user
    ASSERT_EQ(l.starte_echtzeit(MELKONV_BIN, kSpielen, {"PC_SOUND=none", "PC_MIDI=none", "PC_TIMING=log:timing.log"},
                                ohne_echtzeit),
              0)
        << l.fehler;
    EXPECT_EQ(l.fehler, "pc: real-time scheduling refused, the timer runs at nice 0: timing may suffer under load\n");
    const std::vector<Tick> t = ticks(l.lies("timing.log"));
    ASSERT_GE(t.size(), 20u) << "the melody plays on";
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].nummer, i + 1);
        EXPECT_GE(t[i].spaet, 0.0);
        if (i) {
            EXPECT_NEAR(t[i].ms - t[i - 1].ms, 25.0, 20.0) << "tick " << i + 1;
        }
    }
}

TEST(Echtzeit, GrantedTheTimerSaysNothing) {
    sched_param fifo{};
    fifo.sched_priority = 1;
    if (sched_setscheduler(0, SCHED_FIFO, &fifo) != 0) GTEST_SKIP() << "this machine grants no real-time scheduling";
    sched_param normal{};
    sched_setscheduler(0, SCHED_OTHER, &normal);
    Lauf l = Lauf::neu("echtzeit-gewaehrt");
    ASSERT_EQ(l.starte_echtzeit(MELKONV_BIN, kSpielen, {"PC_SOUND=none", "PC_MIDI=none", "PC_TIMING=log:timing.log"}), 0)
        << l.fehler;
    EXPECT_EQ(l.fehler, "");
    EXPECT_GE(ticks(l.lies("timing.log")).size(), 20u);
}

}  // namespace

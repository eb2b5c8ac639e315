// melkonv playing in real time: the timer thread's scheduling, and the log of how late
// each tick came (PC_TIMING). Where the kernel's limits refuse real time, RealtimeKit is
// asked: a bus of the test's own stands in for the system bus, and a service on it answers
// as RealtimeKit does.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/realtime.h"

namespace {

// In the child: neither a real-time priority nor a lower nice value is allowed. The
// superuser keeps its uid (which can reach a build in any folder) but loses the one
// privilege that goes past the limits, CAP_SYS_NICE, for itself and for what it runs.
void ohne_echtzeit() {
    const rlimit keins{0, 0};
    setrlimit(RLIMIT_RTPRIO, &keins);
    setrlimit(RLIMIT_NICE, &keins);
    if (geteuid() != 0) return;
    if (prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0) != 0) _exit(125);
    __user_cap_header_struct kopf{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct rechte[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &kopf, rechte) != 0) _exit(125);
    auto& r = rechte[CAP_TO_INDEX(CAP_SYS_NICE)];
    r.effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    r.permitted &= ~CAP_TO_MASK(CAP_SYS_NICE);
    r.inheritable &= ~CAP_TO_MASK(CAP_SYS_NICE);
    if (syscall(SYS_capset, &kopf, rechte) != 0) _exit(125);
}

struct Tick {
    double ms, spaet;
    unsigned long nummer;
};

// "   125.012 tick 5 late 0.012"
std::vector<Tick> ticks(const std::string& log) {
    std::vector<Tick> t;
    for (const std::string& z : log_lines(log)) {
        Tick x{};
        char rest = 0;
        EXPECT_EQ(std::sscanf(z.c_str(), "%lf tick %lu late %lf%c", &x.ms, &x.nummer, &x.spaet, &rest), 3) << z;
        t.push_back(x);
    }
    return t;
}

// 700 ms of the demonstration melody at 40 ticks a second, then "Ende".
const char* const kSpielen = "wait 700\nkey e\n";

TEST(RealTime, RefusedTheTimerSaysSoOnceAndKeepsPlaying) {
    ProgramRun l = ProgramRun::make("echtzeit-verweigert");
    // No RealtimeKit to ask either: the system bus is a socket that does not exist.
    ASSERT_EQ(l.start_real_time(MELKONV_BIN, kSpielen,
                                {"PC_SOUND=none", "PC_MIDI=none", "PC_TIMING=log:timing.log",
                                 "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + l.folder + "/kein-bus"},
                                ohne_echtzeit),
              0)
        << l.errors;
    EXPECT_EQ(l.errors, "pc: real-time scheduling refused, the timer runs at nice 0: timing may suffer under load\n");
    // The melody's ticks, numbered from the load of its rate; "Ende" loads the standard rate,
    // whose ticks count from 1 again.
    std::vector<Tick> t = ticks(l.read("timing.log"));
    size_t melodie = 0;
    while (melodie < t.size() && t[melodie].nummer == melodie + 1) ++melodie;
    ASSERT_GE(melodie, 20u) << "the melody plays on";
    for (size_t i = 0; i < melodie; ++i) {
        EXPECT_GE(t[i].spaet, 0.0);
        // Each tick at its own deadline, 29829 / 1193180 s apart: lateness never adds up.
        EXPECT_NEAR(t[i].ms - t[0].ms, i * 25.0, 20.0) << "tick " << i + 1;
    }
}

TEST(RealTime, GrantedTheTimerSaysNothing) {
    if (!test_support::realtime_allowed()) GTEST_SKIP() << "this machine grants no real-time scheduling";
    ProgramRun l = ProgramRun::make("echtzeit-gewaehrt");
    ASSERT_EQ(l.start_real_time(MELKONV_BIN, kSpielen, {"PC_SOUND=none", "PC_MIDI=none", "PC_TIMING=log:timing.log"}), 0)
        << l.errors;
    EXPECT_EQ(l.errors, "");
    EXPECT_GE(ticks(l.read("timing.log")).size(), 20u);
}


// A message bus that anyone may use, listening in `ordner`.
class Bus {
public:
    explicit Bus(const std::string& ordner) : adresse("unix:path=" + ordner + "/bus") {
        std::ofstream(ordner + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><listen>" << adresse << "</listen><auth>EXTERNAL</auth>\n"
               "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
               "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
        pid_ = fork();
        if (pid_ == 0) {
            const int log = open((ordner + "/bus.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, 1);
            dup2(log, 2);
            execlp("dbus-daemon", "dbus-daemon", "--nofork", ("--config-file=" + ordner + "/bus.conf").c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && access((ordner + "/bus").c_str(), F_OK) != 0; ++i) usleep(10000);
    }
    ~Bus() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string adresse;

private:
    pid_t pid_ = -1;
};

// Answers MakeThreadRealtime as RealtimeKit does: the thread gets SCHED_FIFO at the priority
// asked for (the test may grant it, as the service may), and the call returns.
class Dienst {
public:
    struct Anfrage {
        uint64_t thread;
        uint32_t prioritaet;
    };
    explicit Dienst(const std::string& adresse) {
        DBusError fehler;
        dbus_error_init(&fehler);
        bus_ = dbus_connection_open_private(adresse.c_str(), &fehler);
        if (bus_ && dbus_bus_register(bus_, &fehler))
            dbus_bus_request_name(bus_, "org.freedesktop.RealtimeKit1", DBUS_NAME_FLAG_DO_NOT_QUEUE, &fehler);
        dbus_error_free(&fehler);
        if (bus_) faden_ = std::thread([this] { antworte(); });
    }
    ~Dienst() {
        ende_ = true;
        if (faden_.joinable()) faden_.join();
        if (bus_) {
            dbus_connection_close(bus_);
            dbus_connection_unref(bus_);
        }
    }
    std::vector<Anfrage> anfragen() {
        std::lock_guard<std::mutex> halt(mutex_);
        return anfragen_;
    }
    bool bereit() const { return bus_ != nullptr; }

private:
    void antworte() {
        while (!ende_ && dbus_connection_read_write(bus_, 20)) {
            while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.RealtimeKit1", "MakeThreadRealtime")) {
                    Anfrage a{};
                    dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT64, &a.thread, DBUS_TYPE_UINT32, &a.prioritaet,
                                          DBUS_TYPE_INVALID);
                    sched_param p{};
                    p.sched_priority = static_cast<int>(a.prioritaet);
                    sched_setscheduler(static_cast<pid_t>(a.thread), SCHED_FIFO, &p);
                    {
                        std::lock_guard<std::mutex> halt(mutex_);
                        anfragen_.push_back(a);
                    }
                    DBusMessage* antwort = dbus_message_new_method_return(m);
                    dbus_connection_send(bus_, antwort, nullptr);
                    dbus_message_unref(antwort);
                }
                dbus_message_unref(m);
            }
        }
    }
    DBusConnection* bus_ = nullptr;
    std::thread faden_;
    std::atomic<bool> ende_{false};
    std::mutex mutex_;
    std::vector<Anfrage> anfragen_;
};

TEST(RealtimeKit, GrantsTheTimerWhatTheKernelsLimitsRefuse) {
    if (!test_support::realtime_allowed()) GTEST_SKIP() << "this test cannot stand in for the service here";
    ProgramRun l = ProgramRun::make("realtimekit");
    Bus bus(l.folder);
    Dienst dienst(bus.adresse);
    ASSERT_TRUE(dienst.bereit()) << "no bus at " << bus.adresse;
    ASSERT_EQ(l.start_real_time(MELKONV_BIN, "wait 700\nkey e\n",
                                {"PC_SOUND=none", "PC_MIDI=none", "DBUS_SYSTEM_BUS_ADDRESS=" + bus.adresse},
                                ohne_echtzeit),
              0)
        << l.errors;
    EXPECT_EQ(l.errors, "") << "granted, so nothing to say";
    const std::vector<Dienst::Anfrage> a = dienst.anfragen();
    ASSERT_EQ(a.size(), 1u) << "asked once, for the timer thread";
    EXPECT_EQ(a[0].prioritaet, 10u);
    EXPECT_GT(a[0].thread, 0u);
}

}  // namespace

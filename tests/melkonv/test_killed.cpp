// The batch tool stopped from outside while it writes a collection: killed at many points,
// or held to a file-size limit. Files under their final names are always whole.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "helpers.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;
using test_support::file_text;

namespace {

constexpr int LIEDER = 300;

// Songs of different lengths, each with a signature (and so a file name) of its own, in
// lines melkonv reads whole (so the run has nothing to warn about).
std::string sammlung() {
    static const char* const takte[] = {"1_3_5_3_", "5_4_3_2_", "1 2 3 4 5_5_", "6_5_4__", "+1_7_6_5_"};
    std::string d = "ABBRUCH\r\n\r\n";
    for (int i = 1; i <= LIEDER; ++i) {
        char kopf[120];
        std::snprintf(kopf, sizeof kopf, "CUT[Lied %d]\r\nKEY[K%05d 16  G 4/4]\r\nMEL[", i, i);
        d += kopf;
        for (int t = 0; t < 4 + 6 * (i % 9); ++t)
            d += std::string(takte[(i + t) % 5]) + (t % 16 == 15 ? "\r\n    " : " ");
        d += "//]\r\n\r\n";
    }
    return d;
}

struct Ende {
    int status = -1;  // exit status, or -1 when a signal ended it
    int signal = 0;
};

// esacconv mid SAMMLUNG.QVL in `ordner`; `vorher` runs in the child before the program starts.
pid_t starte(const fs::path& ordner, void (*vorher)() = nullptr) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(ordner.c_str()) != 0) _exit(120);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(121);
        if (std::freopen("STDERR.TXT", "w", stderr) == nullptr) _exit(122);
        if (vorher) vorher();
        execl(ESACCONV_PROGRAMM, "esacconv", "mid", "SAMMLUNG.QVL", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

Ende warte(pid_t pid) {
    int s = 0;
    waitpid(pid, &s, 0);
    Ende e;
    if (WIFEXITED(s)) e.status = WEXITSTATUS(s);
    if (WIFSIGNALED(s)) e.signal = WTERMSIG(s);
    return e;
}

std::map<std::string, std::string> mid_dateien(const fs::path& ordner) {
    std::map<std::string, std::string> d;
    for (const auto& e : fs::directory_iterator(ordner))
        if (e.path().extension() == ".MID") d[e.path().filename()] = file_text(e.path());
    return d;
}

int temporaere(const fs::path& ordner) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(ordner)) n += e.path().filename().string().rfind(".~", 0) == 0;
    return n;
}

class Killed : public Arbeitsordner {
protected:
    void SetUp() override {
        Arbeitsordner::SetUp();
        referenz_ordner = ordner_ / "referenz";
        fs::create_directory(referenz_ordner);
        std::ofstream(referenz_ordner / "SAMMLUNG.QVL", std::ios::binary) << sammlung();
        const auto anfang = std::chrono::steady_clock::now();
        const Ende e = warte(starte(referenz_ordner));
        dauer = std::chrono::steady_clock::now() - anfang;
        ASSERT_EQ(e.status, 0) << file_text(referenz_ordner / "STDERR.TXT");
        referenz = mid_dateien(referenz_ordner);
        ASSERT_EQ(referenz.size(), static_cast<size_t>(LIEDER));
    }
    fs::path neuer_ordner(const char* name) {
        const fs::path o = ordner_ / name;
        fs::create_directory(o);
        fs::copy_file(referenz_ordner / "SAMMLUNG.QVL", o / "SAMMLUNG.QVL");
        return o;
    }
    // Every file under a final name is the one the whole run writes.
    void alle_ganz(const fs::path& o, const std::string& wann) {
        for (const auto& [name, bytes] : mid_dateien(o)) {
            ASSERT_TRUE(referenz.count(name)) << wann << ": " << name;
            ASSERT_EQ(bytes.size(), referenz[name].size()) << wann << ": " << name << " is cut";
            ASSERT_TRUE(bytes == referenz[name]) << wann << ": " << name << " differs";
        }
    }
    fs::path referenz_ordner;
    std::map<std::string, std::string> referenz;
    std::chrono::steady_clock::duration dauer{};
};

// 200 kills in all, in four groups of 50 with delays of their own, which CTest runs side by side.
constexpr int GRUPPEN = 4, KILLS = 50;
class Kill : public Killed, public ::testing::WithParamInterface<int> {};

TEST_P(Kill, AtAnyPointLeavesOnlyWholeFilesAndTheNextRunClearsTheRest) {
    const fs::path o = neuer_ordner("getoetet");
    std::mt19937 zufall(4711 + GetParam());
    const auto laenger = std::chrono::duration_cast<std::chrono::microseconds>(dauer).count() * 6 / 5 + 1;
    std::uniform_int_distribution<long> verzoegerung(0, laenger);
    int mitten_drin = 0;
    for (int k = 0; k < KILLS; ++k) {
        const pid_t pid = starte(o);
        std::this_thread::sleep_for(std::chrono::microseconds(verzoegerung(zufall)));
        kill(pid, SIGKILL);
        const Ende e = warte(pid);
        mitten_drin += e.signal == SIGKILL;
        alle_ganz(o, "kill " + std::to_string(k));
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(mitten_drin, KILLS / 2) << "most kills land inside a run";
    // The next run in the folder removes what the killed ones left and writes everything.
    ASSERT_EQ(warte(starte(o)).status, 0);
    EXPECT_EQ(temporaere(o), 0);
    EXPECT_EQ(mid_dateien(o), referenz);
}

INSTANTIATE_TEST_SUITE_P(Killed, Kill, ::testing::Range(0, GRUPPEN),
                         [](const auto& info) { return "gruppe" + std::to_string(info.param); });

void kleine_dateien() {
    const rlimit grenze{600, 600};
    setrlimit(RLIMIT_FSIZE, &grenze);
}

TEST_F(Killed, FileSizeLimitIsAnOrdinaryWriteFailure) {
    const fs::path o = neuer_ordner("begrenzt");
    const Ende e = warte(starte(o, kleine_dateien));
    EXPECT_EQ(e.signal, 0) << "no SIGXFSZ";
    EXPECT_EQ(e.status, 1);
    const std::string fehler = file_text(o / "STDERR.TXT");
    EXPECT_NE(fehler.find("esacconv: song 8 (K00008): cannot write K00008.MID: File too large\n"), std::string::npos)
        << fehler;
    const auto geschrieben = mid_dateien(o);
    size_t zu_gross = 0;
    for (const auto& [name, bytes] : referenz) {
        if (bytes.size() > 600) {
            ++zu_gross;
            EXPECT_EQ(geschrieben.count(name), 0u) << name;
        } else {
            EXPECT_EQ(geschrieben.count(name), 1u) << name;
        }
    }
    EXPECT_GT(zu_gross, 0u);
    EXPECT_LT(zu_gross, referenz.size());
    alle_ganz(o, "limited");
    EXPECT_EQ(temporaere(o), 0);
}

}  // namespace

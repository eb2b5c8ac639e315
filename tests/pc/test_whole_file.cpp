// Tests of the whole-file writer: what it replaces and what it refuses, and the temporary
// files that killed runs leave behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/dos/whole_file.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override {
        char muster[] = "/tmp/pc_ganz_XXXXXX";
        ASSERT_NE(mkdtemp(muster), nullptr);
        ordner = muster;
    }
    void TearDown() override {
        pc::protect_input("");
        std::error_code ec;
        fs::remove_all(ordner, ec);
    }
    std::string pfad(const std::string& name) const { return (ordner / name).string(); }
    void lege_an(const std::string& name, const std::string& bytes, mode_t modus = 0644) const {
        std::ofstream(ordner / name, std::ios::binary) << bytes;
        chmod(pfad(name).c_str(), modus);
    }
    std::string lies(const std::string& name) const { return test_support::file_text(pfad(name)); }
    bool schreibe(const std::string& name, const std::string& bytes) const {
        return pc::write_whole_file(pfad(name), [&](FILE* f) { return std::fputs(bytes.c_str(), f) >= 0; });
    }
    std::vector<std::string> namen() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(ordner)) n.push_back(e.path().filename());
        std::sort(n.begin(), n.end());
        return n;
    }
    fs::path ordner;
};

TEST_F(WholeFile, ReplacedFileKeepsItsPermissions) {
    lege_an("LIED.MID", "alt", 0640);
    ASSERT_TRUE(schreibe("LIED.MID", "neu"));
    EXPECT_EQ(lies("LIED.MID"), "neu");
    struct stat st;
    ASSERT_EQ(stat(pfad("LIED.MID").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(namen(), std::vector<std::string>{"LIED.MID"});
}

TEST_F(WholeFile, NewFileGetsTheUsualPermissions) {
    const mode_t vorher = umask(022);
    ASSERT_TRUE(schreibe("NEU.MID", "neu"));
    umask(vorher);
    struct stat st;
    ASSERT_EQ(stat(pfad("NEU.MID").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Read-only, the collection being read (under its own name or another link to it), and a
// writer that fails: the old file stays as it was and nothing else is left in the folder.
TEST_F(WholeFile, RefusedWritesLeaveEverythingAsItWas) {
    lege_an("NUR.MID", "alt", 0444);
    EXPECT_FALSE(schreibe("NUR.MID", "neu"));
    EXPECT_EQ(lies("NUR.MID"), "alt");

    lege_an("LIEDER.MID", "CUT[Lied]");
    ASSERT_EQ(link(pfad("LIEDER.MID").c_str(), pfad("ZWEIT.MID").c_str()), 0);
    pc::protect_input(pfad("LIEDER.MID"));
    EXPECT_FALSE(schreibe("LIEDER.MID", "neu"));
    EXPECT_FALSE(schreibe("ZWEIT.MID", "neu"));
    EXPECT_EQ(lies("LIEDER.MID"), "CUT[Lied]");

    lege_an("GUT.MID", "alt");
    EXPECT_FALSE(pc::write_whole_file(pfad("GUT.MID"), [](FILE* f) { return std::fputs("halb", f) < 0; }));
    EXPECT_FALSE(pc::write_whole_file(pfad("NIE.MID"), [](FILE*) { return false; }));
    EXPECT_EQ(lies("GUT.MID"), "alt");

    EXPECT_EQ(namen(), (std::vector<std::string>{"GUT.MID", "LIEDER.MID", "NUR.MID", "ZWEIT.MID"}));
}

TEST_F(WholeFile, LeftoversOfDeadRunsGoThoseOfLiveOnesStay) {
    const pid_t tot = fork();
    if (tot == 0) _exit(0);
    waitpid(tot, nullptr, 0);
    const std::string von_totem = ".~A.MID~" + std::to_string(tot) + "~3";
    const std::string von_lebendem = ".~B.MID~" + std::to_string(getppid()) + "~1";
    lege_an(von_totem, "halb");
    lege_an(von_lebendem, "halb");
    lege_an(".~C.MID~keine~1", "fremd");
    EXPECT_TRUE(pc::is_temporary(von_totem));
    EXPECT_FALSE(pc::is_temporary(".~C.MID~keine~1"));
    EXPECT_FALSE(pc::is_temporary("A.MID"));
    ASSERT_TRUE(schreibe("A.MID", "ganz"));
    EXPECT_EQ(namen(), (std::vector<std::string>{".~B.MID~" + std::to_string(getppid()) + "~1", ".~C.MID~keine~1",
                                                 "A.MID"}));
}

}  // namespace

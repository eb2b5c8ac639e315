// Tests of the whole-file writer: what it replaces and what it refuses, and the temporary
// files that killed runs leave behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    // Makes a file look as a killed run left it an hour ago.
    void altern(const std::string& name) const {
        const timespec vorher[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, pfad(name).c_str(), vorher, 0), 0);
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
    altern(von_totem);
    lege_an(von_lebendem, "halb");
    lege_an(".~C.MID~keine~1", "fremd");
    EXPECT_TRUE(pc::is_temporary(von_totem));
    EXPECT_FALSE(pc::is_temporary(".~C.MID~keine~1"));
    EXPECT_FALSE(pc::is_temporary("A.MID"));
    ASSERT_TRUE(schreibe("A.MID", "ganz"));
    EXPECT_EQ(namen(), (std::vector<std::string>{".~B.MID~" + std::to_string(getppid()) + "~1", ".~C.MID~keine~1",
                                                 "A.MID"}));
}

// A writer of another pid namespace (another machine on a network folder, a container)
// may carry any pid, a dead one here too: only a temporary file nobody holds locked, and
// either locked from its birth or old enough that its writer cannot be about to lock it,
// is dead.
TEST_F(WholeFile, TemporaryFilesOfOtherNamespacesStayWhileTheirWriterHoldsThem) {
    const pid_t tot = fork();
    if (tot == 0) _exit(0);
    waitpid(tot, nullptr, 0);
    const auto name = [&](int n) {
        return ".~S" + std::to_string(n) + ".MID~" + std::to_string(tot) + (n >= 4 ? "~L1" : "~1");
    };
    lege_an(name(1), "wird geschrieben");  // old, but its writer holds it
    altern(name(1));
    lege_an(name(2), "eben gemacht");      // young: its writer may not have locked it yet
    lege_an(name(3), "liegen gelassen");   // old and free: dead
    altern(name(3));
    lege_an(name(4), "gesperrt geboren");  // locked before it had a name, and free now: dead
    lege_an(name(5), "gesperrt geboren");  // locked before it had a name, and held
    EXPECT_TRUE(pc::is_temporary(name(4)));
    int gehalten[2];
    ASSERT_EQ(pipe(gehalten), 0);
    const pid_t schreiber = fork();
    if (schreiber == 0) {
        for (int n : {1, 5}) flock(open(pfad(name(n)).c_str(), O_WRONLY), LOCK_EX);
        (void)!write(gehalten[1], "x", 1);
        for (;;) pause();  // until the parent ends it
    }
    close(gehalten[1]);
    char c;
    ASSERT_EQ(read(gehalten[0], &c, 1), 1);
    ASSERT_TRUE(schreibe("A.MID", "ganz"));
    kill(schreiber, SIGKILL);
    waitpid(schreiber, nullptr, 0);
    close(gehalten[0]);
    EXPECT_EQ(namen(), (std::vector<std::string>{name(1), name(2), name(5), "A.MID"}));
}

// The folder is looked at once; names that others make in it afterwards are still what
// they are: refused when read-only, a folder or the input, replaced keeping their mode,
// followed when a link.
TEST_F(WholeFile, NamesMadeByOthersAfterTheFolderWasLookedAtAreTreatedAsAnyName) {
    ASSERT_TRUE(schreibe("ERST.MID", "erst"));
    lege_an("NUR.MID", "alt", 0444);
    lege_an("MODUS.MID", "alt", 0640);
    lege_an("EINGABE.MID", "CUT[Lied]");
    fs::create_directory(ordner / "ORDNER.MID");
    fs::create_directory(ordner / "geteilt");
    lege_an("geteilt/ZIEL.MID", "alt", 0600);
    fs::create_symlink("geteilt/ZIEL.MID", ordner / "LINK.MID");
    pc::protect_input(pfad("EINGABE.MID"));

    EXPECT_FALSE(schreibe("NUR.MID", "neu"));
    EXPECT_FALSE(schreibe("EINGABE.MID", "neu"));
    errno = 0;
    EXPECT_FALSE(schreibe("ORDNER.MID", "neu"));
    EXPECT_EQ(errno, EISDIR);
    ASSERT_TRUE(schreibe("MODUS.MID", "neu"));
    ASSERT_TRUE(schreibe("LINK.MID", "neu"));

    EXPECT_EQ(lies("NUR.MID"), "alt");
    EXPECT_EQ(lies("EINGABE.MID"), "CUT[Lied]");
    EXPECT_EQ(lies("MODUS.MID"), "neu");
    EXPECT_EQ(lies("geteilt/ZIEL.MID"), "neu");
    EXPECT_TRUE(fs::is_symlink(ordner / "LINK.MID"));
    struct stat st;
    ASSERT_EQ(stat(pfad("MODUS.MID").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(pfad("geteilt/ZIEL.MID").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(namen(), (std::vector<std::string>{"EINGABE.MID", "ERST.MID", "LINK.MID", "MODUS.MID", "NUR.MID",
                                                 "ORDNER.MID", "geteilt"}));
    EXPECT_EQ(fs::directory_iterator(ordner / "geteilt")->path().filename(), "ZIEL.MID");
}

// A symbolic link stays a link: the file it points to is replaced, in its own folder,
// keeping its mode. A link that points nowhere is refused. A name that is one of several
// hard links becomes a file of its own: the other names keep the old bytes.
TEST_F(WholeFile, LinksAreFollowedOrBroken) {
    fs::create_directory(ordner / "geteilt");
    lege_an("geteilt/QVL.CFG", "alt", 0640);
    fs::create_symlink("geteilt/QVL.CFG", ordner / "QVL.CFG");
    ASSERT_TRUE(schreibe("QVL.CFG", "neu"));
    EXPECT_TRUE(fs::is_symlink(ordner / "QVL.CFG"));
    EXPECT_EQ(lies("geteilt/QVL.CFG"), "neu");
    struct stat st;
    ASSERT_EQ(stat(pfad("geteilt/QVL.CFG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    fs::create_symlink("nirgends/X.CFG", ordner / "LEER.CFG");
    EXPECT_FALSE(schreibe("LEER.CFG", "neu"));
    EXPECT_FALSE(fs::exists(ordner / "nirgends"));

    lege_an("EINS.MID", "alt");
    ASSERT_EQ(link(pfad("EINS.MID").c_str(), pfad("ZWEI.MID").c_str()), 0);
    ASSERT_TRUE(schreibe("EINS.MID", "neu"));
    EXPECT_EQ(lies("EINS.MID"), "neu");
    EXPECT_EQ(lies("ZWEI.MID"), "alt");
    EXPECT_EQ(namen(), (std::vector<std::string>{"EINS.MID", "LEER.CFG", "QVL.CFG", "ZWEI.MID", "geteilt"}));
    EXPECT_EQ(fs::directory_iterator(ordner / "geteilt")->path().filename(), "QVL.CFG");
}

// A file larger than memory should hold goes to disk as it is written; one that fails
// midway still leaves nothing behind.
TEST_F(WholeFile, LargeFilesAreWrittenAsTheyComeAndNeverLeftHalf) {
    const std::string block(1 << 16, 'x');
    const auto bloecke = [&](int n, bool gut) {
        return [&block, n, gut](FILE* f) {
            for (int i = 0; i < n; ++i)
                if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) return false;
            return gut;
        };
    };
    ASSERT_TRUE(pc::write_whole_file(pfad("GROSS.XML"), bloecke(64, true)));
    EXPECT_EQ(fs::file_size(ordner / "GROSS.XML"), 64u << 16);
    EXPECT_FALSE(pc::write_whole_file(pfad("GROSS.XML"), bloecke(48, false)));
    EXPECT_FALSE(pc::write_whole_file(pfad("HALB.XML"), bloecke(48, false)));
    EXPECT_EQ(fs::file_size(ordner / "GROSS.XML"), 64u << 16);
    EXPECT_EQ(namen(), std::vector<std::string>{"GROSS.XML"});
}

// Deeper than the host's PATH_MAX a path cannot be opened whole; the writer still gets there.
TEST_F(WholeFile, WritesIntoFoldersWithPathsLongerThanTheHostTakesWhole) {
    const std::string teil(200, 'o');
    int fd = open(ordner.c_str(), O_RDONLY | O_DIRECTORY);
    std::string tief = ordner.string();
    while (tief.size() < 5000) {
        ASSERT_EQ(mkdirat(fd, teil.c_str(), 0755), 0);
        const int next = openat(fd, teil.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        tief += "/" + teil;
    }
    ASSERT_TRUE(pc::write_whole_file(tief + "/TIEF.MID", [](FILE* f) { return std::fputs("tief", f) >= 0; }));
    char bytes[8] = {};
    const int datei = openat(fd, "TIEF.MID", O_RDONLY);
    ASSERT_GE(datei, 0);
    EXPECT_EQ(read(datei, bytes, sizeof bytes), 4);
    EXPECT_STREQ(bytes, "tief");
    close(datei);
    close(fd);
    // remove_all cannot go that deep by paths either.
    ASSERT_EQ(std::system(("rm -rf '" + ordner.string() + "'").c_str()), 0);
}

}  // namespace

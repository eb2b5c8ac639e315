// Tests of DOS: drives, directories, names and aliases, wildcard search, opening files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/whole_file.h"
#include "pc/dos/dos_internal.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// Runs the DOS layer against a real folder under /tmp and compares its answers with the host's
// view of the same files. The fixture fills a new folder for each test and remembers the DOS
// directory and HOME, because the tests change state of the whole process that TearDown has to put
// back. find and read_all turn searches and open files into values that can be compared, while
// on_c and host_cwd tie DOS paths to host paths. The DosNames tests need no folder and call the
// naming functions directly.
std::string host_cwd() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// C: is the host root, so a host path is a DOS path once its slashes turn.
std::string on_c(const std::string& host) {
    std::string dos = "C:" + host;
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

// Takes over the file: it is closed here, so a caller must not touch f afterwards and must have
// checked it for null before.
std::string read_all(FILE* f) {
    std::string s;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
    std::fclose(f);
    return s;
}

class Dos : public ::testing::Test {
protected:
    void SetUp() override {
        start_dir_ = pc::dos_cwd();
        char pattern[] = "/tmp/dXXXXXX";  // a short name, so the DOS path shows it as it is
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // mkdtemp has written the real name into pattern. canonical resolves symbolic links, so
        // that root_ equals what getcwd reports later; otherwise the comparisons with host_cwd
        // would fail where /tmp is a link.
        root_ = fs::canonical(pattern).string();
        // Each file holds its own name as its text, which tells the tests which file was opened.
        // The set has two long names with the same first six letters, a name with two dots, one in
        // mixed case and one that starts with a dot.
        for (const char* file : {"songs.qvl", "README", "Lieder fuer Kinder.qvl", "Lieder zum Tanzen.qvl",
                                 "archive.tar.gz", "MIX.Txt", ".hidden"})
            std::ofstream(root_ + "/" + file) << file;
        fs::create_directory(root_ + "/sub");
        std::ofstream(root_ + "/sub/inner.txt") << "inner";
        fs::create_directory(root_ + "/Long Folder Name");
        dos_root_ = on_c(root_);
        const char* home = std::getenv("HOME");
        home_ = home ? home : "";
        had_home_ = home != nullptr;
    }
    void TearDown() override {
        if (had_home_) setenv("HOME", home_.c_str(), 1); else unsetenv("HOME");
        // Back to C: first, as a test that stopped early may have left D: current, and a directory
        // change for another drive would not move the host's working directory. The folder is
        // removed only after the process has left it.
        pc::setdisk(2);
        pc::dos_chdir(start_dir_.c_str());
        fs::remove_all(root_);
    }

    // Keeps the names in the order the search delivers them, so the expected lists check the order
    // as well. A search that fails at once gives an empty list.
    static std::vector<std::string> find(const std::string& pattern, int attrib) {
        std::vector<std::string> names;
        pc::ffblk block;
        for (int r = pc::findfirst(pattern.c_str(), &block, attrib); r == 0; r = pc::findnext(&block))
            names.push_back(block.ff_name);
        return names;
    }

    std::string root_, dos_root_, start_dir_, home_;
    bool had_home_ = false;
};

using Names = std::vector<std::string>;

TEST_F(Dos, WildcardsFollowDosRules) {
    struct Case { const char* pattern; int attrib; Names expect; };
    // Results follow the byte order of the host names, not of the aliases: ARCHIV~1.GZ comes after
    // README because its host name archive.tar.gz starts with a small letter. A pattern without a
    // dot matches only names without an extension, so * finds README alone. FA_DIREC and FA_HIDDEN
    // add entries to the plain files instead of selecting only those.
    const Case cases[] = {
        {"*.*", 0, {"LIEDER~1.QVL", "LIEDER~2.QVL", "MIX.Txt", "README", "ARCHIV~1.GZ", "songs.qvl"}},
        {"*", 0, {"README"}},
        {"*.QVL", 0, {"LIEDER~1.QVL", "LIEDER~2.QVL", "songs.qvl"}},
        {"*.", 0, {"README"}},
        {"S?NGS.*", 0, {"songs.qvl"}},
        {"?????.qvl", 0, {"songs.qvl"}},
        {"????.QVL", 0, {}},
        {"*.T*", 0, {"MIX.Txt"}},
        {"songs.qvl", 0, {"songs.qvl"}},
        {"LIEDER~2.*", 0, {"LIEDER~2.QVL"}},
        {"*.*", pc::FA_DIREC,
         {".", "..", "LIEDER~1.QVL", "LIEDER~2.QVL", "LONGFO~1", "MIX.Txt", "README", "ARCHIV~1.GZ", "songs.qvl", "sub"}},
        {"S*", pc::FA_DIREC, {"sub"}},
        {"*.*", pc::FA_HIDDEN, {"HIDDEN~1", "LIEDER~1.QVL", "LIEDER~2.QVL", "MIX.Txt", "README", "ARCHIV~1.GZ", "songs.qvl"}},
        {"SUB\\*.TXT", 0, {"inner.txt"}},
        {"nothere\\*.*", 0, {}},
    };
    ASSERT_EQ(pc::dos_chdir(dos_root_.c_str()), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(find(c.pattern, c.attrib), c.expect) << c.pattern;
        EXPECT_EQ(find(dos_root_ + "\\" + c.pattern, c.attrib), c.expect) << "with drive and directory: " << c.pattern;
    }
}

TEST_F(Dos, SearchReportsAttributesAndSizes) {
    pc::ffblk block;
    ASSERT_EQ(pc::findfirst((dos_root_ + "\\SONGS.QVL").c_str(), &block, pc::FA_DIREC), 0);
    // The file's text is its name, songs.qvl, which is 9 bytes.
    EXPECT_EQ(block.ff_fsize, 9);
    EXPECT_EQ(block.ff_attrib & pc::FA_DIREC, 0);
    EXPECT_EQ(pc::findnext(&block), -1);
    EXPECT_EQ(pc::findnext(&block), -1);  // and stays ended
    ASSERT_EQ(pc::findfirst((dos_root_ + "\\sub").c_str(), &block, pc::FA_DIREC), 0);
    EXPECT_NE(block.ff_attrib & pc::FA_DIREC, 0);
}

TEST_F(Dos, AbandonedSearchesDoNotBlockNewOnes) {
    pc::ffblk blocks[40];
    for (pc::ffblk& b : blocks) ASSERT_EQ(pc::findfirst((dos_root_ + "\\*.*").c_str(), &b, 0), 0);
    // The newest searches still walk to their end.
    EXPECT_EQ(pc::findnext(&blocks[39]), 0);
    int more = 0;
    while (pc::findnext(&blocks[38]) == 0) ++more;
    // The pattern matches six files; findfirst delivered one of them, so five are left for
    // findnext.
    EXPECT_EQ(more, 5);
}

TEST_F(Dos, TheRootListsNoDotEntries) {
    // FA_DIREC is needed here, since a search without it would leave out the dot entries in any
    // folder and prove nothing.
    const Names names = find("C:\\*.*", pc::FA_DIREC);
    EXPECT_FALSE(names.empty());
    for (const std::string& n : names) {
        EXPECT_NE(n, ".");
        EXPECT_NE(n, "..");
    }
}

TEST_F(Dos, OpensWithoutRegardToCaseAndThroughAliases) {
    ASSERT_EQ(pc::dos_chdir(dos_root_.c_str()), 0);
    FILE* f = pc::dos_fopen("SONGS.QVL", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "songs.qvl");
    f = pc::dos_fopen("lieder~2.qvl", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "Lieder zum Tanzen.qvl");
    f = pc::dos_fopen((dos_root_ + "/SUB/Inner.TXT").c_str(), "rb");  // forward slashes too
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "inner");
    EXPECT_EQ(pc::host_path("ARCHIV~1.GZ"), root_ + "/archive.tar.gz");
    EXPECT_EQ(pc::host_path("sub\\..\\.\\MIX.TXT"), root_ + "/MIX.Txt");

    // Writing replaces the file that matches, else creates the name as typed.
    f = pc::dos_fopen("Songs.QVL", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    // The file system would allow both spellings side by side, so the test checks that no second
    // file appeared and that the old one has the new text.
    EXPECT_FALSE(fs::exists(root_ + "/Songs.QVL"));
    EXPECT_EQ(read_all(std::fopen((root_ + "/songs.qvl").c_str(), "rb")), "new");
    f = pc::dos_fopen("NEU.MID", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(root_ + "/NEU.MID"));

    // Folders are no files, and no folder is created on the way.
    EXPECT_EQ(pc::dos_fopen("SUB", "rb"), nullptr);
    EXPECT_EQ(pc::dos_fopen("NEWDIR\\X.TXT", "wb"), nullptr);
    EXPECT_FALSE(fs::exists(root_ + "/NEWDIR"));
    EXPECT_EQ(pc::dos_fopen("A:\\X.TXT", "rb"), nullptr);
}

// Host names are UTF-8; the DOS layer shows them and matches typed names in code page 437.
TEST_F(Dos, GermanHostNamesListOpenAndAreCreatedInCodePage437) {
    ASSERT_EQ(pc::dos_chdir(dos_root_.c_str()), 0);
    std::ofstream(root_ + "/M\xC3\xBCller Lieder.QVL") << "lang";
    // The literal is split because the e after \x9F would otherwise be read as another hex digit.
    std::ofstream(root_ + "/Gr\xC3\xBC\xC3\x9F" "e.txt") << "kurz";
    std::ofstream(root_ + "/\xE2\x82\xAC.txt") << "euro";  // no euro sign in code page 437
    // The alias is in capitals, so \x81 becomes \x9A, and the space is dropped: the first six
    // letters give M\x9ALLER, then ~1. The next name is short enough to stand as it is and keeps
    // its small letters. The euro sign turns into an underscore, and that name gets an alias too.
    EXPECT_EQ(find("M*.QVL", 0), (Names{"M\x9A" "LLER~1.QVL"}));
    EXPECT_EQ(find("GR*.TXT", 0), (Names{"Gr\x81\xE1" "e.txt"}));
    EXPECT_EQ(find("_*.TXT", 0), (Names{"_~1.TXT"}));
    struct Fall { const char* getippt; const char* file_text; };
    const Fall faelle[] = {{"m\x81ller lieder.qvl", "lang"}, {"M\x9A" "LLER~1.QVL", "lang"},
                           {"GR\x9A\xE1" "E.TXT", "kurz"}, {"gr\x81\xE1" "e.txt", "kurz"}, {"_~1.TXT", "euro"}};
    for (const Fall& f : faelle) {
        FILE* datei = pc::dos_fopen(f.getippt, "rb");
        ASSERT_NE(datei, nullptr) << f.getippt;
        EXPECT_EQ(read_all(datei), f.file_text) << f.getippt;
    }
    FILE* neu = pc::dos_fopen("S\x84tze.MID", "wb");
    ASSERT_NE(neu, nullptr);
    std::fclose(neu);
    EXPECT_TRUE(fs::exists(root_ + "/S\xC3\xA4tze.MID"));
    EXPECT_EQ(find("S?TZE.MID", 0), (Names{"S\x84tze.MID"}));
}

// Names are looked up in an index of each folder: it follows changes made by others, and
// takes the files the program writes itself at once.
TEST_F(Dos, TheFolderIndexFollowsChangesOfTheFolder) {
    ASSERT_EQ(pc::dos_chdir(dos_root_.c_str()), 0);
    // Changes made behind the program's back are expected only after this pause. Without it the
    // lookups below could still get the answer from before the change.
    const auto nach_settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); };
    // A name that matches nothing comes back as typed, which is also how a new file gets its name.
    EXPECT_EQ(pc::host_path("fremd.txt"), root_ + "/fremd.txt");
    std::ofstream(root_ + "/FREMD.TXT") << "x";
    nach_settle();
    EXPECT_EQ(pc::host_path("fremd.txt"), root_ + "/FREMD.TXT") << "made by another program";
    EXPECT_EQ(find("FREMD.*", 0), (Names{"FREMD.TXT"}));
    fs::remove(root_ + "/FREMD.TXT");
    nach_settle();
    EXPECT_EQ(pc::host_path("fremd.txt"), root_ + "/fremd.txt") << "removed by another program";

    // Written by the program: found at once, in any case; a long name gets its alias.
    for (int i = 0; i < 50; ++i) {
        const std::string name = "N" + std::to_string(i) + ".MID";
        ASSERT_TRUE(pc::write_whole_file(pc::host_path(name.c_str()), [](FILE* f) { return std::fputs("m", f) >= 0; }));
        // No pause before this lookup: a file written through write_whole_file has to be known at
        // once.
        EXPECT_EQ(pc::host_path(("n" + std::to_string(i) + ".mid").c_str()), root_ + "/" + name);
    }
    ASSERT_TRUE(pc::write_whole_file(root_ + "/Ein langer Name.mid", [](FILE* f) { return std::fputs("l", f) >= 0; }));
    EXPECT_EQ(pc::host_path("EINLAN~1.MID"), root_ + "/Ein langer Name.mid");
    // A ? at the end of the name part also matches no character, so N4 counts along with the ten
    // names N40 to N49.
    EXPECT_EQ(find("N4?.MID", 0).size(), 11u);  // N4 and N40 to N49
}

// A file someone else makes while the program writes, in other letters than the name the
// program will write, is found once the folder has been quiet for a tick: the program
// then replaces it instead of making a second file.
TEST_F(Dos, FilesMadeByOthersBetweenTheProgramsOwnAreFoundOnceTheFolderIsQuiet) {
    ASSERT_EQ(pc::dos_chdir(dos_root_.c_str()), 0);
    const auto schreibe = [](const char* name) {
        return pc::write_whole_file(pc::host_path(name), [](FILE* f) { return std::fputs("m", f) >= 0; });
    };
    ASSERT_TRUE(schreibe("ERST.MID"));
    // Written by a plain stream, so the DOS layer is not told of it, and in small letters, so only
    // a lookup without regard to case can find it.
    std::ofstream(root_ + "/zweit.mid") << "fremd";
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(pc::host_path("ZWEIT.MID"), root_ + "/zweit.mid");
    ASSERT_TRUE(schreibe("ZWEIT.MID"));
    // The text is now m and no longer fremd, so the write went into the existing file.
    EXPECT_EQ(test_support::file_text(root_ + "/zweit.mid"), "m");
    EXPECT_FALSE(fs::exists(root_ + "/ZWEIT.MID"));
}

TEST_F(Dos, ExactCaseWinsOverOtherMatches) {
    std::ofstream(root_ + "/sub/Data.txt") << "Data";
    std::ofstream(root_ + "/sub/DATA.TXT") << "DATA";
    std::ofstream(root_ + "/sub/data.txt") << "data";
    EXPECT_EQ(pc::host_path((dos_root_ + "\\sub\\data.txt").c_str()), root_ + "/sub/data.txt");
    // No file is spelled Data.TXT, so the first match in byte order wins; capitals sort before
    // small letters, which puts DATA.TXT ahead of Data.txt and data.txt.
    EXPECT_EQ(pc::host_path((dos_root_ + "\\sub\\Data.TXT").c_str()), root_ + "/sub/DATA.TXT");  // first sorted
}

TEST_F(Dos, ChangingDirectories) {
    ASSERT_EQ(pc::dos_chdir(dos_root_.c_str()), 0);
    EXPECT_EQ(host_cwd(), root_);
    ASSERT_EQ(pc::dos_chdir("SUB"), 0);
    EXPECT_EQ(host_cwd(), root_ + "/sub");
    EXPECT_EQ(pc::dos_cwd(), dos_root_ + "\\sub");
    ASSERT_EQ(pc::dos_chdir(".."), 0);
    EXPECT_EQ(host_cwd(), root_);
    ASSERT_EQ(pc::dos_chdir("longfo~1"), 0);
    EXPECT_EQ(host_cwd(), root_ + "/Long Folder Name");
    EXPECT_EQ(pc::dos_cwd().substr(pc::dos_cwd().rfind('\\')), "\\LONGFO~1");
    const std::string dos_dir = pc::dos_cwd();
    ASSERT_EQ(pc::dos_chdir("\\"), 0);
    EXPECT_EQ(host_cwd(), "/");
    EXPECT_EQ(pc::dos_chdir(".."), -1);  // above the root
    ASSERT_EQ(pc::dos_chdir(dos_dir.c_str()), 0);  // what dos_cwd says leads back
    EXPECT_EQ(host_cwd(), root_ + "/Long Folder Name");

    char dir[80];
    // getcurdir counts drives from 1 for A:, with 0 for the current one, so 3 is C: here, while
    // setdisk and getdisk count from 0 and call C: 2. The path comes without the drive and the
    // leading backslash, which the comparison adds.
    EXPECT_EQ(pc::getcurdir(0, dir), 0);
    EXPECT_EQ("C:\\" + std::string(dir), dos_dir);
    EXPECT_EQ(pc::getcurdir(3, dir), 0);
    EXPECT_EQ("C:\\" + std::string(dir), dos_dir);

    // Besides missing names, a file, an empty path, a floppy drive and a drive that does not exist
    // are refused. None of them may move the current directory, as the next check shows.
    for (const char* bad : {"NOPE", "..\\songs.qvl", "", "A:\\", "E:\\"}) EXPECT_EQ(pc::dos_chdir(bad), -1) << bad;
    EXPECT_EQ(host_cwd(), root_ + "/Long Folder Name");
}

TEST_F(Dos, CurrentDirectoryDeeperThanDosAllowsIsReported) {
    std::string deep = root_;
    for (int i = 0; i < 8; ++i) deep += "/level" + std::to_string(i);
    fs::create_directories(deep);
    ASSERT_EQ(pc::dos_chdir(on_c(deep).c_str()), 0);
    char dir[80];
    // With a folder such as /tmp/dXXXXXX the path has 12 + 8 * 7 = 68 characters, 67 without the
    // leading slash. That is over 64, so the call reports failure but still leaves the first 64
    // characters in dir.
    EXPECT_EQ(pc::getcurdir(0, dir), -1);
    EXPECT_EQ(std::string(dir).size(), 64u);
    EXPECT_EQ(pc::dos_cwd(), on_c(deep));  // the full path is still known
}

TEST_F(Dos, DrivesAndTheirOwnCurrentDirectories) {
    // D: has its root at HOME, so this makes the test folder the root of D: while C: stays at the
    // host root. The same folder can then be reached through both drives.
    setenv("HOME", root_.c_str(), 1);
    ASSERT_EQ(pc::dos_chdir(dos_root_.c_str()), 0);
    EXPECT_EQ(pc::getdisk(), 2);
    // setdisk returns the number of drives, A: to D:, and returns it for a refused drive as well.
    // Only getdisk tells whether the change took place.
    EXPECT_EQ(pc::setdisk(2), 4);

    // The floppy drives cannot be entered: the current drive stays.
    for (int floppy : {0, 1}) {
        EXPECT_EQ(pc::setdisk(floppy), 4);
        EXPECT_EQ(pc::getdisk(), 2);
        char dir[80];
        EXPECT_EQ(pc::getcurdir(floppy + 1, dir), -1);
    }
    EXPECT_EQ(pc::setdisk(9), 4);
    EXPECT_EQ(pc::getdisk(), 2);

    // A directory change on another drive stays on that drive.
    ASSERT_EQ(pc::dos_chdir("D:\\SUB"), 0);
    EXPECT_EQ(pc::getdisk(), 2);
    EXPECT_EQ(host_cwd(), root_);
    // Without a backslash after the colon the name is relative to the current directory of D:, now
    // \sub, although C: is the current drive.
    EXPECT_EQ(pc::host_path("D:INNER.TXT"), root_ + "/sub/inner.txt");

    EXPECT_EQ(pc::setdisk(3), 4);
    EXPECT_EQ(pc::getdisk(), 3);
    EXPECT_EQ(host_cwd(), root_ + "/sub");
    EXPECT_EQ(pc::dos_cwd(), "D:\\sub");
    ASSERT_EQ(pc::dos_chdir(".."), 0);
    EXPECT_EQ(pc::dos_cwd(), "D:\\");
    EXPECT_EQ(pc::dos_chdir(".."), -1);  // D: has its own root

    EXPECT_EQ(pc::setdisk(2), 4);
    // C: has kept its own directory while D: was in use, and the host's working directory goes
    // back to it with the drive.
    EXPECT_EQ(host_cwd(), root_);
    EXPECT_EQ(pc::dos_cwd(), dos_root_);
}

TEST(DosNames, ShortNamesStandAsTheyAre) {
    struct Case { const char* name; bool is_short; };
    // At most eight characters, then at most one dot with one to three more. Small letters and
    // letters above 7Fh are allowed; a space, a plus sign, or a dot at the start or end makes the
    // name long.
    const Case cases[] = {
        {"A.TXT", true}, {"songs.qvl", true}, {"README", true}, {"12345678.123", true}, {"A-B_C~1.$$$", true},
        {"123456789", false}, {"A.TXTX", false}, {"A.B.C", false}, {".profile", false}, {"A B.TXT", false},
        {"A.", false}, {"\x84.txt", true}, {"a+b.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::dos_detail::is_short_name(c.name), c.is_short) << c.name;
}

TEST(DosNames, AliasesAreNumberedInOrderAndAvoidNamesInUse) {
    std::vector<std::string> hosts = {"LIEDER~1.QVL", "Lieder a.qvl", "Lieder b.qvl", "x.y.z", "\xC3\xA4\xC3\xB6.song"};
    for (int i = 0; i < 9; ++i) hosts.push_back("melody number " + std::to_string(i) + ".mid");
    // The names go in sorted, as the numbers are given out in list order. LIEDER~1.QVL is already
    // a short name and keeps it, so the two long ones get 2 and 3. In x.y.z only the last dot
    // counts, which gives XY~1.Z, and the extension song is cut to SON.
    std::sort(hosts.begin(), hosts.end());
    std::vector<std::string> dos;
    for (const auto& n : pc::dos_detail::dos_names(hosts)) dos.push_back(n.dos);
    const Names expect = {"LIEDER~1.QVL", "LIEDER~2.QVL", "LIEDER~3.QVL",
                          "MELODY~1.MID", "MELODY~2.MID", "MELODY~3.MID", "MELODY~4.MID", "MELODY~5.MID",
                          "MELODY~6.MID", "MELODY~7.MID", "MELODY~8.MID", "MELODY~9.MID",
                          "XY~1.Z", "\x8E\x99~1.SON"};
    EXPECT_EQ(dos, expect);

    hosts.push_back("melody number 9.mid");
    std::sort(hosts.begin(), hosts.end());
    bool found = false;
    // The tenth name with the same start needs two digits, so the letters shrink from six to five
    // to stay within eight: MELOD~10.
    for (const auto& n : pc::dos_detail::dos_names(hosts)) found |= n.dos == "MELOD~10.MID";
    EXPECT_TRUE(found);
}

}  // namespace

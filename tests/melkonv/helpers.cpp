// Shared fixtures of the converter tests: the start state and a scratch folder.
#include "helpers.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "melkonv/core/melcore.h"

// Sets up what the converter tests share. The reset writes the converter's globals back to fixed
// values, since one melody can leave an open triplet, a moved tonic or a grown melo behind for the
// next. The folder fixture resets that state, then makes a new directory the current one, so
// relative file names land there, and steps out again before deleting it.
void zustand_zuruecksetzen() {
    melo.assign(MELO_GROESSE, EsACnoten{});
    std::strcpy(cut, "LEER-DATEI");
    key[0] = '\0';
    std::strcpy(signatur, "LEER");
    EsACklmet = 32;
    EsACTonArt[0] = '\0';
    EsACGrundTon = 1;
    EsACMoll = 0;
    taktzae = taktnen = 4;
    taktfrei = tz2 = tn2 = tz3 = tn3 = 0;
    dateiname[0] = '\0';
    maxmel = melno = 0;
    neudat = 1;
    MsgFlag = 0;
    EsACIstTriole = 0;
    FFreq = 100;
    Freq = 40;
    holetitel("");  // forgets the title index of an earlier test
}

void Arbeitsordner::SetUp() {
    zustand_zuruecksetzen();
    vorher_ = std::filesystem::current_path();
    char muster[] = "/tmp/melkonv_test_XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable array; from here on muster holds the
    // real path.
    ASSERT_NE(mkdtemp(muster), nullptr);
    ordner_ = muster;
    std::filesystem::current_path(ordner_);
}

void Arbeitsordner::TearDown() {
    std::filesystem::current_path(vorher_);
    std::error_code ec;
    // A folder without owner rights could not be emptied. The error code keeps a failure here from
    // throwing.
    std::filesystem::permissions(ordner_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(ordner_, ec);
}

std::string Arbeitsordner::schreibe(const std::string& name, const std::string& file_text) {
    std::ofstream(ordner_ / name, std::ios::binary) << file_text;
    return name;
}

std::string Arbeitsordner::lies(const std::string& name) const {
    std::ifstream f(ordner_ / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Arbeitsordner::dateien() const {
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(ordner_)) namen.push_back(e.path().filename());
    std::sort(namen.begin(), namen.end());
    return namen;
}

std::string crlf(const std::string& zeilen) {
    std::string d;
    for (char c : zeilen) {
        // Input must hold bare LF, as an existing CR LF would come out as CR CR LF.
        if (c == '\n') d += '\r';
        d += c;
    }
    return d;
}

CommandResult run_command(const std::string& command) {
    // Standard error into a file outside the test's folder, which the tests list.
    std::string errors = (std::filesystem::temp_directory_path() / "command-errors.XXXXXX").string();
    const int fd = mkstemp(errors.data());
    if (fd >= 0) close(fd);
    // The brackets make the redirection cover the whole command, both halves of "a; b" for
    // instance.
    FILE* p = popen(("(" + command + ") 2>'" + errors + "'").c_str(), "r");
    CommandResult r{};
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    const int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    // Read only after pclose, which waits for the shell to end.
    std::ifstream in(errors, std::ios::binary);
    r.errors.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(errors);
    return r;
}

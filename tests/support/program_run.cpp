// Runs a program of the suite under a script in a folder of its own and reads back its files.
#include "tests/support/program_run.h"

#include "tests/support/files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

using test_support::file_text;

// Prepares a scratch folder, runs a program in it and hands back what it left there. The folder
// path ties the steps together: make() fills it, both start functions write the script into it and
// collect status and errors from it, and the readers resolve names against it. The process id in
// the path keeps parallel test processes apart, but a second make() with the same name in one
// process wipes the first folder.
ProgramRun ProgramRun::make(const std::string& name) {
    ProgramRun l;
    fs::path dir = fs::temp_directory_path() / ("melodiar-e2e-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    test_support::remove_when_done(dir);
    for (const char* f : {"NORM8X16.FNT", "NORM6X12.FNT", "NORM8X8.FNT"})
        fs::copy_file(fs::path(RUNTIME_DIR) / f, dir / f);
    if (fs::is_directory(fs::path(RUNTIME_DIR) / "data"))
        for (auto& e : fs::directory_iterator(fs::path(RUNTIME_DIR) / "data"))
            fs::copy_file(e.path(), dir / e.path().filename());
    l.folder = dir.string();
    return l;
}

int ProgramRun::start(const std::string& programm, const std::string& skript,
                 const std::vector<std::string>& umgebung) {
    fs::path dir(folder);
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program opens it.
    std::ofstream(dir / "skript.txt") << skript;
    std::string cmd = "cd '" + folder + "' && env PC_SCRIPT=skript.txt PC_VIDEO=headless PC_CLOCK=virtual";
    cmd += " PC_SOUND=log:sound.log PC_MIDI=log:midi.log";
    // Caller entries follow the defaults because env lets the last assignment win: "PC_CLOCK=real"
    // here overrides the virtual clock.
    for (auto& u : umgebung) cmd += " '" + u + "'";
    cmd += " '" + programm + "' 2> stderr.txt";
    int rc = std::system(cmd.c_str());
    // An exit code of 3 stays 3; death by signal 11 becomes 128 + 11 = 139, as shells report it.
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    errors = file_text(dir / "stderr.txt");
    return status;
}

int ProgramRun::start_real_time(const std::string& programm, const std::string& skript,
                          const std::vector<std::string>& umgebung, void (*im_kind)(),
                          const std::function<void(pid_t)>& waehrenddessen) {
    fs::path dir(folder);
    std::ofstream(dir / "skript.txt") << skript;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        for (const char* u : {"PC_SCRIPT=skript.txt", "PC_VIDEO=headless", "PC_CLOCK=real", "PC_SOUND=log:sound.log",
                              "PC_MIDI=log:midi.log"})
            putenv(const_cast<char*>(u));
        for (const std::string& u : umgebung) putenv(strdup(u.c_str()));
        const int fehler_datei = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(fehler_datei, 2);
        // Runs after stderr is redirected, so its messages land in stderr.txt too, and before
        // execl, which keeps limits and user ids.
        if (im_kind) im_kind();
        execl(programm.c_str(), programm.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit skips the exit handlers and buffered output inherited
        // from the parent.
        _exit(127);
    }
    // Called before waitpid, so the pid stays reserved even if the program has already ended.
    if (waehrenddessen) waehrenddessen(pid);
    int rc = 0;
    waitpid(pid, &rc, 0);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    errors = file_text(dir / "stderr.txt");
    return status;
}

std::string ProgramRun::read(const std::string& datei) const { return file_text(fs::path(folder) / datei); }

bool ProgramRun::has(const std::string& datei) const { return fs::exists(fs::path(folder) / datei); }

// Borrows image() by pointing a bare ProgramRun at the data folder, so no scratch folder is made.
Image ProgramRun::golden(const std::string& png) {
    ProgramRun daten;
    daten.folder = E2E_DATA;
    return daten.image(png);
}

Image ProgramRun::image(const std::string& png) const {
    Image b = test_support::read_png((fs::path(folder) / png).string());
    if (!b.ok) throw std::runtime_error("no PNG: " + png);
    return b;
}

// "a\n\nb\n" yields "a", "" and "b": blank lines count, the final newline adds none, and empty
// text gives an empty vector.
std::vector<std::string> log_lines(const std::string& text) {
    std::vector<std::string> z;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) z.push_back(l);
    return z;
}

/*
 * Runs a program in a temporary folder of its own, driven by a script and PC_* settings, and hands
 * back what it left there. neu() prepares the folder; a start method then writes the script, waits
 * for the end and keeps the exit status and the stderr text; after that the reading methods fetch
 * files from the same folder. bild() decodes a PNG into pixels, and golden() sends a picture from
 * E2E_DATA through the same decoder.
 */
#include "lauf.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string inhalt(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

uint32_t be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

}  // namespace

Lauf Lauf::neu(const std::string& name) {
    Lauf l;
    fs::path dir = fs::temp_directory_path() / ("melodiar-e2e-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"NORM8X16.FNT", "NORM6X12.FNT", "NORM8X8.FNT"})
        fs::copy_file(fs::path(RUNTIME_DIR) / f, dir / f);
    if (fs::is_directory(fs::path(RUNTIME_DIR) / "data"))
        for (auto& e : fs::directory_iterator(fs::path(RUNTIME_DIR) / "data"))
            fs::copy_file(e.path(), dir / e.path().filename());
    l.ordner = dir.string();
    return l;
}

int Lauf::starte(const std::string& programm, const std::string& skript,
                 const std::vector<std::string>& umgebung) {
    fs::path dir(ordner);
    std::ofstream(dir / "skript.txt") << skript;
    // env takes its assignments from left to right, so an entry of umgebung replaces a default set
    // before it, as PC_SOUND=none does.
    std::string cmd = "cd '" + ordner + "' && env PC_SCRIPT=skript.txt PC_VIDEO=headless PC_CLOCK=virtual";
    cmd += " PC_SOUND=log:sound.log PC_MIDI=log:midi.log";
    for (auto& u : umgebung) cmd += " '" + u + "'";
    cmd += " '" + programm + "' 2> stderr.txt";
    int rc = std::system(cmd.c_str());
    // Death by a signal is given as a shell would give it, 128 plus the signal's number, so
    // SIGSEGV (11) becomes 139.
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    fehler = inhalt(dir / "stderr.txt");
    return status;
}

int Lauf::starte_echtzeit(const std::string& programm, const std::string& skript,
                          const std::vector<std::string>& umgebung, void (*im_kind)(),
                          const std::function<void(pid_t)>& waehrenddessen) {
    fs::path dir(ordner);
    std::ofstream(dir / "skript.txt") << skript;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(ordner.c_str()) != 0) _exit(126);
        for (const char* u : {"PC_SCRIPT=skript.txt", "PC_VIDEO=headless", "PC_CLOCK=real", "PC_SOUND=log:sound.log",
                              "PC_MIDI=log:midi.log"})
            putenv(const_cast<char*>(u));
        for (const std::string& u : umgebung) putenv(strdup(u.c_str()));
        // Opened before im_kind runs, which may give up the user's rights to the folder; the open
        // descriptor stays usable afterwards.
        const int fehler_datei = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(fehler_datei, 2);
        if (im_kind) im_kind();
        execl(programm.c_str(), programm.c_str(), static_cast<char*>(nullptr));
        // _exit instead of exit, so that the child neither runs the parent's exit handlers nor
        // flushes its copied buffers a second time.
        _exit(127);
    }
    // Runs before waitpid, so the pid still belongs to this child even if it has already ended.
    if (waehrenddessen) waehrenddessen(pid);
    int rc = 0;
    waitpid(pid, &rc, 0);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    fehler = inhalt(dir / "stderr.txt");
    return status;
}

std::string Lauf::lies(const std::string& datei) const { return inhalt(fs::path(ordner) / datei); }

bool Lauf::gibt(const std::string& datei) const { return fs::exists(fs::path(ordner) / datei); }

Bild Lauf::golden(const std::string& png) {
    Lauf daten;
    daten.ordner = E2E_DATA;
    return daten.bild(png);
}

// Reads the 8-bit RGB PNGs the software PC writes (any filter type).
Bild Lauf::bild(const std::string& png) const {
    std::string s = lies(png);
    if (s.size() < 8 || s.compare(1, 3, "PNG") != 0) throw std::runtime_error("no PNG: " + png);
    Bild b;
    std::string idat;
    for (size_t at = 8; at + 8 <= s.size();) {
        uint32_t len = be32(s, at);
        std::string typ = s.substr(at + 4, 4);
        if (typ == "IHDR") {
            b.breite = int(be32(s, at + 8));
            b.hoehe = int(be32(s, at + 12));
        } else if (typ == "IDAT") {
            idat += s.substr(at + 8, len);
        }
        // Length, type and checksum take 12 bytes beside the data: IHDR at 8 with 13 bytes of data
        // leads to 33. The checksum is not compared.
        at += 12 + len;
    }
    const size_t zeile = size_t(b.breite) * 3 + 1;
    std::vector<uint8_t> roh(zeile * b.hoehe);
    uLongf n = roh.size();
    if (uncompress(roh.data(), &n, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK)
        throw std::runtime_error("bad PNG data: " + png);
    // The row above the first counts as zeros, as the PNG filters require.
    std::vector<uint8_t> vorige(zeile - 1, 0), akt(zeile - 1);
    b.rgb.resize(size_t(b.breite) * b.hoehe);
    for (int y = 0; y < b.hoehe; y++) {
        const uint8_t* r = &roh[y * zeile];
        for (size_t i = 0; i < zeile - 1; i++) {
            int a = i >= 3 ? akt[i - 3] : 0, o = vorige[i], ao = i >= 3 ? vorige[i - 3] : 0;
            int v = r[1 + i];
            switch (r[0]) {
                case 1: v += a; break;
                case 2: v += o; break;
                case 3: v += (a + o) / 2; break;
                case 4: {
                    // The neighbour closest to a + o - ao wins, ties going to a, then o. With a =
                    // 10, o = 20 and ao = 15, p is 15 and ao is taken.
                    int p = a + o - ao, pa = abs(p - a), pb = abs(p - o), pc = abs(p - ao);
                    v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? o : ao);
                    break;
                }
                default: break;
            }
            // Sums wrap modulo 256: 250 + 10 is stored as 4.
            akt[i] = uint8_t(v);
        }
        for (int x = 0; x < b.breite; x++)
            b.rgb[size_t(y) * b.breite + x] = (uint32_t(akt[3 * x]) << 16) | (uint32_t(akt[3 * x + 1]) << 8) | akt[3 * x + 2];
        vorige = akt;
    }
    return b;
}

std::vector<std::string> logzeilen(const std::string& text) {
    std::vector<std::string> z;
    std::istringstream in(text);
    // A newline at the very end adds no empty line, so "a\nb\n" gives two entries; blank lines in
    // between are kept.
    for (std::string l; std::getline(in, l);) z.push_back(l);
    return z;
}

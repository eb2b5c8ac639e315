// The EsAC collection reader: titles, the records of one song, the key line cut into fields.
#include "melkonv/core/leser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "melkonv/core/compiler.h"
#include "melkonv/core/files.h"
#include "melkonv/core/zustand.h"
#include "pc/dos/dos.h"
#include "pc/dos/whole_file.h"

namespace {

// Collection files are read line by line in pieces of at most 398 characters; a longer
// line arrives as several pieces, each handled as a line of its own. CR LF reads as LF.
// A NUL byte reads as a blank, so that every line stays one line whatever bytes it holds.
constexpr size_t STUECK = 398;

// A piece as it is read: its characters (a NUL read as a blank) and whether a line end
// (LF, or CR LF) closes it.
struct Stueck {
    std::string_view text;
    bool zeilenende;
    bool leer() const { return text.empty() && !zeilenende; }
};

class Zeilenleser {
public:
    explicit Zeilenleser(FILE* f) : datei_(f), basis_(std::ftell(f)) {}
    // A collection held in memory, read from offset anfang on; nul: whether its bytes hold a NUL.
    Zeilenleser(const std::string& text, size_t anfang, bool nul)
        : nul_(nul), daten_(text.data()), pos_(anfang), laenge_(text.size()) {
        if (anfang == 0) bom_ueberspringen();
    }

    // The next piece as it is read and the offset it starts at; empty at the end. It stays
    // as it is until the next piece is read.
    Stueck naechstes(long& anfang) {
        if (datei_) return aus_datei(anfang);
        std::string_view roh;
        naechstes_roh(roh, anfang);
        const bool zeilenende = !roh.empty() && roh.back() == '\n';
        if (zeilenende) roh.remove_suffix(roh.size() >= 2 && roh[roh.size() - 2] == '\r' ? 2 : 1);
        // Most pieces read as their bytes stand: they are taken where they are.
        if (!nul_ || !std::memchr(roh.data(), '\0', roh.size())) return {roh, zeilenende};
        std::memcpy(stueck_, roh.data(), roh.size());
        std::replace(stueck_, stueck_ + roh.size(), '\0', ' ');
        return {{stueck_, roh.size()}, zeilenende};
    }

    // The next piece of a collection in memory as its bytes have it, not copied: it ends at
    // the first LF (a CR before it included) or after STUECK characters, whichever comes first.
    bool naechstes_roh(std::string_view& roh, long& anfang) {
        anfang = static_cast<long>(pos_);
        const char* p = daten_ + pos_;
        const size_t rest = laenge_ - pos_;
        const size_t blick = std::min(rest, STUECK + 1);
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', blick));
        const size_t genommen = lf && (lf - p < static_cast<long>(STUECK) || lf[-1] == '\r')
                                    ? static_cast<size_t>(lf - p) + 1
                                    : std::min(rest, STUECK);
        roh = std::string_view(p, genommen);
        pos_ += genommen;
        return genommen > 0;
    }

private:
    [[gnu::noinline]] Stueck aus_datei(long& anfang) {
        anfang = basis_ + static_cast<long>(pos_);
        size_t n = 0;
        int c;
        while (n < STUECK && (c = hole()) != EOF) {
            if (c == '\r' && schaue() == '\n') c = hole();
            if (c == '\n') return {{stueck_, n}, true};
            stueck_[n++] = static_cast<char>(c == '\0' ? ' ' : c);
        }
        return {{stueck_, n}, false};
    }

    // Editors on the host may put a UTF-8 byte-order mark before the first line.
    void bom_ueberspringen() {
        if (laenge_ - pos_ >= 3 && std::memcmp(daten_ + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
    }
    bool fuellen() {
        if (!datei_) return false;
        basis_ += static_cast<long>(laenge_);
        pos_ = 0;
        laenge_ = std::fread(puffer_, 1, sizeof puffer_, datei_);
        if (basis_ == 0) bom_ueberspringen();
        return pos_ < laenge_;
    }
    int hole() {
        if (pos_ == laenge_ && !fuellen()) return EOF;
        return static_cast<unsigned char>(daten_[pos_++]);
    }
    int schaue() {
        if (pos_ == laenge_ && !fuellen()) return EOF;
        return static_cast<unsigned char>(daten_[pos_]);
    }

    FILE* datei_ = nullptr;
    bool nul_ = true;
    long basis_ = 0;
    char stueck_[STUECK];  // the piece read, where it is not taken from the bytes
    char puffer_[8192];
    const char* daten_ = puffer_;
    size_t pos_ = 0, laenge_ = 0;
};

bool ist_satz(std::string_view zeile, const char* tag) { return zeile.size() >= 4 && std::memcmp(zeile.data(), tag, 4) == 0; }

// A title or key line, with its line end, longer than its field keeps what fits.
void kopiere_zeile(char* ziel, size_t groesse, const Stueck& zeile) {
    size_t n = std::min(zeile.text.size(), groesse - 1);
    std::memcpy(ziel, zeile.text.data(), n);
    if (zeile.zeilenende && n < groesse - 1) ziel[n++] = '\n';
    ziel[n] = '\0';
}

// The title list, and where each title line starts, so that loading song n can go
// straight to it. The offsets hold only for the file exactly as it was scanned.
struct Dateikennung {
    dev_t geraet = 0;
    ino_t knoten = 0;
    off_t groesse = -1;
    struct timespec geaendert = {};
    bool operator==(const Dateikennung& o) const {
        return geraet == o.geraet && knoten == o.knoten && groesse == o.groesse &&
               geaendert.tv_sec == o.geaendert.tv_sec && geaendert.tv_nsec == o.geaendert.tv_nsec;
    }
};

std::string titel;
std::vector<long> titelanfang;
std::vector<std::string> titeltexte;
Dateikennung titeldatei;
// The collection's bytes as holetitel read them: while the file is still the same, songs
// are loaded from here without reading it again.
std::string titelbytes;
bool titelbytes_nul = true;

Dateikennung kennung(const struct stat& st) {
    Dateikennung k;
    k.geraet = st.st_dev;
    k.knoten = st.st_ino;
    k.groesse = st.st_size;
    k.geaendert = st.st_mtim;
    return k;
}

Dateikennung kennung(FILE* f) {
    struct stat st;
    return fstat(fileno(f), &st) == 0 ? kennung(st) : Dateikennung{};
}

// The whole of an open file; false when reading it failed.
bool ganz_lesen(FILE* f, std::string& bytes) {
    bytes.clear();
    char puffer[65536];
    for (size_t n; (n = std::fread(puffer, 1, sizeof puffer, f)) > 0;) bytes.append(puffer, n);
    return !std::ferror(f);
}

FILE* oeffne(const char* name) {
    const std::string pfad = wirtspfad(name);
    FILE* f = pc::host_fopen(pfad, "rb");
    if (f) pc::protect_input(pfad);  // no output may take the collection's place
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);  // the reader buffers for itself
    return f;
}

// The song's records behind its title line, up to the end of its melody record.
void lies_lied(Zeilenleser& leser, std::string& melodie) {
    long anfang;
    bool offen = false;
    for (Stueck stueck; !(stueck = leser.naechstes(anfang)).leer();) {
        std::string_view zeile = stueck.text;
        if (ist_satz(zeile, "KEY[")) kopiere_zeile(key, sizeof key, stueck);
        if (ist_satz(zeile, "MEL[")) offen = true;
        if (!offen) continue;
        if (hat_moll_terz(zeile)) EsACMoll = 1;
        bool letzte = false;
        if (const size_t k = zeile.find(']'); k != std::string_view::npos) {
            letzte = true;
            zeile = zeile.substr(0, k);
            while (!zeile.empty() && (zeile.back() == ' ' || zeile.back() == '/')) zeile.remove_suffix(1);
        }
        if (zeile.size() > 4) melodie.append(zeile.data() + 4, zeile.size() - 4);
        melodie += 'E';
        if (letzte) return;
    }
}

int ziffer(char c) { return static_cast<unsigned char>(c) - '0'; }

}  // namespace

namespace {

void titel_vergessen() {
    titel.clear();
    titelanfang.clear();
    titeltexte.clear();
    titeldatei = Dateikennung{};
    maxmel = 0;
    titelbytes.clear();
    titelbytes_nul = true;
}

// The title pieces of a collection in memory, at the offsets its scan found: the title list
// and the whole titles.
void titel_nehmen(const CollectionText& c) {
    titelanfang.reserve(c.songs.size());
    titeltexte.reserve(c.songs.size());
    titel.reserve(24 * c.songs.size());  // no title of the list is longer
    for (size_t anfang : c.songs) {
        Zeilenleser leser(c.bytes, anfang, c.nul);
        long a;
        const Stueck stueck = leser.naechstes(a);
        const std::string_view text = stueck.text.substr(4);
        titelanfang.push_back(a);
        std::string ganz(text);
        if (!ganz.empty() && ganz.back() == ']') ganz.pop_back();
        titeltexte.push_back(std::move(ganz));
        // Each title of the list ends with a line end; a long one keeps its first 23 characters.
        if (text.size() + stueck.zeilenende > 24) {
            titel.append(text.data(), 23);
            titel += '\n';
        } else {
            titel += text;
            if (stueck.zeilenende) titel += '\n';
        }
    }
    maxmel = static_cast<int32_t>(std::min<size_t>(titelanfang.size(), INT32_MAX));
}

}  // namespace

int32_t holetitel(const char* name) {
    titel_vergessen();
    FILE* f = oeffne(name);
    if (!f) return 0;
    const Dateikennung gelesen = kennung(f);
    std::string bytes;
    const bool ganz = ganz_lesen(f, bytes);
    std::fclose(f);
    if (ganz) titeldatei = gelesen;
    CollectionText c = scan_collection(std::move(bytes));
    titel_nehmen(c);
    titelbytes = std::move(c.bytes);
    titelbytes_nul = c.nul;
    return maxmel;
}

int32_t take_titles(const char* name, const CollectionText& c) {
    titel_vergessen();
    pc::protect_input(wirtspfad(name));  // no output may take the collection's place
    titel_nehmen(c);
    return maxmel;
}

const char* titelliste() { return titel.c_str(); }

const std::string& titeltext(int n) { return titeltexte.at(static_cast<size_t>(n - 1)); }

namespace {

// Song n of the collection, read on from where the leser stands with zaehler songs before
// it: the load command's song load from the title line on, up to the compiler.
void lied_lesen(Zeilenleser& leser, int32_t n, int zaehler, std::string& melodie) {
    melodie.clear();
    EsACMoll = 0;
    long anfang;
    for (Stueck zeile; !(zeile = leser.naechstes(anfang)).leer();) {
        if (ist_satz(zeile.text, "CUT[")) ++zaehler;
        if (zaehler == n) {
            kopiere_zeile(cut, sizeof cut, zeile);
            lies_lied(leser, melodie);
            break;
        }
    }
    zerlegekey();
}

void lied_laden(Zeilenleser& leser, int32_t n, int zaehler) {
    std::string melodie;
    lied_lesen(leser, n, zaehler, melodie);
    bauearray(melodie.c_str());
    neudat = 1;
}

}  // namespace

void ladelied(int32_t n) {
    // The file as holetitel read it: the song is loaded from the bytes kept then.
    const std::string pfad = wirtspfad(dateiname);
    struct stat st;
    if (n >= 1 && static_cast<size_t>(n) <= titelanfang.size() && titeldatei.groesse >= 0 &&
        ::stat(pfad.c_str(), &st) == 0 && S_ISREG(st.st_mode) && kennung(st) == titeldatei) {
        pc::protect_input(pfad);
        Zeilenleser leser(titelbytes, static_cast<size_t>(titelanfang[n - 1]), titelbytes_nul);
        lied_laden(leser, n, n - 1);
        return;
    }
    FILE* f = oeffne(dateiname);
    if (!f) return;
    int zaehler = 0;
    if (n >= 1 && static_cast<size_t>(n) <= titelanfang.size() && kennung(f) == titeldatei &&
        std::fseek(f, titelanfang[n - 1], SEEK_SET) == 0)
        zaehler = n - 1;
    Zeilenleser leser(f);
    lied_laden(leser, n, zaehler);
    std::fclose(f);
}

CollectionText scan_collection(std::string bytes) {
    CollectionText c;
    c.bytes = std::move(bytes);
    const char* const d = c.bytes.data();
    const size_t n = c.bytes.size();
    c.nul = std::memchr(d, '\0', n) != nullptr;
    // A piece is a title where its bytes begin with the tag (what reading it changes, a CR
    // before the line end or a NUL, is not part of it). Pieces begin where lines begin,
    // behind a byte-order mark at the start, and every STUECK characters into a longer line
    // (a piece that ends in CR LF at its STUECK-th character ends its line). Brackets are
    // rare, so the search goes from one '[' to the next and looks back for the line only
    // where the tag does not open one.
    const size_t erste = n >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    size_t zeile = erste, gesehen = erste;  // every place up to `gesehen` is in the line from `zeile`
    const char* const ende = d + n;
    for (const char* k = d + erste + 3; k < ende && (k = static_cast<const char*>(std::memchr(k, '[', static_cast<size_t>(ende - k)))); ++k) {
        const size_t an = static_cast<size_t>(k - d) - 3;
        if (std::memcmp(d + an, "CUT", 3) != 0) continue;
        if (an == erste || d[an - 1] == '\n') {
            zeile = gesehen = an;
        } else {
            const size_t lf = std::string_view(d + gesehen, an - gesehen).rfind('\n');
            if (lf != std::string_view::npos) zeile = gesehen + lf + 1;
            gesehen = an;
            if ((an - zeile) % STUECK != 0) continue;
        }
        c.songs.push_back(an);
    }
    return c;
}

void load_song(const CollectionText& c, size_t n) {
    Zeilenleser leser(c.bytes, c.songs.at(n - 1), c.nul);
    lied_laden(leser, 1, 0);
}

void read_song(const CollectionText& c, size_t n, std::string& melody) {
    Zeilenleser leser(c.bytes, c.songs.at(n - 1), c.nul);
    lied_lesen(leser, 1, 0, melody);
}

void holenaechste(int32_t nummer) {
    melno = nummer;
    if (melno > maxmel) melno = 1;
    ladelied(melno);
}

void zerlegekey() {
    const size_t laenge = std::strlen(key);
    // Positions behind the end of the line read as code 0.
    auto an = [&](size_t i) -> char { return i < laenge ? key[i] : '\0'; };

    for (size_t i = 0; i < 6; ++i) signatur[i] = an(4 + i);
    signatur[6] = '\0';
    if (an(9) == ' ') signatur[5] = '\0';

    if (an(17) == 'F' || an(17) == 'f') {
        taktzae = 4;
        taktnen = 4;
        taktfrei = 1;
    } else {
        taktfrei = 0;
        taktzae = static_cast<int16_t>(ziffer(an(17)));
        taktnen = static_cast<int16_t>(ziffer(an(19)));
    }

    EsACTonArt[0] = an(14);
    EsACTonArt[1] = an(15);
    EsACTonArt[2] = '\0';

    tz2 = tn2 = tz3 = tn3 = 0;
    size_t strich = 20;
    while (strich < laenge && key[strich] != '/') ++strich;
    if (strich < laenge) {
        tz2 = static_cast<int16_t>(ziffer(an(strich - 1)));
        tn2 = static_cast<int16_t>(ziffer(an(strich + 1)));
        size_t zweiter = strich + 1;
        while (zweiter < laenge && key[zweiter] != '/') ++zweiter;
        if (zweiter < laenge) {
            tz3 = static_cast<int16_t>(ziffer(an(zweiter - 1)));
            tn3 = static_cast<int16_t>(ziffer(an(zweiter + 1)));
        }
    }

    size_t i = 11;
    while (i < 13 && an(i) == ' ') ++i;
    int16_t wert = 0;
    while (i < 13 && an(i) >= '0' && an(i) <= '9') wert = static_cast<int16_t>(wert * 10 + ziffer(an(i++)));
    EsACklmet = wert;

    tonic_from_tonart();
}

// Flats are rarer than thirds, so the search goes from flat to flat.
bool hat_moll_terz(std::string_view zeile) {
    const char* const anfang = zeile.data();
    const char* const ende = anfang + zeile.size();
    for (const char* b = anfang; (b = static_cast<const char*>(std::memchr(b, 'b', static_cast<size_t>(ende - b)))); ++b)
        if (b > anfang && b[-1] == '3') return true;
    return false;
}

void tonic_from_tonart() {
    // The key's two characters, up to a code 0 among them.
    const auto in_tonart = [](char c) { return EsACTonArt[0] == c || (EsACTonArt[0] != '\0' && EsACTonArt[1] == c); };
    static const char buchstaben[] = "CDEFGAHB";
    static const int16_t grundtoene[] = {1, 3, 5, 6, 8, 10, 12, 12};
    for (int b = 0; b < 8; ++b) {
        if (in_tonart(buchstaben[b])) {
            EsACGrundTon = grundtoene[b];
            break;
        }
    }
    if (in_tonart('b')) --EsACGrundTon;
    else if (in_tonart('#')) ++EsACGrundTon;
}

// esacconv html: every song of the collections into a static site that works opened from
// the disk: the index table, a page per song with its score, sound and downloads.
#include "melkonv/esacconv/html.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "melkonv/core/melcore.h"
#include "melkonv/core/notation.h"
#include "melkonv/esacconv/collections.h"
#include "melkonv/esacconv/site_text.h"
#include "melkonv/esacconv/text.h"
#include "pc/cp437.h"
#include "pc/dos/whole_file.h"

namespace fs = std::filesystem;

namespace {

// The assets the pages load; the melodic search and the engraver are there only where
// the build could make them.
const char ENGINE[] = "engine.js";
const char ENGRAVER[] = "verovio-toolkit.js";

const std::vector<SiteColumn> SPALTEN = {
    {"collection", "Collection"}, {"number", "No."}, {"signature", "Signature"}, {"title", "Title"},
    {"meter", "Meter"},           {"key", "Key"},    {"mode", "Mode"},
};

// Where the site's assets lie: beside the program when it runs from the build, in the
// suite's shared folder when it is installed. The program is where the kernel says it
// is, else where it was called from.
std::string assets_finden(const std::string& aufruf) {
    std::error_code f;
    const fs::path selbst = fs::read_symlink("/proc/self/exe", f);
    const fs::path bei = (selbst.empty() ? fs::path(aufruf) : selbst).parent_path();
    for (const fs::path& p : {bei / "site", bei / ".." / "share" / "melodiar" / "site"}) {
        if (fs::is_regular_file(p / "site.css", f)) return p.lexically_normal().string();
    }
    return "";
}

bool lesen(const std::string& pfad, std::string& inhalt) {
    std::ifstream f(pfad, std::ios::binary);
    if (!f) return false;
    inhalt.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Every file of the site goes through the whole-file writer; the first failures are told.
struct Ausgabe {
    std::string ordner;
    int fehler = 0;

    void schreiben(const std::string& name, const std::string& inhalt) {
        const std::string pfad = ordner + "/" + name;
        errno = 0;
        if (pc::write_whole_file(pfad, [&](FILE* f) { return std::fwrite(inhalt.data(), 1, inhalt.size(), f) == inhalt.size(); }))
            return;
        if (++fehler <= 10) meldung(pfad + ": cannot be written" + (errno ? std::string(": ") + std::strerror(errno) : ""));
    }
};

// A file writer's bytes for the current song, caught in memory instead of a file.
std::string gefangen;
bool in_den_speicher(const char*, const std::function<bool(FILE*)>& schreiber) {
    char* puffer = nullptr;
    size_t groesse = 0;
    FILE* f = open_memstream(&puffer, &groesse);
    if (!f) return false;
    const bool gut = schreiber(f);
    const bool zu = std::fclose(f) == 0;
    gefangen.assign(puffer, groesse);
    std::free(puffer);
    return gut && zu;
}

// Lets a file writer write the current song into `gefangen`; true when it wrote it. The
// writer gives signatur its file's extension, which is taken back for the next.
bool fangen(int16_t (*schreibe)(), int16_t geschrieben) {
    char kennung[sizeof signatur];
    std::memcpy(kennung, signatur, sizeof kennung);
    gefangen.clear();
    const bool gut = schreibe() == geschrieben;
    std::memcpy(signatur, kennung, sizeof kennung);
    return gut;
}

// The folder of a collection's pages: its file name without the extension, in letters,
// digits, '-' and '_', and another than any collection before it has.
std::string ordnername(const std::string& datei, std::set<std::string>& vergeben) {
    std::string stamm = fs::path(datei).stem().string(), name;
    for (char c : stamm) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    if (name.empty() || name == "assets" || name == "data") name = "songs_" + name;
    std::string frei = name;
    for (int i = 2; !vergeben.insert(frei).second; ++i) frei = name + "-" + std::to_string(i);
    return frei;
}

// The name the writers give the song's files, without the extension, as UTF-8: the
// downloads keep it.
std::string dateistamm() {
    char name[sizeof signatur];
    std::memcpy(name, signatur, sizeof name);
    ausgabename(name, sizeof name, "");
    return pc::utf8_from_cp437(name);
}

// The notes that sound, as the MIDI writer sends them, each with the number of notes the
// score draws for it.
std::vector<SiteNote> klingende_noten(const Notensatz& satz) {
    std::vector<SiteNote> noten;
    int zeit = 0;
    for (size_t i = 0; melo[i].hoehe != HOEHE_ENDE; ++i) {
        const EsACnoten& n = melo[i];
        const int taste = n.hoehe + 59;
        if (n.esac[0] == '0' || (n.hoehe < 100 && (taste < 0 || taste > 127))) {
            zeit += n.lang;
        } else if (n.hoehe < 100) {
            noten.push_back({taste, n.freq, zeit, n.lang, 0});
            zeit += n.lang;
        }
    }
    size_t k = 0;
    Einheiten einheiten(satz);
    for (size_t t = 0; t < satz.takte.size(); ++t)
        for (const Einheit& e : einheiten(t)) {
            if (e.note->pause()) continue;
            if (!e.aus() && k < noten.size() && noten[k].drawn) ++k;
            if (k < noten.size()) ++noten[k].drawn;
        }
    return noten;
}

// The song's records besides title, key and melody (REG, FKT, TRD, ...), each in a column
// of its name, made when a song first has it; records named alike are joined.
void eigene_saetze(std::span<const Record> saetze, std::vector<SiteColumn>& spalten, std::vector<std::string>& werte) {
    for (const Record& r : saetze) {
        if (r.is("CUT") || r.is("KEY") || r.is("MEL")) continue;
        size_t j = SPALTEN.size();
        while (j < spalten.size() && spalten[j].key != r.name()) ++j;
        if (j == spalten.size()) spalten.push_back({std::string(r.name()), std::string(r.name())});
        if (werte.size() < spalten.size()) werte.resize(spalten.size());
        std::string wert = record_utf8(r.text());
        for (char& ch : wert)
            if (ch == '\n') ch = ' ';
        werte[j] += (werte[j].empty() ? "" : "; ") + wert;
    }
}

}  // namespace

int html(const std::vector<std::string>& dateien, const std::string& ordner, const std::string& programm) {
    const std::string assets = assets_finden(programm);
    if (assets.empty()) {
        meldung("the site's assets (site/site.css) are neither beside esacconv nor in ../share/melodiar/site, "
                "nothing written");
        return FEHLER;
    }
    std::vector<LoadedCollection> geladen;
    if (!load_collections(dateien, geladen)) return FEHLER;
    std::error_code f;
    fs::create_directories(ordner, f);
    if (!fs::is_directory(ordner)) {
        meldung(ordner + ": " + (f ? f.message() : std::string("exists and is not a folder")) + ", nothing written");
        return FEHLER;
    }
    const bool suche = fs::is_regular_file(fs::path(assets) / ENGINE, f);
    const bool partitur = fs::is_regular_file(fs::path(assets) / ENGRAVER, f);
    if (!suche) meldung("this build has no melodic search for the site (" + std::string(ENGINE) + " missing)");
    if (!partitur) meldung("this build has no engraver for the site (" + std::string(ENGRAVER) + " missing)");

    std::vector<SiteCollection> sammlungen;
    std::vector<SiteSong> lieder;
    std::vector<SiteColumn> spalten = SPALTEN;
    std::set<std::string> ordnernamen;
    // An absolute folder, which the whole-file writer keeps open from file to file.
    Ausgabe aus{fs::absolute(ordner, f).string()};
    const auto frueher = ausgabe_schreiben;
    ausgabe_schreiben = in_den_speicher;
    MsgFlag = 1;
    for (size_t d = 0; d < dateien.size(); ++d) {
        const LoadedCollection& geladene = geladen[d];
        SiteCollection c{dateien[d], fs::path(dateien[d]).filename().string(), ordnername(dateien[d], ordnernamen),
                         geladene.collection.text.bytes};
        std::error_code e;
        fs::create_directories(fs::path(ordner) / c.folder, e);
        for (const Song& lied : geladene.collection.songs) {
            // Every song as the file means it, as find, kern and xml read it, so that the
            // score, the sound, the search and the downloads agree.
            tell_variants(geladene, lied, load_as(geladene.collection, lied, Reading::plain));
            const int n = lied.number;
            melno = n;
            SiteSong l;
            l.collection = static_cast<int>(sammlungen.size());
            l.number = n;
            l.page = c.folder + "/" + std::to_string(n) + ".html";
            l.base = dateistamm();
            const SongFacts fakten = song_facts();
            // The writers' one Notensatz: read before the writers below take the song again.
            const Notensatz& satz = notensatz();
            std::string takte;
            for (const std::string& t : fakten.meters) takte += (takte.empty() ? "" : " ") + t;
            l.values = {c.name, std::to_string(n), fakten.signature, satz.titel, takte, fakten.tonic,
                        fakten.minor ? "minor" : "major"};
            eigene_saetze(lied.records, spalten, l.values);
            l.notes = klingende_noten(satz);
            l.tempo = FFreq;
            l.musicxml = musicxml_text();
            const std::string kern = kern_text(), mei = mei_text();
            const std::string stamm = c.folder + "/" + std::to_string(n);
            l.has_mid = fangen(midiconv, MIDI_GESCHRIEBEN);
            if (l.has_mid) aus.schreiben(stamm + ".mid", gefangen);
            if (fangen(abcconvert, ABC_WRITTEN)) aus.schreiben(stamm + ".abc", gefangen);
            aus.schreiben(stamm + ".krn", kern);
            aus.schreiben(stamm + ".musicxml", l.musicxml);
            aus.schreiben(stamm + ".mei", mei);
            aus.schreiben(stamm + ".html", song_page(spalten, l, c, partitur));
            l.musicxml.clear();
            lieder.push_back(std::move(l));
        }
        sammlungen.push_back(std::move(c));
    }
    MsgFlag = 0;
    ausgabe_schreiben = frueher;
    // Songs before a record's first song have no value in its column.
    for (SiteSong& l : lieder) l.values.resize(spalten.size());

    std::error_code e;
    fs::create_directories(fs::path(ordner) / "assets", e);
    fs::create_directories(fs::path(ordner) / "data", e);
    for (const fs::directory_entry& a : fs::directory_iterator(assets, e)) {
        std::string inhalt;
        if (!a.is_regular_file() || !lesen(a.path().string(), inhalt)) continue;
        aus.schreiben("assets/" + a.path().filename().string(), inhalt);
    }
    aus.schreiben("data/catalog.js", catalog_script(spalten, sammlungen, lieder));
    if (suche) aus.schreiben("data/collections.js", collections_script(sammlungen));
    aus.schreiben("index.html", index_page(sammlungen, suche));
    if (aus.fehler) {
        if (aus.fehler > 10) meldung(std::to_string(aus.fehler - 10) + " more files could not be written");
        return NICHT_ALLE;
    }
    roh_aus(ordner + "/index.html\n");
    return OK;
}

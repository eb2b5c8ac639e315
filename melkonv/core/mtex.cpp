// The MTeX writer: a song file per melody and the macro file beside it.
#include "melkonv/core/mtex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "melkonv/core/display.h"
#include "melkonv/core/files.h"
#include "melkonv/core/zustand.h"

// Turns the compiled melody in melo into TeX source text. mtexconvert() drives it: it has
// texmacroaus() write the shared macro file, then builds the song's text in one string and writes
// that under the name held in signatur. Title, key, meter and line measures come from the global
// song state, which must be filled before the call. Each phrase becomes its own \melodie block,
// whose fifth argument stays open while notes are added.
const char* const tex_hinweis[2] = {
    "%%%  (c) Melodiar, frei verwendbar   %%%",
    "%%%  Satz aus EsAC-Melodien          %%%",
};

namespace {

const char PROZENTE[] = "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%";
const char KOPFZEILE[] = "%%%       Liedsetzer -- Konverter      %%%";

// Text files end their lines with CR LF.
void zeile(std::string& d, const char* text) {
    d += text;
    d += "\r\n";
}

template <typename... A>
void zeile_f(std::string& d, const char* format, A... werte) {
    // Text beyond 199 characters is cut here; the line end is added afterwards and so is kept.
    char puffer[200];
    std::snprintf(puffer, sizeof puffer, format, werte...);
    zeile(d, puffer);
}

bool schreibe_text(const char* name, const std::string& inhalt) {
    const bool gut = inhalt_ersetzen(name, inhalt);
    if (!gut) {
        char text[120];
        std::snprintf(text, sizeof text, "Die Datei %s\nkonnte nicht geschrieben werden!", name);
        anzeige_meldung(120, 120, text);
    }
    return gut;
}

// The value in ticks, 24 to the quarter, must match exactly: 36, a dotted quarter, gives null,
// which tells the caller to keep its previous macro.
const char* notenmakro(int16_t lang) {
    switch (lang) {
        case 96: return "\\g{";
        case 48: return "\\h{";
        case 24: return "\\v{";
        case 12: return "\\a{";
        case 6: return "\\s{";
        case 3: return "\\z{";
        default: return nullptr;
    }
}

}  // namespace

const char* mtexvorz() {
    struct Vorzeichen {
        const char* muster;
        const char* dur;
        const char* moll;
    };
    static const Vorzeichen tabelle[] = {
        {" C", "\\C", "\\mc"},     {" D", "\\D", "\\md"},       {" E", "\\E", "\\me"},
        {" F", "\\F", "\\mf"},     {" G", "\\G", "\\mg"},       {" A", "\\A", "\\ma"},
        {" H", "\\H", "\\mh"},     {" B", "\\H", "\\mh"},       {"Bb", "\\B", "\\mb"},
        {"F#", "\\Fis", "\\mfis"}, {"Eb", "\\Es", "\\mes"},     {"Ab", "\\As", "\\mcis"},
        {"Db", "\\Des", "\\mdes"}, {"Gb", "\\Ges", "\\mges"},   {"Cb", "\\Ces", nullptr},
    };
    for (const Vorzeichen& v : tabelle) {
        // Cb has no minor macro; skipping it keeps a null pointer out of the caller's %s, and the
        // search ends at the \C fallback.
        if (EsACMoll && !v.moll) continue;
        if (std::strstr(EsACTonArt, v.muster)) return EsACMoll ? v.moll : v.dur;
    }
    return "\\C";
}

int16_t texmacroaus() {
    std::string d;
    zeile(d, PROZENTE);
    zeile(d, KOPFZEILE);
    zeile(d, "%%%         Das Melodie Macro        %%%");
    zeile(d, tex_hinweis[0]);
    zeile(d, tex_hinweis[1]);
    zeile(d, PROZENTE);
    // The five parameters are line width, indent, title, composer and the music. mtexconvert()
    // must pass them in this order.
    for (const char* z : {"\\def\\melodie#1#2#3#4#5{", "  \\par", "  {\\universal", "    \\hsize#1",
                          "    \\parindent#2", "    \\nointerlineskip", "    \\title{\\hskip#2{#3}}",
                          "    \\composer{#4}", "    \\beginsong%", "    #5%", "    \\endsong}",
                          "  \\vskip -2 true cm", "  \\par", "}"})
        zeile(d, z);
    d += "\\input mtex";
    return schreibe_text("MELMACRO.TEX", d) ? TEX_GESCHRIEBEN : TEX_NICHT_ERSTELLT;
}

int16_t mtexconvert() {
    ausgabename(signatur, sizeof signatur, ".TEX");
    anzeige_fortschritt(signatur);
    const bool makro = texmacroaus() == TEX_GESCHRIEBEN;
    // Saved now because writing the song file below can change errno; it is restored for the
    // caller if only the macro file failed.
    const int makro_fehler = errno;

    // This shortens the global cut itself, so the change outlasts the call. "CUT[Abend]" becomes
    // "CUT[Abend", and the title starts after the bracket: "Abend". Without a bracket the whole
    // line is the title.
    if (char* k = std::strchr(cut, ']')) *k = '\0';
    if (char* e = std::strchr(cut, '\n')) *e = '\0';
    const char* klammer = std::strchr(cut, '[');
    const char* titel = klammer ? klammer + 1 : cut;
    const char* vorz = mtexvorz();
    const double lang = texlang, rand = texrand;

    std::string d;
    zeile(d, "\\input melmacro");
    zeile(d, PROZENTE);
    zeile(d, KOPFZEILE);
    zeile(d, tex_hinweis[0]);
    zeile(d, tex_hinweis[1]);
    zeile(d, PROZENTE);
    zeile_f(d, "\\melodie{%2f cm}{%2f cm}%%", lang, rand);
    zeile_f(d, "{%s}{}{%%", titel);
    zeile_f(d, "\\vio%s\\meter{%d}/{%d}%%", vorz, taktzae, taktnen);

    // Dotted and triplet values have no macro of their own: they take the one of the note
    // before them, a quarter when there is none.
    const char* makro_zuletzt = "\\v{";
    int phrase = 0;
    for (size_t i = 0; melo[i].hoehe != HOEHE_ENDE; ++i) {
        const EsACnoten& n = melo[i];
        // Heights from 200 up are codes, not pitches, and write no note.
        if (n.hoehe < 200) {
            if (const char* m = notenmakro(n.lang)) makro_zuletzt = m;
            zeile_f(d, "{%s%d}}%%", makro_zuletzt, n.ypos);
        } else if (n.esac[0] == ' ') {
            zeile(d, "\\|%%");
        }
        if (n.esac[0] == 'E') {
            zeile_f(d, "%% --------> Phrase %d ***********************", ++phrase);
            // Looking one entry ahead is within bounds, since entry i is not the end marker. A
            // following phrase closes this block and opens another with empty title and composer
            // and no meter. After the last phrase nothing is opened, so the closing line behind
            // the loop ends exactly one block: two phrases give two openings and two closings.
            if (melo[i + 1].hoehe != HOEHE_ENDE) {
                zeile(d, "\\|}");
                zeile_f(d, "\\melodie{%2f cm}{%2f cm}{}{}{%%", lang, rand);
                zeile_f(d, "\\vio%s%%", vorz);
            }
        }
    }
    zeile(d, "\\|}");
    // A failed song file outranks a failed macro file in the result.
    if (!schreibe_text(signatur, d)) return TEX_NICHT_ERSTELLT;
    if (makro) return TEX_GESCHRIEBEN;
    errno = makro_fehler;
    return TEX_MAKRO_NICHT_ERSTELLT;
}

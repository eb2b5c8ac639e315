// esacconv: the converter core as a batch tool, for whole collections without a screen.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "melkonv/core/melcore.h"
#include "melodiar_version.h"
#include "melkonv/esacconv/catalog.h"
#include "melkonv/esacconv/commands.h"
#include "melkonv/esacconv/find.h"
#include "melkonv/esacconv/html.h"
#include "melkonv/esacconv/text.h"
#include "melkonv/esacconv/target.h"

namespace {

// Turns the command line into one run of the converter core and its exit status. main gives the
// core's global settings their start values, answers help and version requests, and hands find and
// catalog their words unparsed. For the other commands lesen sorts the words into one Aufruf and
// returns the first mistake as text, so a wrong call ends with FEHLER before a collection is
// looked at. After that each input is checked to be a plain file and the command is called. The
// writers also need the tempo, absolute input paths and the target folder set first, in that
// order.
const char VERSION[] = "esacconv " MELODIAR_VERSION " (Melodiar " MELODIAR_YEAR ")\n";

// Printed unchanged by main. The tempo limits and default told here are held a second time, in
// lesen and in Aufruf::tempo, and the option rules are those of lesen, so a change there needs the
// same change in this text.
const char HILFE[] =
    "usage: esacconv list FILE [-l] [--cp437]\n"
    "       esacconv dump FILE N [--cp437]\n"
    "       esacconv mid FILE [N ...] [--tempo T] [-o DIR]\n"
    "       esacconv mid FILE... [--tempo T] [-o DIR]\n"
    "       esacconv tex FILE N [N ...] [-o DIR]\n"
    "       esacconv tex FILE... [-o DIR]\n"
    "       esacconv kern FILE [N ...] [-o DIR] | FILE... [-o DIR] | FILE -\n"
    "       esacconv xml FILE [N ...] [-o DIR] | FILE... [-o DIR]\n"
    "       esacconv abc FILE [N ...] [-o DIR] | FILE... [-o DIR] | FILE -\n"
    "       esacconv mei FILE [N ...] [-o DIR] | FILE... [-o DIR] | FILE -\n"
    "       esacconv find FILE... QUERY... [--all] [--json | --count] [--mid DIR | --kern DIR]\n"
    "       esacconv catalog FILE... [--json]\n"
    "       esacconv html FILE... -o DIR\n"
    "       esacconv --help | --version\n"
    "Options may stand anywhere behind the command.\n"
    "\n"
    "Converts songs of EsAC collection files (*.QVL) with the converter of melkonv,\n"
    "without a screen. Songs are numbered from 1 in the order of their CUT[ records.\n"
    "\n"
    "  list  prints the title list: every title, cut to 23 characters, on its own line.\n"
    "        -l (--long): one line per song, tab-separated: number, signature and the\n"
    "        whole title (without CUT[ and the closing ]).\n"
    "  dump  loads song N and prints its key fields and compiled notes, tab-separated:\n"
    "        melno, cut, key, signatur, klmet, tonart, grundton, moll as NAME<TAB>value;\n"
    "        then meter<TAB>taktzae<TAB>taktnen<TAB>taktfrei<TAB>tz2<TAB>tn2<TAB>tz3<TAB>tn3;\n"
    "        then index<TAB>esac<TAB>hoehe<TAB>lang<TAB>freq<TAB>alterat<TAB>ypos for every\n"
    "        entry up to and including the end marker. N follows melkonv's next-song\n"
    "        rule: a number beyond the last song loads song 1, 0 loads from the first line.\n"
    "  mid   writes a Standard MIDI File SIGNATURE.MID for every song of each FILE, or for\n"
    "        the songs N of one FILE in that order, and prints each written file's name.\n"
    "        The files are the ones melkonv's \"Alle\" writes; where a song's meters do not\n"
    "        reach the file (a second or third meter, free meter written as 4/4) a line on\n"
    "        standard error says so. --tempo T sets quarter notes per minute, 40 to 300\n"
    "        (default 100).\n"
    "  tex   writes MELMACRO.TEX and the MTeX file SIGNATURE.TEX of each song, chosen as\n"
    "        for mid.\n"
    "  kern  writes the Humdrum **kern file SIGNATURE.krn of each song, chosen as for mid:\n"
    "        notes spelled in the song's key, ties, triplets, rests, bars, every meter of\n"
    "        the key line (free meter as *MX), key, tonic and mode, title (OTL),\n"
    "        signature (SCT) and phrases ({ }). With - as the only number all songs of\n"
    "        FILE go to standard output as one stream of pieces, each after a line\n"
    "        \"!!!!SEGMENT: SIGNATURE.krn\".\n"
    "  xml   writes the MusicXML 3.1 file SIGNATURE.musicxml of each song, with what kern\n"
    "        carries (a phrase end as a breath mark), for music21, MuseScore or Verovio.\n"
    "  abc   writes the ABC 2.1 tune SIGNATURE.abc of each song, with what kern carries:\n"
    "        X: the song's number, T: the title, N: the signature, M: (none in free meter),\n"
    "        L:1/8, Q: 100 quarters a minute, K: key and mode, triplets as (3, a phrase\n"
    "        on a line of its own; a bar of another length than its meter stands in a\n"
    "        meter of its own ([M:5/8]), so that abcMIDI reads it without a warning. With\n"
    "        - all songs of FILE go to standard output as one tune book.\n"
    "  mei   writes the MEI 5.0 file SIGNATURE.mei of each song, with what kern carries\n"
    "        (phrases as <phrase>), for Verovio. With - all songs of FILE go to standard\n"
    "        output as one MEI corpus (<meiCorpus>).\n"
    "  find  melodic search: one line per matching song, tab-separated: FILE (as\n"
    "        given), number, signature, title and the place of the first matching note\n"
    "        among the song's notes (from 1; tied notes count once, rests not at all).\n"
    "        The query words (one or several; all must hold, the melodic ones at the same\n"
    "        place; a value may begin with '-'):\n"
    "          --pitch \"g a h c\"      note names, any octave: c d e f g a, h or b for B,\n"
    "                                 with # / is (sharp), b / es (flat): fis f# es eb as;\n"
    "                                 a lone b is B flat when the query has a German word\n"
    "          --degree \"5 6 7 1\"     scale degrees as EsAC writes them: 3b, 4#\n"
    "          --interval \"+2 +2 +1\"  semitones;  --step \"+1 +1 -2\"  diatonic steps\n"
    "          --contour \"UUD\"        U up, D down, S same\n"
    "          --contour-fine \"UusdD\" U/D a leap (3 semitones or more), u/d a step, s same\n"
    "          --rhythm \"4 8. 16 4\"   durations as **kern writes them (12: triplet eighth)\n"
    "          --start                the match begins at the song's first note\n"
    "          --phrase-end           the match ends a phrase\n"
    "          --rests                rests count: r in pitch and degree queries, r4 r8. in\n"
    "                                 rhythm; without it rests are skipped\n"
    "          --meter 3/4|free  --mode major|minor  --key G|Bb|F#  --signature PATTERN\n"
    "          --field REG=TEXT  --title TEXT   (any record: REG, FKT, TRD, SRC, CMT, ...;\n"
    "                                 a part of its text, letter case ignored; * and ? in\n"
    "                                 PATTERN)\n"
    "        --all: a line for every matching place; --json: the lines as a JSON array of\n"
    "        objects (file, number, signature, title, note); --count: only the number of\n"
    "        lines; --mid DIR or --kern DIR also writes the matching songs into DIR.\n"
    "        Exit status 0 when a song matched, 1 when none did (nothing printed but [] or\n"
    "        0), 2 for a wrong query, told in one line that quotes the wrong word.\n"
    "  catalog  one row per song of every FILE on standard output, as CSV (RFC 4180,\n"
    "        UTF-8, a header row) or with --json as a JSON array of flat objects. Columns:\n"
    "        file, number, signature, title, incipit (a second CUT line), every other\n"
    "        record of the song under its own name in lower case (trd, reg, mel, ...),\n"
    "        key, tonic, mode, meters, smallest, notes, rests, bars, upbeat, phrases,\n"
    "        duration (in quarter notes), lowest, highest (MIDI numbers), lowest_name,\n"
    "        highest_name, ambitus (semitones), first_degree, final_degree, warnings.\n"
    "  html  writes a web edition of every song of the FILEs into DIR, to open in a\n"
    "        browser straight from the disk (DIR/index.html) or to put on any web host:\n"
    "        a table of the songs to sort, filter and search by melody (the query words\n"
    "        of find), and a page per song with its score, Play and Stop, a tempo\n"
    "        control and the song as MIDI, kern, MusicXML, ABC and MEI. Needs -o; an\n"
    "        existing DIR is updated, nothing outside it is written.\n"
    "\n"
    "  -o DIR, --output DIR  write the files into DIR (made when missing) instead of the\n"
    "        current folder. Names that differ only in letter case are one file, as for\n"
    "        the DOS programs: a file of DIR with the name in other letters is replaced,\n"
    "        and when two songs of a run write the same file, standard error tells which\n"
    "        one is kept (the later).\n"
    "  --cp437  list and dump print the collection's code page 437 bytes as they are;\n"
    "        without it they print UTF-8.\n"
    "\n"
    "Files that depart from the layout melkonv reads: kern, xml, abc and mei read the\n"
    "songs with their plain meaning (any line end, record names in any case, the KEY\n"
    "record by its words, tabs, O for the rest 0, long lines); mid, tex, list -l and dump\n"
    "read them as melkonv does and tell on standard error what that loses or changes, as\n"
    "\"FILE song N (SIGNATURE): what the file has: what was done\".\n"
    "\n"
    "Every song number must name a song of the file (1 to the number of songs), or\n"
    "nothing is written. Input must be a plain file. Messages go to standard error.\n"
    "Exit status: 0 success; 1 some song, or standard output, could not be written;\n"
    "2 wrong usage, or an input that cannot be read, is no plain file or holds no titles.\n"
    "\n"
    "Example: esacconv mid -o midi LIEDER1.QVL LIEDER2.QVL\n"
    "         esacconv xml -o scores LIEDER1.QVL 12\n"
    "         esacconv kern LIEDER1.QVL - | grep -c '^!!!!SEGMENT'\n"
    "         esacconv abc LIEDER1.QVL - > lieder1.abc && abc2midi lieder1.abc\n"
    "         esacconv mei -o mei LIEDER1.QVL 3 5\n"
    "         esacconv list -l LIEDER1.QVL | grep -i linde\n"
    "         esacconv find VOLKSLIE.QVL --degree \"5 6 5 4\" --meter 4/4\n"
    "         esacconv catalog VOLKSLIE.QVL > volkslieder.csv\n"
    "         esacconv html -o site LIEDER1.QVL && xdg-open site/index.html\n";

// Tells the mistake and gives back FEHLER, so that a caller can write return falsch(...) and leave
// in one step.
int falsch(const std::string& was) {
    meldung(was + " (see esacconv --help)");
    return FEHLER;
}

// Does two jobs: it guards zahl, and it lets lesen tell a song number from a file name. Characters
// are compared directly, so bytes above 127 in a file name simply count as no digit.
bool ziffern(const char* text) {
    // An empty word would otherwise pass the loop without a test and count as a number.
    if (!*text) return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// A number of digits only, from min to max.
bool zahl(const char* text, long min, long max, long& wert) {
    // strtol alone would also take leading blanks, a sign or trailing letters, such as " 12",
    // "+12" or "12a". When this test fails, wert is left as it was.
    if (!ziffern(text)) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would make a
    // good number look wrong.
    errno = 0;
    wert = std::strtol(text, nullptr, 10);
    // On overflow strtol gives LONG_MAX, which would pass a max of LONG_MAX; only errno shows it.
    // A number out of range has already been stored in wert, so the caller must go by the result:
    // "39" with limits 40 to 300 leaves 39 there and gives false.
    return errno == 0 && wert >= min && wert <= max;
}

// What lesen finds in the command line and main acts on. --cp437 is not kept here, because lesen
// sets the global als_cp437 directly.
struct Aufruf {
    std::string befehl;
    std::vector<std::string> dateien;
    // In the order given, with repeated numbers kept. Empty means every song for the writers.
    std::vector<long> nummern;
    // Empty when no -o was given. The writers then use the current folder, while html refuses to
    // run.
    std::string ordner;
    // Only mid can change it, but main hands it to the core for every command that writes song
    // files, so this default is what the others run with.
    long tempo = 100;
    bool lang = false;
    bool strom = false;  // "-": onto standard output
};

// The options and operands behind the command; an empty text when they are right, else
// what is wrong.
std::string lesen(const std::vector<const char*>& args, Aufruf& a) {
    // html has no entry in the table of writers, yet it takes -o and several files as they do, so
    // it is added by name.
    const bool schreibt = schreibart(a.befehl) != nullptr || a.befehl == "html";
    // args[0] is the command itself, already taken by main.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string arg = args[i];
        // Fetches the value of an option in either form and moves i past a value that is a word of
        // its own. It gives false only when that word is missing; an empty value is left for the
        // caller to refuse. The next word is taken whatever it looks like, so a folder name may
        // begin with '-'.
        const auto wert = [&](const std::string& lang, std::string& ziel) {
            if (arg == lang || (lang == "--output" && arg == "-o")) {
                if (i + 1 == args.size()) return false;
                ziel = args[++i];
            } else {
                // The 1 is for the '='. With "--tempo=120" the option name has 7 characters, so
                // the value starts at position 8 and is "120".
                ziel = arg.substr(lang.size() + 1);
            }
            return true;
        };
        std::string text;
        // rfind with start 0 can only match at the beginning, which makes it a test for the
        // prefix. The short form takes its value as a separate word only; "-oDIR" ends as an
        // unknown option.
        if (arg == "-o" || arg == "--output" || arg.rfind("--output=", 0) == 0) {
            if (!schreibt) return "-o belongs to the commands that write files";
            // The second test catches "--output=" and an empty word after -o, which would
            // otherwise look later as if no folder had been given.
            if (!wert("--output", a.ordner) || a.ordner.empty()) return "-o needs a folder";
        } else if (arg == "--tempo" || arg.rfind("--tempo=", 0) == 0) {
            if (a.befehl != "mid") return "--tempo belongs to the mid command";
            if (!wert("--tempo", text)) return "--tempo needs a value";
            if (!zahl(text.c_str(), 40, 300, a.tempo)) return "the tempo must be a number from 40 to 300";
        } else if (arg == "-l" || arg == "--long") {
            if (a.befehl != "list") return arg + " belongs to the list command";
            a.lang = true;
        } else if (arg == "--cp437") {
            if (a.befehl != "list" && a.befehl != "dump") return "--cp437 belongs to list and dump";
            als_cp437 = true;
        } else if (arg == "-" && !a.dateien.empty()) {
            if (!schreibt || !schreibart(a.befehl)->stream)
                return "- (standard output) belongs to the " + stream_commands() + " commands";
            a.strom = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Negative numbers end here too: "-3" is told as an unknown option, not as a wrong
            // song number.
            return "unknown option '" + arg + "'";
        } else if (a.dateien.empty() || (schreibt && a.nummern.empty() && !ziffern(arg.c_str()))) {
            a.dateien.push_back(arg);
        } else {
            // Only the form is tested here, as no collection has been read yet. 0 passes: dump
            // hands it to the next-song rule, and the writers refuse it in nummern_pruefen
            // together with numbers beyond the last song. The limit for dump keeps main's cast to
            // int32_t exact.
            long n;
            // A number too large for any collection still names no song of this one.
            if (!zahl(arg.c_str(), 0, a.befehl == "dump" ? INT32_MAX : LONG_MAX, n))
                return "not a song number: '" + arg + "'";
            a.nummern.push_back(n);
        }
    }
    // Options may stand anywhere, so rules about how operands and options go together can be
    // tested only after the last word.
    if (a.dateien.empty()) return "no collection file given";
    if (a.befehl == "list") {
        if (a.dateien.size() > 1 || !a.nummern.empty()) return "list takes one file";
    } else if (a.befehl == "dump") {
        // Exactly one number is required, because main reads nummern[0] without a further test.
        if (a.dateien.size() > 1 || a.nummern.size() != 1) return "dump takes a file and one song number";
    } else if (a.befehl == "html") {
        if (!a.nummern.empty()) return "html takes whole collection files";
        if (a.ordner.empty()) return "html needs -o DIR, the folder of the site";
    } else if (a.dateien.size() > 1 && (!a.nummern.empty() || a.strom)) {
        return "song numbers go with a single collection file";
    } else if (a.strom && (!a.nummern.empty() || !a.ordner.empty())) {
        return "- stands alone: all songs of the file onto standard output";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // These are globals of the core, set before any command runs, find and catalog included.
    std::strcpy(signatur, "LEER");
    std::strcpy(uli, "*.qvl   ");
    std::strcpy(cut, "LEER-DATEI");
    FFreq = 100;
    // Freq follows from FFreq by whole-number division: 100 gives 40, and 101 gives 40 as well.
    // The two must be set together, as is done again below for the writers.
    Freq = static_cast<uint16_t>(FFreq * 24 / 60);

    std::vector<const char*> args(argv + 1, argv + argc);
    // Looks at every word before anything is parsed, so a help or version request wins over
    // mistakes elsewhere in the line, and even when it stands where an option's value would.
    for (const char* a : args) {
        const std::string arg = a;
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            roh_aus(arg == "--version" ? VERSION : HILFE);
            ausgabe_pruefen();
            return OK;
        }
    }
    if (args.empty()) return falsch("no command given");
    // find and catalog read their own options, so they must branch off before lesen, which would
    // refuse their words.
    if (std::strcmp(args[0], "find") == 0) return find_command(args);
    if (std::strcmp(args[0], "catalog") == 0) return catalog_command(args);
    Aufruf a;
    a.befehl = args[0];
    const Schreibart* art = schreibart(a.befehl);
    // art stays null for list, dump and html, which are no entries of the writers' table. The
    // branches below must therefore deal with these three before anything uses *art.
    if (!art && a.befehl != "list" && a.befehl != "dump" && a.befehl != "html") return falsch("unknown command '" + a.befehl + "'");
    const std::string fehler = lesen(args, a);
    if (!fehler.empty()) return falsch(fehler);
    // All inputs are checked before the first is converted, so one wrong name stops the run with
    // nothing written. The commands rely on it: sammlung opens a file again to find out why it
    // failed, which could block on a FIFO.
    for (const std::string& d : a.dateien)
        if (!eingabe_pruefen(d)) return FEHLER;
    mehrere_dateien = a.dateien.size() > 1;

    int ergebnis;
    // schreiben already catches a lack of memory while converting a single song and goes on with
    // the next. What arrives here comes from elsewhere, such as reading a collection or building a
    // stream, and ends the run.
    try {
        if (a.befehl == "list") {
            ergebnis = liste(a.dateien[0], a.lang);
        } else if (a.befehl == "dump") {
            ergebnis = dump(a.dateien[0], static_cast<int32_t>(a.nummern[0]));
        } else if (a.befehl == "html") {
            ergebnis = html(a.dateien, a.ordner, argv[0]);
        } else if (a.strom) {
            ergebnis = strom(*art, a.dateien[0]);
        } else {
            // The range 40 to 300 from lesen fits uint16_t, and gives a Freq from 16 to 120.
            FFreq = static_cast<uint16_t>(a.tempo);
            Freq = static_cast<uint16_t>(FFreq * 24 / 60);
            // Relative names need the current folder, which the host may be unable to name.
            bool relativ = a.ordner.empty() || a.ordner[0] != '/';
            for (const std::string& d : a.dateien) relativ = relativ || d[0] != '/';
            // When every name is absolute, "/" only stands in as a text that is not empty; it is
            // joined to no path.
            const std::string hier = relativ ? aktueller_ordner() : "/";
            if (hier.empty()) return NICHT_ALLE;
            std::vector<std::string> pfade;
            // The paths are made absolute before the target folder is set, so they hold whatever
            // the current folder is afterwards. With "/home/u" as current folder, "A.QVL" becomes
            // "/home/u/A.QVL". Messages keep using the names in dateien as they were typed.
            for (const std::string& d : a.dateien) pfade.push_back(d[0] == '/' ? d : hier + "/" + d);
            // schreiben runs only once the target folder is accepted; otherwise no collection is
            // read.
            ergebnis = zielordner_setzen(a.ordner.empty() ? "." : a.ordner) ? schreiben(*art, a.dateien, pfade, a.nummern)
                                                                            : FEHLER;
        }
    } catch (const std::bad_alloc&) {
        meldung("not enough memory");
        return NICHT_ALLE;
    }
    // Stands after the command's last output; an earlier call could not cover what is printed
    // later.
    ausgabe_pruefen();
    return ergebnis;
}

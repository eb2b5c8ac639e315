// esacconv find and catalog as their users run them on the sample collection: lines, JSON,
// counts, exit codes, files of the matching songs, and a catalogue that CSV and JSON readers
// take as it is.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "helpers.h"

namespace {

const std::string SAMPLE = std::string(PROJECT_QUELLEN) + "/data/VOLKSLIE.QVL";

using Outcome = CommandResult;

class Research : public Arbeitsordner {
protected:
    Outcome run(const std::string& arguments) {
        return run_command(std::string("'") + ESACCONV_PROGRAMM + "' " + arguments);
    }
    // Runs a Python program on a file; its standard output.
    std::string python(const std::string& program, const std::string& file) {
        // The shell helper folds standard error into the output, so a failed assert or a traceback
        // of the Python program appears in the comparison instead of being lost.
        schreibe("CHECK.PY", program);
        return run_shell("/usr/bin/python3 CHECK.PY " + file);
    }
    static std::string run_shell(const std::string& command) { return run_command(command + " 2>&1").out; }
};

TEST_F(Research, FindPrintsOneLinePerSongAndExitsByWhatItFound) {
    Outcome r = run("find '" + SAMPLE + "' --degree '5 6 5 4'");
    EXPECT_EQ(r.status, 0);
    // The fields, parted by tabs, are file, song number, signature, title and the number of the
    // note where the match begins. Without --all a song gives one line.
    EXPECT_EQ(r.out, SAMPLE + "\t4\tV0004\tBruder Jakob\t15\n" + SAMPLE + "\t7\tV0007\tLondon Bridge\t1\n");
    r = run("find '" + SAMPLE + "' --degree '5 6 5 4' --meter 3/4");
    // Status 1 says that a valid query found nothing, with nothing printed on either stream;
    // status 2 is kept for wrong queries and unreadable files.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.errors, "");
    r = run("find --interval '-2 -2 -1' '" + SAMPLE + "' --count");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2\n");
    // With --all the matches are counted and not the songs, so the number can exceed the 15 songs
    // of the collection. A value with a leading minus is taken joined by = here and as a separate
    // argument above.
    EXPECT_EQ(run("find '" + SAMPLE + "' --interval=-2 --all --count").out, "88\n");
    // Both conditions must hold for a song, and --all then lists its matches one by one: the
    // phrase begins at note 1 and, repeated, at note 5.
    EXPECT_EQ(run("find '" + SAMPLE + "' --title 'Bruder' --pitch 'f g a f' --all").out,
              SAMPLE + "\t4\tV0004\tBruder Jakob\t1\n" + SAMPLE + "\t4\tV0004\tBruder Jakob\t5\n");
}

TEST_F(Research, FindTellsAWrongQueryOrCallInOneLineWithStatus2) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    for (const Case& c : {Case{"--pitch 'c q'", "esacconv: --pitch: 'q' is no note name"},
                          Case{"--rhythm '4 7'", "esacconv: --rhythm: '7' is no duration"},
                          Case{"--meter", "esacconv: --meter needs a value"},
                          Case{"--colour red", "esacconv: unknown option '--colour'"}, Case{"", "esacconv: no query given"}}) {
        const Outcome r = run(std::string("find '") + SAMPLE + "' " + c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.errors.rfind(c.message, 0), 0u) << r.errors;
        EXPECT_EQ(r.out, "");
    }
    // The first line end must be the last character, which makes the message one line. The length
    // is taken from a second run with a file x that is not there: had that run complained about
    // the file, its text would differ.
    EXPECT_EQ(run("find --pitch 'c q' '" + SAMPLE + "'").errors.find('\n'), run("find --pitch 'c q' x").errors.size() - 1)
        << "the query is read before any file, in one line";
    const Outcome missing = run("find NOSUCH.QVL --pitch c");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.errors.find("NOSUCH.QVL"), std::string::npos);
}

TEST_F(Research, FindGivesJsonAndWritesTheMatchingSongs) {
    Outcome r = run("find '" + SAMPLE + "' --start --degree '1 1 5 5' --json");
    EXPECT_EQ(r.status, 0);
    // sorted(d[0]) lists the keys of the first match, so a field added or dropped changes the
    // output too.
    const std::string check =
        "import json, sys\n"
        "d = json.load(open(sys.argv[1]))\n"
        "print(len(d), d[0]['number'], d[0]['signature'], d[0]['note'], sorted(d[0]))\n";
    schreibe("OUT.JSON", r.out);
    EXPECT_EQ(python(check, "OUT.JSON"), "1 3 V0003 1 ['file', 'note', 'number', 'signature', 'title']\n");
    r = run("find '" + SAMPLE + "' --pitch 'x' --json");
    EXPECT_EQ(r.status, 2);
    // No match is still valid JSON, an empty list, so a reader needs no special case; the status
    // tells it apart.
    r = run("find '" + SAMPLE + "' --meter 5/4 --json");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "[]\n");

    r = run("find '" + SAMPLE + "' --mode minor --kern KERN");
    EXPECT_EQ(r.status, 0);
    const std::string listing = run_shell("ls KERN");
    EXPECT_EQ(listing, "V0010.krn\nV0012.krn\nV0013.krn\nV0014.krn\n");
    r = run("find '" + SAMPLE + "' --key Eb --mid MIDI");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(run_shell("ls MIDI"), "V0015.MID\n");
    EXPECT_EQ(run("find '" + SAMPLE + "' --key Eb --mid A --kern B").status, 2);
}

TEST_F(Research, CatalogReadsAsCsvAndJsonWithItsColumns) {
    const Outcome csv = run("catalog '" + SAMPLE + "'");
    EXPECT_EQ(csv.status, 0);
    schreibe("CATALOG.CSV", csv.out);
    // Strict RFC 4180 reading: every row as long as the header, quotes where needed.
    const std::string check =
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), strict=True))\n"
        "head = rows[0]\n"
        "assert all(len(r) == len(head) for r in rows), 'ragged'\n"
        "print(len(rows) - 1, ','.join(head))\n"
        "for r in rows[1:]:\n"
        "    d = dict(zip(head, r))\n"
        "    if d['number'] in ('2', '13', '14'):\n"
        "        print(' '.join(d[k] for k in ('signature', 'title', 'trd', 'key', 'meters', 'smallest', 'notes',\n"
        "              'rests', 'bars', 'upbeat', 'phrases', 'duration', 'lowest', 'highest', 'lowest_name',\n"
        "              'highest_name', 'ambitus', 'first_degree', 'final_degree')), repr(d['mel'][:9]))\n";
    // The ambitus is highest minus lowest in semitones: 74 - 67 = 7 for V0002 and 72 - 59 = 13 for
    // V0014. The duration of V0002, 64, is its 16 bars of four quarters. A change of meter keeps
    // both values in one cell, as in 4/4 2/4.
    EXPECT_EQ(python(check, "CATALOG.CSV"),
              "15 file,number,signature,title,incipit,trd,mel,key,tonic,mode,meters,smallest,notes,rests,bars,"
              "upbeat,phrases,duration,lowest,highest,lowest_name,highest_name,ambitus,first_degree,"
              "final_degree,warnings\n"
              "V0002 H\xC3\xA4nschen klein Deutschland, Kinderlied G major 4/4 4 49 0 16 false 4 64 67 74 G4 D5 7 5 1 "
              "'533_ 422_'\n"
              "V0013 Dies irae Sequenz, gregorianisch D minor free 4 8 0 1 false 1 9 60 65 C4 F4 5 3b 1 '3b23b12-7'\n"
              "V0014 Sakura, sakura Japan A minor 4/4 2/4 8 50 0 14 false 7 54 59 72 B3 C5 13 1 5 '1_1_2__ 1'\n");

    const Outcome json = run("catalog --json '" + SAMPLE + "' '" + SAMPLE + "'");
    EXPECT_EQ(json.status, 0);
    schreibe("CATALOG.JSON", json.out);
    // Printing through Python shows the types: False comes from a JSON false, where a string would
    // print as written. The file is given twice, so there are 2 * 15 = 30 entries, and index 12 is
    // song 13 of the first copy.
    const std::string read_json =
        "import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "print(len(d), d[0]['number'], d[0]['upbeat'], d[0]['lowest'], d[7]['upbeat'], d[9]['duration'], "
        "d[12]['meters'])\n";
    EXPECT_EQ(python(read_json, "CATALOG.JSON"), "30 1 False 60 True 23 free\n");
}

TEST_F(Research, FindAndCatalogReadTheVariantsWithTheirPlainMeaning) {
    const std::string variants = std::string(MELODIE_TESTDATEN) + "/variants/";
    // Tonics in two letters, one of them a column to the right; B read as B natural and told.
    Outcome r = run("find '" + variants + "TONICS.QVL' --key Eb --pitch 'es'");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\t1\tT0001\tEs-Dur\t1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\t4\tT0004\tEs-Dur verrutscht\t1\n"), std::string::npos) << r.out;
    // H is the German name for B natural. Song 5 is among the two counted: its tonic is written B,
    // which the next check finds in the messages.
    EXPECT_EQ(run("find '" + variants + "TONICS.QVL' --key H --count").out, "2\n");
    EXPECT_NE(run("find '" + variants + "TONICS.QVL' --key H").errors.find("song 5 (T0005): the tonic B"),
              std::string::npos);
    // A title in code page 437, Latin-1 and UTF-8 is the same title; what was read plainly
    // but not plainly meant stands in the warnings.
    const Outcome csv = run("catalog '" + variants + "CP437.QVL' '" + variants + "LATIN1.QVL' '" + variants +
                            "UTF8.QVL' '" + variants + "TUPLETS.QVL'");
    EXPECT_EQ(csv.status, 0);
    schreibe("CATALOG.CSV", csv.out);
    // set() folds equal titles, so one title in the output means that the three encodings were
    // read alike. The slice of 33 characters is the length of the warning text expected below.
    const std::string check =
        "import csv, sys\n"
        "rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
        "print(sorted(set(r['title'] for r in rows[:3])), rows[3]['warnings'][:33], rows[4]['warnings'] == '')\n";
    // The literal is split before ber because b is a hexadecimal digit and would otherwise be read
    // as part of the escape \xBC.
    EXPECT_EQ(python(check, "CATALOG.CSV"), "['H\xC3\xA4nschen kl\xC3\xB6n \xC3\xBC" "ber'] a group of 2 notes in parentheses True\n");
}

TEST_F(Research, CatalogLoadsIntoPandasWithoutOptions) {
    if (run_shell("/usr/bin/python3 -c 'import pandas' && echo yes") != "yes\n")
        GTEST_SKIP() << "python3-pandas is not installed (tools/deps.sh installs it)";
    schreibe("CATALOG.CSV", run("catalog '" + SAMPLE + "'").out);
    const std::string pandas =
        "import pandas, sys\n"
        "t = pandas.read_csv(sys.argv[1])\n"
        "print(t.shape[0], t['lowest'].dtype, t['upbeat'].dtype, t.loc[1, 'title'], t.loc[13, 'meters'])\n";
    // The types show that no cell spoils a column: one empty cell would turn lowest from int64
    // into float64, and a word other than true or false would cost upbeat its bool. Row labels
    // start at 0, so 1 is song 2 and 13 is song 14.
    EXPECT_EQ(python(pandas, "CATALOG.CSV"), "15 int64 bool H\xC3\xA4nschen klein 4/4 2/4\n");
}

}  // namespace

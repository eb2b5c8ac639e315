// The current song as written music, for the notation writers (**kern, MusicXML, ABC, MEI): notes
// spelled from the key and the melody's accidentals, tied values, rests, bars with the
// meter each is in, phrase ends, key, title and signature, all read from melo and the
// song's key fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A value that notation writes as one note.
struct Notenwert {
    int dauer;          // ticks, 24 to the quarter note
    const char* typ;    // the note's type as MusicXML names it ("quarter")
    const char* kern;   // its **kern duration without dots ("4", "12" for a triplet eighth)
    int punkte;         // 0 to 2
    bool triole;        // three in the time of two
};
struct Note {
    // Its marks, the ties and phrase marks in the bits Einheit::art has them in, so that a
    // value takes them with a mask.
    static constexpr unsigned PHRASE_ENDE = 1u << 2;
    static constexpr unsigned AUS = 1u << 3;            // tied from the note before
    static constexpr unsigned EIN = 1u << 4;            // tied into the note after
    static constexpr unsigned PHRASE_ANFANG = 1u << 5;
    static constexpr unsigned PAUSE = 1u << 15;         // a rest; beyond the bits of Einheit::art

    unsigned zeichen;            // the bits above
    int dauer;                   // ticks
    int16_t taste;               // MIDI note number (notes)
    char stufe;                  // 'C' to 'B'
    signed char alter;           // semitones from the natural step, -2 to 2
    signed char oktave;          // 4 holds middle C

    constexpr bool pause() const { return zeichen & PAUSE; }
    constexpr bool bogen_aus() const { return zeichen & AUS; }
    constexpr bool bogen_ein() const { return zeichen & EIN; }
    constexpr bool phrase_anfang() const { return zeichen & PHRASE_ANFANG; }
    constexpr bool phrase_ende() const { return zeichen & PHRASE_ENDE; }
};
static_assert(sizeof(Note) == 16, "a note is copied in for every one the song has");

// A bar's notes are noten[erste, erste + anzahl) of its Notensatz.
struct Takt {
    size_t erste = 0, anzahl = 0;
    int dauer = 0;
    int zaehler = 0, nenner = 0;  // the meter in force; 0 in free meter
    bool taktwechsel = false;     // its meter differs from the bar's before (or it is the first)
};

struct Tonart {
    bool bekannt;    // the tonic field names a key of the accidental tables
    int quinten;     // key signature: sharps positive, flats negative
    bool moll;
    char tonika;     // 'C' to 'B'
    int tonika_alter;
};

// noten and takte view the writers' storage, good until the next notensatz(): a copy of a
// Notensatz shares them, so writers take it by reference.
struct Notensatz {
    std::string titel;      // the title line without "CUT[", "]" and the line end, as UTF-8
    std::string kennung;    // the signature, as UTF-8
    Tonart tonart;
    bool taktfrei;            // free meter; a meter no notation can write (12/8 read as 1/-1) is none at all
    std::span<const Note> noten;  // every note and rest, bar after bar
    std::span<const Takt> takte;  // split at the bar lines of the melody text, never empty
    bool auftakt;             // the first bar is shorter than its meter's

    std::span<const Note> noten_von(const Takt& t) const { return {noten.data() + t.erste, t.anzahl}; }
};

// Written values by duration, longest first.
inline constexpr Notenwert NOTENWERTE[] = {
    {1344, "maxima", "000", 2, false}, {1152, "maxima", "000", 1, false}, {768, "maxima", "000", 0, false},
    {672, "long", "00", 2, false},     {576, "long", "00", 1, false},     {384, "long", "00", 0, false},
    {336, "breve", "0", 2, false},     {288, "breve", "0", 1, false},     {192, "breve", "0", 0, false},
    {168, "whole", "1", 2, false},     {144, "whole", "1", 1, false},     {128, "breve", "3%4", 0, true},
    {96, "whole", "1", 0, false},      {84, "half", "2", 2, false},       {72, "half", "2", 1, false},
    {64, "whole", "3%2", 0, true},     {48, "half", "2", 0, false},       {42, "quarter", "4", 2, false},
    {36, "quarter", "4", 1, false},    {32, "half", "3", 0, true},        {24, "quarter", "4", 0, false},
    {21, "eighth", "8", 2, false},     {18, "eighth", "8", 1, false},     {16, "quarter", "6", 0, true},
    {12, "eighth", "8", 0, false},     {9, "16th", "16", 1, false},       {8, "eighth", "12", 0, true},
    {6, "16th", "16", 0, false},       {4, "16th", "24", 0, true},        {3, "32nd", "32", 0, false},
    {2, "32nd", "48", 0, true},        {1, "64th", "96", 0, true},
};

static_assert(std::size(NOTENWERTE) <= 32, "a value's place takes five bits of Einheit::art");

// A value's part of a beam.
enum class Beam : unsigned char { none, begin, continued, end };
// Its name in MusicXML: "begin", "continue", "end" (none for Beam::none).
const char* beam_name(Beam b);

// One written value of a note (a long note is several, tied) and its part of a beam. Small,
// since a bar's values are made for every writer: the value, its marks and its beam in the
// bits of one word, laid out so that what kern writes after a pitch (beam, phrase end, ties)
// and before it (ties, phrase, the value) are runs of bits.
struct Einheit {
    static constexpr unsigned BALKEN = 0;               // the beam (a Beam), two bits from this one
    static constexpr unsigned PHRASE_ENDE = Note::PHRASE_ENDE;
    static constexpr unsigned AUS = Note::AUS;          // tied from the value before
    static constexpr unsigned EIN = Note::EIN;          // tied into the value after
    static constexpr unsigned PHRASE_ANFANG = Note::PHRASE_ANFANG;
    static constexpr unsigned WERT = 6;                 // its value's place in NOTENWERTE, five bits from this one
    static constexpr unsigned TUPLET_ENDE = 1u << 11;   // the last value of a bracket
    static constexpr unsigned SORTE = 12;               // from this bit on: whether it is beamed, bracketed

    const Note* note;
    int tuplet;     // on the first value of a bracket of triplet values: how many it holds, else 0
    unsigned art;   // the bits above

    constexpr size_t wert_nr() const { return art >> WERT & 31; }
    constexpr const Notenwert& wert() const { return NOTENWERTE[wert_nr()]; }
    constexpr Beam balken() const { return static_cast<Beam>(art >> BALKEN & 3); }
    constexpr bool aus() const { return art & AUS; }
    constexpr bool ein() const { return art & EIN; }
    constexpr bool phrase_anfang() const { return art & PHRASE_ANFANG; }
    constexpr bool phrase_ende() const { return art & PHRASE_ENDE; }
    constexpr bool tuplet_end() const { return art & TUPLET_ENDE; }
};
// The written values of the bars of a Notensatz; eighths and shorter are beamed beat by beat.
// Writers walk the bars in order, so the values are made for a run of bars at once (the
// song, or as many bars as come to RUN values), in storage kept from song to song: a bar
// costs a writer little, and a huge song takes no more room than a run or its largest bar.
// One walk at a time: the values stay until a bar outside their run is asked for, or
// another Einheiten is made.
class Einheiten {
public:
    static constexpr size_t RUN = 2048;      // values a run takes before it stops at a bar line
    static constexpr size_t RUN_BARS = 256;  // bars a run takes at most

    // A run of bars made at once, bar `first` + k's values being bar(k).
    struct Run {
        const Einheit* const* ends;  // bar first + k has the values [ends[k], ends[k + 1])
        size_t first, bars;
        std::span<const Einheit> bar(size_t k) const { return {ends[k], ends[k + 1]}; }
        size_t size() const { return static_cast<size_t>(ends[bars] - ends[0]); }  // its values
    };

    explicit Einheiten(const Notensatz& s) : satz_(s) { walk_ = this; }
    ~Einheiten() {
        if (walk_ == this) walk_ = nullptr;
    }
    Einheiten(const Einheiten&) = delete;
    Einheiten& operator=(const Einheiten&) = delete;

    // The values of bar `takt` of the Notensatz.
    std::span<const Einheit> operator()(size_t takt) {
        if (walk_ != this || takt - run_.first >= run_.bars) make(takt);
        return run_.bar(takt - run_.first);
    }
    // The run that begins at bar `takt`, for a writer that takes its bars together.
    Run run(size_t takt) {
        if (walk_ != this || takt != run_.first || !run_.bars) make(takt);
        return run_;
    }

private:
    void make(size_t takt);

    const Notensatz& satz_;
    Run run_{nullptr, 0, 0};
    inline static const Einheiten* walk_ = nullptr;  // whose run the storage holds
};

// The accidentals a bar is written with, as readers of the score take them: the key
// signature, then each sign in the bar for its step and octave until the bar line.
enum class Accidental {
    none,        // the key signature and the bar so far give the note's pitch
    needed,      // they give another
    cautionary,  // they give it, but the same step stood otherwise altered in another
                 // octave of the bar, and readers (and engravers) often carry that sign over
};
class BarAccidentals {
public:
    explicit BarAccidentals(const Tonart& key);
    void new_bar();
    // The sign note n needs where it stands in the bar; the bar then holds n's alteration.
    Accidental sign(const Note& n);

private:
    static constexpr int OCTAVES = 12;       // the octaves of MIDI's notes, -1 to 10
    static constexpr signed char NONE = 99;  // no sign yet in this bar
    signed char key_[7] = {};                // step -> alteration of the key signature
    signed char shown_[7][OCTAVES];          // step and octave -> alteration shown in this bar
    signed char step_[7];                    // step -> its last alteration in this bar, any octave
};

// n in decimal appended to d, as the writers put their numbers.
void append_number(std::string& d, long n);

// Text as it may stand in XML character data or an attribute value.
std::string xml_text(const std::string& t);

// Reads the current song from melo and the converter state into the one Notensatz of the
// writers, whose storage serves song after song; the next call overwrites it.
const Notensatz& notensatz();

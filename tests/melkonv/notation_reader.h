// Reading back what the notation writers wrote, as a reader of the score would: the notes
// of a **kern or MusicXML file and of a MIDI file, for tests that compare them with what a
// song means.
#pragma once
#include <string>
#include <vector>

struct Zeichen {
    enum Art { NOTE, PAUSE, TAKTSTRICH, TAKTART } art;
    int taste = 0;              // MIDI note number
    int dauer = 0;              // ticks, 24 to the quarter note
    bool bogen_ein = false;     // tied into the next note
    std::string taktart;        // "3/4", "free"
    std::string name;           // as written: "F#4", "Bb4", "Ebb5"
};

std::vector<Zeichen> kern_lesen(const std::string& kern);
std::vector<Zeichen> xml_lesen(const std::string& xml);

// The music as one line: "[3/4] G4:24 | C4:48- | C4:24 r:24", a bar line as "|", a tie
// as "-" behind the tied note's duration.
std::string bedeutung(const std::vector<Zeichen>& z);

struct Ton {
    int taste, beginn, dauer;
    bool operator==(const Ton&) const = default;
};
// The sounding notes, tied ones joined, with onsets from the first note on.
std::vector<Ton> toene(const std::vector<Zeichen>& z);
// The notes of a Standard MIDI File's second track, onsets from the first note on.
std::vector<Ton> midi_toene(const std::string& smf);

"""The **kern and MusicXML files of esacconv as music21 and Verovio read them.

    music21_read.py ESACCONV DATA_DIR SAMPLE.QVL WORK_DIR

1. Every song of NOTATION.QVL, converted to both formats, means what NOTATION.TXT says
   (the notes as written with their ticks, ties, meters and bars).
2. Every song of the sample collection: its MusicXML and its **kern file are read by
   music21 without warnings and engraved by Verovio without errors, and their notes
   (pitch, onset, duration) are the notes of the song's MIDI file.
Exit 77 when music21 or verovio is missing (the tests' "skipped").
"""
import contextlib
import io
import os
import subprocess
import sys
import warnings

try:
    import music21
    import verovio
except ImportError as fehler:
    print("notation tests skipped:", fehler, file=sys.stderr)
    sys.exit(77)

ESACCONV, DATEN, PROBE, ARBEIT = sys.argv[1:5]
fehler = []


def esacconv(*argumente):
    subprocess.run([ESACCONV, *argumente], check=True, stdout=subprocess.DEVNULL, cwd=ARBEIT)


def lesen(pfad):
    """The score music21 makes of a file, and what it warned about on the way."""
    meldungen = io.StringIO()
    with warnings.catch_warnings(record=True) as gewarnt, contextlib.redirect_stderr(meldungen):
        warnings.simplefilter("always")
        partitur = music21.converter.parse(pfad, forceSource=True)
    texte = [str(w.message) for w in gewarnt] + [z for z in meldungen.getvalue().splitlines() if z.strip()]
    return partitur, texte


def name(note):
    p = note.pitch
    vorzeichen = {1: "#", 2: "##", -1: "b", -2: "bb"}.get(int(p.alter), "")
    return p.step + vorzeichen + str(p.octave)


def ticks(element):
    return round(float(element.duration.quarterLength) * 24)


def bedeutung(partitur):
    """The line NOTATION.TXT has for a song."""
    takte = list(partitur.parts[0].getElementsByClass(music21.stream.Measure))
    teile = []
    taktart_offen = []  # meters of a bar without notes go with the next one
    erster = True
    for takt in takte:
        taktart_offen += ["[%d/%d]" % (ts.numerator, ts.denominator)
                          for ts in takt.getElementsByClass(music21.meter.TimeSignature)]
        noten = list(takt.notesAndRests)
        if not noten:
            continue
        if not erster:
            teile.append("|")
        if erster and not taktart_offen:
            teile.append("[free]")
        erster = False
        teile += taktart_offen
        taktart_offen = []
        for n in noten:
            if n.isRest:
                teile.append("r:%d" % ticks(n))
            else:
                gebunden = n.tie is not None and n.tie.type in ("start", "continue")
                teile.append("%s:%d%s" % (name(n), ticks(n), "-" if gebunden else ""))
    return " ".join(teile)


def toene(partitur):
    """Sounding notes, ties joined, onsets in ticks from the first note."""
    noten = list(partitur.stripTies().flatten().notes)
    if not noten:
        return []
    erste = float(noten[0].offset)
    return [(n.pitch.midi, round((float(n.offset) - erste) * 24), ticks(n)) for n in noten]


def midi_toene(pfad):
    daten = open(pfad, "rb").read()
    i = daten.index(b"MTrk", 22) + 8
    zeit, klingt, toene = 0, {}, []
    while i < len(daten):
        wert = 0
        while True:
            c = daten[i]
            i += 1
            wert = (wert << 7) | (c & 0x7F)
            if not c & 0x80:
                break
        zeit += wert
        if daten[i] == 0xFF:
            break
        taste, staerke = daten[i + 1], daten[i + 2]
        i += 3
        if staerke:
            klingt[taste] = len(toene)
            toene.append([taste, zeit, 0])
        else:
            toene[klingt[taste]][2] = zeit - toene[klingt[taste]][1]
    erste = toene[0][1] if toene else 0
    return [(t, b - erste, d) for t, b, d in toene]


if hasattr(verovio, "enableLogToBuffer"):
    verovio.enableLogToBuffer(True)
    verovio.enableLog(verovio.LOG_WARNING)


def gestochen(pfad):
    tk = verovio.toolkit()
    with open(pfad, encoding="utf-8") as f:
        gut = tk.loadData(f.read())
    svg = tk.renderToSVG(1) if gut else ""
    log = tk.getLog().strip()
    if not gut or "<svg" not in svg or log:
        fehler.append("%s: Verovio: %s" % (os.path.basename(pfad), log or "no score"))


# 1. The table of small songs.
tabelle = [z.rstrip("\n").split("\t") for z in open(os.path.join(DATEN, "NOTATION.TXT"), encoding="utf-8")
           if z.strip() and not z.startswith("#")]
esacconv("kern", "-o", "tabelle", os.path.join(DATEN, "NOTATION.QVL"))
esacconv("xml", "-o", "tabelle", os.path.join(DATEN, "NOTATION.QVL"))
for kennung, erwartet in tabelle:
    for endung in (".krn", ".musicxml"):
        partitur, _ = lesen(os.path.join(ARBEIT, "tabelle", kennung + endung))
        gelesen = bedeutung(partitur)
        if gelesen != erwartet:
            fehler.append("%s%s means\n  %s\nnot\n  %s" % (kennung, endung, gelesen, erwartet))

# 2. The sample collection.
for art in ("kern", "xml", "mid"):
    esacconv(art, "-o", "probe", PROBE)
probe = os.path.join(ARBEIT, "probe")
for datei in sorted(os.listdir(probe)):
    if not datei.endswith(".MID"):
        continue
    kennung = datei[:-4]
    midi = midi_toene(os.path.join(probe, datei))
    for endung in (".musicxml", ".krn"):
        pfad = os.path.join(probe, kennung + endung)
        partitur, gewarnt = lesen(pfad)
        if gewarnt:
            fehler.append("%s: music21 warns: %s" % (kennung + endung, "; ".join(gewarnt)))
        if toene(partitur) != midi:
            fehler.append("%s: notes differ from the MIDI file\n  %s\n  %s" % (kennung + endung, toene(partitur), midi))
        gestochen(pfad)

for f in fehler:
    print(f)
print("%d passed, %d failed" % (1 if not fehler else 0, 1 if fehler else 0))
sys.exit(1 if fehler else 0)

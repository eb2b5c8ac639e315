// The ALSA sequencer sink: a client named after the program with one output port that
// other synthesizers can subscribe to, or that connects itself to CLIENT:PORT.
#include <alsa/asoundlib.h>

#include <cstdio>

#include "pc/machine.h"
#include "pc/host/alsa_quiet.h"
#include "pc/host/drivers.h"
#include "pc/host/sounding_notes.h"

namespace pc {
namespace {

struct AlsaSink final : MidiSink {
    snd_seq_t* seq = nullptr;
    snd_midi_event_t* encoder = nullptr;
    int port = -1;
    SoundingNotes sounding;

    ~AlsaSink() override {
        if (encoder) snd_midi_event_free(encoder);
        if (seq) snd_seq_close(seq);
    }

    bool open(const std::string& address, bool say_why) {
        // Not blocking: the tick handler sends from under the machine lock, and a full
        // queue to a slow subscriber must cost a message, not the tick. The library's own
        // complaint about a missing device is kept back; the line below says it.
        int opened;
        {
            AlsaQuiet quiet;
            opened = snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
        }
        if (opened < 0) {
            seq = nullptr;
            if (say_why)
                std::fprintf(stderr, "cannot open the ALSA sequencer: %s; MIDI goes nowhere\n", snd_strerror(opened));
            return false;
        }
        const char* name = program_name();
        snd_seq_set_client_name(seq, name && *name ? name : "melodiar");
        port = snd_seq_create_simple_port(seq, "MIDI OUT", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0 || snd_midi_event_new(256, &encoder) < 0) return false;
        snd_midi_event_no_status(encoder, 1);
        if (!address.empty()) {
            snd_seq_addr_t to;
            if (snd_seq_parse_address(seq, &to, address.c_str()) < 0 ||
                snd_seq_connect_to(seq, port, to.client, to.port) < 0) {
                std::fprintf(stderr, "cannot connect to the ALSA port %s\n", address.c_str());
                return false;
            }
        }
        return true;
    }

    void send(const uint8_t* bytes, size_t length) override {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_midi_event_reset_encode(encoder);
        if (snd_midi_event_encode(encoder, bytes, static_cast<long>(length), &ev) <= 0 ||
            ev.type == SND_SEQ_EVENT_NONE)
            return;
        sounding.sent(bytes, length);
        output(ev);
    }

    void output(snd_seq_event_t& ev) {
        snd_seq_ev_set_source(&ev, port);
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        snd_seq_event_output_direct(seq, &ev);
    }

    // A note-off for each note this program started and has not stopped, and nothing
    // for the others: the synthesizer at the port may be playing another program's notes
    // (a newer mpu60's, at a takeover). Direct writes, nothing to wait for.
    void silence() override {
        sounding.end([this](int channel, int note) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            snd_seq_ev_set_noteoff(&ev, channel, note, 0);
            output(ev);
        });
    }
};

}  // namespace

std::unique_ptr<MidiSink> open_alsa_sink(const std::string& address, bool asked) {
    auto sink = std::make_unique<AlsaSink>();
    if (!sink->open(address, asked)) return nullptr;
    return sink;
}

}  // namespace pc

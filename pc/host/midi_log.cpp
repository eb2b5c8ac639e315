// The MIDI log sink: the bytes of each message in hex, time first.
#include <cstdio>
#include <string>

#include "pc/eventlog.h"
#include "pc/host/drivers.h"

namespace pc {
namespace {

struct LogSink final : MidiSink {
    EventLog* log;
    explicit LogSink(EventLog* file) : log(file) {}
    void send(const uint8_t* bytes, size_t length) override {
        std::string line;
        char hex[4];
        for (size_t i = 0; i < length; ++i) {
            std::snprintf(hex, sizeof hex, i ? " %02x" : "%02x", bytes[i]);
            line += hex;
        }
        event_log_line(log, line.c_str());
    }
};

}  // namespace

std::unique_ptr<MidiSink> open_log_sink(const std::string& path, bool) {
    EventLog* log = event_log(path, "PC_MIDI");
    if (!log) return nullptr;
    return std::make_unique<LogSink>(log);
}

}  // namespace pc

// Text logs of sound events, shared by the speaker and the MIDI sink when they name one file.
#include "pc/eventlog.h"

#include <cinttypes>
#include <map>

#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/machine.h"

namespace pc {
namespace {

std::map<std::string, FILE*> logs;  // guarded by the machine lock

}  // namespace

FILE* event_log(const std::string& path) {
    Guard guard;
    auto found = logs.find(path);
    if (found != logs.end()) return found->second;
    FILE* log = std::fopen(path.c_str(), "w");
    if (!log) std::fprintf(stderr, "cannot write the sound log %s\n", path.c_str());
    logs[path] = log;
    return log;
}

void event_log_line(FILE* log, const char* text) {
    if (!log) return;
    uint64_t us = now_ns() / 1000;
    std::fprintf(log, "%6" PRIu64 ".%03" PRIu64 " %s\n", us / 1000, us % 1000, text);
    std::fflush(log);
}

void event_logs_close() {
    Guard guard;
    for (auto& [path, log] : logs)
        if (log) std::fclose(log);
    logs.clear();
}

}  // namespace pc

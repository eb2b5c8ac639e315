// Text logs of sound events, shared by the speaker and the MIDI sink when they name one file.
#include "pc/eventlog.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <map>

#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/machine.h"

namespace pc {

struct EventLog {
    FILE* file;
    std::string path;
    const char* setting;
    bool failed = false;
};

namespace {

// Guarded by the machine lock; null: could not be created. Never destroyed: a sink's
// thread may still write a line while the program exits.
std::map<std::string, EventLog*>& logs = *new std::map<std::string, EventLog*>;

}  // namespace

void log_failed(const char* setting, const std::string& path, const char* what, int error) {
    std::fprintf(stderr, "pc: %s: cannot %s the log %s: %s\n", setting, what, path.c_str(), std::strerror(error));
}

EventLog* event_log(const std::string& path, const char* setting) {
    Guard guard;
    auto found = logs.find(path);
    if (found != logs.end()) return found->second;
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) log_failed(setting, path, "create", errno);
    EventLog* log = file ? new EventLog{file, path, setting} : nullptr;
    logs[path] = log;
    return log;
}

void event_log_line(EventLog* log, const char* text) {
    if (!log || log->failed) return;
    uint64_t us = now_ns() / 1000;
    std::fprintf(log->file, "%6" PRIu64 ".%03" PRIu64 " %s\n", us / 1000, us % 1000, text);
    if (std::fflush(log->file) != 0 || std::ferror(log->file)) {
        log->failed = true;
        log_failed(log->setting, log->path, "write", errno);
    }
}

void event_logs_close() {
    Guard guard;
    for (auto& [path, log] : logs) {
        if (!log) continue;
        if (std::fclose(log->file) != 0 && !log->failed) log_failed(log->setting, log->path, "write", errno);
        delete log;
    }
    logs.clear();
}

}  // namespace pc

// Text logs of sound events, one event a line, time first: milliseconds since boot with
// three decimals ("  1234.000 sound 523"). The speaker and the MIDI sink may share a file.
#pragma once
#include <cstdio>
#include <string>

namespace pc {

struct EventLog;

// The log file of that path, opened (truncated) on first request for the setting that
// names it ("PC_MIDI"); null, said once on standard error with the setting and the
// reason, when it cannot be created.
EventLog* event_log(const std::string& path, const char* setting);

// One line: the time stamp, a blank, the text, a line end; flushed at once. When a write
// fails (a full disk) the log says so once on standard error and takes no more lines.
void event_log_line(EventLog* log, const char* text);

// "pc: SETTING: cannot WHAT the log PATH: REASON", the one line a log output says when
// it fails; for the logs of every setting.
void log_failed(const char* setting, const std::string& path, const char* what, int error);

}  // namespace pc

// Text logs of sound events, one event a line, time first: milliseconds since boot with
// three decimals ("  1234.000 sound 523"). The speaker and the MIDI sink may share a file.
#pragma once
#include <cstdio>
#include <string>

namespace pc {

// The log file of that path, opened (truncated) on first request; null when it cannot be
// created.
FILE* event_log(const std::string& path);

// One line: the time stamp, a blank, the text, a line end; flushed at once.
void event_log_line(FILE* log, const char* text);

}  // namespace pc

// DOS text files as the run-time library's text mode reads and writes them, for files that
// travel between the programs and DOS software: CR LF reads as a line feed, the byte 1Ah
// ends the file, and a line feed is written as CR LF.
#pragma once
#include <cstdio>

namespace pc {

// fgets in text mode: at most n - 1 characters, up to and including a line feed; null at
// the end of the file (also at and after a 1Ah).
char* dos_fgets(char* s, int n, FILE* f);

// fputs in text mode: every line feed goes out as CR LF. false on a write error.
bool dos_fputs(const char* s, FILE* f);

}  // namespace pc

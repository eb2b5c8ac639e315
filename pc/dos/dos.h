// DOS file services: drives, current directory, DOS paths with backslashes, wildcard
// search with DOS rules and case-insensitive names.
//
// Drive C: is the host's root directory, so every host folder can be reached. Names are
// matched without regard to case (a user types SONGS.QVL for songs.qvl). Host names that
// do not fit 8.3 are listed under a short alias that opens the right file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

int getdisk();                        // current drive, 0 = A:
int setdisk(int drive);               // makes it current if it exists; returns the number of drives
int getcurdir(int drive, char* dir);  // 1-based drive (0 current); dir without drive letter and
                                      // first backslash, at most 64 characters; 0 ok, -1 error
int dos_chdir(const char* path);      // DOS path, relative or absolute, may carry a drive; 0 ok, -1 error
std::string dos_cwd();                // "C:\\HOME\\USER" style, for messages and tests

// The host path a DOS path names (existing names matched without regard to case,
// aliases resolved); for a name that does not exist yet, the name as given in the
// resolved folder.
std::string host_path(const char* dos_path);
FILE* dos_fopen(const char* dos_path, const char* mode);
// Opens a host path as DOS opens a file: only a plain file opens, never a folder or a device.
FILE* host_fopen(const std::string& host, const char* mode);

enum : uint8_t { FA_RDONLY = 0x01, FA_HIDDEN = 0x02, FA_SYSTEM = 0x04, FA_LABEL = 0x08,
                 FA_DIREC = 0x10, FA_ARCH = 0x20 };
struct ffblk {
    char ff_name[13];     // 8.3 name as found, or its alias
    uint8_t ff_attrib;
    long ff_fsize;
    int handle_;          // search in progress
};
// 0 when an entry was found, -1 when there is none (more).
int findfirst(const char* pattern, ffblk* block, int attrib);
int findnext(ffblk* block);

}  // namespace pc

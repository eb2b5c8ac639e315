// Every file the programs write is written whole or not at all, so a failure, a full disk
// or a killed run never leaves a cut file where a good one stood.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace pc {

// Lets writer write the file's bytes into a stream, then puts them under the host path
// `target`: through a temporary file in the same folder that is renamed into place. A
// replaced file keeps its permissions; a read-only file, and the file registered with
// protect_input, are not replaced. A write past a file-size limit is an ordinary
// failure. false on any failure: nothing is left behind and a file of that name stays as
// it was. Temporary files that a killed run left in the folder are removed on the way
// (once a run for each folder). A symbolic link is followed: the file it points to is
// replaced in its own folder.
bool write_whole_file(const std::string& target, const std::function<bool(FILE*)>& writer);

// The file a program reads its data from (the song collection): an output of the same
// name would destroy it, so write_whole_file refuses to replace it. Empty: none.
void protect_input(const std::string& path);

// How the temporary files are named, for the tests: ".~NAME~PID~N" (locked once made) or
// ".~NAME~PID~LN" (locked before it had a name).
bool is_temporary(const std::string& name);

}  // namespace pc

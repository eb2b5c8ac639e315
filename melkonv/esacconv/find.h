// esacconv find: melodic search over collections.
#pragma once
#include <vector>

// args: "find" and what follows it; returns the exit status (0 a match, 1 none, 2 wrong usage
// or a wrong query).
int find_command(const std::vector<const char*>& args);

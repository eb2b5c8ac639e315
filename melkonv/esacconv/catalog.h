// esacconv catalog: one row per song of the collections, as CSV or JSON.
#pragma once
#include <vector>

// args: "catalog" and what follows it; returns the exit status.
int catalog_command(const std::vector<const char*>& args);

// The melody core in the browser: `esacconv find` itself, run on the collection files the
// index page puts into the module's file system, so the page finds what the command finds.
#include <emscripten.h>

#include <sstream>
#include <string>
#include <vector>

#include "melkonv/core/search.h"
#include "melkonv/esacconv/find.h"

namespace {

std::vector<std::string> lines(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

// args: find's arguments (query words and files), one a line. Its lines go to the module's
// print and printErr; returns find's exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int engine_find(const char* args) {
    const std::vector<std::string> words = lines(args);
    std::vector<const char*> argv = {"find"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    return find_command(argv);
}

// How many notes a match of the query words spans (its longest melodic query); 0 when it
// has none or does not parse (find tells what is wrong).
extern "C" EMSCRIPTEN_KEEPALIVE int engine_span(const char* args) {
    std::vector<std::pair<std::string, std::string>> query;
    const std::vector<std::string> words = lines(args);
    for (size_t i = 0; i < words.size(); ++i) {
        std::string option = words[i], value;
        const size_t eq = option.find('=');
        const bool inline_value = option.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inline_value) {
            value = option.substr(eq + 1);
            option.erase(eq);
        }
        bool takes_value;
        if (!query_option(option, takes_value)) continue;
        if (takes_value && !inline_value && i + 1 < words.size()) value = words[++i];
        query.emplace_back(option, value);
    }
    SearchQuery q;
    std::string error;
    if (!parse_query(query, q, error)) return 0;
    size_t span = 0;
    for (const MelodicQuery& m : q.melodic) span = std::max(span, m.span());
    return static_cast<int>(span);
}

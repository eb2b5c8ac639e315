// The melody core in the browser: esacconv find's search over the collection files the
// index page puts into the module's file system.
#include <emscripten.h>

#include <string>
#include <vector>

namespace {

std::string antwort;

}  // namespace

// words: the query words, "--", the collection files, one a line. The answer: "ok" and a
// line FILE-INDEX<TAB>NUMBER<TAB>FIRST<TAB>LAST per matching song, or "error<TAB>MESSAGE".
extern "C" EMSCRIPTEN_KEEPALIVE const char* engine_find(const char* words) {
    (void)words;
    antwort = "error\tthe melodic search is not built yet\n";
    return antwort.c_str();
}

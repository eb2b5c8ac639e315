// Feeds arbitrary bytes to the EsAC reader (as a collection file) and to the compiler
// (as a melody text), with the key fields the file leaves behind.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "melkonv/core/melcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
    static const std::string name = "/tmp/melody_fuzz_" + std::to_string(getpid()) + ".QVL";
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(daten, 1, groesse, f);
        std::fclose(f);
    }
    std::snprintf(dateiname, sizeof dateiname, "%s", name.c_str());
    holetitel(dateiname);
    for (int16_t n : {int16_t(0), int16_t(1), int16_t(2), static_cast<int16_t>(maxmel + 1), int16_t(-1)}) ladelied(n);
    holenaechste(static_cast<int16_t>(maxmel + 1));

    const std::string text(reinterpret_cast<const char*>(daten), groesse);
    std::snprintf(key, sizeof key, "%s", text.c_str());
    zerlegekey();
    bauearray(text.c_str());
    char token[11];
    einzel(text.c_str(), token, static_cast<int16_t>(groesse % 64));
    return 0;
}

// CPU time (user and system) this process has used, in seconds: what the benchmarks
// report beside wall-clock time.
#pragma once
#include <sys/resource.h>

inline double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs a command several times (its output thrown away) and prints its best wall-clock time and its best CPU time
// (user and system, from the kernel's account of the child) in milliseconds:
//   melody_timed RUNS COMMAND [ARGUMENT...]
// A loaded machine stretches the wall-clock time; the CPU time stays what the run costs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: melody_timed RUNS COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    double best_wall = 1e30, best_cpu = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            // Only the times go to standard output.
            if (FILE* nothing = std::fopen("/dev/null", "w")) dup2(fileno(nothing), STDOUT_FILENO);
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        rusage u{};
        if (child < 0 || wait4(child, &status, 0, &u) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            std::fprintf(stderr, "melody_timed: %s failed\n", argv[2]);
            return 1;
        }
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double cpu = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
        if (wall < best_wall) best_wall = wall;
        if (cpu < best_cpu) best_cpu = cpu;
    }
    std::printf("%.1f %.1f\n", best_wall, best_cpu);
    return 0;
}

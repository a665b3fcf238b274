// The forked child, its environment and its captured output (see child_process.h).
#include "child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace cgnodes::test {

// Only standard output is captured; a failed pipe or fork returns the result with its defaults.
ChildResult RunInChild(const std::function<int()>& body, const EnvironmentChanges& environment) {
    ChildResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return result;
    // Text still buffered here would be copied by fork and flushed by the child into the pipe, as
    // if the body had printed it.
    std::fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[1]);
        for (const auto& [name, value] : environment) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        int code = body();
        std::fflush(stdout);
        // _exit skips exit handlers and stdio flushing, hence the flush before it; only the code's
        // low 8 bits reach the parent.
        _exit(code);
    }
    // While the parent holds a write end, its read loop never sees end of file.
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
    // Draining comes before waiting, since a child blocked on a full pipe would never exit.
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakResidentKb = usage.ru_maxrss;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

bool LimitAddressSpace(std::size_t extraBytes) {
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return false;
    bool read = std::fscanf(statm, "%ld", &pages) == 1;
    std::fclose(statm);
    if (!read) return false;
    // The cap is current size plus allowance: 1000 pages of 4096 bytes and 1000000 extra give
    // 5096000.
    rlim_t cap =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extraBytes;
    // Lowering the hard limit too means an unprivileged process cannot raise it again.
    rlimit limit{cap, cap};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace cgnodes::test

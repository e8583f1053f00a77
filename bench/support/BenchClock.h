#pragma once
// Processor time for the benchmarks' figures (on a loaded machine a fairer measure than the wall clock),
// and the switch of a waiting profiler.

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <ctime>

namespace benchsupport {

inline double cpuMsOf(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The whole process's processor time in ms.
inline double ProcessCpuMs() {
    return cpuMsOf(CLOCK_PROCESS_CPUTIME_ID);
}

// The calling thread's processor time in ms (the queries run in this thread too).
inline double ThreadCpuMs() {
    return cpuMsOf(CLOCK_THREAD_CPUTIME_ID);
}

// Tells a waiting profiler to start or stop sampling ("enable", "disable"), when one listens
// (TF_BENCH_PERF_CTL names the control fifo of a `perf record --delay=-1 --control=fifo:...` run).
inline void Profiler(const char* command) {
    static FILE* control = [] {
        const QByteArray path = qgetenv("TF_BENCH_PERF_CTL");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "w");
    }();
    if (control) {
        std::fprintf(control, "%s\n", command);
        std::fflush(control);
    }
}

} // namespace benchsupport

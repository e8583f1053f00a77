// The process's peak resident size over one phase of a benchmark (Linux: VmHWM, reset by clear_refs 5).
#pragma once

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace benchsupport {

// A size of /proc/self/status in MB (VmHWM: the peak since the last reset; VmRSS: now).
inline double StatusMB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name(key);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// In MB, since the last reset (or the start).
inline double PeakRssMB() {
    return StatusMB("VmHWM:");
}

// In MB, now.
inline double RssMB() {
    return StatusMB("VmRSS:");
}

// Starts a phase: what earlier phases freed is handed back first, so that it does not count.
inline void ResetPeakRss() {
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace benchsupport

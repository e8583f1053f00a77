#pragma once
// Files the build puts beside a test executable, found at run time: a build-folder path compiled into a
// source would make that source miss the compiler cache in every fresh clone.

#include <QFileInfo>
#include <QString>

namespace testsupport {

// The folder of the running test executable, where its build writes the files the test reads.
inline QString TestFolder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// `name` in the test executable's folder.
inline QString BesideTest(const QString& name) {
    return TestFolder() + QLatin1Char('/') + name;
}

} // namespace testsupport

// The files a file benchmark makes in its private folder (current store files once per size, through the
// converter that writes new stores), and its main.
#pragma once

#include "convert/conversion/FileConverter.h"
#include "store/Context.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace benchsupport {

// The benchmark's folder for its files, made at first use and removed at exit.
inline QTemporaryDir& BenchFolder() {
    static QTemporaryDir dir;
    return dir;
}

// "Company<n>.tf2012" in the folder, made by `fill(context, maker)` the first time a size is asked (the fill
// may hand the converter chunks with processChunk); a store that cannot be made ends the benchmark.
template <class Fill>
QString MakeCurrentStoreFile(int n, Fill fill) {
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    const QString path = BenchFolder().filePath(QStringLiteral("Company%1.tf2012").arg(n));
    convert::TFFileConverter maker{QString(), path};
    if (!maker.createDestinationFile())
        qFatal("no store");
    fill(*maker.document()->managedObjectContext(), maker);
    maker.saveAndCloseDocument();
    made.emplace(n, path);
    return path;
}

// The registered benchmarks run in a core application.
inline int RunBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport

// The online backup's image against the tools a user would reach for: packing, compressing and
// encrypting a company archive against `gzip -6` of the same file, and opening it again against
// `gunzip`. Aims: each within 1.5x of gzip, and time linear in the size (a quarter-size file takes about
// a quarter of the time).
//
// Usage: bench_backupimage [MEGABYTES]   (200 by default; the quarter-size run comes first)

#include "helpers/BackupImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

// Rows like a company file's: dates, names, amounts and memos, with enough noise not to compress away.
bool makeFile(const QString& path, qint64 bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    std::mt19937 rng(2027);
    QByteArray chunk;
    qint64 written = 0;
    while (written < bytes) {
        chunk.clear();
        for (int i = 0; i < 4096; ++i) {
            chunk += "2026-" + QByteArray::number(1 + rng() % 12) + '-' + QByteArray::number(1 + rng() % 28);
            chunk +=
                "\tCustomer " + QByteArray::number(rng() % 2000) + "\tInvoice " + QByteArray::number(rng());
            chunk += '\t' + QByteArray::number(int(rng() % 1000000) - 500000) + "\tLine memo\n";
        }
        written += out.write(chunk);
    }
    return true;
}

double timeTool(const QString& program, const QStringList& args, const QString& in, const QString& out) {
    QProcess tool;
    tool.setStandardInputFile(in);
    tool.setStandardOutputFile(out);
    QElapsedTimer clock;
    clock.start();
    tool.start(program, args);
    tool.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e6;
}

bool measure(const QString& folder, qint64 megabytes, double* seal, double* open, double* gzip,
             double* gunzip) {
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("Acme.tfmb"));
    if (!makeFile(file, megabytes * 1000 * 1000))
        return false;
    QElapsedTimer clock;
    clock.start();
    const bool sealed = helpers::PackFile(file, file + QStringLiteral(".img")) &&
                        helpers::SealImage(file + QStringLiteral(".img"), file + QStringLiteral(".sealed"),
                                           "bench pass phrase");
    *seal = double(clock.nsecsElapsed()) / 1e6;
    const QString volume = QDir(folder).filePath(QStringLiteral("volume"));
    QDir().mkpath(volume);
    clock.restart();
    const bool opened = helpers::OpenImage(file + QStringLiteral(".sealed"), "bench pass phrase", volume) ==
                        helpers::OpenResult::Opened;
    *open = double(clock.nsecsElapsed()) / 1e6;
    *gzip = timeTool(QStringLiteral("gzip"), {QStringLiteral("-6"), QStringLiteral("-c")}, file,
                     file + QStringLiteral(".gz"));
    *gunzip = timeTool(QStringLiteral("gunzip"), {QStringLiteral("-c")}, file + QStringLiteral(".gz"),
                       file + QStringLiteral(".out"));
    std::printf("%6lld MB  sealed %8.1f MB  gzip %8.1f MB\n", static_cast<long long>(megabytes),
                double(QFile(file + QStringLiteral(".sealed")).size()) / 1e6,
                double(QFile(file + QStringLiteral(".gz")).size()) / 1e6);
    QDir(folder).removeRecursively();
    return sealed && opened;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    QTemporaryDir dir;
    double seal[2], open[2], gzip[2], gunzip[2];
    const qint64 sizes[2] = {std::max<qint64>(1, megabytes / 4), megabytes};
    for (int i = 0; i < 2; ++i)
        if (!measure(dir.filePath(QString::number(i)), sizes[i], &seal[i], &open[i], &gzip[i], &gunzip[i])) {
            std::fprintf(stderr, "the image could not be written or read back\n");
            return 1;
        }
    std::printf(
        "write image  %10.1f ms   gzip -6 %10.1f ms   ratio %.2f (aim <= 1.5)   growth x%.2f for x%.2f\n",
        seal[1], gzip[1], seal[1] / gzip[1], seal[1] / seal[0], double(sizes[1]) / double(sizes[0]));
    std::printf(
        "read image   %10.1f ms   gunzip  %10.1f ms   ratio %.2f (aim <= 1.5)   growth x%.2f for x%.2f\n",
        open[1], gunzip[1], open[1] / gunzip[1], open[1] / open[0], double(sizes[1]) / double(sizes[0]));
    return 0;
}

// Feeds arbitrary bytes to automatic import as a manifest dropped into a scratch folder: the list's scan,
// the manifest's reading and the resolution of its files (which must stay inside the folder), then its
// processing with an import that succeeds or fails as the first byte says. A manifest that was not read
// as one is never replaced; no file outside the folder is ever named to the import.

#include "FuzzSupport.h"

#include "exchange/AutoImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString folder() {
    static const QString path = [] {
        const QString p = QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/AutoImport");
        QDir().mkpath(p + QStringLiteral("/sub"));
        return p;
    }();
    return path;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    (void)folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const std::span<const uint8_t> body = in.rest();
    const QByteArray bytes(reinterpret_cast<const char*>(body.data()), qsizetype(body.size()));
    const QString path =
        folder() + ((mode & 1) ? QStringLiteral("/sub/orders.xml") : QStringLiteral("/orders.xml"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(bytes);
    }
    exchange::ImportList list({folder()});
    list.scanFolders();
    const QString root = QFileInfo(folder()).canonicalFilePath() + QLatin1Char('/');
    for (const auto& m : list.manifests()) {
        (void)m->title();
        (void)m->creationDateUTC();
        for (const QString& f : m->files())
            if (!f.startsWith(root))
                __builtin_trap();
        const bool readable = m->error().isEmpty();
        const QByteArray before = bytesOf(m->url());
        m->process([&](const QString& f) {
            if (!f.startsWith(root))
                __builtin_trap();
            return (mode & 2) != 0;
        });
        if (!readable && bytesOf(m->url()) != before)
            __builtin_trap();
    }
    QFile::remove(path);
    return 0;
}

// tftemplategen: writes the program's built-in form templates, each layout made as a designer document,
// and index.plist mapping every built-in record number to its layout's file.
//   QT_QPA_PLATFORM=offscreen tftemplategen -o resources/bundle/templates

#include "designer/BuiltInTemplates.h"
#include "platform/HelpOption.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <set>

namespace {

// QSaveFile collects the bytes in a temporary file and replaces the target at commit(), so a
// failed open or a short write returns false and leaves an earlier file at that path as it was.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

constexpr char kUsage[] = "usage: tftemplategen -o output-folder\n";

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("-o"));
    // A trailing "-o" with no folder after it counts as missing: "tftemplategen -o" gives at = 1
    // with two arguments, so at + 1 reaches the size.
    if (at < 0 || at + 1 >= args.size()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QDir out(args.at(at + 1));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "tftemplategen: cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    QVariantMap index;
    std::set<QString> written;
    for (const auto& [recNum, layout] : designer::BuiltInRecords()) {
        const QString name = layout.fileName();
        index.insert(QString::number(recNum), name);
        // Several record numbers can share one layout file. The index entry is made before this
        // test, so a repeated name still gets its number mapped while the file is written once.
        if (!written.insert(name).second)
            continue;
        const QByteArray text = designer::BuiltInTemplateText(layout);
        // Empty text counts as a failure. Stopping here keeps index.plist from being written,
        // though layouts already saved stay in the folder.
        if (text.isEmpty() || !WriteFile(out.filePath(name), text)) {
            std::fprintf(stderr, "tftemplategen: %s could not be written\n", qPrintable(name));
            return 1;
        }
    }
    QString error;
    const QByteArray indexText = WritePropertyList(index, &error);
    if (indexText.isEmpty() || !WriteFile(out.filePath(QStringLiteral("index.plist")), indexText)) {
        std::fprintf(stderr, "tftemplategen: index.plist could not be written\n");
        return 1;
    }
    std::fprintf(stderr, "%d records, %d layouts\n", int(index.size()), int(written.size()));
    return 0;
}

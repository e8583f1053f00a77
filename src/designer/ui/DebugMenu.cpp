/*
 * Builds a sample invoice, writes the images of one document as PDF files, and writes the
 * templates the server lists for each form type as XML files. Both exports go through
 * WriteNewFile, which refuses a path that already exists, so a caller must clear the path first or
 * accept that the file is left out. Documents, windows and the server link all come from the
 * delegate.
 */
#include "designer/ui/DebugMenu.h"

#include "app/base/FileTools.h"
#include "core/base/DebugLog.h"
#include "designer/DocumentCommands.h"
#include "designer/SKTDrawAppDelegate.h"
#include "designer/SKTDrawDocument.h"
#include "designer/SKTShapes.h"
#include "designer/SKTTextArea.h"
#include "platform/LocalLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace designer {

namespace {

// Creates the file anew, never through a link; false when it exists or cannot be made.
bool WriteNewFile(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    // One write may take fewer bytes than it was asked to, so the loop goes on from done: of 10000
    // bytes, a first write of 4096 leaves 5904 for the next. A result of zero or less gives up and
    // removes the partial file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            return false;
        }
        done += n;
    }
    return ::close(fd) == 0;
}

} // namespace

SKTDrawDocument* DebugMenuController::createTestDocument() {
    SKTDrawDocument* doc = m_delegate.newDocumentWithFormType(kInvoice);
    struct Sample {
        const char* text;
        int horizontal;
        unsigned vertical;
        QColor colour;
    };
    const Sample samples[] = {
        {"Text that is left & bottom justified", 0, 2, QColor(153, 102, 51)},
        {"Text that is center & center justified", 1, 1, QColor(Qt::green)},
        {"Text that is right & top justified", 2, 0, QColor(255, 128, 0)},
    };
    QRectF bounds(20, 20, 250, 50);
    // The areas are 50 high and move down 70 each time, so their tops lie at 20, 90 and 160 with a
    // gap of 20 between them.
    for (const Sample& s : samples) {
        auto area = std::make_shared<SKTTextArea>();
        area->setBounds(bounds);
        area->setContents(QString::fromLatin1(s.text));
        area->setHorizontalAlignment(s.horizontal);
        area->setVerticalAlignment(s.vertical);
        area->setTextColor(s.colour);
        doc->insertGraphic(area, 0);
        bounds.translate(0, 70);
    }
    // Shown in its window even when the main program gave no built-in text.
    m_delegate.makeWindowControllers(doc);
    // The hook is optional and may be unset, in which case the new window is left where
    // makeWindowControllers put it.
    if (m_delegate.ui().bringToFront)
        m_delegate.ui().bringToFront(doc);
    return doc;
}

QString DebugMenuController::saveNSImageToPDF() {
    ConsoleLog(QStringLiteral("saveNSImageToPDF called."));
    const std::vector<SKTDrawDocument*> docs = m_delegate.allDocuments();
    if (docs.empty())
        return QString();
    // The run's own private folder, never a fixed path.
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("formwright-debug-XXXXXX")));
    // The folder is static, so a second call in the same run writes into the same place.
    if (!folder.isValid() || !locallink::EnsurePrivateFolder(folder.path()))
        return QString();
    int n = 0;
    for (const GraphicPtr& g : GraphicsWithClass(*docs.front(), QStringLiteral("SKTImage"))) {
        const auto* image = static_cast<const SKTImage*>(g.get());
        const QString path = QDir(folder.path()).filePath(QStringLiteral("image-%1.pdf").arg(++n));
        // A second call meets image-1.pdf from the first, and WriteNewFile would refuse it;
        // removing it first lets the new picture take its place.
        QFile::remove(path);
        WriteNewFile(path, image->createPDFDataForImage());
    }
    ConsoleLog(QStringLiteral("The pictures were written to %1.").arg(folder.path()));
    return folder.path();
}

int DebugMenuController::reExportAllPredefinedForms(const QString& parentFolder) {
    TFTallyfoldServer& server = m_delegate.localServer();
    if (!server.connectionIsValid()) {
        DesignerBeep();
        return -1;
    }
    const QDir parent(parentFolder);
    int written = 0;
    // The loop counts through the form types, so it relies on their values running without gaps
    // from kInvoice to kStatement.
    for (int type = kInvoice; type <= kStatement; ++type) {
        const QString typeFolder = parent.filePath(StringWithFormType(type));
        parent.mkpath(StringWithFormType(type));
        // This test decides whether the folder can be used, whatever mkpath returned: a link or a
        // plain file in its place skips the whole type.
        if (QFileInfo(typeFolder).isSymLink() || !QFileInfo(typeFolder).isDir())
            continue;
        for (const QVariantMap& entry : server.getFormsOfType(type)) {
            const int32_t recNum = entry.value(QStringLiteral("TemplateRecordNumber")).toInt();
            if (recNum > 999)
                continue;
            const QString name = entry.value(QStringLiteral("TemplateName")).toString();
            SKTDrawDocument* open = m_delegate.documentWithRecNum(recNum, type);
            SKTDrawDocument* doc = open ? open : server.editTemplate(recNum, name, type, true);
            if (!doc)
                continue;
            QString clean = FileTools::cleanFileName(name);
            if (clean.isEmpty())
                clean = QStringLiteral("Template %1").arg(recNum);
            const QString file = QDir(typeFolder).filePath(QStringLiteral("%1.xml").arg(clean));
            // Two template names that clean to the same file name meet here: the first is written,
            // the second is refused and not counted. The same holds for files left from an earlier
            // export.
            if (WriteNewFile(file, doc->documentDataForSaving()))
                ++written;
            m_delegate.closeDocument(doc);
        }
    }
    return written;
}

} // namespace designer

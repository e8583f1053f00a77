/*
 * Exports a report to a spreadsheet file in the user's temporary folder, as a SYLK file or an xlsx
 * workbook depending on a user default. HandleExportToExcel checks the user and the report, then
 * has CreateExportFile claim an unused name by creating an empty file. That file, still open,
 * moves into one of two paths: the SYLK path writes through it, while the workbook path closes it
 * and hands on only its path. TFExcel's write steps do nothing once its file is closed.
 */
#include "reports/output/SpreadsheetExport.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Folders.h"
#include "core/base/Keychain.h"
#include "core/base/Messages.h"
#include "platform/PropertyList.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportUtil.h"
#include "reports/output/SylkExport.h"
#include "reports/output/WorkbookPackage.h"
#include "reports/output/XlsxExport.h"
#include "users/UsersMgr.h"

#include <QDir>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int16_t kExportStrings = 12895;
// Positions within the kExportStrings list; each text has a placeholder that arg() fills.
constexpr int16_t kNotOpened = 6;
constexpr int16_t kNamesTaken = 8;
constexpr int16_t kNotCreated = 9;
constexpr int kNameTries = 300;
constexpr int kMaxNameBytes = 255;

// The cast is unchecked, so the tree's view must be a Report. Null means there is nothing to
// export yet.
Report* builtReport(const ReportDefType* report) {
    return report && report->tree ? static_cast<Report*>(report->tree->view) : nullptr;
}

QString windowTitle(const ReportDefType* report) {
    if (report->window) {
        const QString title = report->window->property("windowTitle").toString();
        if (!title.isEmpty())
            return title;
    }
    return QStringLiteral("Report");
}

void exportWorkbook(ReportDefType* report, ExportFile made) {
    const QString path = made.path;
    made.file->close(); // the empty file holds the name until the workbook replaces it
    auto writer = std::make_shared<TFOpenXMLExport>(QUrl::fromLocalFile(path));
    // A failed export leaves no empty placeholder behind, but a file that already has content
    // stays.
    if (!RepDoOpenXMLReport(builtReport(report), writer) && QFileInfo(path).size() == 0)
        QFile::remove(path);
}

void exportSylk(ReportDefType* report, ExportFile made) {
    const QString path = made.path;
    TFExcel excel(std::move(made.file));
    const bool written = excel.WriteE2EPreamble() && excel.DoE2EConversion(report);
    if (written)
        excel.WriteE2EEpilogue();
    // Closed before the launch, so that the other application finds the buffered text on disk.
    excel.CloseE2ETempFile();
    if (written && LaunchAppWithDoc(QUrl::fromLocalFile(path), 0, 0) != 0)
        WarnMsg(GetIndNSString(kExportStrings, kNotOpened).arg(QStringLiteral("10.1.0")), report->window);
}

} // namespace

bool TFExcel::CloseE2ETempFile() {
    if (!open_)
        return true;
    const bool flushed = file_->flush();
    file_->close();
    open_ = !flushed;
    return flushed;
}

// Writes the strings back to back as UTF-8, with no separator added. A missing resource or one
// that isn't a list counts as success; false means a closed file or a failed write.
bool TFExcel::WriteE2EStringList(const QString& name) {
    if (!open_)
        return false;
    QFile resource(QStringLiteral(":/bundle/") + name + QStringLiteral(".plist"));
    if (!resource.open(QIODevice::ReadOnly))
        return true;
    const QVariant list = ReadPropertyList(resource.readAll());
    if (!list.canConvert<QVariantList>())
        return true;
    for (const QVariant& s : list.toList())
        if (file_->write(s.toString().toUtf8()) < 0)
            return false;
    return true;
}

bool TFExcel::DoE2EConversion(ReportDefType* report) {
    return open_ && RepDoExcelReport(builtReport(report), file_.get());
}

QString ExportFileBaseName(const QString& title, const QString& extension) {
    QString name;
    for (const QChar c : title) {
        const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
                         c.unicode() < 0x20 || c.unicode() == 0x7F;
        name += bad ? QLatin1Char('-') : c;
    }
    // Leading dots would make the file hidden. A title of "..." ends up empty here and becomes
    // "Report".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Report");
    // Room for the number and the extension.
    const int room = kMaxNameBytes - 3 - 1 - int(extension.toUtf8().size());
    // The limit counts bytes, not characters: for "xlsx", 255 - 3 - 1 - 4 leaves 246.
    QByteArray utf8 = name.toUtf8();
    if (utf8.size() > room) {
        int end = room;
        // Steps back to the start of a character so that none is cut in half: if a three-byte one
        // starts at byte 245, end goes from 246 to 245.
        while (end > 0 && (uchar(utf8[end]) & 0xC0) == 0x80)
            --end;
        utf8.truncate(end);
        name = QString::fromUtf8(utf8);
    }
    return name;
}

ExportFile CreateExportFile(const QString& folder, const QString& title, const QString& extension,
                            bool* allTaken) {
    *allTaken = false;
    const QString base = ExportFileBaseName(title, extension);
    for (int i = 0; i < kNameTries; ++i) {
        // Tries "Title.xlsx", then "Title1.xlsx" up to "Title299.xlsx", which is why three digits
        // are enough room.
        const QString name = base + (i == 0 ? QString() : QString::number(i)) + QLatin1Char('.') + extension;
        const QString path = QDir(folder).filePath(name);
        // O_EXCL makes the check and the creation one step, so an existing file is never opened or
        // emptied.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another number; other errors end the search with allTaken
            // still false.
            if (errno == EEXIST)
                continue;
            return {};
        }
        auto file = std::make_unique<QFile>();
        if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return {};
        }
        return {path, std::move(file)};
    }
    *allTaken = true;
    return {};
}

void HandleExportToExcel(ReportDefType* report, bool) {
    if (!report || !UsersMgr::sharedInstance().checkUserTypeForReport(report->reportDefType))
        return;
    // The report is looked up only after stabilizing has succeeded.
    if (!RptStabalize(report) || !builtReport(report))
        return;
    const bool sylk = AppServices::userDefault(QString::fromLatin1(kExportReportAsKey)).toInt() != 0;
    const QString extension = sylk ? QStringLiteral("slk") : QStringLiteral("xlsx");
    const QUrl folder = FolderURL::fileURLForUserTemporaryFolder();
    const QString title = windowTitle(report);
    bool allTaken = false;
    ExportFile file;
    if (!folder.isEmpty())
        file = CreateExportFile(folder.toLocalFile(), title, extension, &allTaken);
    if (!file.file) {
        // Never written over: another file of that name may be the user's.
        WarnMsg(GetIndNSString(kExportStrings, allTaken ? kNamesTaken : kNotCreated).arg(title),
                report->window);
        return;
    }
    if (sylk)
        exportSylk(report, std::move(file));
    else
        exportWorkbook(report, std::move(file));
}

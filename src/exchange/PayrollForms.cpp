/*
 * Runs the two-way exchange with the payroll-forms program. On export, the user is asked, a file
 * name is built from the employer ID, the chart of accounts is written to a private folder, and
 * the forms program is started with that file. On import, a returned file must pass checks on the
 * company, its name and its kind, then the user confirms, and it is read inside one store
 * transaction. One shared processor serves both directions and holds the flag that keeps exports
 * from overlapping. InstallPayrollForms connects it to the menu command and to the single-instance
 * requests.
 */
#include "exchange/PayrollForms.h"

#include "app/base/SingleInstance.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "exchange/CImportLXF.h"
#include "exchange/InterchangeWriter.h"
#include "lists/engine/EdListStore.h"
#include "platform/LocalLink.h"
#include "prefs/PrefUserDefaults.h"
#include "prefs/Prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace exchange {

namespace {

constexpr int16_t kExportQuestion = 2083;
constexpr int16_t kWarnExportFailed = 275;
constexpr int16_t kInfoImported = 7;
constexpr int16_t kPayrollWarnings = 10200;
constexpr int16_t kWarnImportRolledBack = 140;
constexpr int16_t kImportInternalError = 240;
constexpr const char* kSection = "Vellum";
constexpr const char* kKey = "pathToApp";
constexpr int kPathBytes = 1024;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// Fills %1 and %2 in both the message and the explanation. A null argument leaves its placeholder
// alone, while an empty but non-null one replaces it with nothing.
void note(const char* message, const char* explanation, const char* title, const QString& arg1 = QString(),
          const QString& arg2 = QString()) {
    QString m = loc(message), e = loc(explanation);
    for (QString* t : {&m, &e}) {
        if (!arg1.isNull())
            t->replace(QStringLiteral("%1"), arg1);
        if (!arg2.isNull())
            t->replace(QStringLiteral("%2"), arg2);
    }
    TFStandardNoteAlert(m, e, loc(title)).DoDialog();
}

QString storedProgram() {
    char buffer[kPathBytes] = {};
    ReadString(kSection, kKey, "", buffer, kPathBytes);
    // The length is bounded by the buffer, so a value that fills all 1024 bytes without a
    // terminator is still read within it.
    return QString::fromUtf8(buffer, int(qstrnlen(buffer, sizeof(buffer))));
}

bool isProgram(const QString& path) {
    const QFileInfo info(path);
    // A relative path is refused, since it would depend on the current folder.
    return !path.isEmpty() && info.isAbsolute() && info.isFile() && info.isExecutable();
}

QString companyEIN() {
    const Prefs* p = PrefGetPref();
    // Without preferences the result is a null string, which both export and import treat as
    // having no employer ID.
    return p ? p->empID() : QString();
}

// A returned file may be only a regular file of this user's reach: no link, no folder.
bool regularFile(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo::isFile follows links, so a link to a regular file would pass without the separate
    // isSymLink test.
    return info.isAbsolute() && !info.isSymLink() && info.isFile();
}

} // namespace

// Sets the default starter; chooseProgram stays empty until it is filled from outside, and the
// launch copes with that.
TFVellumPayrollProcessor::TFVellumPayrollProcessor() {
    startProgram = [](const QString& program, const QString& file) {
        // An argument list, never a shell.
        return QProcess::startDetached(program, {file});
    };
}

TFVellumPayrollProcessor& TFVellumPayrollProcessor::sharedInstance() {
    static TFVellumPayrollProcessor processor;
    return processor;
}

// Keeps ASCII letters, digits and hyphens, so slashes and dots in the ID can't change the folder
// or the extension: "12-3456789" gives "COA12-3456789.lxf" and "12/34" gives "COA1234.lxf".
QString TFVellumPayrollProcessor::ExportFileName(const QString& employerID) {
    QString kept;
    for (const QChar c : employerID)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-')
            kept += c;
    return kept.isEmpty() ? QString() : QStringLiteral("COA%1.lxf").arg(kept);
}

QString TFVellumPayrollProcessor::ExportFolder() {
    // The runtime location is preferred; the temporary folder below serves when there is none or
    // when EnsurePrivateFolder refuses it.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        const QString folder = QDir(runtime).filePath(QStringLiteral("tallyfold"));
        if (locallink::EnsurePrivateFolder(folder))
            return folder;
    }
    // A folder of the run's own under the temporary location (made 0700), removed when the program ends.
    static std::unique_ptr<QTemporaryDir> own;
    // One temporary folder is reused for the whole run and replaced only when it is not valid.
    if (!own || !own->isValid())
        own = std::make_unique<QTemporaryDir>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("tallyfold-XXXXXX")));
    return own->isValid() ? own->path() : QString();
}

int16_t TFVellumPayrollProcessor::UI_OneTimeMessage(int16_t index, const QString& text) {
    // The byte array is a named local because the pointer passed below refers to its memory.
    const QByteArray bytes = text.toUtf8();
    return OneTimeMessage(index, nullptr, text.isEmpty() ? nullptr : bytes.constData());
}

bool TFVellumPayrollProcessor::SpecifyVellumExportFile(QString* path) {
    // The question comes before the employer ID check, so a user who declines here sees no warning
    // about a missing ID.
    if (UI_OneTimeMessage(kExportQuestion) == kOneTimeOther)
        return false;
    const QString name = ExportFileName(companyEIN());
    if (name.isEmpty()) {
        WarnMsg(kPayrollWarnings, 141);
        return false;
    }
    const QString folder = ExportFolder();
    if (folder.isEmpty())
        return false;
    *path = QDir(folder).filePath(name);
    return true;
}

bool TFVellumPayrollProcessor::DoExportForVellum(const QString& path) {
    // The file is written beside itself and renamed over an old one only when whole.
    return exchange::DoExportForVellum(path);
}

int TFVellumPayrollProcessor::LaunchVellumWithDocument(const QString& path) {
    // No system lookup by signature here: the program is the one the user chose.
    QString program = storedProgram();
    if (!isProgram(program)) {
        program = chooseProgram ? chooseProgram() : QString();
        // A cancelled chooser gives an empty path, which isProgram refuses, so it ends with the
        // same code as having no program.
        if (!isProgram(program))
            return kLaunchAppNotFound;
        // The path is stored with its links resolved, so later launches go to the real file. This
        // happens before the export file is checked, so the choice is remembered even if that file
        // is missing.
        WriteString(kSection, kKey, QFileInfo(program).canonicalFilePath().toUtf8().constData());
    }
    if (!QFileInfo::exists(path))
        return kLaunchFolderNotFound;
    // A missing starter and a failed start both give -1, which the caller reports as another error
    // together with its number.
    return startProgram && startProgram(program, path) ? kLaunchOpened : -1;
}

void TFVellumPayrollProcessor::LaunchVellumFormsWithErrorMsgs(const QString& path) {
    const int result = LaunchVellumWithDocument(path);
    if (result == kLaunchOpened)
        return;
    if (result == kLaunchAppNotFound || result == kLaunchFolderNotFound)
        note("Pay_ExpAppNotFoundtMsg", "Pay_ExpAppNotFoundtExpl", "Pay_ExpAppNotFoundTitle");
    else
        note("Pay_ExpOtherErrorMsg", "Pay_ExpOtherErrorExpl", "Pay_ExpOtherErrorTitle",
             QString::number(result));
}

void TFVellumPayrollProcessor::DoVellumExport() {
    if (exporting_)
        return;
    // Nothing between here and the reset below returns early; an added return would have to clear
    // the flag, or later exports would be ignored until the program ends.
    exporting_ = true;
    QString path;
    if (SpecifyVellumExportFile(&path)) {
        if (!DoExportForVellum(path))
            TFWarnMsg(kWarnExportFailed);
        else
            LaunchVellumFormsWithErrorMsgs(path);
    }
    exporting_ = false;
}

// The checks go from the state of the company to the file itself. Without an open single-user
// company the request counts as not handled; a refused file or a cancelled question has been
// explained to the user and returns 0.
int TFVellumPayrollProcessor::DoVellumImport(const QStringList& paths) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!SystemIsOpen() || !doc) {
        note("Pay_ImpNoCompOpenMsg", "Pay_ImpNoCompOpenExpl", "Pay_ImpNoCompOpenTitle");
        return kEventNotHandled;
    }
    if (doc->isMultiUser()) {
        TFStandardNoteAlert alert(loc("noAccessInMUText"), QString(), loc("noAccessInMUTitle"));
        alert.SetOKButtonString(QStringLiteral("OK"));
        alert.DoDialog();
        return kEventNotHandled;
    }
    if (paths.size() != 1) {
        note("Pay_ImpOneDoctMsg", "Pay_ImpOneDoctExpl", "Pay_ImpOneDocTitle", QString::number(paths.size()));
        return 0;
    }
    const QString path = paths.front();
    const QString name = QFileInfo(path).fileName();
    if (!regularFile(path) || !name.startsWith(QStringLiteral("pay"), Qt::CaseInsensitive)) {
        note("Pay_ImpBadImportMsg", "Pay_ImpBadImportExpl", "Pay_ImpBadImportTitle", name);
        return 0;
    }
    // With no employer ID of its own the company takes no file: any "pay" name would pass otherwise.
    const QString ein = companyEIN();
    // Skips the three letters of "pay" and expects the ID exactly as the preferences hold it,
    // hyphens included: for "12-3456789" the name "Pay12-3456789.lxf" passes and
    // "pay123456789.lxf" does not. What follows the ID is not compared.
    if (ein.isEmpty() || !name.mid(3).startsWith(ein, Qt::CaseSensitive)) {
        note("Pay_ImpWrongEINMsg", "Pay_ImpWrongEINExpl", "Pay_ImpWrongEINTitle", ein, name);
        return 0;
    }
    TFStandardNoteAlert ask(loc("Pay_ImportMessage"), loc("Pay_ImportExplain"), loc("Pay_ImportTitle"));
    ask.SetCancelButtonString(GetIndNSString(1500, 4));
    if (ask.DoDialog() == 1)
        ProcessImportFile(path);
    else
        note("Pay_ImpCancelledMsg", "Pay_ImpCancelledExpl", "Pay_ImportTitle");
    return 0;
}

// Reads the file through an edit connection and lets the reader's result decide between commit and
// rollback, then tells the user the outcome.
void TFVellumPayrollProcessor::ProcessImportFile(const QString& path) {
    EdListDocumentStore* store = EdListCurrentStore();
    if (!store)
        return;
    std::unique_ptr<EdListConnection> connection = store->newEditConnection();
    connection->beginTransaction();
    CImportLXF reader;
    // Starts as read whole, so the reader has to set another value for the transaction to be
    // rolled back.
    int result = kImportRead;
    reader.ImportFromFile(connection.get(), path, &result);
    // Only a file read whole is kept: anything else leaves the company file as it was.
    const bool committed = connection->endTransaction(result == kImportRead);
    // A file that was read but not committed must leave here, because the switch below looks at
    // the read result alone and would report success.
    if (result == kImportRead && !committed) {
        DebugPrint(QStringLiteral("%1:%2: the payroll import could not be committed: %3")
                       .arg(QLatin1String(__FILE__))
                       .arg(__LINE__)
                       .arg(connection->lastEndError()));
        WarnMsg(kPayrollWarnings, kWarnImportRolledBack);
        return;
    }
    switch (result) {
    case kImportRead:
        TFInfoMsg(kInfoImported);
        break;
    // Rolled back without a message from here.
    case kImportNothingRead:
        break;
    case kImportCannotOpen:
        TF_ERROR(kImportInternalError, 0, 1);
        break;
    default:
        WarnMsg(kPayrollWarnings, kWarnImportRolledBack);
        break;
    }
}

void InstallPayrollForms() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoVellumExport"), [](int32_t) {
        TFVellumPayrollProcessor::sharedInstance().DoVellumExport();
    });
    // The request's result code is dropped here; the user learns the outcome from the messages.
    SingleInstance::setRequestHandler(SingleInstance::kPayrollImport, [](const QStringList& paths) {
        TFVellumPayrollProcessor::sharedInstance().DoVellumImport(paths);
    });
}

} // namespace exchange

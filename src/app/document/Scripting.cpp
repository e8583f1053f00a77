#include "app/document/Scripting.h"

#include "app/document/AppDelegate.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/CollectionExt.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/RunLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

namespace {

// Report files handed out by address, removed with their folders when the program ends.
struct KeptReports {
    QStringList folders;
    ~KeptReports() {
        for (const QString& folder : folders)
            QDir(folder).removeRecursively();
    }
};
KeptReports& keptReports() {
    static KeptReports reports;
    return reports;
}

// Prints the key window's report with dialogs suppressed; the file it went to, or empty.
QString printReport() {
    const bool was = TFScripting::suppressAllDialogs();
    TFScripting::setSuppressAllDialogs(true);
    TFScripting::setSavedReportURL(QString());
    if (TFWindowRef window = KeyGlueWindow())
        WindowDoCommand(window, ScriptCommands::kPrintReportCommand, false);
    TFScripting::setSuppressAllDialogs(was);
    const QString path = TFScripting::savedReportURL();
    TFScripting::setSavedReportURL(QString());
    return path;
}

// Reads the printed report and removes it with its private folder.
std::optional<QByteArray> takeReport(const QString& path) {
    QFile file(path);
    std::optional<QByteArray> bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    file.close();
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).path());
    return bytes;
}

bool refuse(const QString& text) {
    TFScriptability::returnError(TFScriptability::kErrFailed, text);
    return false;
}

// The program's own data files: a report written over one would destroy a company or its backup.
bool isDataFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    for (const char* extension : {kCacheExtension, kInterchangeExtension})
        if (suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
            return true;
    return TFCompanyFileDoc::isTallyfoldMacFile(path) || TFCompanyFileDoc::isBackupFile(path) ||
           TFCompanyFileDoc::isEncryptedBackupFile(path) ||
           (QFileInfo::exists(path) && TFAppDelegate::classifyDocument(path) != kNotACompanyFile);
}

int gErrorNumber = 0;
QString gErrorText;

QHash<QString, ScriptElementSource>& elementSources() {
    static QHash<QString, ScriptElementSource> sources;
    return sources;
}

const ScriptElementSource* sourceOf(const QString& elementKey) {
    const auto found = elementSources().constFind(elementKey);
    return found == elementSources().constEnd() || !found->keys ? nullptr : &*found;
}

QString describe(const QString& className, const QString& what) {
    return QStringLiteral("Can't get %1 %2.").arg(className, what);
}

} // namespace

namespace TFScriptability {

void returnError(int number, const std::optional<QString>& text) {
    gErrorNumber = number;
    if (text)
        gErrorText = *text;
}

int errorNumber() {
    return gErrorNumber;
}

QString errorText() {
    return gErrorText;
}

void clearError() {
    gErrorNumber = 0;
    gErrorText.clear();
}

} // namespace TFScriptability

void SetScriptElementSource(const QString& elementKey, ScriptElementSource source) {
    if (!source.keys)
        elementSources().remove(elementKey);
    else
        elementSources().insert(elementKey, std::move(source));
}

std::optional<QVariant> ScriptElement::property(const QString& name) const {
    if (name == QLatin1String("id"))
        return QVariant(uniqueID());
    const ScriptElementSource* source = sourceOf(elementKey_);
    const QVariantMap properties = source && source->properties ? source->properties(key_) : QVariantMap();
    if (properties.isEmpty()) {
        TFScriptability::returnError(TFScriptability::kErrNoSuchObject,
                                     describe(className_, QStringLiteral("id \"%1\"").arg(uniqueID())));
        return std::nullopt;
    }
    const auto found = properties.constFind(name);
    if (found == properties.constEnd()) {
        TFScriptability::returnError(TFScriptability::kErrNoSuchObject,
                                     QStringLiteral("Can't get %1 of %2.").arg(name, className_));
        return std::nullopt;
    }
    return *found;
}

namespace {
// The open company the kept document belongs to; another company, or none, drops it.
struct CurrentScriptDocument {
    CompanyDocInfo* company = nullptr;
    QString fileName;
    std::unique_ptr<ScriptCompanyDocument> document;
};
CurrentScriptDocument& currentScriptDocument() {
    static CurrentScriptDocument current;
    return current;
}
} // namespace

ScriptCompanyDocument::ScriptCompanyDocument() = default;

ScriptCompanyDocument* ScriptCompanyDocument::current() {
    CurrentScriptDocument& kept = currentScriptDocument();
    CompanyDocInfo* company = AppServices::currentDocument();
    if (!company) {
        kept.document.reset();
        kept.company = nullptr;
        TFScriptability::returnError(TFScriptability::kErrNoSuchObject,
                                     QStringLiteral("No company file is open."));
        return nullptr;
    }
    if (!kept.document || kept.company != company || kept.fileName != company->fileName()) {
        kept.document = std::make_unique<ScriptCompanyDocument>();
        kept.company = company;
        kept.fileName = company->fileName();
        kept.document->setName(kept.fileName);
    }
    return kept.document.get();
}

std::vector<ScriptElement*> ScriptCompanyDocument::elements(const QString& elementKey) {
    std::vector<ScriptElement*> out;
    const ScriptElementSource* source = sourceOf(elementKey);
    if (!source) {
        TFScriptability::returnError(TFScriptability::kErrNoSuchObject,
                                     QStringLiteral("Can't get %1 of document.").arg(elementKey));
        return out;
    }
    const std::vector<qint64> keys = source->keys();
    std::map<qint64, std::unique_ptr<ScriptElement>>& kept = kept_[elementKey];
    std::map<qint64, std::unique_ptr<ScriptElement>> now;
    out.reserve(keys.size());
    for (qint64 key : keys) {
        if (now.count(key) != 0)
            continue; // a key named twice is one element
        auto found = kept.find(key);
        std::unique_ptr<ScriptElement> element;
        if (found != kept.end()) {
            element = std::move(found->second);
        } else {
            element = std::make_unique<ScriptElement>(elementKey, source->className, key);
            element->setContainer(this);
            element->setContainerProperty(elementKey);
        }
        if (source->properties) {
            const QVariant name = source->properties(key).value(QStringLiteral("name"));
            if (name.isValid())
                element->setName(name.toString());
        }
        out.push_back(element.get());
        now.emplace(key, std::move(element));
    }
    kept = std::move(now);
    return out;
}

ScriptElement* ScriptCompanyDocument::elementAtIndex(const QString& elementKey, int index) {
    const std::vector<ScriptElement*> all = elements(elementKey);
    const ScriptElementSource* source = sourceOf(elementKey);
    if (!source)
        return nullptr;
    const qint64 count = qint64(all.size());
    const qint64 at = index > 0 ? index - 1 : count + index;
    if (index == 0 || at < 0 || at >= count) {
        TFScriptability::returnError(TFScriptability::kErrBadIndex,
                                     describe(source->className, QString::number(index)));
        return nullptr;
    }
    return all[size_t(at)];
}

ScriptElement* ScriptCompanyDocument::firstElement(const QString& elementKey,
                                                   const std::function<bool(const ScriptElement&)>& matches,
                                                   const QString& what) {
    const std::vector<ScriptElement*> all = elements(elementKey);
    const ScriptElementSource* source = sourceOf(elementKey);
    if (!source)
        return nullptr;
    for (ScriptElement* element : all)
        if (matches(*element))
            return element;
    TFScriptability::returnError(TFScriptability::kErrNoSuchObject, describe(source->className, what));
    return nullptr;
}

ScriptElement* ScriptCompanyDocument::elementNamed(const QString& elementKey, const QString& name) {
    return firstElement(
        elementKey, [&name](const ScriptElement& e) { return e.name() == name; },
        QStringLiteral("\"%1\"").arg(name));
}

ScriptElement* ScriptCompanyDocument::elementWithID(const QString& elementKey, const QString& id) {
    return firstElement(
        elementKey, [&id](const ScriptElement& e) { return e.uniqueID() == id; },
        QStringLiteral("id \"%1\"").arg(id));
}

std::optional<QVariant> ScriptCompanyDocument::property(const QString& name) const {
    if (name == QLatin1String("id"))
        return QVariant(uniqueID());
    if (name == QLatin1String("name"))
        return QVariant(this->name());
    TFScriptability::returnError(TFScriptability::kErrNoSuchObject,
                                 QStringLiteral("Can't get %1 of document.").arg(name));
    return std::nullopt;
}

namespace ScriptCommands {

void suppressAllDialogs() {
    TFScripting::setSuppressAllDialogs(true);
}

std::optional<QString> reportAsText() {
    const QString path = printReport();
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = takeReport(path);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

bool reportToFile(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return refuse(QStringLiteral("The report file must be given by its full path."));
    const QFileInfo target(QDir::cleanPath(path));
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        return refuse(QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
    if (target.isDir())
        return refuse(
            QStringLiteral("\"%1\" is a folder; the report was not written.").arg(target.filePath()));
    // A link is judged by the file it leads to, since that is the file that would be replaced.
    if (isDataFile(target.filePath()) || (target.isSymLink() && isDataFile(target.symLinkTarget())))
        return refuse(QStringLiteral("\"%1\" is a Tallyfold data file; the report was not written.")
                          .arg(target.filePath()));
    const QString printed = printReport();
    if (printed.isEmpty())
        return refuse(QStringLiteral("There is no report in front to print."));
    const std::optional<QByteArray> bytes = takeReport(printed);
    if (!bytes)
        return refuse(QStringLiteral("The printed report could not be read."));
    // Written whole or not at all: a failed write leaves any earlier file as it was.
    QSaveFile out(target.filePath());
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
        return refuse(QStringLiteral("The report could not be written to \"%1\": %2")
                          .arg(target.filePath(), out.errorString()));
    return true;
}

std::optional<QString> reportAsUrl() {
    const QString path = printReport();
    if (path.isEmpty())
        return std::nullopt;
    keptReports().folders << QFileInfo(path).path();
    return QUrl::fromLocalFile(path).toString();
}

int tallyfoldIdle() {
    if (TFModalUI::isAlertShowing()) {
        ConsoleLog(QStringLiteral("isAlertShowing"));
        return 1;
    }
    if (TFDocumentController::errorIsPresented()) {
        ConsoleLog(QStringLiteral("errorIsPresented"));
        TFDocumentController::clearErrorIsPresented();
        return 1;
    }
    if (DoWorking_IsDisplayed()) {
        ConsoleLog(QStringLiteral("DoWorking_IsDisplayed"));
        return 0;
    }
    // Deferred calls and queued notices are the program's pending events.
    return RunLoop::pendingDeferred() == 0 && TFAction::pendingCount() == 0 ? 1 : 0;
}

} // namespace ScriptCommands

#include "convert/conversion/DocConversion.h"

#include "app/base/LockFile.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/ErrorPresentation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "convert/conversion/BooksBalance.h"
#include "convert/conversion/ConversionFiles.h"
#include "convert/conversion/ConverterRegistry.h"
#include "convert/conversion/FileClassification.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "core/base/TextSubst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace convert {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// A text of the table with its placeholders filled; a key without an entry stands as it is.
QString loc(const char* key, const QStringList& args) {
    return StringExt::stringFromParamString(loc(key), args);
}

void logLine(int line, const QString& text) {
    ConsoleLog(QStringLiteral("%1:%2: %3").arg(QString::fromLatin1(__FILE__)).arg(line).arg(text));
}

void setError(TFError* out, const TFError& error) {
    if (out)
        *out = error;
}

bool errorIsSet(const TFError& error) {
    return error.code != 0 || !error.userInfo.isEmpty();
}

bool writable(const QString& path) {
    const auto& hooks = conversionHooks();
    return hooks.isWritable ? hooks.isWritable(path) : QFileInfo(path).isWritable();
}

QString displayName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString withExtension(const QString& path, const QString& extension) {
    const QFileInfo info(path);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(base + QLatin1Char('.') + extension);
}

std::vector<std::unique_ptr<TFLegacyDoc>>& heldDocs() {
    static std::vector<std::unique_ptr<TFLegacyDoc>> docs;
    return docs;
}

const QString kCompanyExtension = QStringLiteral("tf2012");

} // namespace

void releaseLegacyDoc(TFLegacyDoc* doc) {
    if (doc->m_reading) {
        doc->m_closeAsked = true;
        return;
    }
    auto& docs = heldDocs();
    for (auto it = docs.begin(); it != docs.end(); ++it)
        if (it->get() == doc) {
            docs.erase(it);
            return;
        }
}

ConversionServices& conversionServices() {
    static ConversionServices services;
    return services;
}

ConversionHooks& conversionHooks() {
    static ConversionHooks hooks;
    return hooks;
}

// The working state of one run.
struct TFDocConversion::Run {
    QString path;
    bool fileWritable = false;
    bool folderWritable = false;
    std::unique_ptr<PrivateFolder> folder;
    int startKind = 0;
    int kind = 0;
    QString source;
    QString restoreName;
    QString versionName;
    QString fileName;
    bool updated = false;
    bool winFile = false;
    bool cancelled = false;
    int steps = 0;
    QString result;
    QString finalPath;
    QString movedTo;
};

// ---- Questions and places

bool TFDocConversion::queryConvertFile(const QString& path) {
    if (TFCompanyFileDoc::isBackupFile(path)) {
        TFStandardAlert alert(TFStandardAlert::kNote, loc("RestoreBackupFileMsg"),
                              loc("RestoreBackupFileDetails"));
        alert.SetOKButtonString(loc("Continue"));
        alert.SetCancelButtonString(loc("Cancel"));
        if (alert.DoDialog() != 1) {
            m_inputDoc = nullptr;
            return false;
        }
        return true;
    }
    if (m_silent || TFScripting::isExecuting())
        return true;
    if (TFAppDelegate* delegate = TFAppDelegate::getAppDelegate())
        delegate->closeNCOWindow();
    const QString product = ComposeProductNameString(QStringLiteral("%1 %2 for Linux"));
    TFStandardAlert alert(TFStandardAlert::kNote, loc("QueryUpgradeCompanyFile"),
                          loc("QueryUpgradeCompanyFileNote", {displayName(path), product}));
    alert.SetOKButtonString(loc("QueryUpgradeCompanyFileButton"));
    alert.SetCancelButtonString(loc("Cancel"));
    alert.SetHasHelp(false, 0);
    if (alert.DoDialog() != 1) {
        m_inputDoc = nullptr;
        return false;
    }
    return true;
}

QString TFDocConversion::untitledStyleFileName(const QString& base, const QString& extension, int maxTries,
                                               const QString& free) {
    const QString dot = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (int i = 1; i <= maxTries; ++i) {
        const QString candidate = i == 1 ? base + dot : QStringLiteral("%1 %2").arg(base).arg(i) + dot;
        const QFileInfo info(candidate);
        if ((!info.exists() && !info.isSymLink()) || (!free.isEmpty() && candidate == free))
            return candidate;
    }
    return QString();
}

QString TFDocConversion::renameForVersion(const QString& path, const QString& versionName) {
    const QFileInfo info(path);
    const QString suffix = QStringLiteral(" (%1)").arg(versionName);
    QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const qsizetype at = base.indexOf(suffix);
    if (at >= 0)
        base.truncate(at);
    const QString target =
        untitledStyleFileName(QDir(info.path()).filePath(base + suffix), info.suffix(), 100);
    QString reason;
    // Its journals go with it: left under the old name, they would be rolled into the file that takes it.
    if (target.isEmpty() || !moveStoreFileAside(path, target, &reason)) {
        logLine(__LINE__, QStringLiteral("%1 was not moved aside: %2").arg(path, reason));
        return QString();
    }
    return target;
}

QString TFDocConversion::getFileDestination(const QString& path, bool isWritable) {
    if (!m_presuppliedDestination.isEmpty())
        return m_presuppliedDestination;
    const QString wanted = withExtension(path, kCompanyExtension);
    if (isWritable) {
        const QFileInfo info(wanted);
        return untitledStyleFileName(QDir(info.path()).filePath(info.completeBaseName()), kCompanyExtension,
                                     100);
    }
    TFWarnMsg(loc("CantRenameOriginalFile"));
    const auto& services = conversionServices();
    if (!services.chooseSavePath)
        return QString();
    // Choosing an existing file is the consent to replace it; it is replaced only by a whole result.
    return services.chooseSavePath(loc("Save As"), loc("ChooseTFMacLocation"), wanted, kCompanyExtension);
}

QString TFDocConversion::queryUserForRestoredFileName(const QString& path) {
    const QString wanted = withExtension(path, kCompanyExtension);
    const auto& services = conversionServices();
    if (!services.chooseSavePath)
        return QString();
    for (;;) {
        const QString chosen = services.chooseSavePath(
            loc("RestoreBackupToTitle"), loc("PromptForRestoreToFileName"), wanted, kCompanyExtension);
        if (chosen.isEmpty())
            return QString();
        const QFileInfo info(chosen);
        if (writable(info.absolutePath()) && (!info.exists() || writable(chosen)))
            return chosen;
        TFWarnMsg(loc("SelectedRestoreFileNoWriteable"));
    }
}

// ---- The chain

bool TFDocConversion::runStep(Run& run, TFError* error) {
    const QString temp = run.folder->makeTemporaryFile(QStringLiteral("step%1").arg(run.steps));
    if (temp.isEmpty()) {
        logLine(__LINE__, QStringLiteral("No temporary file could be made for %1").arg(run.path));
        return false;
    }
    std::unique_ptr<TFFileConverter> converter = ConverterRegistry::shared().make(run.kind, run.source, temp);
    if (!converter)
        return false;
    if (run.kind == kBackupArchive) {
        if (m_presuppliedDestination.isEmpty()) {
            QString stored;
            if (!converter->fileNameFromHeader(&stored)) {
                converter->cancel();
            } else {
                if (stored.isEmpty())
                    stored = QStringLiteral("no-name-supplied");
                run.restoreName = queryUserForRestoredFileName(
                    QDir(QFileInfo(run.source).path()).filePath(QFileInfo(stored).fileName()));
                if (run.restoreName.isEmpty()) {
                    run.cancelled = true;
                    converter->cancel();
                }
            }
        }
    } else {
        run.updated = true;
    }
    if (run.versionName.isEmpty())
        run.versionName = converter->colloquialVersionName();
    if (run.fileName.isEmpty())
        run.fileName = converter->colloquialFileName();
    bool succeeded = false;
    if (!converter->isCancelled()) {
        converter->run();
        if (!converter->isCancelled()) {
            if (run.kind == kLegacyRecordFile)
                run.winFile = converter->isWinFile();
            const int kind = classifyDocument(temp, conversionHooks().modelFolder);
            if (kind == run.kind) {
                // A step that leaves the kind it started from would be run again and again.
                setError(error, TFError::errorWithReason(loc("Error converting the file."),
                                                         loc("ConversionNotFurtherError")));
            } else {
                succeeded = true;
                run.kind = kind;
                run.source = temp;
            }
        } else if (converter->hasError()) {
            TFError reason = converter->getErrorOut();
            TF_LOG_ERROR(&reason);
            // The user is told why, in the converter's words, below the headline.
            setError(error, TFError::errorWithDescription(loc("Error converting the file."),
                                                          reason.localizedFailureReason()));
        }
    }
    converter->close();
    return succeeded;
}

bool TFDocConversion::runChain(Run& run, TFError* error) {
    for (;;) {
        if (run.kind == kUnrecognisedFile) {
            TFError e = TFError::errorWithDescription(loc("FileUnrecognizableError"),
                                                      loc("FileUnrecognizableDescription"));
            e.code = 0;
            setError(error, e);
            return false;
        }
        if (!ConverterRegistry::shared().has(run.kind)) {
            setError(error,
                     TFError::errorWithDescription(loc("CannotConvertYetError", {displayName(run.path)}),
                                                   loc("CannotConvertYetRecovery")));
            return false;
        }
        if (++run.steps > kMaxConversionSteps) {
            setError(error, TFError::errorWithReason(loc("Error converting the file."),
                                                     loc("ConversionTooManySteps")));
            return false;
        }
        if (!runStep(run, error))
            return false;
        if (run.kind == kCurrentStore)
            return true;
    }
}

bool TFDocConversion::placeAndMoveAside(Run& run, TFError* error) {
    const bool mayMoveAside = run.fileWritable && run.folderWritable && run.startKind != kBackupArchive;
    const QString wanted = run.startKind == kBackupArchive ? run.restoreName : run.path;
    if (!m_presuppliedDestination.isEmpty()) {
        run.finalPath = m_presuppliedDestination;
    } else if (mayMoveAside && run.startKind != kBackupArchive) {
        // The old file leaves its name before the new one takes it, so a same-named result may have it.
        const QFileInfo info(withExtension(wanted, kCompanyExtension));
        run.finalPath = untitledStyleFileName(QDir(info.path()).filePath(info.completeBaseName()),
                                              kCompanyExtension, 100, QFileInfo(run.path).absoluteFilePath());
    } else {
        run.finalPath = getFileDestination(wanted, run.fileWritable && run.folderWritable);
    }
    if (run.finalPath.isEmpty()) {
        setError(error,
                 TFError::errorWithReason(loc("Error converting the file."), loc("ConversionNoDestination")));
        return false;
    }
    const bool takesOldName =
        QFileInfo(run.finalPath).absoluteFilePath() == QFileInfo(run.path).absoluteFilePath();
    const bool replace = !takesOldName && QFileInfo::exists(run.finalPath);
    const auto& hooks = conversionHooks();
    auto place = [&] {
        // Without a file to replace, a stale journal under the name still goes before the result takes it.
        return hooks.placeResult ? hooks.placeResult(run.result, run.finalPath, replace)
                                 : replaceStoreFile(run.result, run.finalPath);
    };
    if (takesOldName) {
        run.movedTo = renameForVersion(run.path, run.versionName);
        if (run.movedTo.isEmpty() || !place()) {
            // The old file goes back to its name: it is never lost under another one.
            if (!run.movedTo.isEmpty() && !moveStoreFileAside(run.movedTo, run.path))
                logLine(__LINE__,
                        QStringLiteral("%1 could not be put back from %2").arg(run.path, run.movedTo));
            run.movedTo.clear();
            setError(error, TFError::errorWithReason(loc("Error converting the file."),
                                                     loc("ConversionResultNotPlaced")));
            return false;
        }
        return true;
    }
    if (!place()) {
        logLine(__LINE__, QStringLiteral("The result could not be moved to %1").arg(run.finalPath));
        setError(error, TFError::errorWithReason(loc("Error converting the file."),
                                                 loc("ConversionResultNotPlaced")));
        return false;
    }
    if (mayMoveAside)
        run.movedTo = renameForVersion(run.path, run.versionName);
    return true;
}

void TFDocConversion::openAndNotify(Run& run, TFError* error) {
    const auto& hooks = conversionHooks();
    TFError openError;
    const bool opened = hooks.openResult ? hooks.openResult(run.finalPath, &openError)
                                         : TFAppDelegate::getAppDelegate() &&
                                               TFAppDelegate::getAppDelegate()->openDocumentWithContentsOfURL(
                                                   run.finalPath, true, &openError);
    if (!opened) {
        TF_LOG_ERROR(&openError);
        setError(error, openError);
        run.finalPath.clear();
        return;
    }
    auto notice = std::make_unique<TFDocUpgradeNotice>();
    notice->destFileName = run.finalPath;
    if (run.startKind == kBackupArchive || run.winFile) {
        notice->message = loc("NoteFileRestoredNameOnly", {displayName(run.finalPath)});
        if (run.updated)
            notice->explanation = loc("NoteFileRestoredWasUpdated", {run.fileName, displayName(run.path)});
    } else {
        notice->message = loc("NoteFileUpdatedNameOnly", {displayName(run.finalPath)});
        notice->explanation = run.movedTo.isEmpty()
                                  ? loc("NoteOriginalFileWasNotMoved", {run.fileName, displayName(run.path)})
                                  : loc("NoteOriginalFileWasMoved", {run.fileName, displayName(run.movedTo)});
    }
    if (hooks.attachNotice)
        hooks.attachNotice(std::move(notice));
    else if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc())
        doc->setUpgradeNotice(std::move(notice));
}

QString TFDocConversion::SHAREDreadFromFile(const QString& path, bool* userDidCancel, TFError* error) {
    bool ignored = false;
    bool& cancelled = userDidCancel ? *userDidCancel : ignored;
    cancelled = false;
    Run run;
    run.path = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(run.path).absolutePath();
    run.fileWritable = writable(run.path);
    run.folderWritable = writable(folder);
    {
        // Held while the run is set up; a read-only folder takes no lock file, and no one can write there.
        std::unique_ptr<TFExclusiveFileOpener> lock;
        if (run.folderWritable) {
            TFError lockError;
            lock = TFExclusiveFileOpener::openTokenLockFile(
                run.path, TFExclusiveFileOpener::systemUserFullName(), &lockError);
            if (!lock) {
                setError(error, lockError);
                return QString();
            }
        }
        // The temporary files sit on the result's volume, in a folder of the run's own.
        const QString resultFolder =
            m_presuppliedDestination.isEmpty() ? folder : QFileInfo(m_presuppliedDestination).absolutePath();
        run.folder = std::make_unique<PrivateFolder>(resultFolder, writable(resultFolder));
        if (!run.folder->isValid())
            return QString();
        const auto& hooks = conversionHooks();
        if (!(hooks.closeOpenCompany ? hooks.closeOpenCompany()
                                     : QueryCloseSystemAndBackup(true, true, false)))
            return QString();
        if (TFWorking::hasSharedInstance())
            TFWorking::sharedInstance().setFlags(TFWorking::sharedInstance().flags() | kWorkingShowAtOnce);
    }
    run.startKind = run.kind = classifyDocument(run.path, conversionHooks().modelFolder);
    run.source = run.path;
    const bool converted = runChain(run, error);
    cancelled = run.cancelled;
    if (!converted) {
        m_inputDoc = nullptr;
        return QString();
    }
    run.result = run.source;
    QString bad;
    if (!booksBalance(run.result, &bad)) {
        setError(error, bad.isEmpty() ? TFError::errorWithDescription(loc("Error converting the file."))
                                      : TFError::errorWithReason(loc("Error converting the file."),
                                                                 loc("ConversionUnbalancedError", {bad})));
        m_inputDoc = nullptr;
        return QString();
    }
    if (!placeAndMoveAside(run, error)) {
        m_inputDoc = nullptr;
        return QString();
    }
    initiateDelayedClose();
    if (DoWorking_IsDisplayed())
        EndWorking();
    const QString finalPath = run.finalPath;
    if (!m_justConvert)
        openAndNotify(run, error);
    return m_justConvert ? finalPath : run.finalPath;
}

void TFDocConversion::initiateDelayedClose() {
    TFLegacyDoc* doc = m_inputDoc;
    if (!doc)
        return;
    auto token = std::make_shared<NotificationCenter::Token>(0);
    *token = NotificationCenter::defaultCenter().addObserver(u"delayedClose", [doc, token](const TFNotice&) {
        NotificationCenter::defaultCenter().removeObserver(*token);
        releaseLegacyDoc(doc);
    });
    NotifyAll(false, u"delayedClose");
}

bool ConvertFileTo(const QString& source, const QString& destination, TFError* error) {
    TFDocConversion conversion(nullptr, true);
    conversion.setJustConvert(true);
    conversion.setPresuppliedDestination(destination);
    bool cancelled = false;
    TFError own;
    // The run's own progress level, which the chain ends when it succeeds and this ends otherwise.
    const int32_t outer = gIsWorking;
    DoWorking(0, kWorkingIndeterminate, loc("Converting file"));
    TFWorking::sharedInstance().setIgnoreNestedCount(true);
    const bool converted = !conversion.SHAREDreadFromFile(source, &cancelled, &own).isEmpty();
    TFWorking::sharedInstance().setIgnoreNestedCount(false);
    if (gIsWorking > outer)
        EndWorking();
    if (!converted && error)
        *error = errorIsSet(own) ? own
                                 : TFError::errorWithReason(loc("Error converting the file."),
                                                            loc("Error converting the file."));
    return converted;
}

// ---- The legacy document

bool TFLegacyDoc::readFromURL(const QString& path, const QString&, TFError* error) {
    setError(error, TFError());
    bool displayed = false;
    bool answer = false;
    try {
        m_conversion = TFDocConversion::docConversionWithCocoaDoc(this, m_silent);
        m_conversion->setPresuppliedDestination(m_presuppliedDestination);
        if (!m_conversion->queryConvertFile(path)) {
            setError(error, TFError::errorWithReason(loc("You cancelled converting the file."),
                                                     loc("You cancelled converting the file.")));
            return false;
        }
        DoWorking(0, kWorkingIndeterminate, loc("Converting file"));
        displayed = true;
        TFWorking::sharedInstance().setIgnoreNestedCount(true);
        bool cancelled = false;
        TFError own;
        const QString url = m_conversion->SHAREDreadFromFile(path, &cancelled, &own);
        if (!url.isEmpty()) {
            answer = true;
        } else if (error && errorIsSet(own)) {
            *error = own;
        } else if (error && cancelled) {
            *error = TFError();
            error->domain = ErrorDomains::cocoa();
            error->code = kUserCancelledErrorCode;
        } else if (error) {
            *error = TFError::errorWithReason(loc("Error converting the file."),
                                              loc("Error converting the file."));
        }
    } catch (const TFException& e) {
        TF_LOG_EXCEPTION(&e);
        setError(error, TFError::errorWithReason(e.name(), e.reason()));
        answer = false;
    }
    if (displayed && TFWorking::hasSharedInstance() && TFWorking::sharedInstance().messageIsUp()) {
        TFWorking::sharedInstance().setIgnoreNestedCount(false);
        EndWorking();
    }
    return answer;
}

bool TFLegacyDoc::readHeld(TFLegacyDoc* doc, const QString& path, const QString& type, TFError* error) {
    doc->m_reading = true;
    const bool read = doc->readFromURL(path, type, error);
    doc->m_reading = false;
    // A document whose conversion did not finish has nothing to wait for.
    if (!read || !doc->m_conversion || !doc->m_conversion->inputDoc() || doc->m_closeAsked)
        releaseLegacyDoc(doc);
    return read;
}

bool TFLegacyDoc::openDocument(const QString& path, TFError* error) {
    heldDocs().push_back(std::make_unique<TFLegacyDoc>());
    return readHeld(heldDocs().back().get(), path, QString(), error);
}

bool TFLegacyDoc::restoreDocument(const QString& archive, const QString& destination, TFError* error) {
    heldDocs().push_back(std::make_unique<TFLegacyDoc>());
    TFLegacyDoc* doc = heldDocs().back().get();
    doc->setPresuppliedDestination(destination);
    return readHeld(doc, archive, QStringLiteral("ignored"), error);
}

int TFLegacyDoc::heldCount() {
    return int(heldDocs().size());
}

} // namespace convert

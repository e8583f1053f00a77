/*
 * Turns a personal finance data file into a new company file. CMConv checks the chosen file and
 * its password before anything is made, creates the company, and lets fillCompany do the import in
 * one transaction. A failed import closes and deletes the new file; a good one is closed, reopened
 * and given its final preferences and owner password. Three preferences are switched off for the
 * import and travel in a TemporaryPrefs that is restored only after the reopening. Dialogs, free
 * space and verification come through the shared hooks, and the outcome is kept in one shared
 * result.
 */
#include "exchange/PersonalFinanceCommand.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Exceptions.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "exchange/PersonalFinanceImport.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "transactions/actions/BulkApply.h"
#include "users/PasswordVerifier.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace exchange {

namespace {

// One result for the whole program; it describes the latest run and is overwritten by the next.
PFCommandResult& lastResult() {
    static PFCommandResult r;
    return r;
}

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

QString text(int16_t group, int index) {
    return GetIndNSString(group, uint16_t(index));
}

qint64 defaultFreeSpace(const QString& path) {
    // Asks about the folder rather than the file itself, so the answer doesn't depend on the file
    // being there.
    return QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable();
}

// The three preferences the import keeps off while it runs.
struct TemporaryPrefs {
    // These are the values to put back, not always the ones found: carryPreferences replaces
    // warnOnDel with the imported file's setting.
    bool remindOnStart = false, warnOnDel = false, showLowestSub = false;
    void save(Prefs& p) {
        remindOnStart = p.remindOnStart();
        warnOnDel = p.warnOnDel();
        showLowestSub = p.showLowestSub();
        p.setRemindOnStart(false);
        p.setWarnOnDel(false);
        p.setShowLowestSub(false);
    }
    void restore(Prefs& p) const {
        p.setRemindOnStart(remindOnStart);
        p.setWarnOnDel(warnOnDel);
        p.setShowLowestSub(showLowestSub);
    }
};

// The file's checks before anything is made: false (after the warning) when it cannot be imported.
bool checkFile(PFDataFile& data, PFResources& res, const QString& path) {
    // The header comes first because a wrong signature is reported on its own, before the
    // resources are loaded; the last check needs those resources.
    PFHeader h;
    if (!data.readHeader(h)) {
        TF_ERROR(kPFReadFailed, 0, 1);
        WarnMsg(2000, 406);
        return false;
    }
    // Both limits are themselves refused: a signature passes only strictly between kPFTooOld and
    // kPFTooNew.
    if (h.signature <= kPFTooOld) {
        WarnMsg(loc("PFTooOld"));
        return false;
    }
    if (h.signature >= kPFTooNew) {
        WarnMsg(2000, 374);
        return false;
    }
    if (!res.load(path) || !data.sizesFit()) {
        WarnMsg(2000, 406);
        return false;
    }
    // Zero means no problem. A negative result is a read failure and shows message 263; a positive
    // one is itself the number of the message to show.
    if (const int problem = data.indexHeaderProblem()) {
        if (problem < 0)
            TF_ERROR(kPFReadFailed, 11, 1);
        WarnMsg(2000, problem < 0 ? 263 : problem);
        return false;
    }
    if (!res.sizesAcceptable() || !PFLists(res, data.olderLayout()).headerResourceOk()) {
        WarnMsg(2000, 406);
        return false;
    }
    return true;
}

// Asks until the right password or a cancel; false when cancelled.
bool askPassword(const PFHeader& h, QString& password, uint16_t& notices) {
    password.clear();
    // A stored value of 0 means the file has no password, so nothing is asked and the password
    // stays empty.
    if (h.mainPwd == 0)
        return true;
    for (;;) {
        // Without a hook there is nobody to ask, which counts as a cancel.
        const std::optional<QString> typed =
            pfCommandHooks().askPassword ? pfCommandHooks().askPassword(18) : std::nullopt;
        if (!typed)
            return false;
        // The file holds only the encoded form, so the typed text is encoded and compared. The
        // first ten characters are carried over to the new company: of a 12-character password the
        // last two are dropped.
        if (EncodePwd(*typed) == h.mainPwd) {
            password = typed->left(10);
            return true;
        }
        WarnMsg(2000, 55);
        // Remembered so that the closing message can mention the wrong attempt, even when a later
        // one succeeds.
        notices |= kPFWrongPassword;
    }
}

QByteArray readDataFork(const QString& path) {
    // The first failure warns and tries once more; the second returns an empty array, as an empty
    // file does, and the command then stops.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
        if (attempt == 0)
            WarnMsg(loc("PFCannotOpen"));
    }
    return QByteArray();
}

void carryPreferences(bool hasClasses, const std::optional<PFPreferences>& file, TemporaryPrefs& saved) {
    Prefs& p = *PrefGetPref();
    p.setUseClasses(hasClasses);
    p.setFiscalBegin(1);
    p.setTaxBegin(1);
    p.setIncomeTaxForm(3);
    if (file) {
        const std::vector<uint8_t>& g = file->gopt;
        // Bytes past the end read as 0, so a short block turns the matching preferences off: with
        // 3 bytes, at(4) and at(7) both give false.
        const auto at = [&](size_t i) { return i < g.size() ? g[i] : uint8_t(0); };
        if (!g.empty()) {
            p.setWarnOnEdit(at(0) != 0);
            // Goes into the saved values rather than the live preferences, because the deletion
            // warning has to stay off until restore.
            saved.warnOnDel = at(0) != 0;
            p.setWarnDupInv(at(2) != 0);
            p.setWarnDupCheck(at(2) != 0);
            p.setWarnDupBill(at(2) != 0);
            p.setWarnDupPO(at(2) != 0);
            p.setCrIsTab(at(4) != 0);
            p.setAutoRecall(at(7) != 0);
            // A shorter block leaves this preference as it was instead of switching it off.
            if (g.size() >= 12)
                p.setAutoDecimal(at(10) != 0);
        }
        if (file->grop0)
            p.setGraphIn2D(*file->grop0 == 0);
    }
    p.setStmtType(4);
}

// Yes marks accounts as receivables (none chosen asks again), No goes on, Cancel stops the import.
bool askReceivables(const std::vector<std::pair<int16_t, QString>>& assets, std::vector<int16_t>& chosen) {
    // Returning true lets the import go on, with or without chosen accounts; false stops it. With
    // no chooser the question is skipped.
    const auto choose = pfCommandHooks().chooseReceivables;
    if (!choose)
        return true;
    for (;;) {
        const int16_t answer = YesNoCancelMsg(QString(), text(4900, 3), text(4900, 4), false);
        // 0 is No and 1 is Yes; any other answer is a cancel.
        if (answer == 0)
            return true;
        if (answer != 1)
            return false;
        chosen = choose(assets);
        if (!chosen.empty())
            return true;
    }
}

PFImportQuestions importQuestions() {
    PFImportQuestions q;
    q.receivableAccounts = askReceivables;
    q.begin = [](const QString& key, qint64 total) {
        DoWorking(total, kWorkingCanAbort, loc(key.toLatin1().constData()));
    };
    // Percent's answer is handed back to the import, since the progress was opened as one that can
    // be aborted.
    q.advance = [](qint64 by) { return Percent(by); };
    q.end = [] { EndWorking(); };
    return q;
}

// Fills the new, open company; false when it is to be thrown away.
bool fillCompany(PFDataFile& data, const PFResources& res, const QString& companyFile,
                 const std::optional<PFPreferences>& prefsFile, PFCommandResult& result,
                 TemporaryPrefs& saved, bool& userStopped) {
    EdListDocumentStore* store = EdListCurrentStore();
    if (!store)
        return false;
    std::unique_ptr<EdListConnection> connection = store->newEditConnection();
    // Everything up to endTransaction belongs to one transaction, and each step runs only while ok
    // is still true. The failAt hook names a step that is to fail on purpose.
    connection->beginTransaction();
    const QString& failAt = pfCommandHooks().failAt;
    bool ok = true;
    // Room for the new company: four times the data file, in whole thousands, and a thousand more.
    const qint64 s = data.size();
    // A file of 1300 bytes needs 5200, cut to 5000, plus 1000, so 6000; one of 1000 bytes needs
    // 5000.
    const qint64 needed = 4 * s - (4 * s) % 1000 + 1000;
    const qint64 free =
        pfCommandHooks().freeSpace ? pfCommandHooks().freeSpace(companyFile) : defaultFreeSpace(companyFile);
    // Too little room is a question, not a refusal. Declining clears ok, which skips the import,
    // and marks the stop as the user's own, so that no failure warning follows.
    if (needed > free)
        userStopped =
            !(ok = YesNoMsg(QString(), text(4900, 38), text(8640, 117).arg(free).arg(needed), true));
    // Made even after a refusal, because its notices and counts are read at the end either way.
    PFImport import(connection.get(), data, res);
    import.failAt = failAt;
    import.addNotice(result.notices);
    import.questions = importQuestions();
    ok = ok && import.run() && !import.abort();
    store::TFCoreDataAccess* access = EdListStoreAccess(connection.get());
    ok = ok && access && failAt != QLatin1String("links") && CreateAllARLinks(*access);
    if (ok) {
        // Needs the finished import, which knows whether classes were met.
        carryPreferences(import.hasClasses(), prefsFile, saved);
        ok = PrefsWriteAll(0);
    }
    // A true ok implies that access is not null, as the link step tested it.
    ok = ok && AddToVersionHistory(*access, text(9200, 13));
    ok = ok && failAt != QLatin1String("commit");
    // The call stands on the left of && so that it also runs after a failure and rolls back; the
    // other way round, a false ok would leave the transaction open.
    ok = connection->endTransaction(ok) && ok;
    result.notices = import.notices();
    result.recorded = import.recorded();
    result.refused = import.refused();
    if (ok)
        EdListUserResort(nullptr, EdListTypeToList(kNamesListID), 0, false, nullptr);
    return ok;
}

} // namespace

// Hooks left empty have fallbacks where they are used, such as no chosen file or the disk's own
// free space.
PFCommandHooks& pfCommandHooks() {
    static PFCommandHooks hooks;
    return hooks;
}

const PFCommandResult& PFLastResult() {
    return lastResult();
}

// Builds the closing message in a fixed order, whatever the order in which notices arose. With
// only kPFCompensated set and 3 refused, it joins texts 6, 7 and 8, then text 40 with the 3 filled
// in, then text 27.
QString PFDoneText(uint16_t notices, int refused) {
    QStringList parts;
    const auto add = [&](uint16_t flag, std::initializer_list<int> indexes) {
        if (notices & flag)
            for (int i : indexes)
                parts << text(8600, i);
    };
    add(kPFCheckMarkSeen, {4, 5});
    add(kPFCompensated, {6, 7, 8});
    add(kPFBudgetKindSkipped, {11});
    add(kPFBudgetFlagSkipped, {31});
    add(kPFWrongPassword, {12});
    if (refused > 0)
        parts << text(8600, 40).arg(refused);
    parts << text(8600, 27);
    // Drops texts that came back empty, which would otherwise leave extra blank lines.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("\n\n"));
}

void CMConv() {
    PFCommandResult& result = lastResult();
    // Cleared first, so that an early return doesn't leave the values of the run before.
    result = PFCommandResult();
    // The introduction; its help button shows the import's help page through the program's help.
    TFStandardAlert intro(1, text(11300, 8), text(11300, 11), text(11300, 10));
    intro.SetOKButtonString(text(11300, 13));
    intro.SetHasHelp(true, 19052);
    intro.DoDialog();
    const QString folder = pfCommandHooks().preferencesFolder
                               ? pfCommandHooks().preferencesFolder()
                               : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const std::optional<PFPreferences> prefsFile = PFReadPreferences(folder);
    const QString chosen = pfCommandHooks().chooseFile ? pfCommandHooks().chooseFile() : QString();
    if (chosen.isEmpty())
        return;
    const QString dataPath = PFDataFilePath(chosen);
    if (!QFileInfo(dataPath).isFile()) {
        WarnMsg(loc("PFCannotOpen"));
        return;
    }
    PFDataFile data(readDataFork(dataPath));
    PFResources res;
    if (data.size() == 0 || !checkFile(data, res, dataPath))
        return;
    QString password;
    // Asked before the company is created, so a cancel here leaves nothing to remove.
    if (!askPassword(data.header(), password, result.notices))
        return;
    // Removes only the last extension: "My.Home.abc" proposes "My.Home" plus the suffix text.
    const QString proposed = QFileInfo(chosen).completeBaseName() + text(8640, 138);
    if (!TFCompanyFileDoc::NewSystem(loc("PromptForNewFileNameFromCoinstead"), proposed, QString()))
        return;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return;
    // Taken while the document is open, since the path is needed after closing to delete or reopen
    // the file.
    const QString companyFile = doc->fileURL();
    TemporaryPrefs saved;
    saved.save(*PrefGetPref());
    bool userStopped = false;
    const bool ok = fillCompany(data, res, companyFile, prefsFile, result, saved, userStopped);
    if (ok) {
        // Without a hook the company counts as verified. A failed check only puts a text before
        // the message; the company is kept.
        const bool verified = !pfCommandHooks().verify || pfCommandHooks().verify();
        result.message = PFDoneText(result.notices, result.refused);
        if (!verified)
            result.message = text(8600, 13) + QStringLiteral("\n\n") + result.message;
        TFStandardAlert(1, text(8600, 2), result.message, text(8600, 1)).DoDialog();
    }
    if (!ok) {
        // The company is closed before its file is deleted.
        doc->CloseSystem(false, false, false);
        QFile::remove(companyFile);
        // Nothing was kept; say so unless the user chose to stop.
        if (!userStopped)
            WarnMsg(loc("PFImportFailed"));
        return;
    }
    doc->CloseSystem(false, true, false);
    TFError error;
    if (TFCompanyFileDoc::openDocumentWithContentsOfURL(companyFile, false, false, QString(), true, nullptr,
                                                        &error) == 0) {
        WarnMsg(error.localizedDescription());
        // The new file stays on disk here, but the result is not marked as created and the saved
        // preferences are not restored.
        return;
    }
    // Fetched again because the company was closed and reopened since the last use.
    Prefs& p = *PrefGetPref();
    saved.restore(p);
    // The password is stored as what PasswordVerifier makes of it, not as typed; a file without
    // one gives an empty owner password.
    p.setOwnerPswd(password.isEmpty() ? QString() : PasswordVerifier::make(password));
    PrefsWriteAll(0);
    result.created = true;
    result.companyFile = companyFile;
}

} // namespace exchange

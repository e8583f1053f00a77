/*
 * Runs mailing label prints and the label options behind them. Choices are stored by name on the
 * current company connection and mirrored in process memory, and TakeLabelPreferences turns them
 * into the flags of a LabelEdit. PrintLabels runs the job held by labelJob() through a print
 * engine view, so that job must be set beforehand. LabelAccessoryModel changes the choices and the
 * label stock during a print, saves each change to the stored printer setup and can put back the
 * state it found when it was built.
 */
#include "printing/MailingLabels.h"

#include "prefs/PrefGroups.h"
#include "printing/AlignAccessory.h"
#include "printing/PrintCodes.h"
#include "printing/PrintMgr.h"

#include <QHash>

namespace {

constexpr uint16_t kLabelSetupCode = 5;
constexpr int32_t kLabelsMode = 3;
constexpr uint8_t kLabelDocument = 11;

// Stands in for the connection's preferences when there is no connection; its values last as long
// as the process.
QHash<QString, int32_t>& memory() {
    static QHash<QString, int32_t> values;
    return values;
}

} // namespace

// Keeps as many whole characters as fit in 13 UTF-8 bytes, not 13 characters. Fourteen ASCII
// digits lose the last one; seven two-byte letters are cut to six, as the seventh would make 14
// bytes.
QString CutZipText(const QString& text) {
    QString out;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured and copied as one piece. Taken apart, its halves could not
        // be encoded as the character they form.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype size = text.mid(i, n).toUtf8().size();
        if (bytes + size > 13)
            break;
        out += text.mid(i, n);
        bytes += size;
        i += n;
    }
    return out;
}

// The row order is a contract: setLabelFormat uses a tag as an index here, and LabelStockTag has
// the same positions written into its cases. Moving or inserting a row means changing both
// together.
const std::array<LabelStock, 12>& LabelStocks() {
    static const std::array<LabelStock, 12> stocks{{
        {3, 3, "Laser, 1 x 2-5/8 in, 30 per sheet"},
        {3, 5163, "Laser, 2 x 4 in, 10 per sheet"},
        {3, 5260, "Laser, 1 x 2-5/8 in, 30 per sheet, narrow gaps"},
        {3, 5262, "Laser, 1-1/3 x 4 in, 14 per sheet"},
        {7, 3, "Inkjet, 1 x 2-5/8 in, 30 per sheet"},
        {7, 5163, "Inkjet, 2 x 4 in, 10 per sheet"},
        {7, 5260, "Inkjet, 1 x 2-5/8 in, 30 per sheet, narrow gaps"},
        {7, 5262, "Inkjet, 1-1/3 x 4 in, 14 per sheet"},
        {1, 1, "Continuous, 15/16 x 3-1/2 in, 1 across"},
        {2, 2, "Continuous, 15/16 x 3-1/2 in, 2 across"},
        {4, 7, "Continuous, 15/16 x 3-1/2 in, 3 across"},
        {5, 8, "Continuous, 15/16 x 3-1/2 in, 4 across"},
    }};
    return stocks;
}

// The inverse of indexing LabelStocks. Continuous stocks are told apart by subDoc alone. Sheet
// stocks come in two blocks of four, so subDoc 5260 with subSubDoc 7 gives 2 + 4 = 6, the inkjet
// row. An unknown subDoc falls back to row 0.
int LabelStockTag(uint16_t subSubDoc, uint16_t subDoc) {
    switch (subDoc) {
    case 1:
        return 8;
    case 2:
        return 9;
    case 7:
        return 10;
    case 8:
        return 11;
    case 3:
    case 5163:
    case 5260:
    case 5262: {
        const int base = subDoc == 3 ? 0 : subDoc == 5163 ? 1 : subDoc == 5260 ? 2 : 3;
        return subSubDoc == 3 ? base : base + 4;
    }
    default:
        return 0;
    }
}

int32_t LabelPreference(const QString& name) {
    if (PrefsCompanyConnection* c = PrefsCurrentConnection()) {
        // A valid value on the connection wins over the remembered one; a name found in neither
        // place reads as 0.
        const QVariant v = c->preferencesValue(name);
        if (v.isValid())
            return v.toInt();
    }
    return memory().value(name, 0);
}

void SetLabelPreference(const QString& name, int32_t value) {
    // Remembered before the connection is looked up, so the choice holds for this run even when
    // there is none.
    memory().insert(name, value);
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    if (!c)
        return;
    c->beginTransaction();
    c->setPreferencesValue(name, value);
    c->endTransaction(true);
}

// Gives a reference to the pointer itself, so that PrintLabels can set and clear it;
// PendingLabelEdit hands out only its value.
LabelEdit*& pendingLabelEdit() {
    static LabelEdit* edit = nullptr;
    return edit;
}

LabelEdit* PendingLabelEdit() {
    return pendingLabelEdit();
}

LabelJob& labelJob() {
    static LabelJob job;
    return job;
}

void TakeLabelPreferences(LabelEdit& edit) {
    // A nonzero preference of any size counts as on, so sortByZip ends up as 0 or 1.
    edit.sortByZip = uint8_t(LabelPreference(QStringLiteral("prLabelSortByZip")) != 0);
    edit.shipTo = LabelPreference(QStringLiteral("prLabelShipTo")) != 0;
    edit.inactive = LabelPreference(QStringLiteral("prLabelInactive")) != 0;
    edit.jobs = LabelPreference(QStringLiteral("prLabelJobs")) != 0;
}

PrintDisposition PrintLabels(LabelEdit& edit, QObject* window) {
    if (!labelJob())
        return PrintDisposition::Failed;
    InitTFPrintMgr();
    gPrintMgr->printMode = kLabelsMode;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(kLabelsMode);
    if (!view)
        return PrintDisposition::Failed;
    // The edit is captured by reference and must outlive run(). The job is looked up when the work
    // runs, not here.
    view->setWork([&edit] { labelJob()(edit); });
    pendingLabelEdit() = &edit;
    const PrintDisposition done = view->run(window);
    // Cleared as soon as the run returns, so that PendingLabelEdit cannot hand out an edit the
    // caller has since destroyed.
    pendingLabelEdit() = nullptr;
    return done;
}

// ---- The accessory
// -----------------------------------------------------------------------------------------

LabelAccessoryModel::LabelAccessoryModel(LabelEdit* edit) : edit_(edit) {
    // Must come first, since the fetch below goes through gPrintMgr.
    InitTFPrintMgr();
    mPrInfo = PR_DISK_INFO_TYPE{};
    gPrintMgr->fetchPrinterFromCFG(kLabelSetupCode, &mPrInfo);
    // The snapshot that restorePrintOptions writes back. The row and column reset to 1 below are
    // not part of it and stay changed after a restore.
    mOrigPrInfo = mPrInfo;
    SetLabelPreference(QStringLiteral("prLabelRowNum"), 1);
    SetLabelPreference(QStringLiteral("prLabelColNum"), 1);
    mOrigSortBy = labelSortBy();
    mOrigPrintShipTo = labelShipTo();
    mOrigInactiveNames = labelInactive();
    mOrigForJobs = labelJobs();
}

void LabelAccessoryModel::setLabelFormat(int tag) {
    if (tag < 0 || size_t(tag) >= LabelStocks().size())
        return;
    mPrInfo.printerInfo.subSubDoc = LabelStocks()[size_t(tag)].subSubDoc;
    mPrInfo.printerInfo.subDoc = LabelStocks()[size_t(tag)].subDoc;
    gPrintMgr->repaginate = true;
    savePrintOptions();
}

// Call it after the preference is stored: it reads all four choices back into the edit, then asks
// for new pagination and saves the setup.
void LabelAccessoryModel::choiceChanged() {
    if (edit_)
        TakeLabelPreferences(*edit_);
    gPrintMgr->repaginate = true;
    savePrintOptions();
}

void LabelAccessoryModel::setLabelSortBy(int tag) {
    SetLabelPreference(QStringLiteral("prLabelSortByZip"), tag != 0);
    choiceChanged();
}

void LabelAccessoryModel::setLabelShipTo(bool on) {
    SetLabelPreference(QStringLiteral("prLabelShipTo"), on);
    choiceChanged();
}

void LabelAccessoryModel::setLabelInactive(bool on) {
    SetLabelPreference(QStringLiteral("prLabelInactive"), on);
    choiceChanged();
}

void LabelAccessoryModel::setLabelJobs(bool on) {
    SetLabelPreference(QStringLiteral("prLabelJobs"), on);
    choiceChanged();
}

void LabelAccessoryModel::savePrintOptions() {
    // The document code is stamped on a copy, so mPrInfo keeps the one it was fetched with.
    PR_DISK_INFO_TYPE copy = mPrInfo;
    copy.printerInfo.doc = kLabelDocument;
    StoreSetupThroughPrinter(kKindLabel, kLabelSetupCode, copy);
}

void LabelAccessoryModel::restorePrintOptions() {
    // The preferences go back first because TakeLabelPreferences reads them to refresh the edit.
    SetLabelPreference(QStringLiteral("prLabelSortByZip"), mOrigSortBy);
    SetLabelPreference(QStringLiteral("prLabelShipTo"), mOrigPrintShipTo);
    SetLabelPreference(QStringLiteral("prLabelInactive"), mOrigInactiveNames);
    SetLabelPreference(QStringLiteral("prLabelJobs"), mOrigForJobs);
    if (edit_)
        TakeLabelPreferences(*edit_);
    mPrInfo = mOrigPrInfo;
    StoreSetupThroughPrinter(kKindLabel, kLabelSetupCode, mOrigPrInfo);
}

/*
 * Prints address labels for chosen names, in list order or sorted by ZIP code. PrintLabels runs an
 * engine view whose work calls the job that InstallLabelPrinting must have set beforehand; this
 * leads to PrintLabelRecords, which chooses the names and sends one form for each printable
 * address. The accessory model changes the options: it stores each one as a preference, copies the
 * set into the LabelEdit and asks for new pages. Preferences are kept in the company's store and
 * also in process memory, which answers when the company has no value.
 */
#include "printing/checks/MailingLabels.h"

#include "core/base/AppServices.h"
#include "core/base/CString.h"
#include "core/base/Progress.h"
#include "core/values/Address.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "prefs/PrefGroups.h"
#include "printing/engine/AlignAccessory.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintRecords.h"
#include "records/AccountRecords.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr uint16_t kLabelSetupCode = 5;
constexpr int32_t kLabelsMode = 3;
constexpr uint8_t kLabelDocument = 11;

// Holds the values set since the program started, keyed by preference name, for use without a
// company connection.
QHash<QString, int32_t>& memory() {
    static QHash<QString, int32_t> values;
    return values;
}

} // namespace

// Keeps at most 13 bytes of UTF-8 and does not split a character. "12345-6789" takes 10 bytes and
// stays whole; of seven letters at two bytes each, six remain.
QString CutZipText(const QString& text) {
    QString out;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured and copied as one unit, since half of it has no valid UTF-8
        // form.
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

// Each entry holds subSubDoc, subDoc and the name. The position is the format tag that
// setLabelFormat takes and LabelStockTag returns, so moving an entry means changing the numbers
// there too.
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

// The way back from the stored codes to a position in LabelStocks. An unknown subDoc gives 0, the
// first laser stock.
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
        // The four sheet stocks appear twice, laser at 0 to 3 and inkjet at 4 to 7. Codes 7 and
        // 5260 give base 2 plus 4, which is 6.
        return subSubDoc == 3 ? base : base + 4;
    }
    default:
        return 0;
    }
}

// A valid company value wins over the one in memory. A preference that was not set reads as 0, so
// the on/off options start as off.
int32_t LabelPreference(const QString& name) {
    if (PrefsCompanyConnection* c = PrefsCurrentConnection()) {
        const QVariant v = c->preferencesValue(name);
        if (v.isValid())
            return v.toInt();
    }
    return memory().value(name, 0);
}

void SetLabelPreference(const QString& name, int32_t value) {
    // Written to memory before the connection is looked at, so the value holds even when no
    // company is open.
    memory().insert(name, value);
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    if (!c)
        return;
    c->beginTransaction();
    c->setPreferencesValue(name, value);
    c->endTransaction(true);
}

// Does not own the edit. PrintLabels sets it for the length of the view's run, and outside that it
// is null.
LabelEdit*& pendingLabelEdit() {
    static LabelEdit* edit = nullptr;
    return edit;
}

LabelEdit* PendingLabelEdit() {
    return pendingLabelEdit();
}

// Empty until InstallLabelPrinting fills it; PrintLabels fails without it.
LabelJob& labelJob() {
    static LabelJob job;
    return job;
}

void TakeLabelPreferences(LabelEdit& edit) {
    // Any nonzero preference becomes 1, the value ChooseLabelNames compares with.
    edit.sortByZip = uint8_t(LabelPreference(QStringLiteral("prLabelSortByZip")) != 0);
    edit.shipTo = LabelPreference(QStringLiteral("prLabelShipTo")) != 0;
    edit.inactive = LabelPreference(QStringLiteral("prLabelInactive")) != 0;
    edit.jobs = LabelPreference(QStringLiteral("prLabelJobs")) != 0;
}

PrintDisposition PrintLabels(LabelEdit& edit, QObject* window) {
    if (!labelJob())
        return PrintDisposition::Failed;
    // Must come before the first use of gPrintMgr, which is used below without a null test.
    InitTFPrintMgr();
    gPrintMgr->printMode = kLabelsMode;
    std::unique_ptr<PrintEngineView> view = PrintEngineView::create(kLabelsMode);
    if (!view)
        return PrintDisposition::Failed;
    // The work holds the edit by reference, so the caller's edit must last until the run is over.
    view->setWork([&edit] { labelJob()(edit); });
    pendingLabelEdit() = &edit;
    const PrintDisposition done = view->run(window);
    // Cleared as soon as the run ends, so that no pointer to the caller's edit is left behind.
    pendingLabelEdit() = nullptr;
    return done;
}

// ---- The accessory
// -----------------------------------------------------------------------------------------

LabelAccessoryModel::LabelAccessoryModel(LabelEdit* edit) : edit_(edit) {
    InitTFPrintMgr();
    mPrInfo = PR_DISK_INFO_TYPE{};
    gPrintMgr->fetchPrinterFromCFG(kLabelSetupCode, &mPrInfo);
    // This copy and the four options read below are what restorePrintOptions puts back. The
    // starting row and column are reset to 1 here and are not among them.
    mOrigPrInfo = mPrInfo;
    SetLabelPreference(QStringLiteral("prLabelRowNum"), 1);
    SetLabelPreference(QStringLiteral("prLabelColNum"), 1);
    mOrigSortBy = labelSortBy();
    mOrigPrintShipTo = labelShipTo();
    mOrigInactiveNames = labelInactive();
    mOrigForJobs = labelJobs();
}

std::vector<std::pair<QString, QString>> LabelAccessoryModel::localizedSummaryItems() const {
    // With alignment off, both nudges show a dash instead of the numbers still held in the setup.
    const bool align = LabelPreference(QStringLiteral("prLabelAlignMode")) != 0;
    const QString dash = QStringLiteral("-");
    const int format = labelFormat();
    const QString stock = format >= 0 && size_t(format) < LabelStocks().size()
                              ? QString::fromLatin1(LabelStocks()[size_t(format)].name)
                              : QString();
    return {
        {QStringLiteral("Print direction"),
         printOrder() == 1 ? QStringLiteral("Column by column") : QStringLiteral("Row by row")},
        {QStringLiteral("Starting row #"), QString::number(rowNum())},
        {QStringLiteral("Starting column #"), QString::number(colNum())},
        {QStringLiteral("Label format"), stock},
        {QStringLiteral("Sort by"), labelSortBy() != 0 ? QStringLiteral("ZIP code") : QStringLiteral("Name")},
        {QStringLiteral("Ship to"), OnOffText(labelShipTo())},
        {QStringLiteral("Inactive names"), OnOffText(labelInactive())},
        {QStringLiteral("Include jobs"), OnOffText(labelJobs())},
        {QStringLiteral("Print alignment"), OnOffText(align)},
        {QStringLiteral("Horizontal alignment"), align ? QString::number(int(mPrInfo.hNudge)) : dash},
        {QStringLiteral("Vertical alignment"), align ? QString::number(int(mPrInfo.vNudge)) : dash}};
}

void LabelAccessoryModel::setLabelFormat(int tag) {
    // A tag outside the table is ignored and leaves the setup as it was.
    if (tag < 0 || size_t(tag) >= LabelStocks().size())
        return;
    mPrInfo.printerInfo.subSubDoc = LabelStocks()[size_t(tag)].subSubDoc;
    mPrInfo.printerInfo.subDoc = LabelStocks()[size_t(tag)].subDoc;
    gPrintMgr->repaginate = true;
    savePrintOptions();
}

// Each option setter stores its preference first and then calls this, because the edit is
// refreshed by reading the preferences back. The edit may be null, in which case the preferences
// alone change.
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
    // The document code is set on a copy, so mPrInfo keeps the one it was fetched with.
    PR_DISK_INFO_TYPE copy = mPrInfo;
    copy.printerInfo.doc = kLabelDocument;
    StoreSetupThroughPrinter(kKindLabel, kLabelSetupCode, copy);
}

void LabelAccessoryModel::restorePrintOptions() {
    SetLabelPreference(QStringLiteral("prLabelSortByZip"), mOrigSortBy);
    SetLabelPreference(QStringLiteral("prLabelShipTo"), mOrigPrintShipTo);
    SetLabelPreference(QStringLiteral("prLabelInactive"), mOrigInactiveNames);
    SetLabelPreference(QStringLiteral("prLabelJobs"), mOrigForJobs);
    // Must follow the four writes above, as it reads the same preferences.
    if (edit_)
        TakeLabelPreferences(*edit_);
    mPrInfo = mOrigPrInfo;
    StoreSetupThroughPrinter(kKindLabel, kLabelSetupCode, mOrigPrInfo);
}

// ---- The labels
// ---------------------------------------------------------------------------------------------

namespace {

// Gives null without a names list, for a record number of 0 or less, and for an element that is
// not a Name.
const Name* labelName(int16_t rec) {
    NamesEdList* list = gpNameList();
    return list && rec > 0 ? dynamic_cast<const Name*>(list->GetElement(rec)) : nullptr;
}

// Lines of nothing but spaces count as blank.
bool blank(const std::array<QString, 5>& lines) {
    return std::all_of(lines.begin(), lines.end(), [](const QString& l) { return l.trimmed().isEmpty(); });
}

TFBitMap bitsOf(EdListType* list, const EdListSelType& selection) {
    // One more than the highest record number, so that record numbers index the bits directly: a
    // highest of 40 needs bits 0 to 40. Without a list the map has no bits.
    TFBitMap bits(list ? list->HighestUsedRecNum() + 1 : 0);
    if (list)
        EdListSelHandleToBitString(list, 0, selection, bits);
    return bits;
}

bool chosen(const LabelEdit& edit, const Name& n, int16_t rec, const TFBitMap& names,
            const TFBitMap& custTypes, const TFBitMap& vendTypes) {
    bool ok = false;
    // For whoseNames 0, namesKind 0 takes everyone, 1 to 4 take the name type one lower, and 5
    // takes the names picked by hand. So namesKind 2 takes type 1, the type that whoseNames 2
    // narrows by vendor type.
    switch (edit.whoseNames) {
    case 0:
        ok = edit.namesKind == 0 ||
             (edit.namesKind >= 1 && edit.namesKind <= 4 && n.type + 1 == edit.namesKind) ||
             (edit.namesKind == 5 && names.GetBit(rec));
        break;
    case 1:
        ok = n.type == 0 && (edit.customerTypesKind == 0 || custTypes.GetBit(n.nameType));
        break;
    case 2:
        ok = n.type == 1 && (edit.vendorTypesKind == 0 || vendTypes.GetBit(n.nameType));
        break;
    default:
        break;
    }
    // Applies to every way of choosing: hidden names need the inactive option, and names with a
    // parent need the jobs option.
    return ok && (edit.inactive || !n.GetIsHidden()) && (edit.jobs || n.parent <= 0);
}

} // namespace

// A blank ship-to address falls back to the main one. If that is blank too the result is five
// empty lines, which printLabelsJob skips.
std::array<QString, 5> LabelAddress(int16_t recNum, bool shipTo) {
    const Name* n = labelName(recNum);
    if (!n)
        return {};
    if (shipTo && !blank(n->shipTo))
        return n->shipTo;
    return blank(n->addr) ? std::array<QString, 5>{} : n->addr;
}

std::vector<LabelName> ChooseLabelNames(LabelEdit& edit) {
    std::vector<LabelName> out;
    NamesEdList* list = gpNameList();
    if (!list)
        return out;
    const TFBitMap names = bitsOf(list, edit.names);
    const TFBitMap custTypes = bitsOf(EdListTypeToList(kCustomerTypesListID), edit.customerTypes);
    const TFBitMap vendTypes = bitsOf(EdListTypeToList(kVendorTypesListID), edit.vendorTypes);
    const bool byZip = edit.sortByZip == 1;
    WorkingScope progress(true, list->count, 1,
                          AppServices::localizedString(QStringLiteral("WS_SORTLABELS")));
    out.reserve(50);
    for (int16_t p = 1; p <= list->count; ++p) {
        // Stopping drops the names found so far, so PrintLabelRecords sees an empty list and
        // starts no job.
        if (!Percent(1) || UserAborted())
            return {};
        const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
        const Name* n = labelName(rec);
        if (!n || n->GetDeleted() || !chosen(edit, *n, rec, names, custTypes, vendTypes))
            continue;
        // Matches from the start of the code: "94" takes 94110 and 94301 alike.
        if (edit.withZip && !n->postalCode[edit.shipTo ? 1 : 0].startsWith(edit.zip))
            continue;
        LabelName entry{rec, 0, {}};
        if (byZip) {
            // The same choice of address as LabelAddress makes, so the labels are sorted by the
            // address they print.
            const std::array<QString, 5> lines = edit.shipTo && !blank(n->shipTo) ? n->shipTo : n->addr;
            ZipCodeInfo zip;
            if (ExtractZipCode(lines, &zip, false)) {
                entry.zipText = QString::fromLatin1(zip.code);
                // "94110-1234" sorts as 94110. An address without a ZIP code keeps 0 and comes
                // before those with a positive value; a code whose first five characters are no
                // number also gets 0.
                entry.zipValue = QStringView(entry.zipText).left(5).toInt();
            }
        }
        out.push_back(entry);
    }
    // Equal numbers are ordered by the full code text, and entries that still tie keep their list
    // order.
    if (byZip)
        std::stable_sort(out.begin(), out.end(), [](const LabelName& a, const LabelName& b) {
            if (a.zipValue != b.zipValue)
                return a.zipValue < b.zipValue;
            return GlueCompare(a.zipText.toUtf8().constData(), b.zipText.toUtf8().constData()) < 0;
        });
    return out;
}

namespace {

// One job of the labels; the end's answer.
int16_t printLabelsJob(const std::vector<LabelName>& names, bool shipTo, bool* stopped) {
    LABEL_INFO header;
    header.tag = kTagLabels;
    const uint16_t started = PR_StartPrintJob(kPrinterNumLabels, &header, true);
    // No job is open at this point, so the function leaves without ending one; PrintLabelRecords
    // takes -1 as a failure.
    if (started >= 0xFFFD)
        return -1;
    bool ok = true;
    WorkingScope progress(true, qint64(names.size()), kWorkingCanAbort,
                          AppServices::localizedString(QStringLiteral("WS_PRINTLABELS")));
    for (const LabelName& entry : names) {
        if (!Percent(1) || UserAborted()) {
            *stopped = true;
            break;
        }
        const Name* n = labelName(entry.recNum);
        const std::array<QString, 5> lines = LabelAddress(entry.recNum, shipTo);
        // A name without a printable address uses up a step of progress but no label.
        if (!n || blank(lines))
            continue;
        LABEL1_INFO label;
        label.tag = kTagLabels;
        label.data = std::make_shared<PrintTextBuffer>();
        for (size_t i = 0; i < 5; ++i)
            label.addr[i] = lines[i].isEmpty() ? kNoText : label.data->add(lines[i]);
        // Names of type 2 give their own name as the contact; the others give their first contact.
        const QString contact = n->type == 2 ? n->name : n->contact1;
        label.contactName[0] = contact.isEmpty() ? kNoText : label.data->add(contact);
        label.contactName[1] = n->contact2.isEmpty() ? kNoText : label.data->add(n->contact2);
        const QString phones[3] = {n->tel1, n->tel2, n->faxNum};
        for (size_t i = 0; i < 3; ++i)
            label.phoneNo[i] = phones[i].isEmpty() ? kNoText : label.data->add(phones[i]);
        if (PR_PrintForm(&label, kStampNone) != 1) {
            ok = false;
            break;
        }
    }
    const auto& end = LabelJobEndForTesting();
    // The hook, when set, answers in place of the engine. Either one is told false when a form
    // failed or the user stopped.
    return end ? end(ok && !*stopped) : PR_EndPrintJob(ok && !*stopped, nullptr);
}

} // namespace

// An empty function unless a test assigns one through the reference; it then stays in force for
// later jobs.
std::function<int16_t(bool ok)>& LabelJobEndForTesting() {
    static std::function<int16_t(bool ok)> hook;
    return hook;
}

bool PrintLabelRecords(LabelEdit& edit) {
    const std::vector<LabelName> names = ChooseLabelNames(edit);
    if (names.empty())
        return false;
    bool stopped = false;
    // The names are chosen once, so a repeated pass prints the same list. An answer of 2 brings at
    // most one repeat, and none after a stop or when pages are just being counted.
    int16_t ended = printLabelsJob(names, edit.shipTo, &stopped);
    // The engine asks for the same labels again after a device run that printed nothing it kept.
    for (int again = 0; ended == 2 && !stopped && gPrintMgr && !gPrintMgr->countPagesOnly && again < 1;
         ++again)
        ended = printLabelsJob(names, edit.shipTo, &stopped);
    // Any positive answer counts as done, including a 2 from the repeated pass.
    return ended > 0 && !stopped;
}

// Has to run before the first PrintLabels. The result of PrintLabelRecords is dropped here, so
// callers of PrintLabels learn the outcome from the view's disposition.
void InstallLabelPrinting() {
    labelJob() = [](LabelEdit& edit) { PrintLabelRecords(edit); };
}

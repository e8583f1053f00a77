/*
 * Packs reports into header records, reads them back and replays them as new report windows.
 * Saving runs through SaveMemRptType, whether the list's own save reaches it through the storeBody
 * hook, an entry is overwritten, or a report is stored without an entry. Replaying runs through
 * RptMemGenBuffer, which builds the report and hands it to the viewer. A replayed list entry
 * leaves its number and delete count in the report, and RptMemCheckLink later compares them with
 * the list. RptMemInstall must run before the list or the report center can use the hooks.
 */
#include "reports/center/MemRptStore.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertSounds.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListStore.h"
#include "lists/kinds/EdListMReports.h"
#include "records/ByteOrder.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "reports/center/ReportCenterEntries.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportManager.h"
#include "store/TFCoreDataAccessHelper.h"

#include <algorithm>

namespace {

constexpr int32_t kStoredSizeExtra = 108;
constexpr int16_t kEntryWindowBase = 1000;
const QString kRecNumKey = QStringLiteral("recNum");

void showStoreFailure(store::TFCoreDataAccess* access) {
    const QString text = access ? access->commitError().description() : QString();
    if (text.isEmpty())
        WarnMsg(kMemoryWarnGroup, kMemRptWarnPackFailed);
    else
        WarnMsg(text);
}

// Slot 0 and numbers at or past the list's size are refused, as are deleted entries and groups,
// which hold no report. The pointer belongs to the list.
const MemRptDisk* entryOf(int16_t recNum, EdListConnection* connection) {
    MemReportsEdList* list = gpMemRptList();
    if (!list || recNum <= 0 || recNum >= list->GetElementsSize())
        return nullptr;
    const MemRptDisk* entry = list->GetElement(recNum, connection);
    return entry && !entry->GetDeleted() && !entry->isGroup ? entry : nullptr;
}

// The list's save calls this inside its store transaction: a failed write refuses the whole save.
bool storeBody(EdListConnection* connection, MemRptDisk& record, const std::shared_ptr<void>& body) {
    // The cast is unchecked: the body must have been created as a MemRptType, as the one
    // RptMemSaveNewEntry passes is.
    auto mem = std::static_pointer_cast<MemRptType>(body);
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    if (!mem || !access)
        return false;
    // Works on a copy, so the entry's record number changes only after the write succeeded.
    uint32_t recNum = record.memRptRecNum;
    if (SaveMemRptType(*access, *mem, recNum) == 0)
        return false;
    record.memRptRecNum = recNum;
    return true;
}

// A replay for printing is passed on as hidden, so its viewer is created without being shown.
TFWindowRef replayForCenter(int16_t recNum, bool print) {
    ReportDefType* report = RptMemGenerate(nullptr, recNum, print);
    return report ? report->window : nullptr;
}

} // namespace

// Changes the caller's buffer as well: its header receives the record number and the data. A
// number drawn from the pool stays in recNum even when the write then fails, so callers must go by
// the result. Success is never 0, because the extra is added even to empty data: 500 bytes answer
// 608.
int32_t SaveMemRptType(store::TFCoreDataAccess& access, MemRptType& mem, uint32_t& recNum) {
    if (recNum == 0)
        recNum = GetNextRecNum();
    if (recNum == 0)
        return 0;
    MemRptDiskHeaderType& h = mem.header;
    h.recNum = int32_t(recNum);
    h.data = BLOB(mem.data.data(), qsizetype(mem.data.size()), mem.byteOrder);
    if (DBWriteRecord(access, cMemRptHdrsTableID, recNum, h, kRecNumKey) != 1)
        return 0;
    return int32_t(mem.data.size()) + kStoredSizeExtra;
}

bool RptMemReadHeader(store::TFCoreDataAccess& access, uint32_t recNum, MemRptDiskHeaderType& header) {
    return recNum != 0 && DBReadRecord(access, cMemRptHdrsTableID, recNum, &header, kRecNumKey) == kReadFound;
}

// Answers true without deleting when the number is 0 or the header cannot be read, so repeating a
// delete does no harm.
bool RptMemDeleteRec(store::TFCoreDataAccess& access, uint32_t recNum) {
    MemRptDiskHeaderType empty;
    if (!RptMemReadHeader(access, recNum, empty))
        return true;
    return DBDeleteRecord(access, cMemRptHdrsTableID, int32_t(recNum)).code == 0;
}

uint32_t RptMemBuildAndSave(store::TFCoreDataAccess* access, ReportDefType* report, uint16_t* size) {
    *size = 0;
    std::unique_ptr<MemRptType> mem = report ? RptMemNew(report, kByteOrderLittle) : nullptr;
    // A cut buffer would lose the filters at its end.
    if (!mem || !mem->complete)
        return 0;
    // The 1 only says that packing worked; it is not a record number. Sizes above 65535 are
    // reported as 65535.
    if (!access) {
        *size = uint16_t(std::min<size_t>(mem->data.size() + kStoredSizeExtra, UINT16_MAX));
        return 1;
    }
    uint32_t recNum = 0;
    const int32_t stored = SaveMemRptType(*access, *mem, recNum);
    if (stored == 0)
        return 0;
    *size = uint16_t(std::min<int32_t>(stored, UINT16_MAX));
    return recNum;
}

ReportDefType* RptMemReadAndGenerate(uint32_t recNum, uint16_t size) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    MemRptDiskHeaderType header;
    // The size serves only as a flag here: 0 means nothing was stored. The data's length comes
    // from the record itself.
    if (size == 0 || !doc || !RptMemReadHeader(doc->connection(), recNum, header))
        return nullptr;
    return RptMemGenBuffer(-1, header, QString(), false);
}

ReportDefType* RptMemGenBuffer(int16_t windowID, const MemRptDiskHeaderType& header, const QString& title,
                               bool hidden) {
    const int16_t reportID = header.reportDefType;
    // Window id -1 means the report's own id is used for the window too.
    ReportDefType* report = RptCreateHReport(reportID, windowID == -1 ? reportID : windowID, nullptr, nullptr,
                                             nullptr, hidden, false, title);
    if (!report)
        return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(header.data.bytes());
    const std::span<const uint8_t> data(bytes, size_t(header.data.length()));
    // The filters and settings must be in the report before it is generated, and a failed fill
    // skips the generation. Until the viewer step the report is still owned here, so both failures
    // destroy it.
    if (!BuildReportFromMemorizedBuf(report, data, header.data.byteOrder()) || !RptDoReport(report)) {
        RptDestroy(report);
        return nullptr;
    }
    // From here the viewer step owns the report, or has destroyed it.
    if (!reportWindowing() || !reportWindowing()->createViewer(report, !hidden))
        return nullptr;
    return report;
}

ReportDefType* RptMemGenerate(EdListConnection* connection, int16_t entryRecNum, bool hidden) {
    const MemRptDisk* entry = entryOf(entryRecNum, connection);
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    MemRptDiskHeaderType header;
    if (!entry || !access || !RptMemReadHeader(*access, entry->memRptRecNum, header))
        return nullptr;

    // Read before the replay, so the entry pointer is not needed once the report has been
    // generated.
    const uint16_t delCount = uint16_t(entry->GetDelCount());
    ReportDefType* report =
        RptMemGenBuffer(int16_t(kEntryWindowBase + entryRecNum), header, QString(), hidden);
    if (report) {
        report->memRptRec = uint16_t(entryRecNum);
        report->memRptDelCount = delCount;
    }
    return report;
}

// The record number alone is not enough, because a slot can be deleted and used again. A report
// linked to entry 7 at delete count 2 loses its link once entry 7 counts 3. Clearing both fields
// makes later calls answer false at once.
bool RptMemCheckLink(ReportDefType* report) {
    if (!report || report->memRptRec == 0)
        return false;
    const MemRptDisk* entry = entryOf(int16_t(report->memRptRec), nullptr);
    if (!entry || uint16_t(entry->GetDelCount()) != report->memRptDelCount) {
        report->memRptRec = 0;
        report->memRptDelCount = 0;
        return false;
    }
    return true;
}

std::shared_ptr<MemRptType> RptMemPackForMemorize(ReportDefType* report) {
    std::unique_ptr<MemRptType> mem = RptMemNew(report, kByteOrderLittle);
    if (!mem) {
        WarnMsg(kMemoryWarnGroup, kMemRptWarnPackFailed, report ? report->window : nullptr);
        return nullptr;
    }
    // Its size must fit the header's 16 bits: a cut buffer would lose the filters at its end.
    if (!mem->complete) {
        WarnMsg(kMemRptWarnGroup, kMemRptWarnTooLarge, report->window);
        return nullptr;
    }
    return std::shared_ptr<MemRptType>(std::move(mem));
}

// Saves without a form on screen by lending view 0 a local edit, then running the same validation
// and save steps a form would. The view's previous edit is put back whatever the outcome, since
// the local one dies on return.
int16_t RptMemSaveNewEntry(const QString& name, const std::shared_ptr<MemRptType>& mem, TFWindowRef window) {
    MemReportsEdList* list = gpMemRptList();
    EdListDocumentStore* store = EdListCurrentStore();
    EdListView* v = list ? list->View(0) : nullptr;
    if (!v || !store || !mem)
        return 0;
    MemRptEdit edit;
    std::shared_ptr<void> body = mem;
    list->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&edit), reinterpret_cast<intptr_t>(&name),
               reinterpret_cast<intptr_t>(&body));
    EdListViewEditBase* oldItem = v->editItem;
    const int16_t oldRecNum = v->editRecNum;
    // Record number 0 marks the edit as a new entry. Clearing lastSavedRecNum keeps an earlier
    // save's number from being taken for this one.
    v->editRecNum = 0;
    v->editItem = &edit;
    v->lastSavedRecNum = 0;
    // This answer stands when validation refuses the edit or no connection is made, and leads to 0
    // below.
    int answer = kEdListFormKeepOpen;
    if (list->proc(0, kEdProcValidateEdit, reinterpret_cast<intptr_t>(window),
                   reinterpret_cast<intptr_t>(&edit), 0) == 1) {
        std::unique_ptr<EdListConnection> c = store->newEditConnection();
        if (c)
            answer = EdListFormSave(c.get(), list, 0, window);
    }
    const int16_t saved = answer == kEdListFormSaved ? v->lastSavedRecNum : int16_t(0);
    v->editItem = oldItem;
    v->editRecNum = oldRecNum;
    return saved;
}

bool RptMemReplaceEntry(int16_t entryRecNum, MemRptType& mem) {
    const MemRptDisk* entry = entryOf(entryRecNum, nullptr);
    EdListDocumentStore* store = EdListCurrentStore();
    std::unique_ptr<EdListConnection> c = store ? store->newEditConnection() : nullptr;
    store::TFCoreDataAccess* access = c ? EdListStoreAccess(c.get()) : nullptr;
    if (!entry || !access)
        return false;
    uint32_t recNum = entry->memRptRecNum;
    c->beginTransaction();
    // The number must come back unchanged. An entry whose number is 0 would be given a new one
    // that the entry does not point to, so that counts as a failure.
    const bool written = SaveMemRptType(*access, mem, recNum) != 0 && recNum == entry->memRptRecNum;
    // The transaction is ended in either case, with the flag telling it whether the write
    // succeeded; only then is the failure shown.
    if (!c->endTransaction(written) || !written) {
        showStoreFailure(access);
        return false;
    }
    TFAlerts::TFBeep(AlertSound::kAnnounce);
    return true;
}

void RptMemInstall() {
    MemRptHooks().storeBody = &storeBody;
    MemRptHooks().announce = [] { TFAlerts::TFBeep(AlertSound::kAnnounce); };
    ReportCenterRunning().memorized = &replayForCenter;
}

// Returns a reference so that the installer can assign through it; the function is empty until
// then.
std::function<void(ReportDefType*)>& RptMemorizeHandler() {
    static std::function<void(ReportDefType*)> handler;
    return handler;
}

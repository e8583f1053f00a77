/*
 * Converts a graph window's settings to a fixed record and back, and carries that record through a
 * batch command. On writing, the command builds the record from its analyzer and packs it in the
 * wanted byte order. On reading, the stored bytes are unpacked and checked, and Execute passes the
 * record to the installed opener. One shared layout serves both directions, and the opener must be
 * set before a command is executed or nothing opens.
 */
#include "reports/GraphMemory.h"

#include "core/Messages.h"
#include "dict/gen/BlobsLayouts.h"
#include "records/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

// The layout is built at the first call and kept, so packing and unpacking use the same field
// description.
const DataDictInfo& layout() {
    static const std::unique_ptr<DataDictInfo> dd = GraphMem_DD();
    return *dd;
}

GraphMemOpener& opener() {
    static GraphMemOpener o;
    return o;
}

std::unique_ptr<GraphBatchHandler> pgsGraphBatchHandler;

// The stored dates are 16-bit packed dates: none lies after 12/31/2027.
constexpr DateType kFirstDate = LowDate();
constexpr DateType kLastDate(31, 12, kHighPacked16Year);

// A zero date passes because it stands for no date. The day and month are tested separately, since
// a comparison with the two end dates does not look at them one by one.
bool dateInRange(DateType d) {
    return d.IsZero() || (d >= kFirstDate && d <= kLastDate && d.GetDay() >= 1 && d.GetDay() <= 31 &&
                          d.GetMonth() >= 1 && d.GetMonth() <= 12);
}

} // namespace

// Analyzer kind 1 has no record, so callers must expect null. GraphMemFromDisk refuses the same
// kind on the way back.
std::unique_ptr<GraphMem40> GraphMemNew(const CAnalyzer& a) {
    if (a.kind == 1)
        return nullptr;
    auto r = std::make_unique<GraphMem40>();
    r->graphMemVersion = 1;
    r->whichAnalyzer = int16_t(a.kind);
    r->dateCrit->macro = a.dateCrit.code;
    r->dateCrit->calendarType = a.dateCrit.kind;
    // A named period is worked out again from its code on reopening: its ends past what the stored
    // 16-bit dates hold are left out. A custom range keeps its ends (and is refused when they do not fit).
    const bool named = a.dateCrit.code != kDTCritCustom;
    r->dateCrit->lowDate = named && !a.dateCrit.from.ToPacked16() ? NullDate() : a.dateCrit.from;
    r->dateCrit->highDate = named && !a.dateCrit.to.ToPacked16() ? NullDate() : a.dateCrit.to;
    r->graph1Info = a.graphType;
    r->graph2Info = 0;
    if (a.kind == 0)
        GraphMemIncExpButtons(a, *r);
    const CGraph* g0 = a.graph(0);
    r->winIndex = g0 ? g0->lowerGraph : 0;
    return r;
}

// The flag is stored inverted: showIncome 1 is written as 0 and showIncome 0 as 1.
// GraphRestoreIncExpButtons must keep the same inversion.
void GraphMemIncExpButtons(const CAnalyzer& a, GraphMem40& r) {
    r.graph2Info = uint32_t(1 - a.showIncome);
}

int32_t GraphRestoreIncExpButtons(CAnalyzer& a, const GraphMem40& r) {
    a.showIncome = r.graph2Info == 0 ? 1 : 0;
    return a.showIncome;
}

DateCritType GraphMemDates(const GraphMem40& r) {
    DateCritType c;
    c.code = int16_t(r.dateCrit->macro);
    c.kind = int16_t(r.dateCrit->calendarType);
    c.from = r.dateCrit->lowDate;
    c.to = r.dateCrit->highDate;
    return c;
}

// When refused comes back non-zero, a date did not fit the stored form and the bytes must not be
// used; GetFlippedWriteBuffer tests this before it copies.
QByteArray GraphMemToDisk(const GraphMem40& r, int32_t order, DateType* refused) {
    const std::vector<uint8_t> bytes = layout().MemToDiskBytes(kHostByteOrder, order, &r, refused);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::unique_ptr<GraphMem40> GraphMemFromDisk(const void* bytes, int32_t length, int32_t order) {
    // The stored bytes are the desktop's, so untrusted: whole records only, then every field checked.
    if (!bytes || length < layout().DataDictDiskSize())
        return nullptr;
    auto r = std::make_unique<GraphMem40>();
    // The length is capped at 30000, the size offered by GetReadBuffer, which also keeps it within
    // int16_t.
    layout().DiskToMem(order, kHostByteOrder, r.get(), bytes, int16_t(std::min<int32_t>(length, 30000)), 0,
                       false);
    const GraphDateCrit& d = *r->dateCrit;
    const bool kindOk =
        r->whichAnalyzer >= 0 && r->whichAnalyzer < int16_t(kAnalyzerKinds) && r->whichAnalyzer != 1;
    const bool macroOk = d.macro >= kDTCritNoDate && d.macro <= kDTCritLastQtrToDate;
    const bool calendarOk = d.calendarType >= kDateCritCalendar && d.calendarType <= kDateCritIncomeTax;
    if (r->graphMemVersion != 1 || !kindOk || !macroOk || !calendarOk || !dateInRange(d.lowDate) ||
        !dateInRange(d.highDate))
        return nullptr;
    return r;
}

void SetGraphMemOpener(GraphMemOpener o) {
    opener() = std::move(o);
}

GraphBatchCommand::GraphBatchCommand() : BatchCommand(kGraphBatchKind, kHostByteOrder) {
    setDataVersion(1);
}

GraphBatchCommand::GraphBatchCommand(const CAnalyzer* analyzer) : GraphBatchCommand() {
    analyzer_ = analyzer;
}

// The record is made once and kept, so a second call for another byte order writes the same
// settings. The analyzer is borrowed and must live until the first call. A zero length with a null
// return means there is nothing to write.
void* GraphBatchCommand::GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) {
    if (!record_ && analyzer_)
        record_ = GraphMemNew(*analyzer_);
    if (!record_) {
        *length = 0;
        return nullptr;
    }
    DateType refused;
    written_ = GraphMemToDisk(*record_, wantedOrder, &refused);
    if (!refused.IsZero()) {
        WarnMsg(Packed16RefusalText(refused, QStringLiteral("a memorized graph")));
        *length = 0;
        return nullptr;
    }
    uint8_t* buffer = GetStoredBuf();
    const size_t n = std::min<size_t>(size_t(written_.size()), 30000);
    std::memset(buffer, 0, n);
    std::memcpy(buffer, written_.constData(), n);
    *length = uint16_t(n);
    return buffer;
}

void* GraphBatchCommand::GetReadBuffer(uint16_t* room) {
    *room = 30000;
    return GetStoredBuf();
}

// A record that fails the checks still returns true; record_ is then null and Execute does
// nothing. A zero length leaves record_ as it was.
bool GraphBatchCommand::ReleaseAndFlipReadBufferPtr(int32_t, uint16_t lengthRead) {
    if (lengthRead == 0)
        return true;
    record_ = GraphMemFromDisk(GetStoredBuf(), lengthRead, byteOrder());
    return true;
}

void GraphBatchCommand::Execute() {
    if (record_ && record_->graphMemVersion == 1 && opener())
        opener()(*record_);
}

std::unique_ptr<BatchCommand> GraphBatchHandler::NewBatchCommand() {
    return std::make_unique<GraphBatchCommand>();
}

// Repeated calls keep the first handler.
void GraphInstallBatchHandler() {
    if (!pgsGraphBatchHandler)
        pgsGraphBatchHandler = std::make_unique<GraphBatchHandler>();
}

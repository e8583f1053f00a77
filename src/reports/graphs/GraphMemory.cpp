#include "reports/graphs/GraphMemory.h"

#include "core/base/Messages.h"
#include "dict/gen/BlobsLayouts.h"
#include "records/ByteOrder.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

const DataDictInfo& layout() {
    static const std::unique_ptr<DataDictInfo> dd = GraphMem_DD();
    return *dd;
}

GraphMemOpener& opener() {
    static GraphMemOpener o;
    return o;
}

std::unique_ptr<GraphBatchHandler> pgsGraphBatchHandler;

bool dateInRange(DateType d) {
    return LegalDate(d, true);
}

// The record's dates are 16-bit packed dates. A later end of a custom range rides in a trailer after the
// record ("TFWD", the count 2, then the low and the high date's words, little-endian) and its field keeps
// the null date, so that a reader of the record alone sees no date rather than one in another century.
// A record whose dates fit is written as before, without a trailer.
constexpr char kWideDatesMagic[4] = {'T', 'F', 'W', 'D'};
constexpr int kTrailerSize = 4 + 1 + 2 * 4;

} // namespace

std::unique_ptr<GraphMem40> GraphMemNew(const CAnalyzer& a) {
    if (a.kind == 1)
        return nullptr;
    auto r = std::make_unique<GraphMem40>();
    r->graphMemVersion = 1;
    r->whichAnalyzer = int16_t(a.kind);
    r->dateCrit->macro = a.dateCrit.code;
    r->dateCrit->calendarType = a.dateCrit.kind;
    // A named period is worked out again from its code on reopening: its ends past what the stored
    // 16-bit dates hold are left out. A custom range keeps its ends (later ones in the trailer).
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

QByteArray GraphMemToDisk(const GraphMem40& r, int32_t order) {
    GraphMem40 fitting;
    fitting.graphMemVersion = r.graphMemVersion;
    fitting.whichAnalyzer = r.whichAnalyzer;
    *fitting.dateCrit = *r.dateCrit;
    fitting.graph1Info = r.graph1Info;
    fitting.graph2Info = r.graph2Info;
    fitting.winIndex = r.winIndex;
    fitting.wasLastMonitor = r.wasLastMonitor;
    const DateType low = r.dateCrit->lowDate, high = r.dateCrit->highDate;
    const bool later = !low.ToPacked16() || !high.ToPacked16();
    if (!low.ToPacked16())
        fitting.dateCrit->lowDate = NullDate();
    if (!high.ToPacked16())
        fitting.dateCrit->highDate = NullDate();
    const std::vector<uint8_t> bytes = layout().MemToDiskBytes(kHostByteOrder, order, &fitting);
    QByteArray out(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (!later || out.isEmpty())
        return out;
    out.append(kWideDatesMagic, sizeof kWideDatesMagic);
    out.append(char(2));
    for (const DateType d : {low, high}) {
        char le[4];
        qToLittleEndian<uint32_t>(d.Get(), le);
        out.append(le, 4);
    }
    return out;
}

std::unique_ptr<GraphMem40> GraphMemFromDisk(const void* bytes, int32_t length, int32_t order) {
    // The stored bytes are the desktop's, so untrusted: whole records only, then every field checked.
    if (!bytes || length < layout().DataDictDiskSize())
        return nullptr;
    auto r = std::make_unique<GraphMem40>();
    layout().DiskToMem(order, kHostByteOrder, r.get(), bytes, int16_t(std::min<int32_t>(length, 30000)), 0,
                       false);
    // The trailer of later dates, when there is one, fills the null fields it stands for; a trailer whose
    // dates are not dates in use refuses the record.
    const int32_t at = layout().DataDictDiskSize();
    const char* trailer = static_cast<const char*>(bytes) + at;
    if (length >= at + kTrailerSize && std::memcmp(trailer, kWideDatesMagic, sizeof kWideDatesMagic) == 0 &&
        trailer[4] == 2) {
        DateType* fields[] = {&r->dateCrit->lowDate, &r->dateCrit->highDate};
        for (int i = 0; i < 2; ++i) {
            const uint32_t word = qFromLittleEndian<uint32_t>(trailer + 5 + 4 * i);
            DateType wide;
            wide.Set(word);
            if (wide.Get() != word || !LegalDate(wide, true))
                return nullptr;
            if (fields[i]->IsZero())
                *fields[i] = wide;
        }
    }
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

void* GraphBatchCommand::GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) {
    if (!record_ && analyzer_)
        record_ = GraphMemNew(*analyzer_);
    if (!record_) {
        *length = 0;
        return nullptr;
    }
    written_ = GraphMemToDisk(*record_, wantedOrder);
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

void GraphInstallBatchHandler() {
    if (!pgsGraphBatchHandler)
        pgsGraphBatchHandler = std::make_unique<GraphBatchHandler>();
}

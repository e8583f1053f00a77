// Writes the seed corpora of the fuzz targets with the program's own writers: tagged buffers, stored layout
// records, binary values and their archives, resource forks with messages and string lists, older-file
// records, stored batch commands, a company file, memorized reports and interchange files.
// Usage: fuzz_make_corpus CORPUS_FOLDER

#include "MemoryArchive.h"
#include "ResourceForkFixture.h"
#include "support/LegacyCompanyBuilder.h"
#include "support/LegacyFileBuilder.h"

#include "app/document/CompanyDocObjects.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/OneTimeMsg.h"
#include "designer/DataField.h"
#include "designer/SKTDrawDocument.h"
#include "designer/SKTTextArea.h"
#include "dict/BatchCommand.h"
#include "dict/DataDictCatalogue.h"
#include "dict/DataDictRecordBuffer.h"
#include "dict/OtherEditionRecords.h"
#include "dict/TagBuf.h"
#include "exchange/CImportLXF.h"
#include "exchange/InterchangeWriter.h"
#include "exchange/support/LxfBuilder.h"
#include "exchange/support/PersonalFinanceBuilder.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/kinds/ListKindHooks.h"
#include "platform/PropertyList.h"
#include "platform/ResourceCatalogue.h"
#include "records/BLOB.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"
#include "reports/center/RptMemFormat.h"
#include "reports/engine/ReportDef.h"
#include "store/Context.h"
#include "store/Object.h"
#include "support/SchemaFixture.h"
#include "timejobs/reports/MileageReports.h"
#include "timejobs/reports/TEJReports.h"
#include "transactions/engine/ListServices.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransView.h"
#include "transactions/txlist/TCrit.h"
#include "users/UsersMgr.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// These are declared at global scope on purpose: inside the unnamed namespace below they would
// name new functions of this file alone and fail to link. older() uses them as function pointers
// and calls each in turn.
std::span<const DataDictLayout> OldfilesLayoutsCatalogue();
std::span<const DataDictLayout> OthereditionLayoutsCatalogue();
std::span<const DataDictLayout> OtherprefsLayoutsCatalogue();

namespace {

using Bytes = std::vector<uint8_t>;

// The corpus folder from the command line. main() sets it before the first seed is made, and
// write() builds each path from it, so nothing may write a seed earlier.
QString gTop;

// Puts one seed at gTop/target/name, making the folders on the way. A file of the same name is
// replaced, but seeds left from an earlier run under other names stay. A folder that can't be made
// shows up as a failing open, which ends the program with status 1.
void write(const char* target, const char* name, const Bytes& bytes) {
    const QString folder = gTop + '/' + QString::fromUtf8(target);
    QDir().mkpath(folder);
    QFile f(folder + '/' + QString::fromUtf8(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
    // An empty vector writes nothing and leaves a file of no bytes, which classify() relies on for
    // its "empty" seed.
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// Takes the head by value so that chains of temporaries such as le16(10) + Bytes{1} + fields grow
// one buffer from left to right. Seeds are put together this way, with the bytes that steer the
// target in front of the data.
Bytes operator+(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}
// Low byte first whatever the host's order: 0x0228 becomes 28 02. The numbers in front of a seed's
// data are written with this even where the data itself is big-endian.
Bytes le16(uint16_t v) {
    return Bytes{uint8_t(v), uint8_t(v >> 8)};
}
Bytes fromArray(const QByteArray& a) {
    return Bytes(a.begin(), a.end());
}

// Gives the position of the first layout with this table name. Seeds store that position, not the
// name, so adding or moving catalogue entries changes what an existing seed refers to and the
// corpus has to be written again. A name that isn't there ends the program.
int layoutIndex(std::span<const DataDictLayout> layouts, std::string_view table) {
    for (size_t i = 0; i < layouts.size(); ++i)
        if (table == layouts[i].table)
            return int(i);
    std::fprintf(stderr, "no layout %.*s\n", int(table.size()), table.data());
    std::exit(1);
}

// A default record of the layout as stored in the order.
Bytes storedDefault(const DataDictLayout& l, int32_t order) {
    // The record is made in host order and converted to the wanted order while being written out.
    // It has to live until MemToDiskBytes returns, and it goes back through the freeRecord of the
    // same layout that made it.
    const std::unique_ptr<DataDictInfo> info = l.wrapper();
    void* record = l.makeRecord();
    Bytes out = info->MemToDiskBytes(kHostByteOrder, order, record);
    l.freeRecord(record);
    return out;
}

// Takes the finished buffer in the given order as a copy, so the result outlives the writer, which
// is a local of the caller. The length is a 16-bit number, so one buffer holds at most 65,535
// bytes.
Bytes written(UTagBufWriter& w, int32_t order) {
    uint16_t length = 0;
    const auto* p = static_cast<const uint8_t*>(w.GetFlippedWriteBuffer(order, &length));
    return Bytes(p, p + length);
}

// ---- tagged buffers: one record for each kind of record buffer the target reads into

Bytes tagBuffer(int32_t order) {
    // The tag numbers 0 to 5 are the cases of readRecord() in the tagbuf target, which takes the
    // tag modulo 6: read in place, serialized stream, text, plain block, and twice a dictionary
    // layout. The versions aren't free either, since the target derives sizes, the starting field
    // and the layout index from them.
    UTagBufWriter w(order);
    w.Alloc();
    uint8_t raw[6] = {1, 2, 3, 4, 5, 6};
    NoFlipRecordBuffer plain(raw, sizeof raw);
    w.AddRecord(UTag{0, 1, 0}, &plain);

    SerializedRecordBuffer s(order, 400);
    BalType amount;
    amount.SetRaw(0x0200, 123456);
    GUID guid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    // The order follows the cases of readFields(): char, the four integers, float, BalType,
    // DateType, GUID, then QString. The last text has ten characters and meets case 10, which
    // reads into an eight-byte buffer. Moving a field here makes the target read the later ones as
    // other types.
    s << char('c') << int16_t(-2) << uint16_t(3) << int32_t(-4) << uint32_t(5) << 6.5f << amount
      << DateType(15, 4, 2024) << guid << QStringLiteral("Rent \u00e9t\u00e9") << "plain text";
    w.AddRecord(UTag{1, 0, 0}, &s); // version 0 starts the read at the first field type

    char text[32] = "Line one\nLine two";
    StringRecordBuffer str(text, sizeof text, kStringFlipToCRLF);
    // The version is 552. The target makes a text buffer of 552 % 512 + 1 = 41 characters, enough
    // for the 17 written here, and bit 0x200 makes it choose the CR LF form.
    w.AddRecord(UTag{2, 0x0200 | 40, 0}, &str);

    uint8_t block[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    NoFlipRecordBuffer fixed(block, sizeof block);
    // Version 8 gives the target a block of 8 % 600 = 8 bytes, exactly the size of this record.
    w.AddRecord(UTag{3, 8, 0}, &fixed);

    const auto layouts = DataDictCatalogue();
    // The index goes into the version of the two dictionary records. The target takes it modulo
    // the number of layouts, which leaves a valid index unchanged, so it decodes them with the
    // layout that wrote them.
    const int header = layoutIndex(layouts, "UTagRecHdr_DDDef");
    const DataDictLayout& l = layouts[size_t(header)];
    const std::unique_ptr<DataDictInfo> info = l.wrapper();
    void* record = l.makeRecord();
    DataDictRecordBuffer dict(kHostByteOrder, record, *info);
    w.AddRecord(UTag{4, uint16_t(header), 0}, &dict);
    // The same record goes in again under tag 5. For a layout that isn't dynamic the target then
    // reads it into a value map with no record behind it; tag 4 reads into a record made by the
    // layout.
    w.AddRecord(UTag{5, uint16_t(header), 0}, &dict);
    Bytes out = written(w, order);
    l.freeRecord(record);
    return out;
}

void tagbuf() {
    // The leading byte is the target's mode: bit 0 says big-endian, bit 1 copies the bytes into
    // the reader's own buffer, bit 2 skips the buffer header. It must agree with the order given
    // to tagBuffer(), or the records are read with their bytes reversed.
    write("tagbuf", "little-every-record-kind", Bytes{0} + tagBuffer(kByteOrderLittle));
    write("tagbuf", "big-every-record-kind", Bytes{1} + tagBuffer(kByteOrderBig));
    write("tagbuf", "copied-in", Bytes{2} + tagBuffer(kByteOrderLittle));
    Bytes noHeader = tagBuffer(kByteOrderLittle);
    noHeader.erase(noHeader.begin(), noHeader.begin() + kTagBufHdrSize);
    // Zeros take the place of the header, so the records keep their offset and the target's
    // SkipBufferHeader has something to step over. The round brackets matter: Bytes(n, 0) is a run
    // of n zeros, while Bytes{4} is a single byte of value 4.
    write("tagbuf", "without-header", Bytes{4} + Bytes(kTagBufHdrSize, 0) + noHeader);
}

// ---- stored layout records

void datadict() {
    const auto layouts = DataDictCatalogue();
    // Flags become the third byte of the seed. This function itself reads only bit 0 of them, to
    // pick the byte order of the stored record; the others just travel along.
    struct Seed {
        const char* table;
        uint8_t flags;
        const char* name;
    };
    for (const Seed& s :
         {Seed{"UTagBufHdr_DDDef", 0x10, "tag-header-swapped"},
          Seed{"Pref1DiskType40_DDDef", 0x01, "prefs-big"}, Seed{"Name_DDDef", 0x05, "name-big-to-map"},
          Seed{"UserDiskType_DDDef", 0x10, "user-little-swapped"},
          Seed{"PayItemYTDDict", 0x00, "dynamic-little"},
          Seed{"CustomStyle_DDDef", 0x03, "style-big-to-big"}}) {
        const int i = layoutIndex(layouts, s.table);
        // For example, 0x05 and 0x03 have bit 0 set and store a big-endian record, while 0x10 and
        // 0x00 store a little-endian one.
        const int32_t order = s.flags & 1 ? kByteOrderBig : kByteOrderLittle;
        write("datadict", s.name,
              le16(uint16_t(i)) + Bytes{s.flags} + storedDefault(layouts[size_t(i)], order));
    }
}

// ---- binary values

void blob() {
    // The first value is given its length because it starts with a zero byte, where a plain C
    // string would end. The ten bytes are four escapes, the five characters of " text" and the
    // literal's own closing zero. The second is longer than a one-byte length could express, and
    // the third is empty.
    const BLOB values[] = {BLOB(kByteOrderLittle, QByteArray("\x00\x01\x02\xff text", 10)),
                           BLOB(kByteOrderBig, QByteArray(300, '\x01')),
                           BLOB(kByteOrderUnknown, QByteArray())};
    int n = 0;
    for (const BLOB& b : values) {
        const std::string k = std::to_string(n++);
        // The first byte numbers the stored form: 0 encoded, 1 archive, 2 data stream. For the
        // encoded form it is 0 | (1 << 2) = 4, which also carries the 1 passed to encodedBytes, so
        // the two have to be changed together.
        write("blob", ("encoded-" + k).c_str(), Bytes{uint8_t(0 | (1 << 2))} + fromArray(b.encodedBytes(1)));
        write("blob", ("archive-" + k).c_str(), Bytes{1} + fromArray(b.toArchive().toCbor()));
        QByteArray stream;
        QDataStream out(&stream, QIODevice::WriteOnly);
        // Qt's stream format depends on the version set here. Fixing it keeps the seed's bytes
        // from changing with the Qt release the tool is built with.
        out.setVersion(QDataStream::Qt_6_0);
        out << b;
        write("blob", ("stream-" + k).c_str(), Bytes{2} + fromArray(stream));
    }
}

// ---- resource forks

Bytes catalogueBytes(uint32_t type, size_t maxSize) {
    // Picks the first resource of the type that is no longer than maxSize, which keeps the seed
    // small. When none fits, the program ends, so a catalogue whose lists have all grown past the
    // limit stops the run here.
    for (const ResourceRef& r : ResourceCatalogue::all())
        if (r.type == type && r.bytes.size() <= maxSize)
            return Bytes(r.bytes.begin(), r.bytes.end());
    std::fprintf(stderr, "no resource of that type\n");
    std::exit(1);
}

// An 'OTMG' body: items of a 16-bit code and its data, each padded to an even offset.
struct OtmgWriter {
    // The body so far. Its length must be even whenever an item starts, which code() keeps by
    // adding two bytes and text() by padding.
    Bytes bytes;
    OtmgWriter& code(uint16_t c) {
        forkfixture::be16(bytes, c);
        return *this;
    }
    OtmgWriter& text(uint16_t c, const std::string& t) {
        code(c);
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
        if (bytes.size() % 2)
            bytes.push_back(0);
        return *this;
    }
    // Closes the body with a code of 0 and returns a copy. The copy is needed because callers
    // chain the calls on a temporary writer, which is gone at the end of the statement.
    Bytes end() {
        code(0);
        return bytes;
    }
};

// Print-layout records: 15 words, a long and a word each, then the end mark.
Bytes printLayout() {
    // A record is 15 * 2 + 4 + 2 = 36 bytes, so the result is 72 bytes and the two of the end
    // mark. The mark stands where a third record's first word would be; the real first words are 0
    // and 100, so neither can be taken for it.
    Bytes v;
    for (int r = 0; r < 2; ++r) {
        for (int k = 0; k < 15; ++k)
            forkfixture::be16(v, uint16_t(r * 100 + k));
        forkfixture::be32(v, 0x01020304);
        forkfixture::be16(v, 7);
    }
    forkfixture::be16(v, 0xFFFF);
    return v;
}

void resources() {
    namespace ff = forkfixture;
    // The numbers leave a gap between 2 and 7, and the second text has a character of two bytes,
    // so both the numbering and the text decoding get something other than the plain case.
    const Bytes list = ff::stringList({{1, "First"}, {2, "Second \xc3\xa9"}, {7, "Seventh"}});
    const Bytes otmg = OtmgWriter()
                           .text(2, "Closing the year")
                           .text(1, "Closing the year locks every transaction dated before %1.")
                           .text(10, "You can still ")
                           .text(10, "open them with the closing password.")
                           .code(9)
                           .code(1)
                           .code(4)
                           .end();
    const Bytes otmg2 = OtmgWriter().text(1, "Sent \xc3\xa9t\xc3\xa9").code(5).end();
    const Bytes qstr = catalogueBytes(CarbonResourceMgr::kQSTR, 1500);
    const Bytes prct = printLayout();
    // One fork holds resources of three types, two of the types more than once, with and without a
    // name. The program's own string list sits next to the hand-made one under the same type, told
    // apart by its number.
    const Bytes fork = ff::fork({{kOTMG, 30000, "", otmg},
                                 {kOTMG, 30001, "second", otmg2},
                                 {CarbonResourceMgr::kQSTR, 30000, "", list},
                                 {CarbonResourceMgr::kQSTR, 30001, "program list", qstr},
                                 {CarbonResourceMgr::kPRCT, 30000, "", prct}});
    // The first byte says how the rest is wrapped: 0 a fork read from memory, 1 the same fork as a
    // file of its own, 2 the fork inside an AppleDouble file. The first two seeds differ only in
    // that byte.
    write("resources", "from-memory", Bytes{0} + fork);
    write("resources", "bare-file", Bytes{1} + fork);
    write("resources", "apple-double", Bytes{2} + ff::appleDouble(fork));
    write("resources", "one-list", Bytes{0} + ff::fork({{CarbonResourceMgr::kQSTR, 128, "", list}}));
}

// ---- older-file and other-edition records

void older() {
    // The three families are joined into one list, and the seeds hold positions in it. The order
    // of the families is therefore part of the seed format: a layout added to the first family
    // moves all those of the other two. A table name found in two families gives the earlier one.
    std::vector<DataDictLayout> all;
    for (auto family : {OldfilesLayoutsCatalogue, OthereditionLayoutsCatalogue, OtherprefsLayoutsCatalogue})
        for (const DataDictLayout& l : family())
            all.push_back(l);
    struct Seed {
        const char* table;
        uint8_t flags;
        const char* name;
    };
    for (const Seed& s :
         {Seed{"Name_DDDef", 0x01, "name-big"}, Seed{"UserDiskType_DDDef", 0x00, "user-little"},
          Seed{"ReconRptDataType40_DDDef", 0x05 | 0x08, "recon-big-run-of-two"},
          Seed{"Pref2DiskType_DDDef", 0x02, "prefs-little-without-dynamic"}}) {
        const int i = layoutIndex(all, s.table);
        // Bit 0 of the flags picks the order the record is stored in, as in datadict(), though the
        // indexes there count the main catalogue and not this joined list.
        const int32_t order = s.flags & 1 ? kByteOrderBig : kByteOrderLittle;
        Bytes stored = storedDefault(all[size_t(i)], order);
        if ((s.flags >> 1) % 3 == 2)
            stored = stored + stored;
        // In front of the record stand the layout index, a count and the flags. The count is 0
        // here, and 2 for the year-to-date list below, which has elements.
        write("older", s.name, le16(uint16_t(i)) + le16(0) + Bytes{s.flags} + stored);
    }
    // The year-to-date list with two elements, read into room for two.
    const int ytd = layoutIndex(all, "PayItemYTDDict");
    const std::unique_ptr<DataDictInfo> info = all[size_t(ytd)].wrapper();
    // This record is built by hand and not by makeRecord, because a default one has no elements
    // chosen by us. Resize has to come before the elements are touched. It is an ordinary local,
    // so freeRecord must not be called on it.
    OtherPayItemYTD list;
    list.recId = 7;
    list.Resize(2);
    list.elements[0].payItem = 11;
    list.elements[1].payItem = 12;
    list.elements[1].amounts3[3].SetRaw(0x0200, 12345);
    write("older", "year-to-date-two",
          le16(uint16_t(ytd)) + le16(2) + Bytes{0} +
              info->MemToDiskBytes(kHostByteOrder, kByteOrderLittle, &list));
}

// ---- stored batch commands: kind, data version, order code, layout, data

void batch() {
    const Bytes fields = {0, 0, 0, 42, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 1}; // big-endian record, dates, flags
    // The byte after the version is the order of the data that follows: 2 goes with the big-endian
    // fields, 1 with the little-endian layout record. The 16-bit numbers around it are
    // little-endian in all three seeds. The first command has no data at all.
    write("batch", "plain-command", le16(10) + le16(1) + Bytes{1} + le16(0));
    write("batch", "fields-big", le16(11) + le16(1) + Bytes{2} + le16(0) + fields);
    const auto layouts = DataDictCatalogue();
    const int i = layoutIndex(layouts, "UserDiskType_DDDef");
    write("batch", "layout-record-little",
          le16(12) + le16(2) + Bytes{1} + le16(uint16_t(i)) +
              storedDefault(layouts[size_t(i)], kByteOrderLittle));
}

// ---- memorized reports: the pick byte of fuzz_memrpt, then the writer's buffer

void memrpt() {
    // The pick byte is written in front of the report and, in the first loop, also decides how the
    // report is built, so the two stay in step. The byte order is held separately and is not
    // derived from pick.
    struct Seed {
        const char* name;
        uint8_t pick; // report kind, specifics kind, column dictionary, byte order written again
        int32_t order;
    };
    const Seed seeds[] = {{"summary-little", 0x00, kByteOrderLittle},
                          {"transaction-sorted-big", 0x4a, kByteOrderBig},
                          {"ageing-little", 0x1b, kByteOrderLittle},
                          {"collections-procedure-big", 0xa4, kByteOrderBig}};
    for (const Seed& s : seeds) {
        ReportDefType r;
        r.reportDefType = 7;
        // Bits 3 and up, modulo 5, choose the kind: 0x4a >> 3 is 9 and gives 4, 0x1b gives 3, 0xa4
        // >> 3 is 20 and gives 0, as 0x00 does.
        r.specificsKind = int16_t((s.pick >> 3) % 5);
        r.critEdit = TCritEditNew();
        r.format = std::make_unique<ReportFormat>();
        r.format->texts[ReportFormat::kTitleText] = QStringLiteral("Quarterly figures");
        r.dateCrit = {int16_t(-2), 1, DateType(1, 3, 126), DateType(31, 3, 126)};
        // These settings are filled in for each seed without looking at specificsKind, so
        // whichever kind the pick byte gives has something other than defaults to store.
        r.specifics.tx.sortBy = 5;
        r.specifics.aging = {30, 90};
        r.specifics.collect.daysPastDue = 45;
        r.sortStack = {1, 2, 4, 1};
        r.critEdit->memo = QStringLiteral("rent \u00e9");
        r.critEdit->viewMask = 8;
        // Of the four seeds only 0x4a has this bit, so only the sorted transaction report carries
        // a column dictionary. totCols is the number of entries listed below it and must be
        // changed with them.
        if (s.pick & 0x40) {
            r.memTxDict = std::make_unique<MemTxDict>();
            r.memTxDict->dictSize = 400;
            r.memTxDict->totCols = 2;
            r.memTxDict->entries = {{1, 40, true}, {9, 80, false}};
        }
        // Two things can go wrong, and both are tested: no report comes back, or one comes back
        // that wasn't packed to its end. Either stops the run, so a partly packed report never
        // becomes a seed.
        std::unique_ptr<MemRptType> mem = RptMemNew(&r, s.order);
        if (!mem || !mem->complete) {
            std::fprintf(stderr, "cannot pack the memorized report %s\n", s.name);
            std::exit(1);
        }
        write("memrpt", s.name, Bytes{s.pick} + mem->data);
    }
    // Time by job: its own settings (hours columns, grouping, criteria) as record 31.
    for (const Seed& s :
         {Seed{"time-report-little", 0x81, kByteOrderLittle}, Seed{"time-report-big", 0xa1, kByteOrderBig}}) {
        // Here pick is only copied to the front of the seed; the report is the same for both and
        // differs in byte order alone.
        TEJReportDef r;
        r.reportDefType = kTEJTimeByJob;
        r.critEdit = TCritEditNew();
        r.format = std::make_unique<ReportFormat>();
        r.rptProc = &TMSmryRptProc;
        r.billedCol = r.unbilledCol = r.estRevenue = 1;
        r.timeFormat = 3;
        r.critEdit->billingChoice = 2;
        r.critEdit->tactName2Crit.crit = 5;
        std::unique_ptr<MemRptType> mem = RptMemNew(&r, s.order);
        if (!mem || !mem->complete) {
            std::fprintf(stderr, "cannot pack the memorized report %s\n", s.name);
            std::exit(1);
        }
        write("memrpt", s.name, Bytes{s.pick} + mem->data);
    }
    // Mileage by job detail: its trip columns, and its filters as record 31.
    for (const Seed& s : {Seed{"mileage-detail-little", 0xc3, kByteOrderLittle},
                          Seed{"mileage-detail-big", 0xa3, kByteOrderBig}}) {
        VehicleReportDef r;
        r.reportDefType = timejobs::kMileageByJobDetail;
        r.critEdit = TCritEditNew();
        r.format = std::make_unique<ReportFormat>();
        // The criteria and the format must exist before this call, which receives the report to
        // fill. The report procedure and the filters are set after it, so that nothing it puts in
        // the report replaces them.
        timejobs::CreateMileageJobDetailReport(&r, nullptr);
        r.rptProc = &timejobs::VehicleTransRptProc;
        r.critEdit->billingChoice = 2;
        r.critEdit->listRule1 = 3;
        r.critEdit->listAmount1 = QntyCreate(kBalPositive, 20, 0, false);
        r.critEdit->tactName2Crit.crit = 5;
        std::unique_ptr<MemRptType> mem = RptMemNew(&r, s.order);
        if (!mem || !mem->complete) {
            std::fprintf(stderr, "cannot pack the memorized report %s\n", s.name);
            std::exit(1);
        }
        write("memrpt", s.name, Bytes{s.pick} + mem->data);
    }
}

// ---- company files: a small real company, written by the document and packed into small pages

// Activities as a damaged file or another program leaves them, written past the store's own checks: a
// duration that is no amount, a worker and a job that are gone on billable time, status 3, no date.
void damageActivities(const QString& path) {
    // The record numbers 1 to 4 are those company(true) gives its activities. An UPDATE that
    // matches no row still succeeds in SQLite, so if the numbers stop agreeing the seed is written
    // without the damage and no error is shown.
    sqlite3* db = nullptr;
    const char* sql = "UPDATE ZACTIVITIES SET ZDURATION = 'abc' WHERE ZRECNUM = 1;"
                      "UPDATE ZACTIVITIES SET ZEMPLOYEE = 999, ZJOB = 888, ZITEM = 777, ZBITS = 2 "
                      "WHERE ZRECNUM = 2;"
                      "UPDATE ZACTIVITIES SET ZBITS = 6, ZDURATION = '2.5 hours' WHERE ZRECNUM = 3;"
                      "UPDATE ZACTIVITIES SET ZDATE = NULL, ZDURATION = NULL WHERE ZRECNUM = 4;";
    // The statements run only if the file opened. SQLite normally hands back a handle even when
    // opening fails, which is why the message can be read from db in both cases.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot damage the activities: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_close(db);
}

// The company file cut short as a failing copy leaves it: within its header, before its first page ends,
// halfway through a page, at the end of one, and with a header whose page size the file is shorter than;
// and its first page written over with zeros.
void salvageCuts(const Bytes& file) {
    // Keeps the first bytes of the file. The size must not be larger than the file, hence the
    // std::min further down; the other sizes are fixed small numbers or come from half the file.
    const auto cut = [&](size_t size) { return Bytes(file.begin(), file.begin() + std::ptrdiff_t(size)); };
    // SQLite's header takes the first 100 bytes and a page here is 512, so 60 ends inside the
    // header and 300 after it but within the first page.
    write("salvage", "cut-in-header", cut(60));
    write("salvage", "cut-in-first-page", cut(300));
    // Half the size is rounded down to a page boundary, then half a page is added. For 197 pages,
    // 100,864 bytes, half is 50,432; that rounds down to 98 pages, 50,176, and the cut falls at
    // 50,432. This counts on company() having packed the file into 512-byte pages.
    write("salvage", "cut-mid-page", cut(file.size() / 2 / 512 * 512 + 256)); // of 512-byte pages
    write("salvage", "cut-on-a-page", cut(file.size() / 2 / 512 * 512));
    Bytes large = cut(std::min<size_t>(file.size(), 40000));
    // SQLite keeps the page size big-endian at offset 16. The number 65,536 doesn't fit in two
    // bytes, so the value 1 stands for it. With at most 40,000 bytes kept, the file is shorter
    // than the single page it claims.
    large[16] = 0x00; // 65,536-byte pages
    large[17] = 0x01;
    write("salvage", "cut-before-a-large-page", large);
    Bytes zeroed = file;
    // Only the first page is lost, and with it the header and the root of the schema table; the
    // pages after it keep their contents and their places.
    std::fill(zeroed.begin(), zeroed.begin() + 512, uint8_t(0));
    write("salvage", "first-page-zeroed", zeroed);
}

// Called twice, since the two runs feed different seeds: without activities the file also serves
// salvage, with them it is damaged and goes to the company target alone. The steps depend on each
// other: the document saves and closes, then SQLite alone edits and repacks the file, then its
// bytes are read.
void company(bool withActivities) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Company.tf2012"));
    {
        // The document lives in a block of its own, so it is closed and destroyed before SQLite
        // opens the same file directly. A connection still open could hold a lock or keep part of
        // the data outside the main file.
        TFCompanyFileDoc doc;
        store::Error error;
        if (!doc.configurePersistentStoreCoordinatorForURL(path, &error)) {
            std::fprintf(stderr, "cannot make a company file: %s\n", qPrintable(error.description()));
            std::exit(1);
        }
        store::Context& c = *doc.managedObjectContext();
        const char* accounts[] = {"Checking", "Receivable", "Sales", "Payable"};
        for (int i = 0; i < 4; ++i) {
            store::ObjectPtr a = c.insert(QStringLiteral("accounts"));
            a->setValue(u"recNum", i + 1);
            a->setValue(u"desc", QString::fromUtf8(accounts[i]));
        }
        // Just record numbers 1 and 2 exist among the names. The activities start with employee 1;
        // the 999 and 888 that damageActivities() writes later match neither.
        for (int i = 1; i <= 2; ++i) {
            store::ObjectPtr n = c.insert(QStringLiteral("names"));
            n->setValue(u"recNum", i);
        }
        // The loop runs only in the run with activities. The rows begin as valid ones, because
        // they pass through the document's own store; the values it might not take are written
        // afterwards with plain SQL.
        for (int i = 1; withActivities && i <= 4; ++i) {
            store::ObjectPtr a = c.insert(QStringLiteral("activities"));
            a->setValue(u"recNum", i);
            a->setValue(u"employee", 1);
            a->setValue(u"date", DateType(i, 3, 111).ToNormalizedNSDate());
            a->setValue(u"duration", QStringLiteral("1.00000"));
        }
        // Objects inserted in the context reach the file only through this save. Without it the
        // store would be closed with tables but no rows.
        if (!c.save()) {
            std::fprintf(stderr, "cannot save the company file\n");
            std::exit(1);
        }
        doc.closeStore();
    }
    if (withActivities)
        damageActivities(path);
    // The same file in the smallest pages, so that the seed stays small (its schema alone takes most of it).
    sqlite3* db = nullptr;
    // The order of the three statements matters. VACUUM can't change the page size of a file in
    // WAL mode, so the journal mode goes first, and a new page size takes effect on an existing
    // file only at the VACUUM. Leaving WAL also brings all the data into the one file that is read
    // next.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA page_size=512; VACUUM;", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot pack the company file: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_close(db);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::exit(1);
    const Bytes file = fromArray(f.readAll());
    // A seed is the length of the predicate as two bytes, its text, then the database. The text
    // duration == "abc" OR bits >= 6 has 30 characters, so that seed starts 1E 00. The length
    // being 16 bits, a predicate has to stay below 65,536 bytes.
    auto withPredicate = [&](const char* text) {
        const std::string t(text);
        return le16(uint16_t(t.size())) + Bytes(t.begin(), t.end()) + file;
    };
    if (withActivities) {
        // The predicate asks for the values planted by damageActivities(): "abc" is the duration
        // of row 1 and 6 the bits of row 3.
        write("company", "activities-out-of-range", withPredicate("duration == \"abc\" OR bits >= 6"));
    } else {
        // Combines a case-insensitive prefix, a list, OR, NOT and a boolean. Among the accounts
        // above, "Receivable" meets the first part by its name, and records 1 and 3 meet it by
        // number.
        write("company", "compound-predicate",
              withPredicate("(desc BEGINSWITH[c] \"Re\" OR recNum IN {1, 3}) AND NOT hidden == YES"));
        write("salvage", "company", file);
        salvageCuts(file);
    }
}

// ---- classification: a current store, an SQLite file with a schema history, an empty file

void classify() {
    QTemporaryDir dir;
    // The variable hides the namespace of the same name for ordinary use, but before :: only
    // namespaces and types are looked up, so store::Error below still means the namespace.
    const QString store = dir.filePath(QStringLiteral("Company.tf2012"));
    {
        TFCompanyFileDoc doc;
        store::Error error;
        if (!doc.configurePersistentStoreCoordinatorForURL(store, &error))
            std::exit(1);
        doc.closeStore();
    }
    const QString history = dir.filePath(QStringLiteral("Old.tf2009"));
    sqlite3* db = nullptr;
    // The first path is a store that exists and is repacked, the second a file that opening
    // creates. The new one needs no VACUUM, because its page size is set before its first table is
    // written. The comparison with store decides both the SQL and the seed's name.
    for (const QString& path : {store, history}) {
        const char* sql = path == store
                              ? "PRAGMA journal_mode=DELETE; PRAGMA page_size=512; VACUUM;"
                              : "PRAGMA page_size=512; CREATE TABLE schemaHistory (version INTEGER, "
                                "updateDate TEXT); INSERT INTO schemaHistory VALUES (84, "
                                "'2009-01-01T00:00:00+0000'), (199, '2009-06-01T00:00:00+0000');";
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK ||
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_close(db);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            std::exit(1);
        write("classify", path == store ? "current-store" : "schema-history", fromArray(f.readAll()));
    }
    // No bytes at all, not even a leading one: the other classify seeds are also the bare file,
    // with nothing in front of it.
    write("classify", "empty", Bytes());
}

// The designer's archives: a text area, a list of graphics whose member names its parent, a data field.
void designerSeeds() {
    using namespace designer;
    // The objects are held by shared pointers to the end of the function, so the text area can go
    // into an archive alone and then again into the list of graphics.
    auto text = std::make_shared<SKTTextArea>();
    text->setBounds(QRectF(36, 72, 200, 30));
    TextAttributes a;
    a.fontName = QStringLiteral("Helvetica-Bold");
    a.kern = 1.5;
    text->setContents(AttributedText{QStringLiteral("Invoice"), a});
    text->setTextColor(QColor(0, 0, 200));
    text->setFieldNumber(91);
    auto box = std::make_shared<SKTGraphic>();
    box->setBounds(QRectF(10, 10, 100, 50));
    box->setFillColor(QColor(250, 240, 200));
    box->setDrawsFill(true);
    auto member = std::make_shared<SKTTextArea>();
    member->setIsASub(true);
    // The parent is passed as a plain pointer, so box must stay alive for as long as member is
    // used. The shared pointer above sees to that through the archiving below.
    member->setParent(box.get());
    member->setContents(QStringLiteral("Ship To"));
    auto bytesOf = [](const QByteArray& b) { return Bytes(b.begin(), b.end()); };
    GraphicArchiver one;
    write("designer", "text-area", bytesOf(ArchivedData(one.ref(text.get()))));
    GraphicArchiver list;
    // The box is reached twice, as an entry of the list and as the parent of member, which follows
    // it. That gives the reader a reference to an object it also meets in its own right.
    write("designer", "graphics-with-parent", bytesOf(ArchivedData(list.refs({box, member, text}))));
    const DataFieldPtr field = DataField::WithLabel(QStringLiteral("Region"), 1, nullptr);
    field->setscreenEntryTag(QStringLiteral("boxField1"));
    write("designer", "data-field", bytesOf(ArchivedData(ArchiveValue(field->encode()))));

    // Whole templates: an invoice with printed fields and a table, an empty statement.
    SKTDrawDocument invoice(kInvoice);
    // A field number the invoice doesn't have gives no field and is skipped, so a changed template
    // leaves fewer printed fields instead of failing.
    for (int32_t n : {1, 3, 5, 42, 44, 70})
        if (DataField* f = invoice.fieldWithNumber(n))
            f->setPrint(true);
    invoice.guides().push_back(FWGuide{true, 72});
    write("designer_template", "invoice", bytesOf(invoice.documentDataForSaving()));
    SKTDrawDocument statement(kStatement);
    write("designer_template", "statement", bytesOf(statement.documentDataForSaving()));
}

// ---- schema: stored table statements of the kind older company files hold, behind the byte that picks the
// run (0 the toolkit, 1 the upgrade from schema 84 with the statement as `targs`, 2 the bootstrapper with it
// as `accounts`); the company files' own statements come from the tests' schema fixture.

std::string createOf(const schemafixture::Layout& layout, const char* table) {
    // Builds the statement from the fixture's columns in their order, each as a quoted name
    // followed by its traits as they stand. The layout may be a temporary, as it is in schema(),
    // because the returned text is a string of its own.
    std::string text = std::string("CREATE TABLE ") + table + " (";
    bool first = true;
    for (const schemafixture::Column& c : layout.tables.at(QString::fromLatin1(table))) {
        text += (first ? "" : ", ") + ('"' + c.name.toStdString() + "\" ") + c.traits.toStdString();
        first = false;
    }
    return text + ")";
}

void schema() {
    // The third statement is one column whose quoted name contains a semicolon and an ATTACH; it
    // is still a single statement to a reader that keeps to the quotes. Modes 1 and 2 each come
    // once with the full layout of an old schema version and once with a table cut down to a few
    // columns.
    const std::pair<uint8_t, std::string> statements[] = {
        {0, "CREATE TABLE accounts (recNum INTEGER PRIMARY KEY, name TEXT, bits INTEGER DEFAULT 0)"},
        {0, "CREATE TABLE items (recNum INTEGER, desc0 TEXT, desc1 TEXT, desc2 TEXT, qty REAL DEFAULT -1.5)"},
        {0, "CREATE TABLE t (\"a; ATTACH 'x' AS y\" TEXT)"},
        {1, createOf(schemafixture::layoutAt(84), "targs")},
        {1, "CREATE TABLE targs (recNum INTEGER PRIMARY KEY, master INTEGER, \"document\" TEXT)"},
        {2, createOf(schemafixture::layoutAt(199), "accounts")},
        {2, "CREATE TABLE accounts (recNum INTEGER, name TEXT)"},
    };
    // The names count from table-1 to table-7 in the order of the array, so a statement put in the
    // middle renames the seeds after it. New ones are best added at the end.
    int n = 0;
    for (const auto& [mode, text] : statements)
        write("schema", ("table-" + std::to_string(++n)).c_str(),
              Bytes{mode} + Bytes(text.begin(), text.end()));
}

} // namespace

// The archive reader's seeds: our writer's archive, and hand-made ones of the other byte order, of an
// older version and of the zlib and implode modes. The first byte asks for extraction and the probe.
void archives() {
    using namespace archivetest;
    // In the squash target bit 1 of the first byte runs the classifier's question and bit 0 stops
    // after the header. The value 2 therefore asks for both the question and the full extraction.
    auto seed = [](const char* name, const Bytes& archive) { write("squash", name, Bytes{2} + archive); };
    MemoryIO ours;
    // Each ninth byte is the low byte of its position, and the eight between are all 0 or all
    // 0xFF, changing every 1,000 bytes. So 9 is stored as 9 and 10 to 17 are zeros, while 1008 is
    // stored as 240 and 1009 to 1016 are 0xFF. The compressor gets both kinds of run and single
    // bytes.
    for (int i = 0; i < 5000; ++i)
        ours.source.push_back(i % 9 == 0 ? uint8_t(i) : i % 2000 < 1000 ? 0 : 0xFF);
    SquashData data;
    data.squashing = true;
    Squash(data, ours.callback(), squash::kFileHeaderVersion);
    seed("ours", ours.volume);
    const struct {
        const char* name;
        bool swapped;
        uint16_t version, mode;
    } kinds[] = {{"big-endian", true, 7, 4},
                 {"big-endian-v5", true, 5, 5},
                 {"zlib", false, 6, 5},
                 {"implode", false, 6, 3},
                 {"three-files", false, 7, 4}};
    for (const auto& k : kinds) {
        // The writer produces either byte order itself, so headers and fields need no swapping
        // here. The calls follow the order of the archive: the disk, the archive header, the part
        // added from version 7, then the files.
        ArchiveWriter a(k.swapped);
        a.disk();
        const bool three = std::string_view(k.name) == "three-files";
        // The mode alone doesn't choose the payload. Both "zlib" and "big-endian-v5" have mode 5,
        // but only the one in native order gets deflated data; the swapped one gets the literal
        // and run tokens, as modes of 4 do.
        const Bytes payload = k.mode == 5 && !k.swapped ? Deflated("zlib books, zlib books")
                              : k.mode == 3             ? kImplodedText
                                                        : a.literal("books") + a.run(squash::kTokenZeros, 3);
        // The size after unpacking, which must match the payload chosen above: "zlib books, zlib
        // books" is 22 bytes, and the five of "books" with a run of three zeros are 8.
        const uint32_t size = k.mode == 5 && !k.swapped ? 22 : k.mode == 3 ? 13 : 8;
        a.squashHeader(k.version, k.mode, three ? 3 : 1, size);
        if (k.version >= 7)
            a.accountantsCopy(0);
        // The number of rounds must equal the count given to squashHeader. The first file has a
        // full path and the others a bare name, and all of them carry the same payload.
        for (int f = 0; f < (three ? 3 : 1); ++f)
            a.file(f == 0 ? "C:\\Data\\Books.TFW" : "Other", uint16_t(f == 0 ? 0 : 1), size, payload);
        seed(k.name, a.bytes);
    }
}

// ---- older record files, written by the record layer: a version-43 Mac file, a big-endian version-469
// file, a version-39 file before its upgrade; each behind a layout pick, a key and a creation time.

void legacyFile() {
    QTemporaryDir dir;
    struct Seed {
        int32_t version;
        int order;
        const char* name;
    };
    for (const Seed& s :
         {Seed{43, 2, "mac-43"}, Seed{469, 2, "other-469-big"}, Seed{39, 2, "mac-39-old-header"}}) {
        const QString path = dir.filePath(QString::fromLatin1(s.name));
        legacytest::LegacyFileBuilder builder(path, s.version, s.order);
        if (s.version == 469)
            builder.setWriter(15, 7, 101);
        std::vector<legacytest::RawRecord> records;
        // Odd records go under index 1 with key 30, even ones under key 0 with index 19 before
        // version 43 and 49 from it on. Their lengths run from 50 to 100 bytes and each is filled
        // with its own letter, 'b' to 'g', so that records mixed up by a reader can be told apart.
        for (uint32_t r = 1; r <= 6; ++r) {
            legacytest::RawRecord rec;
            rec.index = r % 2 ? 1 : int16_t(s.version < 43 ? 19 : 49);
            rec.key = r % 2 ? 30 : 0;
            rec.recNum = r;
            rec.bytes.assign(40 + r * 10, uint8_t('a' + r));
            rec.bytes[0] = 5; // a user record of version 5 under key 30
            records.push_back(rec);
        }
        if (!builder.write(records))
            std::abort();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        // Nine bytes stand before the file: the layout pick 3, the key 30 as four bytes with the
        // lowest first, and four of creation time. The key equals that of the odd records above,
        // so a lookup with it has something to find.
        write("legacyfile", s.name,
              Bytes{3, 30, 0, 0, 0, 0x12, 0x34, 0x56, 0x78} + Bytes(bytes.begin(), bytes.end()));
    }
    // The data file object is reached through a function and not held here, so what the builders
    // left in it would otherwise still be there when legacyConvert() starts and after the
    // temporary folder is gone.
    convert::PDataFile().Clear();
}

// Older record files that convert: a Mac 2005 file and an other-platform file (whose Admin has no
// password), each with its preference records, a memo and a memorized report.
void legacyConvert() {
    QTemporaryDir dir;
    const auto tagged = [](uint16_t tag, const Bytes& data) {
        // A record is a two-byte mark, the tag and the length, both low byte first, then the data.
        // tagged(19, {2, 0}) is eight bytes: 44 57 13 00 02 00 02 00. The length has 16 bits, so
        // the data must stay below 65,536 bytes.
        Bytes out = {
            0x44, 0x57, uint8_t(tag), uint8_t(tag >> 8), uint8_t(data.size()), uint8_t(data.size() >> 8)};
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    Bytes records = tagged(19, {2, 0});
    // A tag of 0 with no data ends the list, so it has to come last. Together with the record
    // before it this makes 8 + 6 = 14 bytes.
    const Bytes end = tagged(0, {});
    records.insert(records.end(), end.begin(), end.end());
    for (const int version : {43, 469}) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(version));
        legacytest::LegacyFileBuilder builder(path, version, 1);
        if (version == 469)
            builder.setWriter(15, 7, 101);
        // The helper that puts the preferences is not handed the builder, so it has to run after
        // begin() and before end(). The || keeps that order and skips it if begin() failed. The
        // same holds for the user record that follows in a version 469 file.
        if (!builder.begin() || !legacytest::putDefaultPrefs(version, 1))
            std::abort();
        if (version == 469 && !legacytest::putWinUser(1, "Admin", QByteArray(), 0, 1))
            std::abort();
        // A fixed part of 96 zero bytes, filled in below, with the tagged records after it.
        // Because it starts as zeros, the five letters of the name at offset 4 need no closing
        // zero of their own.
        Bytes body(96, 0);
        body[0] = 1;
        // The length counts the fixed part and the records: 96 + 14 = 110, stored low byte first
        // as 6E 00. It is worked out before the records are appended, so the sum must list all
        // that is added later.
        const auto total = uint16_t(96 + records.size());
        body[2] = uint8_t(total), body[3] = uint8_t(total >> 8);
        std::memcpy(body.data() + 4, "Sales", 5);
        body[84] = 1; // report kind 1
        body.insert(body.end(), records.begin(), records.end());
        // The memorized report goes under 12 in the version 43 file and under 27 in the version
        // 469 file. end() runs only if the record was taken, and the file is read back after it.
        if (!builder.put({1, version == 43 ? 12 : 27, {}, 1, body}) || !builder.end())
            std::abort();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        write("legacyconvert", version == 43 ? "mac-43" : "other-469", Bytes(bytes.begin(), bytes.end()));
    }
    convert::PDataFile().Clear();
    // The report translation: a kept, a dropped and a refusing record, big-endian headers, time settings.
    write("memrptmap", "kept-little", Bytes{0} + records);
    Bytes dropped = tagged(50, {0, 0});
    dropped.insert(dropped.end(), end.begin(), end.end());
    write("memrptmap", "dropped", Bytes{0} + dropped);
    write("memrptmap", "refused", Bytes{0} + tagged(6, {0, 0, 0, 0}) + end);
    // The same two records as "kept-little" with each 16-bit number turned round: the mark becomes
    // 57 44, tag 19 is 00 13, and the data is 00 02. The first byte, 1, goes with that order.
    write("memrptmap", "big-endian", Bytes{1, 0x57, 0x44, 0, 19, 0, 2, 0, 2, 0x57, 0x44, 0, 0, 0, 0});
    // This seed comes from the buffer writer, so it starts with a buffer header, which the records
    // made by tagged() don't have.
    UTagBufWriter writer(kByteOrderLittle);
    uint8_t one = 1;
    NoFlipRecordBuffer rec(&one, 1);
    if (!writer.Alloc() || !writer.AddRecord({11, 1, 1}, &rec))
        std::abort();
    uint16_t length = 0;
    const auto* time = static_cast<const uint8_t*>(writer.GetFlippedWriteBuffer(kByteOrderLittle, &length));
    write("memrptmap", "time-settings", Bytes{2} + Bytes(time, time + length));
}

// The interchange reader's seeds: files made through the keyword tables by line type and field number
// (lists, groups, transactions, payroll lines, sections, comma and CR LF files, a long line), and an export
// of a company that read the first ones.
// Personal-finance files from the tests' builder: a length, the data fork, the resource fork.
void pfdata() {
    using pfbuilder::date;
    // The four-byte length, highest byte first, covers the data fork only. The resource fork is
    // whatever follows it, so it needs no length of its own.
    auto seed = [](const char* name, const pfbuilder::Builder& b) {
        const Bytes data = b.dataFork();
        const Bytes fork = b.resourceFork();
        Bytes out;
        const auto n = uint32_t(data.size());
        out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        out.insert(out.end(), data.begin(), data.end());
        out.insert(out.end(), fork.begin(), fork.end());
        write("pfdata", name, out);
    };
    // Both versions get the same books. They differ in the version number and in the password,
    // which only the newer file has.
    for (uint16_t version : {uint16_t(12262), uint16_t(12264)}) {
        pfbuilder::Builder b;
        b.version = version;
        // The accounts, categories and classes come first because the entries below refer to them
        // by name or by the number returned here. "Groceries", for one, is made under the number
        // of "Food".
        b.account(0, "Checking", 101, 5001);
        b.account(0, "Savings");
        b.account(3, "Visa");
        b.account(5, "Brokerage");
        const uint16_t salary = b.income("Salary");
        const uint16_t food = b.expense("Food");
        const uint16_t groceries = b.expense("Groceries", food);
        const uint16_t cls = b.addClass("Marketing", "Spring");
        b.tx("Checking", 250000, salary, "Employer", date(2026, 1, 2));
        b.tx("Checking", -4500, groceries, "VOID Grocer", date(2026, 1, 5)).checkText = ">>>>>";
        b.transfer("Savings", "Checking", 50000, date(2026, 1, 10));
        // The second line takes the category of the Savings account, so part of this split is a
        // transfer, and the other four lines are under one plain category. The amounts add up to
        // -3006.
        b.split("Checking",
                {{food, cls, b.dict("lunch"), -1000},
                 {b.acct("Savings").category, 0, 0, -2000},
                 {food, 0, 0, -1},
                 {food, 0, 0, -2},
                 {food, 0, 0, -3}},
                "Market", date(2026, 1, 20));
        // Filled in field by field and added raw, without a lookup by account name. Type 5 and
        // number 1 mean the first account made with type 5, "Brokerage", so another such account
        // made earlier would change what this entry belongs to.
        pfbuilder::Tx dividend;
        dividend.acctType = 5;
        dividend.acctNum = 1;
        dividend.action = 5;
        dividend.incAmt = 1234;
        dividend.incCat = salary;
        b.raw(dividend);
        b.budget({3, 1, salary, {100000}});
        b.budget({2, 1, food, {1}});
        // The number of the memorized entry is kept because the group below lists its members by
        // number; the entry therefore has to be made first.
        const uint16_t rent = b.memorized({0,
                                           0,
                                           -1,
                                           1,
                                           b.address({"Landlord", "1 Quay", "", "", ""}),
                                           "????",
                                           "Landlord",
                                           "rent",
                                           {{food, cls, 0, -90000}}})
                                  .number;
        b.group({"Monthly", 0x16, date(2026, 3, 1), 1, 15, {rent}});
        b.scheduled(
            {6, date(2090, 3, 5), 1000, 3, 5, 0, {0, 0, 0, 0, 0, "", "Insurer", "", {{food, 0, 0, -1000}}}});
        b.password = version == 12262 ? "" : "hedge";
        seed(version == 12262 ? "older" : "newer", b);
    }
}

// Manifests: a first byte (bit 0: in a subfolder, bit 1: the import succeeds), then the file.
void manifest() {
    auto seed = [](const char* name, uint8_t mode, const QByteArray& text) {
        Bytes out{mode};
        out.insert(out.end(), text.begin(), text.end());
        write("manifest", name, out);
    };
    // Used for two seeds whose leading byte differs: 2 is in the top folder with an import that
    // succeeds, 1 is in a subfolder with one that fails. The file list has one plain name and one
    // in a subfolder.
    const QVariantMap good{
        {QStringLiteral("title"), QStringLiteral("Orders")},
        {QStringLiteral("creationDateUTC"), QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc())},
        {QStringLiteral("lxf-files"),
         QVariantList{QStringLiteral("orders.lxf"), QStringLiteral("sub/x.lxf")}},
        {QStringLiteral("vendor"), QStringLiteral("Shop")}};
    seed("good", 2, WritePropertyList(good));
    seed("failing", 1, WritePropertyList(good));
    // Here the one listed path leads out of the manifest's own folder, unlike the two in the good
    // manifest.
    seed("outside", 2,
         WritePropertyList(
             QVariantMap{{QStringLiteral("lxf-files"), QVariantList{QStringLiteral("../x.lxf")}}}));
    seed("processed", 2,
         WritePropertyList(QVariantMap{{QStringLiteral("processedDateUTC"),
                                        QDateTime(QDate(2026, 5, 2), QTime(9, 0), QTimeZone::utc())}}));
    // A well-formed property list whose top value is an array, where the other seeds have a
    // dictionary.
    seed("not-a-list", 2, QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"));
}

void lxf() {
    const exchange::KeywordTables& t = exchange::ProgramKeywordTables();
    auto seed = [](const char* name, const exchangetest::LxfBuilder& b) {
        write("lxf", name, Bytes(b.bytes().begin(), b.bytes().end()));
    };
    // Lines are given by type and field numbers, and the builder takes the keywords from the
    // tables. The accounts stand before the lines that name them, such as the item posting to
    // "Sales:Design". "Kit" opens a group, the second "Design" line is its member, and the empty
    // type 16 line closes it.
    exchangetest::LxfBuilder lists(t);
    lists.raw("; lists")
        .line(5, {{9, "Checking"}, {12, "BANK"}, {13, "\"Main, first\""}})
        .line(5, {{9, "Receivables"}, {12, "AR"}})
        .line(5, {{9, "Sales:Design"}, {12, "INCOME"}, {14, "4000"}})
        .line(7, {{9, "East"}})
        .line(10, {{9, "Retail"}})
        .line(12, {{9, "Supplies"}})
        .line(17, {{9, "Net 30"}, {84, "30"}, {106, "0"}})
        .line(18, {{9, "Truck"}})
        .line(19, {{9, "Visa"}})
        .line(20, {{9, "Thanks"}})
        .line(9, {{9, "Cafe:Terrace"}, {63, "1 Quay"}, {22, "a note\\nwith a break"}, {171, "1/5/12"}})
        .line(11, {{9, "Paper Mill"}, {40, "Mill Road"}})
        .line(13, {{9, "Ann Lee"}, {82, "AL"}})
        .line(14, {{9, "Owner"}})
        .line(15, {{9, "Design"}, {58, "SERVICE"}, {59, "50.00"}, {23, "Sales:Design"}})
        .line(15, {{9, "Kit"}, {58, "GROUP"}})
        .line(15, {{9, "Design"}, {58, "SERVICE"}, {56, "2"}})
        .line(16, {})
        .line(65, {{13, "Call the bank"}, {7, "2/3/12"}})
        .line(66, {{174, "Van"}});
    seed("lists", lists);
    // The first transaction is complete: 100.00 against -100.00, which is 2 times 50.00, closed by
    // type 23. Then comes a type 22 line outside any transaction, and a type 21 line followed by
    // another before its end. The last pair is complete again, so the reader has to recover to
    // take it.
    exchangetest::LxfBuilder txns(t);
    txns.line(21, {{35, "INVOICE"}, {7, "3/4/12"}, {23, "Receivables"}, {9, "Cafe:Terrace"}, {24, "100.00"}})
        .line(22, {{23, "Sales:Design"}, {24, "-100.00"}, {57, "Design"}, {56, "2"}, {59, "50.00"}})
        .line(23, {})
        .line(22, {{23, "Sales"}, {24, "1"}})
        .line(21, {{35, "JOURNAL"}, {7, "3/5/12"}, {23, "Checking"}, {24, "5.00"}})
        .line(21, {{35, "JOURNAL"}, {7, "3/6/12"}, {23, "Checking"}, {24, "5.00"}})
        .line(22, {{23, "Sales:Design"}, {24, "-5.00"}, {92, "DISCOUNTLINE"}})
        .line(23, {});
    // Twelve amounts are given where the other two fields have one value each, so one line carries
    // repeated values.
    std::vector<QByteArray> amounts(12, "10.00");
    txns.lineRepeated(6, {{23, {"Checking"}}, {24, amounts}, {27, {"1/1/2012"}}});
    seed("transactions", txns);
    exchangetest::LxfBuilder payroll(t);
    payroll.line(54, {{284, "WAGE"}, {9, "Wages"}})
        .line(59, {{9, "Salary"}, {285, "SALARY"}, {286, "1000.00"}, {295, "EFFECT1|EFFECT2"}})
        .line(60, {{9, "Ann Lee"}, {300, "40000.00"}, {301, "MONTHLY"}})
        .line(61, {{334, "Salary"}, {286, "1.00"}})
        .line(63, {{334, "Salary"}, {291, "CITY"}, {335, "Town"}})
        .line(64, {});
    seed("payroll", payroll);
    // A comma file, so the quotes around a value matter: "a,b" contains the separator, and more
    // text follows the closing quote.
    exchangetest::LxfBuilder comma(t, "\r\n", ',');
    comma.define(5, {9, 12, 13}).line(5, {{9, "Savings"}, {12, "BANK"}, {13, "\"a,b\"after"}});
    seed("comma-crlf", comma);
    // Line ends are a bare CR here. Line types 26 and 27 enclose a part in which other columns are
    // declared. Type 22 is then declared again with two columns instead of three, and the file
    // ends with 8,191 characters and no line end.
    exchangetest::LxfBuilder sections(t, "\r");
    sections.define(22, {88, 23, 24})
        .raw("!" + t.lineKeyword(26) + "\tCA")
        .define(5, {13})
        .raw("!" + t.lineKeyword(27));
    sections.define(22, {23, 24}).rawNoEnd(QByteArray(8191, 'x'));
    seed("sections-long", sections);

    // The export of a company that read the lists and the transactions.
    EdListInitMod();
    TransioInitMod();
    TEditInitMod();
    InstallCompanyListServices();
    UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
    QTemporaryDir dir;
    auto doc = std::make_unique<TFCompanyFileDoc>();
    store::Error error;
    // By now the hand-made seeds are written and only the export is lost, so a failure returns
    // instead of ending the program. Nothing that points to this document has been installed yet,
    // so there is nothing to undo.
    if (!doc->configurePersistentStoreCoordinatorForURL(dir.filePath(QStringLiteral("Export.tf2012")),
                                                        &error))
        return;
    // From here on the program's global pointers lead to locals of this function, first the
    // document, then the list store that wraps it. Both are reset at the end, before the locals
    // are destroyed.
    TFCompanyFileDoc::setCurrentDoc(doc.get());
    doc->buildRecNumSetsUsingConnection(doc->connection(), nullptr);
    objects::MakeMainObjectsMgr(*doc, dir.path());
    EdListCompanyStore store(*doc);
    EdListSetCurrentStore(&store);
    if (MakeEdListsForDocument(&store)) {
        // The lists are read before the transactions, which name their accounts, customer and
        // item. Both go through the same file name, the second save replacing the first, and each
        // import has its own connection.
        for (const auto* b : {&lists, &txns}) {
            const QString in = dir.filePath(QStringLiteral("in.lxf"));
            b->save(in);
            std::unique_ptr<EdListConnection> c = store.newEditConnection();
            exchange::CImportLXF reader;
            reader.SetShowProgress(false);
            int result = 0;
            reader.ImportFromFile(c.get(), in, &result);
        }
        exchange::WhatToExport everything;
        everything.everything();
        const QString out = dir.filePath(QStringLiteral("out.lxf"));
        if (!exchange::ExportImpl(everything, out, t, false).failed) {
            QFile f(out);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = f.readAll();
                write("lxf", "export", Bytes(bytes.begin(), bytes.end()));
            }
        }
        // The lists were built on the store, so they are freed while it and the document still
        // exist and are still the current ones.
        FreeEdlistsForDocument(EdListDocumentTable());
    }
    EdListSetCurrentStore(nullptr);
    TFCompanyFileDoc::setCurrentDoc(nullptr);
}

// Request sets as the developer interface's tests send them.
void tfxml() {
    // Wraps the requests in the envelope shared by all these seeds. They are inserted as they
    // stand, without escaping, so they must be valid XML by themselves. onError says whether the
    // requests after a failing one still run.
    const auto set = [](const char* onError, const char* requests) {
        const std::string text = std::string("<?xml version=\"1.0\"?><TFXML><TFXMLMsgsRq onError=\"") +
                                 onError + "\">" + requests + "</TFXMLMsgsRq></TFXML>";
        return Bytes(text.begin(), text.end());
    };
    write("tfxml", "unknown-request", set("stopOnError", "<VendorQueryRq requestID=\"7\"/>"));
    write("tfxml", "account-add",
          set("continueOnError",
              "<AccountAddRq><AccountAdd><Name>Petty Cash</Name><AccountType>Bank</AccountType>"
              "<OpenBalance>500</OpenBalance></AccountAdd></AccountAddRq>"));
    write("tfxml", "account-query",
          set("stopOnError",
              "<AccountQueryRq metaData=\"MetaDataAndResponseData\"><ActiveStatus>All</ActiveStatus>"
              "<MaxReturned>2</MaxReturned></AccountQueryRq>"));
    write("tfxml", "customer-query",
          set("stopOnError", "<CustomerQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion>"
                             "<Name>A</Name></NameFilter></CustomerQueryRq>"));
    write("tfxml", "invoice-add",
          set("stopOnError", "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Abe</FullName></CustomerRef>"
                             "<InvoiceLineAdd><ItemRef><ListID>p1</ListID></ItemRef><Quantity>2</Quantity>"
                             "</InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"));
    write("tfxml", "account-mod",
          set("stopOnError",
              "<AccountModRq requestID=\"2\"><AccountMod><ListID>p3</ListID><EditSequence>0"
              "</EditSequence><Name>Reserve</Name><ParentRef><FullName>Costs:Sub</FullName></ParentRef>"
              "</AccountMod></AccountModRq>"));
    // The address is given as lines only, whereas "invoice-group-address" below gives the city,
    // state and postal code as elements of their own.
    write("tfxml", "customer-add",
          set("continueOnError",
              "<CustomerAddRq><CustomerAdd><Name>Harbour Cafe</Name><BillAddress><Addr1>Harbour Cafe"
              "</Addr1><Addr2>1 Quay Street</Addr2><Addr3>Port Town, CA 94110</Addr3></BillAddress>"
              "<ItemSalesTaxRef><FullName>State Tax</FullName></ItemSalesTaxRef><OpenBalance>250"
              "</OpenBalance><OpenBalanceDate>2011-01-31</OpenBalanceDate></CustomerAdd>"
              "</CustomerAddRq>"));
    // Two requests under continueOnError: the first has a ListID with more text after the number,
    // and the second, a query filtered by balance, still gets its turn if that one is refused.
    write("tfxml", "customer-mod-balance-query",
          set("continueOnError",
              "<CustomerModRq><CustomerMod><ListID>p12 OR 1=1</ListID><EditSequence>1</EditSequence>"
              "</CustomerMod></CustomerModRq><CustomerQueryRq><MaxReturned>1</MaxReturned>"
              "<TotalBalanceFilter><Operator>GreaterThan</Operator><Amount>1000</Amount>"
              "</TotalBalanceFilter></CustomerQueryRq>"));
    write("tfxml", "invoice-group-address",
          set("stopOnError",
              "<InvoiceAddRq requestID=\"7\"><InvoiceAdd><CustomerRef><FullName>Harbour Cafe</FullName>"
              "</CustomerRef><BillAddress><Addr1>Cafe</Addr1><City>Port Town</City><State>CA</State>"
              "<PostalCode>94110</PostalCode><Country>USA</Country></BillAddress><InvoiceLineGroupAdd>"
              "<ItemGroupRef><FullName>Bundle</FullName></ItemGroupRef><Quantity>1</Quantity>"
              "</InvoiceLineGroupAdd><InvoiceLineAdd><ItemRef><FullName>Prints</FullName></ItemRef>"
              "<RatePercent>10</RatePercent><SalesTaxCodeRef><FullName>TAX</FullName></SalesTaxCodeRef>"
              "</InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"));
    write("tfxml", "undeclared-element",
          set("stopOnError", "<AccountAddRq><AccountAdd><Name>a</Name><Bogus/></AccountAdd></AccountAddRq>"));
}

void timerRecords() {
    const auto text = [](const std::string& records) { return Bytes(records.begin(), records.end()); };
    // The fields stand in front of the empty record element that closes them, not inside it. The
    // notes have a line break at each end, and the text is reused as a whole in the seeds below.
    const std::string one = "<customerID>x-tfstore://u/names/p1</customerID><service>x-tfstore://u/items/p2"
                            "</service><userid>Ann</userid><notes>\nTiling\n</notes><timeentrydate>1326625200"
                            "</timeentrydate><duration>1.5</duration><billable>yes</billable><record/>";
    write("timerrecords", "one-record", text("<records>" + one + "</records>"));
    write("timerrecords", "job-and-null",
          text("<records><jobParent>(null)</jobParent>" + one +
               "<jobParent>x-tfstore://u/names/p3</jobParent><record/></records>"));
    // One whole record comes before the text breaks off inside a tag. The target traps if a text
    // refused as a whole still gives records, and this seed leads straight to that case.
    write("timerrecords", "broken-after-one", text("<records>" + one + "<record><dur"));
    write("timerrecords", "document-type", text("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"));
}

int main(int argc, char** argv) {
    // The designer's templates carry a thumbnail, drawn with fonts: a GUI application, with no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt chooses its platform plugin while this object is built, so the variable has to be set
    // before it. The 0 passed to setenv leaves a value already in the environment alone.
    QGuiApplication app(argc, argv);
    // Counted after the application is built, because Qt takes the options meant for itself out of
    // argc and argv. What is left must be the program's name and one folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_corpus CORPUS_FOLDER\n");
        return 2;
    }
    gTop = QString::fromLocal8Bit(argv[1]);
    // Each of these writes its own seeds and none reads another's. Most end the program at the
    // first failure, so after a run that stopped early the folder holds only what was written up
    // to then.
    tagbuf();
    datadict();
    blob();
    resources();
    older();
    batch();
    company(false);
    company(true);
    memrpt();
    archives();
    classify();
    designerSeeds();
    schema();
    legacyFile();
    legacyConvert();
    // This installs program-wide list and transaction services and a current user, and of these it
    // resets only the current store and document. The functions after it run with the others still
    // in place.
    lxf();
    pfdata();
    manifest();
    tfxml();
    timerRecords();
    return 0;
}

/*
 * Turns the stored settings record into a structure and back, and fetches it from the print data
 * store. One set of visit templates lists the fields in stored order and is run with either a
 * Writer or a Reader, so both directions share a single layout. ReadStoredSetup checks the size
 * and byte order before any field is read, then converts or refuses by version. FetchStoredSetup
 * adds the side effects: the warning, the deletion and the restored page format.
 */
#include "printing/engine/StoredSetup.h"

#include "core/base/Messages.h"
#include "printing/engine/PrintMgr.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr int kBaseInfoOffset = 4;
constexpr int kPrinterInfoOffset = 774;
// The old settings start at 4 and take 215 bytes, ending at 219; the current ones start at 774 and
// take 58, ending at 832. A changed size stops the build here.
static_assert(kBaseInfoOffset + kPrInfoTypeSize == 219, "the padding byte follows the old settings at 219");
static_assert(kPrinterInfoOffset + kPrInfoRev2Size == kDiskInfoSize, "the current settings end the record");

// Visits every field in stored order with its width; the cursor checks each offset the record table gives.
template <class Io>
void visitRev2(Io& io, PR_INFO_TYPE_REV2& r) {
    // Four bytes are still passed over, so bits lands at 778. The fields are packed without
    // alignment, which puts dataFont at the odd offset 781; this is why they are visited one by
    // one and the structure is not copied whole.
    io.skip(4); // the page format reference: meaningless in a stored record
    io.at(kPrinterInfoOffset + 4);
    io.u8(r.bits);
    io.u16(r.CW9Padding);
    io.u16(r.dataFont);
    io.u16(r.addressFont);
    io.u8(r.anotherPadByte1);
    io.at(kPrinterInfoOffset + 12);
    io.u8(r.doc);
    io.u8(r.anotherPadByte2);
    io.u16(r.subDoc);
    io.u16(r.subSubDoc);
    io.at(kPrinterInfoOffset + 18);
    io.color(r.dataColor);
    io.color(r.addressColor);
    io.at(kPrinterInfoOffset + 30);
    io.u8(r.kind);
    io.u8(r.anotherPadByte3);
    io.u16(r.num);
    io.at(kPrinterInfoOffset + 34);
    io.u16(r.titleFont);
    io.u16(r.labelFont);
    io.u16(r.footerFont);
    io.at(kPrinterInfoOffset + 40);
    io.color(r.titleColor);
    io.color(r.labelColor);
    io.color(r.footerColor);
}

// Starts at offset 4, where visitDisk stands after the two leading 16-bit fields. The two arrays
// take 185 bytes, which leads to the check at 189.
template <class Io>
void visitBase(Io& io, PR_INFO_TYPE& b) {
    io.bytes(b.devInfo, sizeof b.devInfo);
    io.bytes(b.PrtDevName, sizeof b.PrtDevName);
    io.at(189);
    io.u8(b.bits);
    io.u16(b.defFont);
    io.u16(b.altFont);
    io.u8(b.feedType);
    io.u8(b.doc);
    io.at(196);
    io.u16(b.subDoc);
    io.u16(b.subSubDoc);
    io.color(b.defColor);
    io.color(b.altColor);
    io.at(212);
    io.u8(b.kind);
    io.u16(b.num);
    io.u32(b.CW9Padding);
}

// The order of calls is the file format: adding, removing or swapping one shifts every later field
// and makes existing records unreadable. The offset checks catch a shift in debug builds only, as
// Q_ASSERT does nothing in release builds.
template <class Io>
void visitDisk(Io& io, PR_DISK_INFO_TYPE& r) {
    io.u16(r.vernum);
    io.u16(r.BC4Padding);
    visitBase(io, r.BaseInfo);
    io.at(219);
    io.u8(r.anotherPadByte);
    io.u8(r.partial_mode);
    io.u8(r.ToNudge);
    for (int16_t* n : {&r.hNudge1, &r.vNudge1, &r.hNudge2, &r.vNudge2, &r.hNudge3, &r.vNudge3})
        io.u16(*n);
    io.at(234);
    for (int32_t* m : {&r.lm, &r.rm, &r.tm, &r.bm})
        io.u32(*m);
    io.at(250);
    io.u16(r.hNudge);
    io.u16(r.vNudge);
    io.at(254);
    io.bytes(r.arts[0].name, sizeof r.arts[0].name);
    io.bytes(r.arts[1].name, sizeof r.arts[1].name);
    io.at(766);
    io.u8(r.PrintCoName);
    io.u8(r.PrintLogo);
    io.u16(r.devInfoCode);
    io.u16(r.devInfoSize);
    io.u16(r.firstSpecial);
    io.at(kPrinterInfoOffset);
    visitRev2(io, r.printerInfo);
    io.at(kDiskInfoSize);
}

class Writer {
public:
    // The buffer has its full size and is zeroed from the start, so skipped bytes are stored as
    // zeros. The put and byte calls do not check bounds; they rely on the visitor ending at
    // kDiskInfoSize.
    Writer() : out(kDiskInfoSize, '\0') {}
    template <class T>
    void put(T v) {
        qToLittleEndian(v, out.data() + pos);
        pos += int(sizeof(T));
    }
    void u8(uint8_t v) { out[pos++] = char(v); }
    void u16(uint16_t v) { put(v); }
    void u16(int16_t v) { put(v); }
    void u32(uint32_t v) { put(v); }
    void u32(int32_t v) { put(v); }
    void color(const RGBColor& c) {
        put(c.red);
        put(c.green);
        put(c.blue);
    }
    void bytes(const void* p, size_t n) {
        std::memcpy(out.data() + pos, p, n);
        pos += int(n);
    }
    void skip(int n) { pos += n; }
    void at(int offset) { Q_ASSERT(pos == offset); }
    QByteArray out;
    int pos = 0;
};

class Reader {
public:
    // Keeps a reference to the bytes, which must outlive the reader, and does not check bounds, so
    // the caller has to verify the size first.
    Reader(const QByteArray& b, bool big) : in(b), big(big) {}
    template <class T>
    void get(T& v) {
        const char* p = in.constData() + pos;
        v = big ? qFromBigEndian<T>(p) : qFromLittleEndian<T>(p);
        pos += int(sizeof(T));
    }
    void u8(uint8_t& v) { v = uint8_t(in[pos++]); }
    void u16(uint16_t& v) { get(v); }
    // Signed and unsigned fields need their own overloads, because a reference to one type cannot
    // bind to a field of the other.
    void u16(int16_t& v) { get(v); }
    void u32(uint32_t& v) { get(v); }
    void u32(int32_t& v) { get(v); }
    void color(RGBColor& c) {
        get(c.red);
        get(c.green);
        get(c.blue);
    }
    // Arrays are copied as they stand; only the multi-byte numbers depend on the byte order.
    void bytes(void* p, size_t n) {
        std::memcpy(p, in.constData() + pos, n);
        pos += int(n);
    }
    void skip(int n) { pos += n; }
    void at(int offset) { Q_ASSERT(pos == offset); }
    const QByteArray& in;
    bool big;
    int pos = 0;
};

// Versions 10 to 16 keep their settings in the old part; the current part is built from it.
void convertOldRecord(PR_DISK_INFO_TYPE& r) {
    // The version steps add up: a version 10 record passes through all of them, a version 16
    // record through none. They correct the old part first, because the current part is copied
    // from it below. vernum keeps its old value.
    PR_INFO_TYPE& b = r.BaseInfo;
    const int v = r.vernum;
    if (v <= 10) {
        r.devInfoCode = 0;
        r.devInfoSize = 0;
    }
    if (v <= 11)
        r.firstSpecial = 0;
    if (v <= 12 && (b.doc == kTagCheck || b.doc == kTagPayCheck))
        b.subSubDoc = 0;
    if (v <= 14) {
        b.altColor = RGBColor{};
        r.firstSpecial = 0;
    }
    if (v <= 15)
        b.bits &= uint8_t(~PR_INFO_TYPE::kFitToPage);
    PR_INFO_TYPE_REV2& p = r.printerInfo;
    p.dataFont = p.labelFont = p.footerFont = b.defFont;
    p.addressFont = p.titleFont = b.altFont;
    // The low two bits keep their places, but the other flags move, so they are mapped one by one:
    // old 0x10 is landscape, while new 0x10 is fit to page. Old bits 0x14 (fit to page and
    // landscape) become 0xB0, with the page-fed bit set for every old record.
    uint8_t bits = uint8_t(b.bits & 0x03) | PR_INFO_TYPE_REV2::kIsPageFed;
    if (b.bits & PR_INFO_TYPE::kFitToPage)
        bits |= PR_INFO_TYPE_REV2::kFitToPage;
    if (b.bits & PR_INFO_TYPE::kIsLandscape)
        bits |= PR_INFO_TYPE_REV2::kIsLandscape;
    if (b.bits & PR_INFO_TYPE::kDraftMode)
        bits |= PR_INFO_TYPE_REV2::kDraftMode;
    p.bits = bits;
    p.doc = b.doc;
    p.subDoc = b.subDoc;
    p.subSubDoc = b.subSubDoc;
    p.kind = b.kind;
    p.num = b.num;
    p.dataColor = p.labelColor = p.footerColor = b.defColor;
    p.addressColor = p.titleColor = b.altColor;
}

} // namespace

QString ARTWORK::text() const {
    // The search is bounded because a name read from a record may fill all 256 bytes without a
    // terminating zero.
    const void* nul = std::memchr(name, 0, sizeof name);
    return QString::fromUtf8(name, nul ? static_cast<const char*>(nul) - name : qsizetype(sizeof name));
}

void ARTWORK::setText(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    qsizetype n = std::min<qsizetype>(utf8.size(), sizeof name - 1);
    // Steps back while the cut would fall inside a UTF-8 character. With 254 ASCII bytes and a
    // two-byte character, n starts at 255, finds the second half there and drops to 254, so the
    // whole character is left out.
    while (n > 0 && n < utf8.size() && (uint8_t(utf8[n]) & 0xC0) == 0x80)
        --n;
    // Clearing the whole array ends the text with a zero and keeps the tail of a longer earlier
    // name out of the stored record.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, utf8.constData(), size_t(n));
}

// vernum is written as the caller left it, and the page format is not part of the output.
QByteArray SerializeDiskInfo(const PR_DISK_INFO_TYPE& record) {
    Writer w;
    visitDisk(w, const_cast<PR_DISK_INFO_TYPE&>(record)); // the writer only reads the fields
    return w.out;
}

StoredSetupRead ReadStoredSetup(const QByteArray& bytes, int32_t byteOrder) {
    StoredSetupRead result;
    // Must come before the reader is built, since its cursor runs through all 832 bytes unchecked.
    if (bytes.size() != kDiskInfoSize) {
        result.refusal = SetupRefusal::WrongSize;
        return result;
    }
    // An unknown byte order is accepted and read as little-endian; only a tag outside the three
    // known values is refused.
    if (byteOrder != kByteOrderUnknown && byteOrder != kByteOrderLittle && byteOrder != kByteOrderBig) {
        result.refusal = SetupRefusal::UnknownByteOrder;
        return result;
    }
    PR_DISK_INFO_TYPE r;
    Reader reader(bytes, byteOrder == kByteOrderBig);
    visitDisk(reader, r);
    r.printerInfo.pageFormat.reset();
    // Converted records return here, so wantsPageFormat stays false for them even when devInfoSize
    // is not zero.
    if (r.vernum >= 10 && r.vernum <= 16) {
        convertOldRecord(r);
        result.record = r;
        return result;
    }
    if (r.vernum != 20 && r.vernum != kDiskInfoVersion) {
        result.refusal = SetupRefusal::UnknownVersion;
        return result;
    }
    // In version 20 the title, label and footer settings are not taken from the record: their
    // fonts become 0 and their colours follow the data colour.
    if (r.vernum == 20) {
        PR_INFO_TYPE_REV2& p = r.printerInfo;
        p.titleFont = p.labelFont = p.footerFont = 0;
        p.titleColor = p.labelColor = p.footerColor = p.dataColor;
    }
    if (r.printerInfo.doc < 1 || r.printerInfo.doc > 34) {
        result.refusal = SetupRefusal::InvalidDocument;
        return result;
    }
    result.wantsPageFormat = r.devInfoSize != 0;
    result.record = r;
    return result;
}

QString InvalidSetupWarning() {
    return QStringLiteral(
        "Your saved print settings are invalid and cannot be used. They will be reset to defaults.");
}

bool FetchStoredSetup(uint16_t code, PR_DISK_INFO_TYPE* out) {
    const std::optional<BLOB> blob = ReadPrintData(kPrintDataPrinter, code);
    if (!blob)
        return false;
    const StoredSetupRead read = ReadStoredSetup(blob->data(), blob->byteOrder());
    // Only an invalid document deletes the stored record. The other refusals return false below
    // without a message and leave the data in the store.
    if (read.refusal == SetupRefusal::InvalidDocument) {
        TFWarnMsg(InvalidSetupWarning());
        DeletePrintData(kPrintDataPrinter, code);
        return false;
    }
    if (!read.record)
        return false;
    // Print settings already in place win over the stored format. A missing format, a length other
    // than devInfoSize or a failed unflatten is passed over, and the record itself still counts as
    // fetched.
    if (read.wantsPageFormat && gPrintMgr && !gPrintMgr->nsPrintInfo) {
        const std::optional<BLOB> format = ReadPrintData(kPrintDataPageFormat, code);
        if (format && format->length() == read.record->devInfoSize)
            if (std::optional<PageFormat> f = UnflattenPageFormat(format->data()))
                gPrintMgr->nsPrintInfo = *f;
    }
    // A null out is allowed: the caller then learns only whether a usable record exists, though
    // the page format may have been restored.
    if (out)
        *out = *read.record;
    return true;
}

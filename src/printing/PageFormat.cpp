/*
 * Turns a PageFormat into a compact little-endian byte record and back. Writer and Reader mirror
 * each other, and the two functions must handle the fields in the same order: version, size id,
 * width and height, orientation, margins, scale, then the printer name behind its length byte.
 * Reading is strict: a short record, a value out of range or bytes left over give no format at all
 * rather than a partly filled one.
 */
#include "printing/PageFormat.h"

#include <QSizeF>
#include <QtEndian>

#include <cmath>

namespace {

// The reader accepts exactly this number, so raising it makes records written earlier unreadable.
constexpr uint16_t kPageFormatVersion = 1;
constexpr double kMaxPagePoints = 14400; // 200 inches
// The largest length that the single byte before the name can hold.
constexpr int kMaxNameBytes = 255;

class Writer {
public:
    void u8(uint8_t v) { out.append(char(v)); }
    void u16(uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    void i32(int32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    // Points kept to 1/100 point.
    void points(double v) { i32(int32_t(std::lround(v * 100))); }
    QByteArray out;
};

class Reader {
public:
    // Keeps a reference, so the byte array must outlive the reader.
    explicit Reader(const QByteArray& b) : bytes(b) {}
    bool u8(uint8_t& v) {
        if (!need(1))
            return false;
        v = uint8_t(bytes[pos++]);
        return true;
    }
    bool u16(uint16_t& v) {
        if (!need(2))
            return false;
        v = qFromLittleEndian<uint16_t>(bytes.constData() + pos);
        pos += 2;
        return true;
    }
    bool i32(int32_t& v) {
        if (!need(4))
            return false;
        v = qFromLittleEndian<int32_t>(bytes.constData() + pos);
        pos += 4;
        return true;
    }
    bool points(double& v, double lo, double hi) {
        int32_t raw = 0;
        if (!i32(raw))
            return false;
        // A stored 59528 reads as 595.28 points. The value is set even when the range check then
        // fails.
        v = raw / 100.0;
        return v >= lo && v <= hi;
    }
    // Checked before each read; pos moves only after a check has passed.
    bool need(qsizetype n) const { return pos + n <= bytes.size(); }
    const QByteArray& bytes;
    qsizetype pos = 0;
};

} // namespace

QByteArray FlattenPageFormat(const PageFormat& format) {
    Writer w;
    w.u16(kPageFormatVersion);
    const QPageSize size = format.layout.pageSize();
    const QPageSize::PageSizeId id = size.id();
    w.u16(uint16_t(id));
    // Width and height are written for every size, though reading uses them only for a custom one.
    const QSizeF pt = size.size(QPageSize::Point);
    w.points(pt.width());
    w.points(pt.height());
    w.u8(format.layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    const QMarginsF m = format.layout.margins(QPageLayout::Point);
    w.points(m.left());
    w.points(m.top());
    w.points(m.right());
    w.points(m.bottom());
    w.i32(format.scalePercent);
    QByteArray name = format.printerName.toUtf8();
    if (name.size() > kMaxNameBytes) {
        qsizetype n = kMaxNameBytes;
        // Steps back over UTF-8 continuation bytes so the cut falls between characters. If a
        // two-byte letter fills bytes 254 and 255, n drops to 254 and the whole letter goes.
        while (n > 0 && (uint8_t(name[n]) & 0xC0) == 0x80)
            --n;
        name.truncate(n);
    }
    w.u8(uint8_t(name.size()));
    w.out.append(name);
    return w.out;
}

std::optional<PageFormat> UnflattenPageFormat(const QByteArray& bytes) {
    Reader r(bytes);
    uint16_t version = 0, sizeId = 0;
    uint8_t landscape = 0, nameLength = 0;
    double width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
    int32_t scale = 0;
    if (!r.u16(version) || version != kPageFormatVersion)
        return std::nullopt;
    // Checked before the number is cast to a page size id below.
    if (!r.u16(sizeId) || sizeId > QPageSize::LastPageSize)
        return std::nullopt;
    if (!r.points(width, 1, kMaxPagePoints) || !r.points(height, 1, kMaxPagePoints))
        return std::nullopt;
    if (!r.u8(landscape) || landscape > 1)
        return std::nullopt;
    for (double* margin : {&left, &top, &right, &bottom})
        if (!r.points(*margin, 0, kMaxPagePoints))
            return std::nullopt;
    if (!r.i32(scale) || scale < 1 || scale > 1000)
        return std::nullopt;
    if (!r.u8(nameLength) || !r.need(nameLength))
        return std::nullopt;
    const QByteArray name = bytes.mid(r.pos, nameLength);
    r.pos += nameLength;
    if (r.pos != bytes.size())
        return std::nullopt;
    const QString printerName = QString::fromUtf8(name);
    // A bad byte decodes to the replacement character, which encodes differently, so the round
    // trip no longer matches.
    if (printerName.toUtf8() != name) // not valid UTF-8
        return std::nullopt;
    const QPageSize pageSize = sizeId == QPageSize::Custom
                                   ? QPageSize(QSizeF(width, height), QPageSize::Point)
                                   : QPageSize(QPageSize::PageSizeId(sizeId));
    QSizeF pagePoints = pageSize.size(QPageSize::Point);
    // Margins apply to the page as turned. On 612 by 792 landscape, left 400 plus right 300 fits
    // the width of 792, though it would not fit 612. Margins that use up the whole page are
    // refused too.
    if (landscape)
        pagePoints.transpose();
    if (left + right >= pagePoints.width() || top + bottom >= pagePoints.height())
        return std::nullopt;
    PageFormat f;
    f.layout = QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(left, top, right, bottom), QPageLayout::Point);
    f.printerName = printerName;
    f.scalePercent = scale;
    return f;
}

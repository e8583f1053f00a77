/*
 * Turns a PageFormat into a compact byte record and back, and builds one from a keyed archive of
 * print settings. The record's writer and reader must agree field by field in order and width,
 * since nothing in the bytes names a field. The two readers treat bad input differently: a record
 * with one bad field is refused whole, while an archive drops the bad attribute and goes on with
 * defaults. Both end by measuring the margins against the page as turned by its orientation.
 */
#include "printing/engine/PageFormat.h"

#include "platform/PropertyList.h"

#include <QRegularExpression>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// UnflattenPageFormat refuses any other number, so a change to the record's layout needs a new
// value here, and records already stored then read as none unless the reader also learns the old
// form.
constexpr uint16_t kPageFormatVersion = 1;
constexpr double kMaxPagePoints = 14400; // 200 inches
// The largest length the one-byte prefix before the name can hold.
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

// Keeps a reference, so the byte array must outlive the reader. A read that runs out of bytes
// leaves both the position and the target untouched.
class Reader {
public:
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
    // Undoes the writer's scaling, so a stored 61200 reads as 612 points. The target is set and
    // the position moved even when the range check fails, so a caller must give up on false.
    bool points(double& v, double lo, double hi) {
        int32_t raw = 0;
        if (!i32(raw))
            return false;
        v = raw / 100.0;
        return v >= lo && v <= hi;
    }
    bool need(qsizetype n) const { return pos + n <= bytes.size(); }
    const QByteArray& bytes;
    qsizetype pos = 0;
};

} // namespace

// Writes 34 fixed bytes, then 0 to 255 bytes of printer name. Values go out without range checks;
// those are made on reading.
QByteArray FlattenPageFormat(const PageFormat& format) {
    Writer w;
    w.u16(kPageFormatVersion);
    const QPageSize size = format.layout.pageSize();
    const QPageSize::PageSizeId id = size.id();
    w.u16(uint16_t(id));
    // The size is that of the upright paper; orientation is stored apart. It is written for named
    // sizes too, though the reader uses it only for a custom one.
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
        // Cuts on a character boundary, as half a character would make the reader refuse the
        // record. Continuation bytes have 10 as their top bits, so the cut moves back to the
        // character's first byte. A three-byte character at bytes 254 to 256 gives n = 254 and is
        // dropped whole.
        qsizetype n = kMaxNameBytes;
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
    // Leftover bytes mean the record is not one of ours, so the length must match exactly.
    if (r.pos != bytes.size())
        return std::nullopt;
    const QString printerName = QString::fromUtf8(name);
    if (printerName.toUtf8() != name) // not valid UTF-8
        return std::nullopt;
    // For a named size the dimensions come from Qt's table; the stored width and height have only
    // been range-checked.
    const QPageSize pageSize = sizeId == QPageSize::Custom
                                   ? QPageSize(QSizeF(width, height), QPageSize::Point)
                                   : QPageSize(QPageSize::PageSizeId(sizeId));
    // Margins belong to the turned page. Letter on its side is 792 by 612, so top and bottom
    // together must stay under 612.
    QSizeF pagePoints = pageSize.size(QPageSize::Point);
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

namespace {

// The objects of a keyed archive, reached by reference only; anything out of range reads as nothing.
class ArchiveObjects {
public:
    explicit ArchiveObjects(const QVariantMap& archive)
        : objects_(archive.value(QStringLiteral("$objects")).toList()) {}
    // A reference is a map whose single entry is the index. Index 0 is the archive format's null
    // object and reads as nothing, like a malformed reference. Only one step is followed, so
    // objects that refer to each other cannot cause a loop.
    QVariant at(const QVariant& reference) const {
        const QVariantMap r = reference.toMap();
        bool ok = false;
        const qint64 i = r.size() == 1 ? r.value(QStringLiteral("CF$UID")).toLongLong(&ok) : 0;
        return ok && i > 0 && i < objects_.size() ? objects_[i] : QVariant();
    }
    QString className(const QVariantMap& object) const {
        return at(object.value(QStringLiteral("$class")))
            .toMap()
            .value(QStringLiteral("$classname"))
            .toString();
    }

private:
    QVariantList objects_;
};

// The type is tested first because QVariant would also convert strings and booleans to a number.
// Both limits are inclusive.
std::optional<double> number(const QVariant& v, double low, double high) {
    if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Double)
        return std::nullopt;
    const double d = v.toDouble();
    return std::isfinite(d) && d >= low && d <= high ? std::optional<double>(d) : std::nullopt;
}

// "{612, 792}" as a size value writes it.
std::optional<QSizeF> paperSize(const ArchiveObjects& objects, const QVariant& value) {
    const QVariantMap v = value.toMap();
    if (objects.className(v) != QLatin1String("NSValue"))
        return std::nullopt;
    static const QRegularExpression pair(
        QStringLiteral(R"(^\{\s*([0-9]+(?:\.[0-9]+)?)\s*,\s*([0-9]+(?:\.[0-9]+)?)\s*\}$)"));
    const QRegularExpressionMatch m =
        pair.match(objects.at(v.value(QStringLiteral("NS.sizeval"))).toString());
    if (!m.hasMatch())
        return std::nullopt;
    const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
    // From a small label to a long banner.
    if (w < 72 || h < 72 || w > 14400 || h > 14400)
        return std::nullopt;
    return QSizeF(w, h);
}

// The match is exact and case-sensitive; an unknown name counts as no name given.
std::optional<QPageSize::PageSizeId> namedPaper(const QString& name) {
    static const std::pair<const char*, QPageSize::PageSizeId> names[] = {
        {"na-letter", QPageSize::Letter}, {"Letter", QPageSize::Letter}, {"na-legal", QPageSize::Legal},
        {"Legal", QPageSize::Legal},      {"iso-a4", QPageSize::A4},     {"A4", QPageSize::A4},
        {"iso-a5", QPageSize::A5},        {"A5", QPageSize::A5},         {"executive", QPageSize::Executive}};
    for (const auto& [text, id] : names)
        if (name == QLatin1String(text))
            return id;
    return std::nullopt;
}

} // namespace

std::optional<PageFormat> ReadPrintInfoArchive(const QByteArray& data) {
    constexpr qsizetype kMaxArchive = 1024 * 1024;
    constexpr qsizetype kMaxAttributes = 256;
    if (data.isEmpty() || data.size() > kMaxArchive)
        return std::nullopt;
    const QVariantMap archive = ReadAnyPropertyList(data).toMap();
    if (archive.value(QStringLiteral("$archiver")).toString() != QLatin1String("NSKeyedArchiver"))
        return std::nullopt;
    const ArchiveObjects objects(archive);
    const QVariantMap root =
        objects.at(archive.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root"))).toMap();
    if (objects.className(root) != QLatin1String("NSPrintInfo"))
        return std::nullopt;
    const QVariantMap attributes = objects.at(root.value(QStringLiteral("NSAttributes"))).toMap();
    const QString kind = objects.className(attributes);
    if (kind != QLatin1String("NSDictionary") && kind != QLatin1String("NSMutableDictionary"))
        return std::nullopt;
    const QVariantList keys = attributes.value(QStringLiteral("NS.keys")).toList();
    const QVariantList values = attributes.value(QStringLiteral("NS.objects")).toList();
    // Keys and values are parallel lists paired by index, so unequal lengths make the dictionary
    // unusable.
    if (keys.size() != values.size() || keys.size() > kMaxAttributes)
        return std::nullopt;
    std::optional<QSizeF> size;
    std::optional<QPageSize::PageSizeId> named;
    std::optional<bool> landscape;
    std::optional<double> scale, margins[4];
    static const char* const kMargins[4] = {"NSLeftMargin", "NSTopMargin", "NSRightMargin", "NSBottomMargin"};
    // When a key repeats, the later entry wins, and a bad later value clears the earlier one.
    // Orientation differs: it changes only on a valid value.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString key = objects.at(keys[i]).toString();
        const QVariant value = objects.at(values[i]);
        if (key == QLatin1String("NSPaperSize")) {
            size = paperSize(objects, value);
        } else if (key == QLatin1String("NSPaperName")) {
            named = namedPaper(value.toString());
        } else if (key == QLatin1String("NSOrientation")) {
            // The range alone would let 0.5 through, hence the exact comparison.
            if (const std::optional<double> o = number(value, 0, 1); o && (*o == 0 || *o == 1))
                landscape = *o == 1;
        } else if (key == QLatin1String("NSScalingFactor")) {
            scale = number(value, 0.01, 10);
        } else {
            for (int m = 0; m < 4; ++m)
                if (key == QLatin1String(kMargins[m]))
                    margins[m] = number(value, 0, 7200);
        }
    }
    // Refused values count as absent here. Without this test an archive with nothing usable would
    // pass as a plain default format.
    if (!size && !named && !landscape && !scale && !margins[0] && !margins[1] && !margins[2] && !margins[3])
        return std::nullopt;
    PageFormat f;
    // The size names the paper; a known name stands in when no size is given.
    QPageSize page = f.layout.pageSize();
    // Fuzzy matching gives a size close to a standard one that standard's id, so 612 by 792
    // becomes Letter rather than a custom size.
    if (size)
        page = QPageSize(*size, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    else if (named)
        page = QPageSize(*named);
    const bool across = landscape.value_or(false);
    QSizeF points = page.size(QPageSize::Point);
    if (across)
        points.transpose();
    const QMarginsF standard = f.layout.margins(QPageLayout::Point);
    // Each missing side takes its own default of 18 points, but the test below replaces all four
    // together: left 300 and right 312 fill a page 612 wide, so every side returns to 18.
    QMarginsF m(margins[0].value_or(standard.left()), margins[1].value_or(standard.top()),
                margins[2].value_or(standard.right()), margins[3].value_or(standard.bottom()));
    // Margins that leave no page keep the standard ones.
    if (m.left() + m.right() >= points.width() || m.top() + m.bottom() >= points.height())
        m = standard;
    f.layout =
        QPageLayout(page, across ? QPageLayout::Landscape : QPageLayout::Portrait, m, QPageLayout::Point);
    // A factor of 0.75 becomes 75 percent. The limits equal those UnflattenPageFormat accepts, so
    // the scale survives being stored.
    if (scale)
        f.scalePercent = std::clamp(int32_t(std::lround(*scale * 100)), 1, 1000);
    return f;
}

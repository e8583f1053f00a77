#include "printing/engine/PrintGeneric.h"

#include "app/document/FormwrightServer.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "platform/LocalLink.h"
#include "platform/PropertyList.h"
#include "printing/engine/PageFormat.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintRecords.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransType.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int kHeaderBytes = 48;
constexpr int kFieldBytes = 76;
constexpr int kTableBytes = 40;
constexpr int kPairBytes = 2 * kFieldBytes;
constexpr int kPointUnits = 500;

QString key(const char* k) {
    return QString::fromLatin1(k);
}

template <typename T>
void put(QByteArray& b, int at, T v) {
    qToLittleEndian<T>(v, b.data() + at);
}

void writeField(QByteArray& b, int at, const CFField& f, int16_t textOffset) {
    put<uint16_t>(b, at, f.fieldID);
    put<int32_t>(b, at + 4, f.x);
    put<int32_t>(b, at + 8, f.y);
    put<int32_t>(b, at + 12, f.width);
    put<int32_t>(b, at + 16, f.height);
    put<int16_t>(b, at + 20, f.hJust);
    put<int32_t>(b, at + 24, f.vJust);
    put<int32_t>(b, at + 28, f.type);
    put<int32_t>(b, at + 32, f.pages);
    put<int32_t>(b, at + 36, f.fontKind);
    put<int16_t>(b, at + 40, f.fontIndex);
    for (int i = 0; i < 6; ++i)
        b[at + 42 + i] = char(f.flags[size_t(i)]);
    put<int16_t>(b, at + 48, f.border);
    put<int16_t>(b, at + 50, textOffset);
    for (int i = 0; i < 3; ++i) {
        put<uint16_t>(b, at + 60 + 2 * i, f.fillColor[size_t(i)]);
        put<uint16_t>(b, at + 66 + 2 * i, f.strokeColor[size_t(i)]);
    }
    put<int16_t>(b, at + 72, f.imageIndex);
    b[at + 74] = char(f.startLowerLeft);
    b[at + 75] = char(f.afterTable);
}

bool isTable(const QVariantMap& g) {
    return g.contains(key("TableLabels")) && g.value(key("FieldID")).toLongLong() == 0;
}

// Archives already read, by their bytes: a template's graphics, texts and colours are read again at every
// job that prints it. Emptied when another template is read, so it holds one template's archives.
QHash<QByteArray, QVariant>& keptArchives() {
    static QHash<QByteArray, QVariant> kept;
    return kept;
}

QVariant unarchived(const QByteArray& bytes) {
    constexpr qsizetype kMaxKept = 4096;
    QHash<QByteArray, QVariant>& kept = keptArchives();
    if (const auto found = kept.constFind(bytes); found != kept.cend())
        return found.value();
    if (kept.size() >= kMaxKept)
        kept.clear();
    // The designer writes texts, fonts and colours as their own classes; they read as key maps.
    static const QStringList valueClasses = CocoaValueClasses();
    return kept.insert(bytes, UnarchivedObjectWith(bytes, valueClasses)).value();
}

// A template's property list, kept for the last template text read: a print registers its template for
// every job it starts, and a page-by-page print starts one for every page.
QVariantMap templatePlist(const QString& xml) {
    static QString keptXml;
    static QVariantMap kept;
    if (xml.isEmpty())
        return {};
    if (xml != keptXml) {
        keptArchives().clear();
        kept = ReadPropertyList(xml.toUtf8()).toMap();
        keptXml = xml;
    }
    return kept;
}

QVariantList unarchivedList(const QVariant& value) {
    return unarchived(value.toByteArray()).toList();
}

// "x,y" as two whole points.
std::pair<int32_t, int32_t> pointPair(const QVariant& v) {
    const QStringList parts = v.toString().split(QLatin1Char(','));
    if (parts.size() != 2)
        return {0, 0};
    auto one = [](const QString& s) {
        const double d = s.trimmed().toDouble();
        return std::isfinite(d) && std::fabs(d) < 1e6 ? int32_t(d) : 0;
    };
    return {one(parts[0]), one(parts[1])};
}

struct TextContents {
    QString text;
    QString family;
    double size = 0;
    bool bold = false, italic = false, condensed = false, expanded = false;
};

// The attributed string of "TextContents": its text and its font, taking only those keys.
std::optional<TextContents> textContents(const QVariant& value) {
    const QVariant root = value.typeId() == QMetaType::QByteArray ? unarchived(value.toByteArray()) : value;
    TextContents t;
    if (root.typeId() == QMetaType::QString) {
        t.text = root.toString();
        return t;
    }
    const QVariantMap m = root.toMap();
    if (m.isEmpty())
        return std::nullopt;
    t.text = m.value(key("NSString")).toString();
    const QVariantMap font = m.value(key("NSAttributes")).toMap().value(key("NSFont")).toMap();
    const QString name = font.value(key("NSName")).toString();
    t.family = font.value(key("NSFamily"), name.section(QLatin1Char('-'), 0, 0)).toString();
    t.size = font.value(key("NSSize")).toDouble();
    if (!std::isfinite(t.size) || t.size < 0 || t.size > 1000)
        t.size = 0;
    const QString traits = name.section(QLatin1Char('-'), 1);
    t.bold = traits.contains(QLatin1String("Bold"));
    t.italic = traits.contains(QLatin1String("Italic")) || traits.contains(QLatin1String("Oblique"));
    t.condensed = traits.contains(QLatin1String("Condensed"));
    t.expanded = traits.contains(QLatin1String("Expanded"));
    return t;
}

int dataType(const QString& text) {
    static const char* const names[] = {"DT_BALANCE", "DT_PERCENTAGE", "DT_QUANTITY", "DT_STRING", "DT_DATE",
                                        "DT_LOGO",    "DT_LABEL",      "DT_IMAGE",    "DT_LINE"};
    for (int i = 0; i < 9; ++i)
        if (text == QLatin1String(names[i]))
            return i;
    return 6;
}

// Writes one image of a job: created fresh and private.
bool writeImage(const QString& path, const QByteArray& data) {
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) {
            ::close(fd);
            ::unlink(name.constData());
            return false;
        }
        done += n;
    }
    return ::close(fd) == 0;
}

} // namespace

uint32_t PackedColour(const std::array<uint16_t, 3>& rgb) {
    if (rgb == std::array<uint16_t, 3>{0xFFF2, 0xFFE0, 0xFFD4})
        return kPackedTransparentWhite;
    return uint32_t(rgb[0] >> 8) << 16 | uint32_t(rgb[1] >> 8) << 8 | uint32_t(rgb[2] >> 8);
}

std::optional<QByteArray> CustomPrintRecord::bytes() const {
    const qsizetype fixed = kHeaderBytes + kFieldBytes * qsizetype(fields.size()) +
                            kTableBytes * qsizetype(tables.size()) + kPairBytes * qsizetype(pairs.size());
    qsizetype strings = 0;
    for (const CFField& f : fields)
        strings += f.text ? f.text->size() + 1 : 0;
    for (const auto& [label, data] : pairs)
        strings += (label.text ? label.text->size() + 1 : 0) + (data.text ? data.text->size() + 1 : 0);
    if (fixed + strings > 0xFFFF)
        return std::nullopt;
    QByteArray b(fixed + strings, '\0');
    put<int32_t>(b, 0, 3);
    put<int16_t>(b, 4, 1);
    put<int32_t>(b, 8, int32_t(fields.size()));
    put<int16_t>(b, 12, kHeaderBytes);
    put<int32_t>(b, 16, int32_t(tables.size()));
    const int tableStart = kHeaderBytes + kFieldBytes * int(fields.size());
    const int pairStart = tableStart + kTableBytes * int(tables.size());
    put<int16_t>(b, 20, tables.empty() ? int16_t(-1) : int16_t(tableStart));
    b[22] = 1;
    put<int32_t>(b, 24, 1500);
    put<int32_t>(b, 28, 1000);
    put<int16_t>(b, 32, keyField);
    put<int32_t>(b, 36, orientation);
    b[40] = char(formFlag ? 1 : 0);
    put<int32_t>(b, 44, pointerLineScale);
    int text = int(fixed);
    auto place = [&](const CFField& f) -> int16_t {
        if (!f.text)
            return -1;
        const int at = text;
        std::memcpy(b.data() + at, f.text->constData(), size_t(f.text->size()));
        text += int(f.text->size()) + 1;
        return int16_t(at);
    };
    for (size_t i = 0; i < fields.size(); ++i)
        writeField(b, kHeaderBytes + kFieldBytes * int(i), fields[i], place(fields[i]));
    for (size_t i = 0; i < tables.size(); ++i) {
        const CFTable& t = tables[i];
        const int at = tableStart + kTableBytes * int(i);
        put<int32_t>(b, at, t.x);
        put<int32_t>(b, at + 4, t.y);
        put<int32_t>(b, at + 8, t.width);
        put<int32_t>(b, at + 12, t.height);
        put<int32_t>(b, at + 16, t.pages);
        put<int16_t>(b, at + 20, t.border);
        put<uint32_t>(b, at + 24, t.fill);
        put<uint32_t>(b, at + 28, t.stroke);
        put<int32_t>(b, at + 32, t.columns);
        put<uint16_t>(b, at + 36, uint16_t(pairStart + kPairBytes * t.firstPair));
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int at = pairStart + kPairBytes * int(i);
        writeField(b, at, pairs[i].first, place(pairs[i].first));
        writeField(b, at + kFieldBytes, pairs[i].second, place(pairs[i].second));
    }
    return b;
}

std::optional<PrintLayout> ParsePrintLayout(const QByteArray& bytes) {
    constexpr int kLine = 36;
    if (bytes.size() < kLine)
        return std::nullopt;
    auto word = [&](int at) {
        int16_t v;
        std::memcpy(&v, bytes.constData() + at, 2);
        return v;
    };
    PrintLayout layout;
    layout.count = word(0);
    layout.keyField = word(2);
    layout.flag = word(4);
    for (int at = kLine; at + kLine <= bytes.size() && int(layout.lines.size()) < layout.count; at += kLine) {
        if (word(at) == -1 && word(at + 34) == -1)
            break; // the end line
        PrintGenericRes r;
        r.fieldID = word(at);
        r.x = word(at + 2);
        r.y = word(at + 4);
        r.width = word(at + 6);
        r.height = word(at + 8);
        r.hJust = word(at + 10);
        r.vJust = word(at + 12);
        r.type = word(at + 14);
        r.pages = word(at + 16);
        r.fontKind = word(at + 18);
        r.flag5 = int16_t(uint8_t(bytes[at + 20]));
        for (int i = 0; i < 4; ++i)
            r.flags4to1[size_t(i)] = word(at + 22 + 2 * i);
        std::memcpy(&r.border, bytes.constData() + at + 30, 4);
        r.kind = word(at + 34);
        layout.lines.push_back(r);
    }
    return layout;
}

CustomFormRegistry& CustomFormRegistration() {
    static CustomFormRegistry registry;
    return registry;
}

QString TemplateImageFolder() {
    static const QString folder = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        const QString path = QDir(base.isEmpty() ? QDir::tempPath() : base)
                                 .filePath(QStringLiteral("tallyfold-forms-%1-%2")
                                               .arg(::getuid())
                                               .arg(QCoreApplication::applicationPid()));
        return locallink::EnsurePrivateFolder(path) ? path : QString();
    }();
    return folder;
}

// ---- Mapping a template's graphics

std::optional<std::array<uint16_t, 3>> TemplateColour(const QVariant& value) {
    QVariant v = value;
    if (v.typeId() == QMetaType::QByteArray)
        v = unarchived(v.toByteArray());
    QList<double> parts;
    if (v.typeId() == QMetaType::QVariantMap) {
        // A calibrated or device RGB colour: its components as text.
        const QVariantMap m = v.toMap();
        const QString rgb = QString::fromLatin1(m.value(key("NSRGB")).toByteArray()).trimmed();
        for (const QString& s : rgb.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            parts << QString(s).remove(QChar(0)).toDouble();
    } else if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant& p : v.toList())
            parts << p.toDouble();
    } else if (v.typeId() == QMetaType::QString) {
        for (const QString& s : v.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            parts << s.toDouble();
    }
    if (parts.size() < 3)
        return std::nullopt;
    std::array<uint16_t, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const double c = std::isfinite(parts[i]) ? std::clamp(parts[i], 0.0, 1.0) : 0.0;
        out[size_t(i)] = uint16_t(c * 65535);
    }
    return out;
}

void MapXYWHDimensions(const QVariantMap& g, CFField& f) {
    const auto [x, y] = pointPair(g.value(key("Origin")));
    const auto [w, h] = pointPair(g.value(key("Size")));
    f.x = x * kPointUnits;
    f.y = y * kPointUnits;
    f.width = w * kPointUnits;
    f.height = h * kPointUnits;
}

void MapBorderInfo(const QVariantMap& g, CFField& f) {
    int border = 0;
    if (g.value(key("LeftLine")).toBool())
        border |= 0x1;
    if (g.value(key("RightLine")).toBool())
        border |= 0x2;
    if (g.value(key("TopLine")).toBool())
        border |= 0x4;
    if (g.value(key("BottomLine")).toBool())
        border |= 0x8;
    const double width = g.value(key("LineWidth"), 1.0).toDouble();
    if (width == 0.25)
        border |= 0x0800;
    else if (width == 0.5)
        border |= 0x1000;
    else if (width == 2)
        border |= 0x4000;
    else if (width == 3)
        border |= 0x8000;
    else if (width != 1.5 && width != 2.5)
        border |= 0x2000;
    f.border = int16_t(border);
}

CFField MapNewFieldFromTemplate(const QVariantMap& g, TemplateMapping& mapping, bool inTable) {
    CFField f;
    f.fieldID = uint16_t(g.value(key("FieldID")).toLongLong());
    f.type = g.contains(key("DataType")) ? dataType(g.value(key("DataType")).toString()) : 6;
    if (f.type == 4 && f.fieldID == 16 && mapping.formType == 6)
        f.type = 3; // the statement date prints as text
    f.hJust = int16_t(g.value(key("TextHorizontalAlignment")).toLongLong());
    f.vJust = int32_t(g.value(key("TextVerticalAlignment")).toLongLong());
    MapBorderInfo(g, f);
    MapXYWHDimensions(g, f);
    if (const auto fill = TemplateColour(g.value(key("FillColor"))))
        f.fillColor = *fill;
    if (const auto stroke = TemplateColour(g.value(key("StrokeColor"))))
        f.strokeColor = *stroke;
    const std::array<uint16_t, 3> textColour =
        TemplateColour(g.value(key("TextColor"))).value_or(std::array<uint16_t, 3>{});
    const bool isLabel = g.value(key("SKTTextAreaIsLabel")).toBool();
    if (!mapping.printLabels && f.type == 6 && isLabel) {
        f.text.reset();
        f.fillColor = {0xFFF2, 0xFFE0, 0xFFD4};
        f.border = 0;
    } else {
        f.fontKind = 3;
        const std::optional<TextContents> t = textContents(g.value(key("TextContents")));
        if (t && !t->text.isEmpty() && mapping.strings < PrintGeneric::kMaxStrings) {
            ++mapping.strings;
            f.text = t->text.toUtf8();
        } else if (t && !t->text.isEmpty()) {
            ++mapping.strings; // over the cache: the caller refuses the template
        }
        if (t && t->size > 0) {
            f.pointSize = int32_t(t->size);
            mapping.bodyFontSize = f.pointSize;
            const uint16_t font = mapping.installFont
                                      ? mapping.installFont(t->family, f.pointSize, t->bold, t->italic,
                                                            t->condensed, t->expanded, textColour)
                                      : 0;
            if (font != 0) {
                f.fontKind = 8;
                f.fontIndex = int16_t(font);
            }
        }
    }
    f.pages = 15;
    const bool amount = f.type == 0;
    f.flags = {0,
               uint8_t(amount),
               uint8_t(amount),
               uint8_t(f.type == 6 || (f.type == 3 && (f.fieldID == 75 || f.fieldID == 42))),
               uint8_t(amount && !inTable),
               0};
    f.imageIndex = 0;
    return f;
}

namespace {

// The template's tables, in list order: each one's header row moved out of its body, its columns laid
// edge to edge from the first header's left, the last one filling the table out, all relative to it.
void addTemplateTables(const QVariantList& graphics, TemplateMapping& mapping, CustomPrintRecord& record) {
    for (const QVariant& v : graphics) {
        const QVariantMap g = v.toMap();
        if (!isTable(g))
            continue;
        const CFField body = MapNewFieldFromTemplate(g, mapping, true);
        CFTable table;
        table.x = body.x;
        table.y = body.y;
        table.width = body.width;
        table.height = body.height;
        table.pages = body.pages;
        table.border = body.border;
        table.fill = PackedColour(body.fillColor);
        table.stroke = PackedColour(body.strokeColor);
        table.firstPair = int32_t(record.pairs.size());
        const QVariantList labels = g.value(key("TableLabels")).toList();
        const QVariantList columns = g.value(key("TableColumns")).toList();
        const qsizetype n = std::min(labels.size(), columns.size());
        int32_t firstX = 0, used = 0, largest = 0;
        const size_t start = record.pairs.size();
        for (qsizetype i = 0; i < n; ++i) {
            CFField label = MapNewFieldFromTemplate(labels[i].toMap(), mapping, true);
            CFField data = MapNewFieldFromTemplate(columns[i].toMap(), mapping, true);
            if (data.fieldID == 18 || data.fieldID == 44)
                data.flags[3] = 1;
            if (i == 0) {
                firstX = label.x;
                table.y += label.height;
                table.height -= label.height;
            }
            if (data.fontKind == 8 && data.pointSize > largest) {
                largest = data.pointSize;
                mapping.bodyFont = data.fontIndex;
            }
            label.x = data.x = firstX + used;
            used += data.width;
            label.fieldID = uint16_t(data.fieldID + 1);
            label.afterTable = data.afterTable = 0;
            record.pairs.emplace_back(label, data);
            ++table.columns;
        }
        if (n > 0 && firstX + used < table.x + table.width) {
            // The last column fills the table out.
            const int32_t extra = table.x + table.width - (firstX + used);
            record.pairs.back().first.width += extra;
            record.pairs.back().second.width += extra;
        }
        for (size_t i = start; i < record.pairs.size(); ++i) {
            auto& [label, data] = record.pairs[i];
            label.x -= table.x;
            data.x -= table.x;
            label.y = -label.height;
            data.y = 0;
        }
        record.tables.push_back(table);
    }
}

} // namespace

// ---- PrintGeneric

PrintGeneric::~PrintGeneric() {
    EndTemplateJob();
}

std::function<std::optional<PageFormat>(const QByteArray&)>& PrintGeneric::PrintSetupReader() {
    static std::function<std::optional<PageFormat>(const QByteArray&)> reader = &ReadPrintInfoArchive;
    return reader;
}

std::optional<PageFormat> PrintGeneric::TemplatePageSetup(int32_t templateRecNum) {
    if (templateRecNum <= 0 || !PrintSetupReader())
        return std::nullopt;
    const QVariantMap plist = templatePlist(templateXml(templateRecNum));
    const QByteArray setup = plist.value(key("PrintSetupInfo")).toByteArray();
    return setup.isEmpty() ? std::nullopt : PrintSetupReader()(setup);
}

QString PrintGeneric::templateXml(int32_t recNum) {
    if (TemplateSource())
        return TemplateSource()(recNum);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    TFFormwrightServer* link = doc ? doc->formwrightServer() : nullptr;
    return link ? link->retrieveFormObjects(recNum) : QString();
}

std::function<QString(int32_t)>& PrintGeneric::TemplateSource() {
    static std::function<QString(int32_t)> source;
    return source;
}

void PrintGeneric::EndTemplateJob() {
    for (const QString& file : std::as_const(m_images))
        QFile::remove(file);
    m_images.clear();
}

QByteArray PrintGeneric::PackTexts(const std::vector<std::pair<uint16_t, QString>>& values) {
    QByteArray bytes(int(4 * values.size()), '\0');
    for (size_t i = 0; i < values.size(); ++i) {
        const auto offset = uint16_t(bytes.size());
        bytes.append(values[i].second.toUtf8());
        bytes.append('\0');
        qToLittleEndian<quint16>(values[i].first, bytes.data() + 4 * i);
        qToLittleEndian<quint16>(offset, bytes.data() + 4 * i + 2);
    }
    return bytes;
}

bool PrintGeneric::AddDataToPrint(QByteArray* values, CFDataItem* item, int* offset, const void* src, int len,
                                  int16_t fieldID, int type) {
    if (!values || !src || !item || !offset || len < 0)
        return false;
    if (values->size() < *offset + len)
        values->resize(*offset + len + 100, '\0');
    const bool copied = (type >= 0 && type <= 4) || type == 6;
    if (copied)
        std::memcpy(values->data() + *offset, src, size_t(len));
    item->fieldID = fieldID;
    item->offset = int16_t(*offset);
    *offset += len;
    return true;
}

int PrintGeneric::StatusStampFor(int view, bool noPost, bool paid, bool memoEmpty, int orderStatus) {
    switch (view) {
    case 4:
        return noPost ? kStampPending : paid ? kStampPaid : kStampNone;
    case 5:
    case 6:
        return noPost ? kStampPending : kStampNone;
    case 9:
        return memoEmpty ? kStampItemReceiptOnly : kStampNone;
    case 17:
        return orderStatus == 2 ? kStampClosed : orderStatus == 1 ? kStampReceivedInFull : kStampNone;
    default:
        return kStampNone;
    }
}

QString PrintGeneric::GetLabelString(const PrintGenericRes& line, int16_t) {
    if (line.kind < 3)
        return QString();
    return GetIndNSString(mLabelGroup, uint16_t(line.kind));
}

std::optional<PrintLayout> PrintGeneric::ReadPrintResource() {
    return ReadPrintLayoutResource(mResID);
}

std::optional<PrintLayout> ReadPrintLayoutResource(int16_t resID) {
    std::optional<std::vector<uint8_t>> bytes =
        CarbonResourceMgr::GetResourceCopy(CarbonResourceMgr::kPRCT, resID);
    if (!bytes)
        return std::nullopt;
    // Line by line, by the header's count: a line of field -1 would otherwise pass for the end line.
    constexpr size_t kLine = 36;
    const size_t count = bytes->size() >= 2 ? size_t(qFromBigEndian<quint16>(bytes->data())) : 0;
    for (size_t i = 0; i <= count + 1 && (i + 1) * kLine <= bytes->size(); ++i)
        CarbonResourceMgr::FlipPRCT(std::span<uint8_t>(bytes->data() + i * kLine, kLine));
    return ParsePrintLayout(
        QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
}

bool PrintGeneric::GetPrintResourceLine(int16_t fieldID, PrintGenericRes* out) {
    if (!m_printRes)
        m_printRes = ReadPrintResource();
    if (!m_printRes || !out)
        return false;
    for (const PrintGenericRes& line : m_printRes->lines)
        if (line.fieldID == fieldID) {
            *out = line;
            return true;
        }
    return false;
}

CFField PrintGeneric::fieldFromLine(const PrintGenericRes& line, const std::optional<QByteArray>& text) {
    CFField f;
    f.fieldID = uint16_t(line.fieldID);
    f.x = line.x * kPointUnits;
    f.y = line.y * kPointUnits;
    f.width = line.width * kPointUnits;
    f.height = line.height * kPointUnits;
    f.hJust = line.hJust;
    f.vJust = line.vJust;
    f.type = line.type;
    f.pages = line.pages;
    f.fontKind = line.fontKind;
    f.flags = {0,
               uint8_t(line.flags4to1[3] != 0),
               uint8_t(line.flags4to1[2] != 0),
               uint8_t(line.flags4to1[1] != 0),
               uint8_t(line.flags4to1[0] != 0),
               uint8_t(line.flag5 != 0)};
    f.border = int16_t(line.border & 0xFFFF);
    f.text = text;
    CustomizeFieldFormat(f);
    return f;
}

std::optional<CustomPrintRecord> PrintGeneric::buildFromResource(const PrintLayout& layout,
                                                                 QString* refusal) {
    CustomPrintRecord record;
    record.keyField = layout.keyField;
    record.orientation = mOrientation;
    record.formFlag = mFormFlag;
    record.pointerLineScale = mPointerLineScale;
    mResCount = layout.count;
    mKeyField = layout.keyField;
    mResFlag = layout.flag != 0;
    std::vector<PrintGenericRes> lines = layout.lines;
    ResizeForm(lines);
    int strings = 0;
    int tablesBefore = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const PrintGenericRes& line = lines[i];
        if (line.kind == 1 || line.kind == 2) {
            tablesBefore += line.kind == 1;
            continue;
        }
        const int16_t index = int16_t(int(i) - tablesBefore);
        if (!IsToPrint(line, index))
            continue;
        if (line.fieldID != -1)
            record.fields.push_back(fieldFromLine(line, std::nullopt));
        if (line.kind >= 1) {
            const QString label = GetLabelString(line, index);
            if (!label.isNull()) {
                record.fields.push_back(fieldFromLine(line, label.toUtf8()));
                ++strings;
            }
        }
    }
    int tables = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const PrintGenericRes& line = lines[i];
        if (line.kind == 1) {
            CFTable t;
            t.x = line.x * kPointUnits;
            t.y = line.y * kPointUnits;
            t.width = line.width * kPointUnits;
            t.height = line.height * kPointUnits;
            t.pages = line.pages;
            t.border = int16_t(line.border & 0xFFFF);
            t.firstPair = int32_t(record.pairs.size());
            record.tables.push_back(t);
            ++tables;
        } else if (line.kind == 2 && !record.tables.empty() && IsToPrint(line, int16_t(int(i) - tables))) {
            const QString label = GetLabelString(line, int16_t(int(i) - tables));
            std::optional<QByteArray> text;
            if (!label.isNull()) {
                text = label.toUtf8();
                ++strings;
            }
            record.pairs.emplace_back(fieldFromLine(line, text), fieldFromLine(line, std::nullopt));
            ++record.tables.back().columns;
        }
    }
    if (strings > kMaxStrings) {
        *refusal = QStringLiteral("The print layout %1 has too many texts.").arg(mResID);
        return std::nullopt;
    }
    AdjustColumnPositions(record);
    return record;
}

std::optional<CustomPrintRecord> PrintGeneric::buildFromTemplate(int32_t recNum, QString* refusal) {
    CustomPrintRecord record;
    record.orientation = mOrientation;
    record.formFlag = mFormFlag;
    record.pointerLineScale = mPointerLineScale;
    const QString xml = templateXml(recNum);
    const QVariantMap plist = templatePlist(xml);
    TemplateMapping mapping;
    mapping.formType = int(plist.value(key("FormType")).toLongLong());
    mapping.printLabels = plist.value(key("PrintLabelState"), true).toBool();
    if (gPrintMgr) {
        gPrintMgr->templateBasedJob = true;
        gPrintMgr->statusStampSize = int16_t(plist.value(key("StatusStampState")).toLongLong());
        if (gPrintMgr->fontManager && gPrintMgr->fontManager->hasCache()) {
            FontManager* fonts = gPrintMgr->fontManager.get();
            mapping.installFont = [fonts](const QString& family, int32_t size, bool bold, bool italic,
                                          bool condensed, bool expanded, const std::array<uint16_t, 3>& c) {
                PRLOGFONT font;
                font.lfHeight = size;
                font.lfWeight = bold;
                font.lfItalic = italic;
                font.lfCondensed = condensed;
                font.lfExtended = expanded;
                font.setFaceName(family);
                return fonts->InstallFont(font, std::nullopt, tfColorWithRGB(c[0], c[1], c[2]), true);
            };
        }
    }
    const QVariantList graphics = unarchivedList(plist.value(key("PrintGraphicsList")));
    const QString name = QStringLiteral("template %1").arg(recNum);
    bool tableSeen = false;
    int images = 0;
    const bool countOnly = gPrintMgr && gPrintMgr->countPagesOnly;
    for (const QVariant& v : graphics) {
        const QVariantMap g = v.toMap();
        CFField f;
        if (g.contains(key("Image"))) {
            const QByteArray image = g.value(key("Image")).toByteArray();
            if (image.size() > kMaxImageBytes) {
                *refusal = QStringLiteral("The %1 holds an image that is too large to print.").arg(name);
                return std::nullopt;
            }
            ++images;
            // A run that only counts pages draws no image.
            if (!countOnly) {
                const QString folder = TemplateImageFolder();
                const QString file = QDir(folder).filePath(QStringLiteral("%1.pdf").arg(images));
                if (folder.isEmpty() || !writeImage(file, image)) {
                    *refusal = QStringLiteral("The images of the %1 could not be written.").arg(name);
                    return std::nullopt;
                }
                m_images << file;
            }
            f.type = 7;
            f.fieldID = uint16_t(g.value(key("FieldID")).toLongLong());
            MapBorderInfo(g, f);
            MapXYWHDimensions(g, f);
            f.imageIndex = int16_t(images);
        } else if (g.contains(key("StartLowerLeft"))) {
            f.type = 8;
            f.fieldID = uint16_t(g.value(key("FieldID")).toLongLong());
            f.startLowerLeft = g.value(key("StartLowerLeft")).toString() == QLatin1String("YES");
            MapBorderInfo(g, f);
            MapXYWHDimensions(g, f);
            if (const auto stroke = TemplateColour(g.value(key("StrokeColor"))))
                f.strokeColor = *stroke;
        } else if (isTable(g)) {
            tableSeen = true;
            continue;
        } else if (!g.contains(key("TextContents")) && g.value(key("FieldID")).toLongLong() < 1) {
            continue;
        } else {
            f = MapNewFieldFromTemplate(g, mapping, false);
        }
        f.afterTable = tableSeen;
        record.fields.push_back(f);
    }
    addTemplateTables(graphics, mapping, record);
    if (mapping.strings > kMaxStrings) {
        *refusal = QStringLiteral("The %1 has too many texts to print.").arg(name);
        return std::nullopt;
    }
    m_bodyFont = mapping.bodyFont;
    return record;
}

bool PrintGeneric::RegisterForm(int32_t templateRecNum) {
    EndTemplateJob();
    m_lastRecord.reset();
    m_bodyFont = -1;
    const bool fromTemplate = templateRecNum > 15;
    std::optional<PrintLayout> layout;
    if (!fromTemplate) {
        if (!m_printRes)
            m_printRes = ReadPrintResource();
        layout = m_printRes;
    }
    if (gPrintMgr)
        gPrintMgr->templateBasedJob = fromTemplate;
    if (!layout && !fromTemplate)
        return true;
    QString refusal;
    std::optional<CustomPrintRecord> record =
        fromTemplate ? buildFromTemplate(templateRecNum, &refusal) : buildFromResource(*layout, &refusal);
    std::optional<QByteArray> bytes = record ? record->bytes() : std::nullopt;
    if (record && !bytes)
        refusal = QStringLiteral("The %1 is too large to print.")
                      .arg(fromTemplate ? QStringLiteral("template %1").arg(templateRecNum)
                                        : QStringLiteral("print layout %1").arg(mResID));
    if (!bytes) {
        EndTemplateJob();
        ConsoleLog(refusal);
        WarnMsg(refusal);
        return false;
    }
    m_lastRecord = std::move(record);
    const CustomFormRegistry& registry = CustomFormRegistration();
    return registry.registerForm ? registry.registerForm(*bytes, fromTemplate, uint16_t(m_bodyFont)) : false;
}

// ---- The job

namespace {

// The job interface's answer as the signed result of the form printers.
int startResult(uint16_t started) {
    return started == 0 ? 0 : int(int16_t(started));
}

bool notStarted(int result) {
    return result == -3 || result == -2 || result == -1;
}

} // namespace

std::unique_ptr<CUSTOM_JOB_INFO> PrintGeneric::JobHeader() const {
    auto header = std::make_unique<CUSTOM_JOB_INFO>();
    header->tag = uint8_t(mDocTag);
    header->seqno = 1001;
    header->subDoc = uint16_t(mSubDoc);
    if (mJobFormName != 0) {
        header->data = std::make_shared<PrintTextBuffer>();
        header->data->add(GetIndNSString(1550, uint16_t(mJobFormName)));
        header->jobDlgFormName = 0;
    }
    header->headings = mHeadings;
    header->lines = mLines;
    return header;
}

int PrintGeneric::StartCustomPrintJob(CUSTOM_JOB_INFO& header, int32_t templateRecNum, bool registerForm) {
    m_refused = false;
    // A template brings its page setup when none is set yet.
    if (templateRecNum != -1 && gPrintMgr && !gPrintMgr->nsPrintInfo)
        if (std::optional<PageFormat> format = TemplatePageSetup(templateRecNum))
            gPrintMgr->nsPrintInfo = std::move(format);
    const int result = startResult(PR_StartPrintJob(uint16_t(mPrinterKind), &header, true));
    // A form the engine would not take prints nothing.
    if (!notStarted(result) && registerForm)
        m_refused = !RegisterForm(templateRecNum);
    return result;
}

int16_t PrintGeneric::EndCustomPrintJob(bool printed, JOB_REPORT* report) {
    return PR_EndPrintJob(printed, report);
}

namespace {

void unregister() {
    if (CustomFormRegistration().unregisterForm)
        CustomFormRegistration().unregisterForm(1);
}

} // namespace

bool PrintGeneric::PrintJob(TEditType* edit) {
    if (m_refused)
        return false;
    QByteArray values(1000, '\0');
    CUSTOM_FORM_INFO info;
    info.tag = uint8_t(mDocTag);
    info.verNum = 1;
    info.seqno = 1001;
    info.subDoc = uint16_t(mSubDoc);
    info.tableNum = 0;
    const int count = BuildFieldDataToPrint(values, edit);
    if (count < 0)
        return false;
    info.numData = count;
    info.data = std::make_shared<PrintTextBuffer>();
    info.data->setBytes(values);
    int stamp = kStampNone;
    if (edit && edit->newT && !edit->newT->targs.empty()) {
        const auto& line = edit->newT->targs[0];
        stamp = StatusStampFor(edit->view, line.noPost, line.paid, line.memo.isEmpty(), OrderStatus(*edit));
    }
    if (gPrintMgr)
        gPrintMgr->statusStampKind = stamp;
    if (PR_PrintForm(&info, StatusStampKind(stamp)) != 1)
        return false;
    info.tag = kTagLineItem;
    return PrintTableData(values, edit, info);
}

bool PrintGeneric::PrintForm(TEditType* edit) {
    std::unique_ptr<CUSTOM_JOB_INFO> header = JobHeader();
    const int32_t templateRecNum = edit && edit->newT ? edit->newT->template_ : 0;
    const int result = StartCustomPrintJob(*header, templateRecNum, true);
    bool printed = false;
    if (!notStarted(result))
        printed = PrintJob(edit);
    const int16_t ended = PR_EndPrintJob(printed, nullptr);
    unregister();
    header->data.reset();
    EndTemplateJob();
    return ended == 1;
}

int16_t PrintGeneric::PrintFormsList(store::TFCoreDataAccess& connection,
                                     const std::vector<uint32_t>& checked, int16_t warning) {
    if (checked.empty()) {
        WarnMsg(2000, warning);
        return 0;
    }
    std::unique_ptr<CUSTOM_JOB_INFO> header = JobHeader();
    const int result = StartCustomPrintJob(*header, -1, true);
    if (result == -1)
        return 0;
    bool printed = false;
    if (result != -3 && result != -2) {
        if (std::unique_ptr<TEditType> edit = NewTEditType()) {
            printed = true;
            for (uint32_t line : checked) {
                if (!FillTEditBuffer(connection, TargNumToMasterNum(connection, line), *edit, 1, false) ||
                    !PrintJob(edit.get())) {
                    printed = false;
                    break;
                }
            }
        }
    }
    const int16_t ended = PR_EndPrintJob(printed, nullptr);
    unregister();
    EndTemplateJob();
    return ended;
}

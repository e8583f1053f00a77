/*
 * Collects a worksheet in memory and writes it as an Open XML workbook: a zip archive of XML
 * parts. The put calls file each cell under its row in rows_, put its text in one shared string
 * arena and reduce its look to an index into xfs_, so the parts can only be made once the cells
 * are in. finishExportWithError then has writeArchive build the parts, some from scratch and some
 * by copying a bundled template with elements inserted or attributes changed. The archive is made
 * under a temporary name, renamed over the target and opened from the run loop. Part builders
 * report failure by returning empty bytes, which stops the archive.
 */
#include "reports/output/WorkbookPackage.h"

#include "core/base/DebugLog.h"
#include "core/base/Keychain.h"
#include "core/base/RunLoop.h"
#include "reports/output/SpreadsheetExportCells.h"
#include "reports/output/XlsxExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

namespace {

const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kTemplate = QStringLiteral(":/bundle/ExportOpenXMLTemplate/");
constexpr int kFirstCustomFormat = 164; // ids below are the readers' built-in formats

// A resource that cannot be opened gives empty bytes. The XML copier then reports a parse error,
// and writeArchive refuses the empty part, so neither needs a separate check for a missing
// template.
QByteArray readResource(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void log(const QString& text) {
    if (auto& hook = TFOpenXMLExport::logForTests())
        hook(text);
    DebugNSPrint(text + QLatin1Char('\n'));
}

// kAmountFormat and kPercentFormat are the export's own ids and become 164 and 165 in the file;
// other ids are written unchanged. The two results must stay in step with the order of the numFmt
// elements in stylesXml, amount first and percent second.
int writtenFormatId(int id) {
    return id == TFOpenXMLExport::kAmountFormat    ? kFirstCustomFormat
           : id == TFOpenXMLExport::kPercentFormat ? kFirstCustomFormat + 1
                                                   : id;
}

// Copies a template part. Before each child of the root (and at the root's end) `insert` is asked for the
// element at the next output position among the root's children until it writes none; `attributes` may
// change the attributes of every element below the root. Whitespace between elements is dropped.
using Inserter = std::function<bool(int position, QXmlStreamWriter&)>;
using Attributer = std::function<void(const std::vector<int>& path, QXmlStreamAttributes&)>;

// A streaming copy that keeps two separate counts: `position` includes the elements that `insert`
// writes, while `path` counts the template's own elements only. An insertion therefore shifts
// later output positions but never the paths that `attributes` sees. Malformed or empty input
// returns empty bytes with the parser's message in `error`, even if part of the output was already
// made.
QByteArray copyTemplate(const QByteArray& xml, const Inserter& insert, const Attributer& attributes,
                        QString* error) {
    QByteArray out;
    QXmlStreamReader in(xml);
    QXmlStreamWriter w(&out);
    std::vector<int> path; // child index at each depth below the root
    int position = 0;      // output position among the root's children
    int depth = 0;
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType t = in.readNext();
        // An Invalid token means a parse error; the reader's error state is checked after the
        // loop.
        if (t == QXmlStreamReader::Invalid)
            break;
        if (t == QXmlStreamReader::Characters && in.isWhitespace())
            continue;
        if (t == QXmlStreamReader::StartDocument) {
            w.writeStartDocument(QStringLiteral("1.0"), true);
            continue;
        }
        if (t == QXmlStreamReader::StartElement) {
            // Depth 1 here means the element about to start is a child of the root. Each true from
            // `insert` uses up one output position, and the template's own child then takes the
            // next. If `insert` writes at 0 and 1, the template's first child lands at 2.
            if (depth == 1) {
                while (insert(position, w))
                    ++position;
                ++position;
            }
            // The first child at a depth pushes a 0 and each later sibling adds one to that entry.
            // For the second child of the root's third child the path reads {2, 1}. The index is
            // updated before `depth` grows, so path[depth - 1] is the entry of the element being
            // started.
            if (depth >= 1) {
                if (int(path.size()) < depth)
                    path.push_back(0);
                else
                    path[size_t(depth - 1)] += 1;
                path.resize(size_t(depth));
            }
            ++depth;
            // Declared first, so the element's own name takes the template's prefix.
            for (const QXmlStreamNamespaceDeclaration& ns : in.namespaceDeclarations()) {
                if (ns.prefix().isEmpty())
                    w.writeDefaultNamespace(ns.namespaceUri().toString());
                else
                    w.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            }
            w.writeStartElement(in.namespaceUri().toString(), in.name().toString());
            QXmlStreamAttributes a = in.attributes();
            // Depth has already been raised, so the root itself is excluded. The callback may be
            // empty, as it is for the styles part.
            if (depth > 1 && attributes)
                attributes(path, a);
            w.writeAttributes(a);
            continue;
        }
        if (t == QXmlStreamReader::EndElement) {
            // The root's end tag is the last chance to insert, for elements that belong after the
            // template's last child.
            if (depth == 1)
                while (insert(position, w))
                    ++position;
            // Drops the indexes of the closed element's children but keeps its own, so the next
            // sibling counts on from it. The next element one level down starts again at 0.
            if (int(path.size()) > depth - 1)
                path.resize(size_t(std::max(0, depth - 1)));
            --depth;
            w.writeEndElement();
            continue;
        }
        if (t != QXmlStreamReader::EndDocument)
            w.writeCurrentToken(in);
    }
    if (in.hasError()) {
        if (error)
            *error = in.errorString();
        return {};
    }
    w.writeEndDocument();
    return out;
}

// Sets an attribute by its qualified name. An existing one is removed and the new one appended, so
// the name never appears twice, which XML forbids; the attribute may move to the end of the list.
void setAttribute(QXmlStreamAttributes& a, const QString& name, const QString& value) {
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].qualifiedName() == name) {
            a.remove(i);
            break;
        }
    a.append(name, value);
}

// Keeps the buffers a zip source reads until the archive is closed.
struct ZipArchive {
    zip_t* z = nullptr;
    // The zip sources point into these byte arrays without copying them, and libzip reads them
    // only when the archive is closed. A deque leaves earlier elements in place as more are
    // appended.
    std::deque<QByteArray> data;
    // Discards an archive that was not closed successfully. The destructor body runs before `data`
    // is destroyed, so the buffers outlive the sources that point to them.
    ~ZipArchive() {
        if (z)
            zip_discard(z);
    }
    bool add(const QString& name, QByteArray bytes) {
        data.push_back(std::move(bytes));
        const QByteArray& b = data.back();
        zip_source_t* src = zip_source_buffer(z, b.constData(), zip_uint64_t(b.size()), 0);
        if (!src)
            return false;
        // On success the archive owns the source. Only a failed add leaves it with the caller, so
        // it is freed on this path alone.
        if (zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            return false;
        }
        return true;
    }
};

} // namespace

// Returns a reference to one static hook, so assigning to the result installs it for all exports.
// An empty hook is skipped by log.
std::function<void(const QString&)>& TFOpenXMLExport::logForTests() {
    static std::function<void(const QString&)> hook;
    return hook;
}

TFOpenXMLExport::TFOpenXMLExport(const QUrl& targetURL) : target_(targetURL) {}
TFOpenXMLExport::~TFOpenXMLExport() = default;

// Resets the collected content, so it must run before the fonts and cells of an export are added.
// The target, the number-format word and the destination are left as they are.
void TFOpenXMLExport::prepareForExport() {
    stringArena_.clear();
    // The single 0 makes entry 0 of the string table an empty text, which putString uses for all
    // empty cells. Real texts therefore start at index 1.
    stringStarts_.assign(1, 0);
    fonts_.clear();
    rows_.clear();
    widths_.clear();
    styleKeys_.clear();
    xfs_.clear();
    totalColWidth_ = 0;
    pendingHeight_ = 0;
    numFmt_ = -1;
    alignment_ = 0;
}

// Appends a font, whose position in fonts_ is the number that cells refer to as their section. The
// order of these calls therefore decides which font each section gets. A color is written as
// opaque ARGB, so pure red gives FFFF0000, and an invalid color becomes black.
void TFOpenXMLExport::addFont(const QString& face, long size, bool italic, int weight, bool underline,
                              const QColor& color) {
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("font"));
    if (italic)
        w.writeEmptyElement(QStringLiteral("i"));
    if (weight > 0)
        w.writeEmptyElement(QStringLiteral("b"));
    if (underline)
        w.writeEmptyElement(QStringLiteral("u"));
    w.writeEmptyElement(QStringLiteral("sz"));
    w.writeAttribute(QStringLiteral("val"), QString::number(size));
    w.writeEmptyElement(QStringLiteral("color"));
    const QString argb = color.isValid() ? QStringLiteral("FF%1%2%3")
                                               .arg(color.red(), 2, 16, QLatin1Char('0'))
                                               .arg(color.green(), 2, 16, QLatin1Char('0'))
                                               .arg(color.blue(), 2, 16, QLatin1Char('0'))
                                               .toUpper()
                                         : QStringLiteral("FF000000");
    w.writeAttribute(QStringLiteral("rgb"), argb);
    w.writeEmptyElement(QStringLiteral("name"));
    w.writeAttribute(QStringLiteral("val"), CleanSheetText(face, true));
    w.writeEmptyElement(QStringLiteral("family"));
    w.writeAttribute(QStringLiteral("val"), QStringLiteral("2"));
    w.writeEndElement();
    fonts_.push_back(xml);
}

// Keeps the height for the next row that addCell creates; a cell added to an existing row does not
// use it up. A 12 point font gives 15.6, rounded up to 16.
void TFOpenXMLExport::setCustomRowHeightForFont(int32_t points) {
    // A little more than the font, so the text is not clipped.
    pendingHeight_ = int32_t(std::ceil(1.3 * points));
}

// Binary search, which relies on addCell keeping each row sorted by column. Returns null when the
// row or the cell is absent. The pointer goes stale as soon as another cell is inserted in the
// same row.
TFOpenXMLExport::Cell* TFOpenXMLExport::findCell(int32_t row, int32_t col) {
    auto r = rows_.find(row);
    if (r == rows_.end())
        return nullptr;
    auto& cells = r->second.cells;
    auto it =
        std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int32_t v) { return c.col < v; });
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

// Inserts at the sorted place or replaces the cell already in that column, so a row holds at most
// one cell per column. Both findCell and the order of cells in the written sheet depend on this.
// The returned reference lasts only until the next insertion in the row.
TFOpenXMLExport::Cell& TFOpenXMLExport::addCell(Cell cell, int32_t row) {
    auto [it, made] = rows_.try_emplace(row);
    if (made && pendingHeight_ > 0) {
        it->second.height = pendingHeight_;
        pendingHeight_ = 0;
    }
    auto& cells = it->second.cells;
    auto at = std::lower_bound(cells.begin(), cells.end(), cell.col,
                               [](const Cell& c, int32_t v) { return c.col < v; });
    if (at != cells.end() && at->col == cell.col) {
        *at = std::move(cell);
        return *at;
    }
    return *cells.insert(at, std::move(cell));
}

// Returns the index of the style with these four properties, adding it on first use, so equal
// cells share one entry. The index is written as the cell's `s` attribute, so entries in xfs_ must
// never be reordered or removed while cells exist.
int TFOpenXMLExport::styleIndex(int border, int section, int numFmt, int align) {
    // Packs the four values into one number: section 2, border 1, format 4 and alignment 2 give 2
    // + 100 + 2000 + 200000 = 202102. Keys are distinct while section stays below 100, border
    // below 5 and the format id within 0 to 199. A larger value needs wider factors, or two styles
    // would share an entry.
    const int64_t key =
        int64_t(section) + 100 * int64_t(border) + 500 * int64_t(numFmt) + 100000 * int64_t(align);
    auto [it, made] = styleKeys_.try_emplace(key, int(xfs_.size()));
    if (made)
        xfs_.push_back({border, section, numFmt, align});
    return it->second;
}

// Stores the start offset before appending, so each text ends where the next one begins. After
// "AB" and "C" the starts are 0, 0, 2 and the returned indexes were 1 and 2. Equal texts are not
// merged; each call makes a new entry.
uint32_t TFOpenXMLExport::addSharedString(const QString& text) {
    stringStarts_.push_back(uint32_t(stringArena_.size()));
    stringArena_ += CleanSheetText(text, true).toStdString();
    return uint32_t(stringStarts_.size() - 1);
}

// Hands out the pending format once and falls back to the amount format, for which a negative
// numFmt_ stands. Calling it has a side effect, so it must be called exactly once per numeric or
// formula cell.
int TFOpenXMLExport::currentNumFmt() {
    const int f = numFmt_ < 0 ? kAmountFormat : numFmt_;
    numFmt_ = -1;
    return f;
}

// The pending alignment applies to this one text and is then cleared. The section picks the font,
// and border 1 draws the underline.
void TFOpenXMLExport::showTheHeaderLineText(const QString& text, bool underline, int section, int32_t row,
                                            int32_t col) {
    Cell c;
    c.col = col;
    c.kind = 1;
    c.sst = addSharedString(text);
    c.style = styleIndex(underline ? 1 : 0, section, kAmountFormat, alignment_);
    alignment_ = 0;
    addCell(std::move(c), row);
}

// The value goes into the sheet exactly as given, with no type attribute, so it must already be
// number text in the form the file format expects. An empty value leaves a cell that carries only
// its style.
void TFOpenXMLExport::putNumeric(const QString& value, int32_t row, int32_t col) {
    Cell c;
    c.col = col;
    c.text = value.toStdString();
    c.style = styleIndex(0, 2, currentNumFmt(), 0);
    addCell(std::move(c), row);
}

// Text cells take the amount format directly, so a pending number format stays in force for the
// next numeric or formula cell.
void TFOpenXMLExport::putString(const QString& text, int32_t row, int32_t col) {
    Cell c;
    c.col = col;
    c.kind = 1;
    c.sst = text.isEmpty() ? 0 : addSharedString(text);
    c.style = styleIndex(0, 2, kAmountFormat, 0);
    addCell(std::move(c), row);
}

void TFOpenXMLExport::putFormula(const QString& formula, const QString& value, int32_t row, int32_t col) {
    Cell c;
    c.col = col;
    c.kind = 2;
    // The formula and its last known value share one string, divided by a zero byte: "SUM(B2:B4)",
    // then the zero byte, then "12.50". With an empty value no zero byte is added, and
    // worksheetXml then writes the formula without a value.
    c.text = formula.toStdString();
    if (!value.isEmpty())
        c.text += '\0' + value.toStdString();
    c.style = styleIndex(0, 2, currentNumFmt(), 0);
    addCell(std::move(c), row);
}

// Changes the border of a cell that is already there and does nothing when there is none, so it
// has to follow the call that puts the cell. The number format is kept.
void TFOpenXMLExport::putUnderlineStyle(int border, int32_t row, int32_t col, int section) {
    Cell* c = findCell(row, col);
    if (!c)
        return;
    // A copy and not a reference, because styleIndex may append to xfs_ and move its storage.
    const Xf old = xfs_[size_t(c->style)];
    // Section 2 is the one body cells use. Asking for it does not take away a different font the
    // cell already has; any other section replaces the old one.
    if (section == 2 && old.section != 2)
        section = old.section;
    c->style = styleIndex(border, section, old.numFmt, 0);
}

// Records one width for the columns `first` to `last`, both included. One unit gives a width of
// 2.0, otherwise each unit counts 2.5, so 4 units give 10. The running total counts units per
// column: columns 2 to 4 at 3 units add 9, and workbookXml sizes the window from it.
void TFOpenXMLExport::putWidth(unsigned units, int style, unsigned first, unsigned last) {
    ColWidth w;
    w.first = first;
    w.last = last;
    w.width = units == 1 ? 2.0f : float(units) * 2.5f;
    w.style = style;
    widths_[first] = w;
    totalColWidth_ += int64_t(last - first + 1) * units;
}

size_t TFOpenXMLExport::cellCount() const {
    size_t n = 0;
    for (const auto& [r, row] : rows_)
        n += row.cells.size();
    return n;
}

// An estimate of the memory held by cells and texts. It counts capacity and not used length, and
// leaves out fonts, widths and styles.
size_t TFOpenXMLExport::storeBytes() const {
    constexpr size_t kInline = 15; // texts this short live inside the string itself
    // A map node: the row with its key and the tree's links.
    size_t n = rows_.size() * (sizeof(Row) + sizeof(int32_t) + 4 * sizeof(void*));
    for (const auto& [r, row] : rows_) {
        n += row.cells.capacity() * sizeof(Cell);
        for (const Cell& c : row.cells)
            n += c.text.capacity() > kInline ? c.text.capacity() : 0;
    }
    return n + stringArena_.capacity() + stringStarts_.capacity() * sizeof(uint32_t);
}

QString TFOpenXMLExport::sparseRef(int32_t row, int32_t column) {
    return SheetColumnLetters(column) + QString::number(row);
}

// Builds a picture of three parts split by semicolons: positive, negative and zero. A word of 0x48
// gives #,##0.00;[Red](#,##0.00);0.00 and 0x5 gives #,##0;#,##0-;0.
QString TFOpenXMLExport::numberFormatCode(uint16_t word, bool percent) {
    const QString d = (word & 0x1) ? QString() : QStringLiteral(".00");
    const QString red = (word & 0x40) ? QStringLiteral("[Red]") : QString();
    QString p, s;
    // Parentheses win over a trailing minus when both bits are set; with neither, the minus leads.
    // The negative part must carry its own sign, because readers show the bare number once a
    // separate negative part exists.
    if (word & 0x8) {
        p = QStringLiteral("(");
        s = QStringLiteral(")");
    } else if (word & 0x4) {
        s = QStringLiteral("-");
    } else {
        p = QStringLiteral("-");
    }
    // Percentages have one decimal whatever the decimals bit says; the color and sign bits still
    // apply.
    if (percent)
        return QStringLiteral("#,##0.0%;") + red + p + QStringLiteral("#,##0.0%") + s +
               QStringLiteral(";0.0%");
    return QStringLiteral("#,##0") + d + QLatin1Char(';') + red + p + QStringLiteral("#,##0") + d + s +
           QStringLiteral(";0") + d;
}

// Writes the sheet straight from the stored rows. The format fixes the order of the children:
// sheetFormatPr, then cols, then sheetData. Styles and shared strings appear as bare indexes, so
// this part is valid only together with stylesXml and sharedStringsXml made from the same state.
QByteArray TFOpenXMLExport::worksheetXml() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeDefaultNamespace(kMainNs);
    w.writeNamespace(kRelNs, QStringLiteral("r"));
    w.writeStartElement(kMainNs, QStringLiteral("worksheet"));
    w.writeEmptyElement(kMainNs, QStringLiteral("sheetFormatPr"));
    w.writeAttribute(QStringLiteral("defaultRowHeight"), QStringLiteral("15"));
    // The schema wants at least one col inside cols, so the element is left out when no width was
    // set.
    if (!widths_.empty()) {
        w.writeStartElement(kMainNs, QStringLiteral("cols"));
        for (const auto& [first, c] : widths_) {
            w.writeEmptyElement(kMainNs, QStringLiteral("col"));
            w.writeAttribute(QStringLiteral("min"), QString::number(c.first));
            w.writeAttribute(QStringLiteral("max"), QString::number(c.last));
            w.writeAttribute(QStringLiteral("width"), QString::asprintf("%f", double(c.width)));
            // A negative style means the columns have none of their own.
            if (c.style >= 0)
                w.writeAttribute(QStringLiteral("style"), QString::number(c.style));
            w.writeAttribute(QStringLiteral("bestFit"), QStringLiteral("1"));
            w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        }
        w.writeEndElement();
    }
    w.writeStartElement(kMainNs, QStringLiteral("sheetData"));
    for (const auto& [r, row] : rows_) {
        w.writeStartElement(kMainNs, QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), QString::number(r));
        if (row.height > 0) {
            w.writeAttribute(QStringLiteral("ht"), QString::number(row.height));
            w.writeAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
        }
        for (const Cell& c : row.cells) {
            w.writeStartElement(kMainNs, QStringLiteral("c"));
            w.writeAttribute(QStringLiteral("r"), sparseRef(r, c.col));
            w.writeAttribute(QStringLiteral("s"), QString::number(c.style));
            // A text cell holds its index in the shared string table, and t="s" tells the reader
            // so. Without it the index would show as a number.
            if (c.kind == 1) {
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("s"));
                w.writeTextElement(kMainNs, QStringLiteral("v"), QString::number(c.sst));
            } else if (c.kind == 2) {
                // Splits what putFormula joined. Without a zero byte `find` gives npos, the
                // minimum then takes the whole text as the formula, and no value element is
                // written.
                const size_t end = c.text.find('\0');
                w.writeTextElement(kMainNs, QStringLiteral("f"),
                                   QString::fromUtf8(c.text.data(), qsizetype(std::min(end, c.text.size()))));
                if (end != std::string::npos)
                    w.writeTextElement(
                        kMainNs, QStringLiteral("v"),
                        QString::fromUtf8(c.text.data() + end + 1, qsizetype(c.text.size() - end - 1)));
            } else if (!c.text.empty()) {
                w.writeTextElement(kMainNs, QStringLiteral("v"), QString::fromStdString(c.text));
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Fills the style template at fixed output positions: 0 for number formats, 1 for fonts and 5 for
// the cell styles. Positions 2 to 4 are the template's own children. A child added to or removed
// from the front of the template moves everything after it, so these numbers have to change with
// it.
QByteArray TFOpenXMLExport::stylesXml() const {
    const auto insert = [this](int position, QXmlStreamWriter& w) {
        if (position == 0) {
            w.writeStartElement(kMainNs, QStringLiteral("numFmts"));
            w.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
            for (int i = 0; i < 2; ++i) {
                w.writeEmptyElement(kMainNs, QStringLiteral("numFmt"));
                w.writeAttribute(QStringLiteral("numFmtId"), QString::number(kFirstCustomFormat + i));
                w.writeAttribute(QStringLiteral("formatCode"), numberFormatCode(format_, i == 1));
            }
            w.writeEndElement();
        } else if (position == 1) {
            w.writeStartElement(kMainNs, QStringLiteral("fonts"));
            w.writeAttribute(QStringLiteral("count"), QString::number(fonts_.size()));
            for (const QString& font : fonts_) {
                // The font elements were written without a namespace: re-read them into the main one.
                QXmlStreamReader in(font);
                while (!in.atEnd()) {
                    in.readNext();
                    if (in.isStartElement()) {
                        w.writeStartElement(kMainNs, in.name().toString());
                        w.writeAttributes(in.attributes());
                    } else if (in.isEndElement()) {
                        w.writeEndElement();
                    }
                }
            }
            w.writeEndElement();
        } else if (position == 5) {
            w.writeStartElement(kMainNs, QStringLiteral("cellXfs"));
            w.writeAttribute(QStringLiteral("count"), QString::number(xfs_.size()));
            for (const Xf& x : xfs_) {
                w.writeStartElement(kMainNs, QStringLiteral("xf"));
                w.writeAttribute(QStringLiteral("numFmtId"), QString::number(writtenFormatId(x.numFmt)));
                // The section serves as two indexes: here the font in the order of the addFont
                // calls, and below, as xfId, the base style the template supplies. Both lists
                // therefore need an entry for each section in use.
                w.writeAttribute(QStringLiteral("fontId"), QString::number(x.section));
                w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
                w.writeAttribute(QStringLiteral("borderId"), QString::number(x.border));
                w.writeAttribute(QStringLiteral("xfId"), QString::number(x.section));
                if (x.numFmt != 0)
                    w.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
                // Alignment 0 writes nothing, 2 is right and any other positive value is centered.
                // The attribute has to come before the child element, since the writer can no
                // longer add attributes to xf once a child has begun.
                if (x.align > 0) {
                    w.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
                    w.writeEmptyElement(kMainNs, QStringLiteral("alignment"));
                    w.writeAttribute(QStringLiteral("horizontal"),
                                     x.align == 2 ? QStringLiteral("right") : QStringLiteral("center"));
                }
                w.writeEndElement();
            }
            w.writeEndElement();
        } else {
            return false;
        }
        return true;
    };
    QString error;
    const QByteArray out =
        copyTemplate(readResource(kTemplate + QStringLiteral("xl/styles.xml")), insert, {}, &error);
    if (out.isEmpty())
        log(QStringLiteral("Export unable to read styles.xml template: %1").arg(error));
    return out;
}

// Copies the workbook template unchanged except for the window width, which follows the total of
// the column units with a lower bound. A total of 40 gives 14400; a total of 30 would give 10800
// and is raised to 11600.
QByteArray TFOpenXMLExport::workbookXml() const {
    const QString width = QString::number(std::max<int64_t>(totalColWidth_ * 360, 11600));
    const auto attributes = [&](const std::vector<int>& path, QXmlStreamAttributes& a) {
        // The first view inside the root's third child, the book views.
        if (path.size() == 2 && path[0] == 2 && path[1] == 0)
            setAttribute(a, QStringLiteral("windowWidth"), width);
    };
    QString error;
    const QByteArray out = copyTemplate(
        readResource(kTemplate + QStringLiteral("xl/workbook.xml")),
        [](int, QXmlStreamWriter&) { return false; }, attributes, &error);
    if (out.isEmpty())
        log(QStringLiteral("Export unable to read workbook.xml template: %1").arg(error));
    return out;
}

// Text `i` runs to the start of the next one, and the last text runs to the end of the arena. `i`
// must be below the number of entries; it is not checked.
QString TFOpenXMLExport::sharedString(size_t i) const {
    const size_t begin = stringStarts_[i];
    const size_t end = i + 1 < stringStarts_.size() ? stringStarts_[i + 1] : stringArena_.size();
    return QString::fromUtf8(stringArena_.data() + begin, qsizetype(end - begin));
}

// Writes the texts in index order, entry 0 included, because cells refer to them by position.
// Leaving out an empty text would shift the text of every cell after it.
QByteArray TFOpenXMLExport::sharedStringsXml() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeDefaultNamespace(kMainNs);
    w.writeStartElement(kMainNs, QStringLiteral("sst"));
    w.writeAttribute(QStringLiteral("count"), QString::number(stringStarts_.size()));
    w.writeAttribute(QStringLiteral("uniqueCount"), QString::number(stringStarts_.size()));
    for (size_t i = 0; i < stringStarts_.size(); ++i) {
        w.writeStartElement(kMainNs, QStringLiteral("si"));
        w.writeStartElement(kMainNs, QStringLiteral("t"));
        const QString text = sharedString(i);
        // Readers may drop blanks at either end of a text unless it is marked to preserve them.
        if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
            w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w.writeCharacters(text);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray TFOpenXMLExport::corePropertiesXml() const {
    const QString cp =
        QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
    const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
    const QString dcterms = QStringLiteral("http://purl.org/dc/terms/");
    const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeNamespace(cp, QStringLiteral("cp"));
    w.writeNamespace(dc, QStringLiteral("dc"));
    w.writeNamespace(dcterms, QStringLiteral("dcterms"));
    w.writeNamespace(QStringLiteral("http://purl.org/dc/dcmitype/"), QStringLiteral("dcmitype"));
    w.writeNamespace(xsi, QStringLiteral("xsi"));
    w.writeStartElement(cp, QStringLiteral("coreProperties"));
    w.writeTextElement(dc, QStringLiteral("creator"), QStringLiteral("Tallyfold"));
    w.writeTextElement(cp, QStringLiteral("lastModifiedBy"), QStringLiteral("Tallyfold"));
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (const char* name : {"created", "modified"}) {
        w.writeStartElement(dcterms, QLatin1String(name));
        // The value is itself a prefixed name, so the prefix has to be declared exactly as dcterms
        // above. The writer does not look inside attribute values and would not notice a change.
        w.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("dcterms:W3CDTF"));
        w.writeCharacters(now);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Fills the name and the version into a text template. A missing template is logged and gives
// empty bytes, which makes writeArchive fail.
QByteArray TFOpenXMLExport::extPropertiesXml() const {
    const QByteArray tpl = readResource(QStringLiteral(":/bundle/appxmltemplate.txt"));
    if (tpl.isEmpty()) {
        log(QStringLiteral("Cannot create valid Open XML: appxmltemplate.txt not found in bundle."));
        return {};
    }
    // AppVersion is two digits, a point and four digits, from the program's version.
    QString programVersion = QCoreApplication::applicationVersion();
    if (programVersion.isEmpty())
        programVersion = QStringLiteral(TF_PROGRAM_VERSION);
    const QStringList parts = programVersion.split(QLatin1Char('.'));
    // A missing or non-numeric piece counts as 0. Version 12.3.4 becomes 12.0003 and a plain 7
    // becomes 07.0000.
    const int major = parts.value(0).toInt(), minor = parts.value(1).toInt();
    const QString version = QStringLiteral("%1.%2")
                                .arg(major % 100, 2, 10, QLatin1Char('0'))
                                .arg(minor % 10000, 4, 10, QLatin1Char('0'));
    const QString name = QStringLiteral("Tallyfold");
    // The two-argument form replaces both markers in one pass, so a percent sign in the name could
    // not be taken for the second marker.
    return QString::fromUtf8(tpl).arg(name, version).toUtf8();
}

// Makes all parts in memory first and then adds them, so the whole workbook is held at once.
// `error` must not be null and is set on each failure. On failure the file at `path` is left for
// the caller to remove.
bool TFOpenXMLExport::writeArchive(const QString& path, QString* error) {
    ZipArchive zip;
    int code = 0;
    // The file already exists, since the caller has claimed its name, so the archive is opened
    // with truncation and starts without entries.
    zip.z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip.z) {
        *error = QStringLiteral("Unable to create the workbook archive (%1).").arg(code);
        return false;
    }
    const std::vector<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"),
         readResource(kTemplate + QStringLiteral("Content_Types.xml"))},
        {QStringLiteral("_rels/.rels"), readResource(kTemplate + QStringLiteral("_rels/rels.xml"))},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         readResource(kTemplate + QStringLiteral("xl/_rels/workbook.xml.rels"))},
        {QStringLiteral("xl/workbook.xml"), workbookXml()},
        {QStringLiteral("xl/styles.xml"), stylesXml()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), worksheetXml()},
        {QStringLiteral("xl/sharedStrings.xml"), sharedStringsXml()},
        {QStringLiteral("docProps/core.xml"), corePropertiesXml()},
        {QStringLiteral("docProps/app.xml"), extPropertiesXml()},
    };
    for (const auto& [name, bytes] : parts) {
        // A part that could not be made would leave a workbook the readers refuse.
        if (bytes.isEmpty() || name == failPart_ || !zip.add(name, bytes)) {
            *error = QStringLiteral("Unable to write %1 of the workbook.").arg(name);
            return false;
        }
    }
    // The parts are read and written to disk only here, so most write errors, such as a full disk,
    // show up at this call.
    if (zip_close(zip.z) != 0) {
        *error = QString::fromUtf8(zip_error_strerror(zip_get_error(zip.z)));
        return false;
    }
    // A successful close has freed the archive, so the pointer is cleared to keep the destructor
    // from discarding it again. After a failed close it is still owned, and the destructor
    // discards it.
    zip.z = nullptr;
    return true;
}

// Runs the steps as a chain on `ok`, each one only if those before it worked, and gathers the
// failures in one place at the end. True means the workbook is in place, not that it has been
// opened: the opening comes later and its result goes to the destination. `error` may be null.
bool TFOpenXMLExport::finishExportWithError(QString* error) {
    QString why;
    // Empty when the URL does not name a local file, which fails the export before anything is
    // created.
    const QString target = target_.toLocalFile();
    bool ok = !target.isEmpty();
    QString temporary;
    if (ok) {
        // The archive is made under a name of its own beside the target and takes its place when complete.
        QTemporaryFile claim(QFileInfo(target).absolutePath() + QStringLiteral("/.tf-workbook-XXXXXX"));
        // Otherwise the file would be deleted at the end of this block and its name would be free
        // again before the archive is written to it.
        claim.setAutoRemove(false);
        ok = claim.open();
        temporary = claim.fileName();
        claim.close();
        if (!ok)
            why = QStringLiteral("Unable to create temporary package for export.");
    } else {
        why = QStringLiteral("Unable to create temporary package for export.");
    }
    ok = ok && writeArchive(temporary, &why);
    // The temporary file is in the target's own directory, so the rename stays on one file system
    // and replaces an existing target in one step. Readers of the target never see a half-written
    // workbook.
    ok = ok && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok) {
        // The earlier steps set their own reason, so an empty one means the rename failed.
        if (why.isEmpty())
            why = QStringLiteral("Unable to put the workbook in place.");
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        if (!target.isEmpty())
            QFile::remove(target);
        log(QStringLiteral("Export failed with error: %1").arg(why));
        if (error)
            *error = why;
        return false;
    }
    scheduleOpening();
    return true;
}

// Takes ownership of the destination and holds it until the completion call in scheduleOpening has
// been made.
void TFOpenXMLExport::setICReportObject(std::unique_ptr<CReportDrawOpenXML> destination) {
    destination_ = std::move(destination);
}

void TFOpenXMLExport::scheduleOpening() {
    // Keeps the export alive until the run loop gets to the block, even if the caller lets go of
    // it at once. The object must be owned by a shared_ptr; otherwise shared_from_this throws.
    std::shared_ptr<TFOpenXMLExport> self = shared_from_this();
    RunLoop::performInDefaultMode([self] {
        const int status = LaunchAppWithDoc(self->target_, 0, 0) == 0 ? 0 : -986;
        // Set before the completion call, so code that runs from it already finds the export
        // finished.
        self->finished_ = true;
        if (self->destination_)
            ReportXMLExportDoneWithStatus(status, self->destination_.get());
        // Released only after the completion call, which is handed a plain pointer to it.
        self->destination_.reset();
    });
}

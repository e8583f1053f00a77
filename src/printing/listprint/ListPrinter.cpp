/*
 * Prints lists on the print engine, taking the layout from a "PLST" resource or from columns given
 * by the caller, and asking a callback for the text line by line. printList settles the
 * destination and hands the layout to runListJob, directly for a text file and inside a print
 * view's work for paper or PDF. runListJob starts the engine job, and EngineList then measures
 * fonts, stores formats and prints, in that order, since the later steps use the earlier measures.
 * The job's state sits in one PListInfo, reachable through currentInfo while the job runs. Host,
 * scoped destination, preview painter and view mode are function-local statics, the last three
 * restored by scope objects.
 */
#include "printing/listprint/ListPrinter.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/ErrorHandler.h"
#include "printing/engine/DevPrinter.h"
#include "printing/engine/PrintEngine.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintJob.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"
#include "printing/engine/ReportFormatter.h"
#include "printing/engine/ReportPrinter.h"
#include "printing/engine/ValueFormat.h"
#include "printing/listprint/RecordPrinters.h"

#include <QDir>
#include <QFile>
#include <QPagedPaintDevice>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

using CarbonResourceMgr::fourCC;
using CarbonResourceMgr::Resource;

namespace {

// Numbers handed to TF_ERROR; each call passes the resource, style or format number it concerns as
// the second argument.
constexpr int kErrNoResource = 204;
constexpr int kErrColumnsTooWide = 227;
constexpr int kTitleMax = 79;
constexpr int kLabelMax = 80;
// A page is taken to be this many characters wide, so a column width given in characters scales
// with the page: a width of 7600 units makes one character 100 units.
constexpr int kCharsPerPage = 76;
constexpr int16_t kPageWordList = 1000;
constexpr uint16_t kPageWord = 172;

// Returns a reference to the static pointer, so the same function serves to set and to read the
// host. The host is not owned here and may be null; callers test it.
PListPrintHost*& host() {
    static PListPrintHost* current = nullptr;
    return current;
}

// ---- Reading the resource

// Reads a list-print resource with every count and text checked against the resource's size.
class LayoutReader {
public:
    // Keeps a reference to the resource, which must therefore outlive the reader.
    explicit LayoutReader(const Resource& res) : res_(res) {}

    // Reads the title, then the sections, moving pos_ forward only. A malformed section drops the
    // whole layout, while a section out of order or an unknown code just ends the reading and what
    // was read so far is returned.
    std::optional<PListLayout> read(QString* error) {
        PListLayout out;
        QString title;
        if (!text(title, kTitleMax))
            return fail(error, "the title is not ended");
        out.title = title;
        // Words start at even offsets, so the odd byte after a text is stepped over before the
        // next word is read.
        even();
        int last = 0;
        // Sections come in the order 3, 5, 2, 1, 4, each optional; anything else ends the resource.
        static constexpr int kOrder[] = {3, 5, 2, 1, 4};
        while (remaining() >= 2) {
            const int code = word();
            const auto* at = std::find(std::begin(kOrder), std::end(kOrder), code);
            // Ranks count from 1 and last starts at 0, so an unknown code (-1) stops the loop like
            // a repeated or misplaced one. After section 5 (rank 2), a section 3 (rank 1) ends the
            // reading, while a section 1 (rank 4) is accepted.
            const int rank = at == std::end(kOrder) ? -1 : int(at - std::begin(kOrder)) + 1;
            if (rank <= last)
                break;
            last = rank;
            skip(2);
            bool ok = true;
            switch (code) {
            case 3:
            case 4: {
                PListAmble amble;
                // The two words are read only once four bytes are known to be there, because word
                // does no check of its own.
                ok = remaining() >= 4;
                if (ok) {
                    amble.count = word();
                    amble.just = word(2);
                    skip(4);
                    ok = amble.count >= 0;
                }
                (code == 3 ? out.opening : out.closing) = amble;
                break;
            }
            case 5:
            case 2:
                // A form printed per record cannot follow the one printed first.
                ok = !(code == 2 && out.formFirst) && readFormEntries(out.form);
                // Marks that form data was present even when it holds no entries; runListJob calls
                // loadForm on this flag and not on the entry count.
                out.hasFormData = true;
                out.formFirst = out.formFirst || code == 5;
                break;
            case 1:
                ok = readStyles(out.styles);
                break;
            }
            if (!ok)
                return fail(error, QStringLiteral("section %1 is cut short or malformed").arg(code));
        }
        return out;
    }

private:
    std::optional<PListLayout> fail(QString* error, const QString& why) {
        if (error)
            *error = QStringLiteral("List-print resource %1: %2.").arg(res_.GetID()).arg(why);
        return std::nullopt;
    }
    // Answers 0 instead of wrapping round when pos_ lies past the end. That can happen: with a
    // size of 7, a text ending at offset 7 is padded by even to 8.
    uint32_t remaining() const { return pos_ < res_.GetSize() ? res_.GetSize() - pos_ : 0; }
    // Reads a big-endian signed word at pos_ plus ahead without moving pos_: the bytes FF FE give
    // -2. The caller must first have checked remaining for the bytes it asks for.
    int16_t word(uint32_t ahead = 0) const {
        const uint8_t* p = res_.GetBase() + pos_ + ahead;
        return int16_t(uint16_t(p[0] << 8 | p[1]));
    }
    void skip(uint32_t n) { pos_ += n; }
    // Rounds pos_ up to an even offset counted from the start of the resource: 7 becomes 8 and 8
    // stays.
    void even() { pos_ += pos_ & 1u; }
    // A NUL-ended text inside the resource; keeps at most max characters.
    bool text(QString& out, int max) {
        const uint8_t* p = res_.GetBase() + pos_;
        const uint32_t left = remaining();
        // The search is limited to the bytes left, so a text without its NUL is answered with
        // false and pos_ does not move.
        const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, left));
        if (!end)
            return false;
        out = QString::fromUtf8(reinterpret_cast<const char*>(p), int(end - p)).left(max);
        // Steps over the whole stored text and its NUL, including what was trimmed from out, so
        // that the next item is read from its true start.
        pos_ += uint32_t(end - p) + 1;
        return true;
    }
    // Entries of a form-data section; a blank line is its type alone and takes the row after the current one.
    bool readFormEntries(std::vector<PListFormEntry>& entries) {
        if (remaining() < 2)
            return false;
        const int count = word();
        skip(2);
        if (count < 0)
            return false;
        // Blank entries carry no row of their own, so the current row is tracked here: after an
        // entry on row 3, two blanks take rows 4 and 5.
        int16_t row = entries.empty() ? 0 : entries.back().row;
        for (int i = 0; i < count; ++i) {
            if (remaining() < 2)
                return false;
            PListFormEntry e;
            e.type = word();
            if (e.type == kPListFormBlank) {
                skip(2);
                e.row = ++row;
                entries.push_back(e);
                continue;
            }
            // The twelve bytes include the type word, which has been read but not yet skipped;
            // hence the offsets start at 2 and one skip covers all six words.
            if (remaining() < 12)
                return false;
            e.row = word(2);
            e.col = word(4);
            e.width = word(6);
            e.style = word(8);
            e.just = word(10);
            skip(12);
            // Column and width become distances in printFormData, where a negative one would move
            // cells back to the left.
            if (e.col < 0 || e.width < 0)
                return false;
            // Only labels are followed by a text of their own; the text of other entries comes
            // from the callback at print time.
            if (e.type == kPListFormLabel) {
                if (!text(e.label, kLabelMax))
                    return false;
                even();
            }
            row = e.row;
            entries.push_back(std::move(e));
        }
        return true;
    }
    // Each style is a six-byte head followed by its columns. No styles at all is accepted, but a
    // style without columns is refused.
    bool readStyles(std::vector<PListLineStyle>& styles) {
        if (remaining() < 2)
            return false;
        const int count = word();
        skip(2);
        if (count < 0)
            return false;
        for (int s = 0; s < count; ++s) {
            if (remaining() < 6)
                return false;
            PListLineStyle style;
            style.id = word();
            const int columns = word(2);
            style.hasTitles = word(4) == 0; // 0: every column carries a title
            skip(6);
            if (columns <= 0)
                return false;
            for (int c = 0; c < columns; ++c) {
                if (remaining() < 6)
                    return false;
                PListColumn col;
                col.minWidth = word();
                col.maxWidth = word(2);
                col.just = word(4);
                skip(6);
                // Ensures that 0 <= minWidth <= maxWidth, which lineSetup relies on when it falls
                // back from the widest layout to the narrowest.
                if (col.minWidth < 0 || col.maxWidth < col.minWidth)
                    return false;
                if (style.hasTitles) {
                    if (!text(col.label, kLabelMax))
                        return false;
                    even();
                }
                style.columns.push_back(std::move(col));
            }
            styles.push_back(std::move(style));
        }
        return true;
    }

    const Resource& res_;
    uint32_t pos_ = 0;
};

// Only a missing resource raises TF_ERROR, and only when reportMissing is set. A malformed one is
// told through the error text alone, so a caller passing a null error sees just the empty result.
std::optional<PListLayout> readLayout(int16_t resID, QString* error, bool reportMissing) {
    Resource res(fourCC("PLST"), resID);
    if (!res.Exists()) {
        if (reportMissing)
            TF_ERROR(kErrNoResource, resID, 1);
        if (error)
            *error = QStringLiteral("List-print resource %1 does not exist.").arg(resID);
        return std::nullopt;
    }
    return LayoutReader(res).read(error);
}

// ---- The job on the engine

constexpr int kErrBadFormat = 338;
constexpr int kErrBadJust = 10000;
// Keys under which the row formats of the opening lines, closing lines, restyled lines and form
// rows are stored in the engine. A line record names its format by the same key in fmt.
constexpr uint16_t kKeyOpening = 2;
constexpr uint16_t kKeyClosing = 4;
constexpr uint16_t kKeyStyled = 7;
constexpr uint16_t kKeyForm = 9;
constexpr int16_t kFormFieldsInFile = 80;
// Page width used when the engine reports none. It is so large that lineSetup then picks the
// widest columns for practically any list.
constexpr int32_t kUnlimited = INT32_MAX;
// Start results from this value up are failures; runListJob tells them apart.
constexpr uint16_t kStartFailedFrom = 0xFFFD;

// Points at the PListInfo of the running job, which belongs to the caller of runListJob; null
// between jobs.
PListInfo*& currentInfo() {
    static PListInfo* info = nullptr;
    return info;
}

// Describes one text cell of a row. The left edge is measured from the start of the row, and the
// box is as high as the line.
COL_FORMAT_TYPE cellFormat(int32_t x, int32_t width, int32_t height, int32_t kind, uint16_t font,
                           int32_t border) {
    COL_FORMAT_TYPE c;
    c.left = x;
    c.top = 0;
    c.width = width;
    c.height = height;
    c.boxHeight = height;
    c.numStyle = kind;
    c.valueType = kValueText;
    c.border = border;
    c.font = font;
    c.color = PR_BLACK;
    return c;
}

// Makes a record that prints through the format stored under key. A negative column count
// allocates no columns, while lastDataCol keeps the count as given.
REPORT_LINE lineRecord(int16_t columns, uint16_t key, int32_t tag) {
    REPORT_LINE line(uint16_t(std::max<int16_t>(columns, 0)));
    line.tag = tag;
    line.fmt = int16_t(key);
    line.pastRowHdr = 0;
    line.firstDataCol = 0;
    line.lastDataCol = columns;
    return line;
}

// A refused format is reported, but the job goes on.
void storeFormat(uint16_t key, const ROW_FORMAT_TYPE& format) {
    if (!PR_SetFormat(key, format))
        TF_ERROR(kErrBadFormat, key, 1);
}

// The length of at most `max` bytes of UTF-8 that ends on a character boundary.
qsizetype cutAtCharacter(QByteArrayView text, qsizetype max) {
    if (text.size() <= max)
        return text.size();
    // text[n] is the first byte that would be dropped. While it is a continuation byte the cut
    // would fall inside a character, so n moves back to that character's first byte. The bytes 61
    // C3 A9 cut at 2 give 1, which leaves out the two-byte character whole.
    qsizetype n = std::max<qsizetype>(max, 0);
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// The column values of a line's text; with prefixes each value starts at an even offset after a 2-byte
// field that is not printed. Nothing is read past the text.
std::vector<QByteArrayView> splitValues(const QByteArray& text, bool prefixed, size_t columns) {
    std::vector<QByteArrayView> values;
    qsizetype at = 0;
    while (values.size() < columns && at < text.size()) {
        if (prefixed) {
            // With prefixes, "ab" stored at the start has its prefix at 0, its text at 2 and its
            // NUL at 4. The next prefix then starts at 6, not 5, and the next text at 8.
            at += at & 1;
            at += 2;
            // A prefix cut off by the end of the text gives no value, while a complete prefix with
            // nothing behind it gives an empty one.
            if (at > text.size())
                break;
        }
        qsizetype end = text.indexOf('\0', at);
        if (end < 0)
            end = text.size();
        values.emplace_back(text.constData() + at, end - at);
        at = end + 1;
    }
    return values;
}

// Packs the values into the line's value block with their offsets (PrepDataLine); missing values print
// empty cells and a value the block cannot hold whole is cut at a character boundary.
void prepDataLine(REPORT_LINE& line, const std::vector<QByteArrayView>& values) {
    QByteArray block;
    block.reserve(256);
    for (size_t i = 0; i < line.colVals.size(); ++i) {
        // One byte is kept back for the NUL. A room of 0 still stores an empty value; below 0 the
        // block is full and the cell is marked kNoText instead of getting an offset.
        const qsizetype room = kMaxTextBuffer - block.size() - 1;
        if (room < 0) {
            line.colVals[i] = kNoText;
            continue;
        }
        // The offset is taken before the value is appended, so it points at the value's first
        // byte. A missing value gets an offset too and points at a lone NUL.
        line.colVals[i] = uint16_t(block.size());
        if (i < values.size())
            block.append(values[i].first(cutAtCharacter(values[i], room)));
        block.append('\0');
    }
    line.data->setBytes(std::move(block));
}

int16_t jobReportTitle(int16_t reportTitle) {
    return reportTitle;
}

// Starts the job of a list: a report record of tag 1 on the reports and lists setup.
uint16_t PListStartJob(int16_t reportTitle, const QString& jobTitle) {
    // The caller gets the engine's start code unchanged and must compare it with kStartFailedFrom
    // before going on.
    REPORT_INFO info;
    info.tag = kTagReport;
    info.verNum = 0;
    info.firstPageNoHdr = info.firstPageNoFtr = info.firstPageNoColHdr = false;
    info.showZeroAmts = true;
    info.Centered = false;
    info.reportTitle = uint16_t(jobReportTitle(reportTitle));
    info.printJobTitle = jobTitle;
    return PR_StartPrintJob(kPrinterNumReports, &info, true);
}

// Lays out and prints one list on a job that has already started. It holds references to the info
// and the layout, so both must outlive it. commonSetup must come first because the other steps use
// the widths, line height and bold font it stores.
class EngineList {
public:
    EngineList(PListInfo& info, const PListLayout& layout, int32_t maxLines)
        : s_(info), layout_(layout), maxLines_(maxLines) {}

    // The common setup: fonts, measures, header and footer, number formats.
    bool commonSetup() {
        // The report's data font by its id: an element shared by two fonts of one face answers only one.
        const uint16_t data = NormalizeFont(0xFFFF);
        PRLOGFONT bold;
        if (!PR_GetFont(data, &bold))
            return false;
        // Only the weight differs from the data font, so bold text keeps the same face and size.
        // The stored font belongs to the job until runListJob releases it.
        bold.lfWeight = 1;
        s_.boldFont = PR_StoreFont(&bold);
        if (s_.boldFont == 0)
            return false;
        D_POINT n;
        if (!PR_TextExtent("N", 1, data, &n))
            return false;
        s_.nWidth = n.x;
        // A line is one and a half times the height of the text: a text 10 units high gets a line
        // of 15.
        s_.lineHeight = n.y + n.y / 2;
        PR_PAGEMETRIC metrics;
        const bool known = PR_PageMetrics(&metrics) != 0;
        // Without a known page width, as when wh1.x is -1, a character is as wide as the letter N.
        // Otherwise it is the page width divided by kCharsPerPage.
        if (!known || metrics.wh1.x == -1) {
            s_.pageWidth = kUnlimited;
            s_.charWidth = s_.nWidth;
        } else {
            s_.pageWidth = metrics.wh1.x;
            s_.charWidth = s_.pageWidth / kCharsPerPage;
        }
        // One blank record serves the whole job: printBlank prints it, and setColHdr puts it under
        // the column titles.
        s_.blankLine.tag = kTagBlankLine;
        s_.blankLine.h = s_.lineHeight;
        if (!headerAndFooter())
            return false;
        PR_INTNL_FMT_TYPE formats;
        PrintFillIntlInfo(&formats);
        PR_SetIntnlFmts(&formats);
        return true;
    }

    // Asks the callback for the texts of the opening or closing lines and keeps them as ready
    // records. A layout without the section counts as success.
    bool loadAmble(const std::optional<PListAmble>& amble, int16_t kind) {
        if (!amble)
            return true;
        PListAmbleSet& set = kind == kPListMsgOpening ? s_.opening : s_.closing;
        const uint16_t key = kind == kPListMsgOpening ? kKeyOpening : kKeyClosing;
        set.kind = kind;
        set.count = amble->count;
        set.format = ROW_FORMAT_TYPE(1);
        // A full-width cell needs a finite width, so on an unlimited page the line gets 76
        // characters.
        const int32_t width = s_.pageWidth == kUnlimited ? s_.charWidth * kCharsPerPage : s_.pageWidth;
        set.format.cols[0] =
            cellFormat(0, width, s_.lineHeight, TFW_Just2WPR_Style(amble->just), 0xFFFF, kBorderNone);
        storeFormat(key, set.format);
        for (int i = 0; i < amble->count; ++i) {
            // A callback that gives no text here makes the set-up fail, and with it the job.
            const PListText text = s_.proc(kind, i, nullptr);
            if (!text)
                return false;
            REPORT_LINE line = lineRecord(1, key, kTagReportLine);
            line.lastDataCol = 1;
            // Takes the first value only, so anything after a NUL in the callback's text is not
            // printed.
            prepDataLine(line, splitValues(*text, false, 1));
            // Closing lines print once after the list; only the opening lines head every page.
            if (kind == kPListMsgOpening && !PR_SetRptColHdr(i, &line))
                TF_ERROR(kErrBadFormat, i, 1);
            set.lines.push_back(std::move(line));
        }
        return true;
    }

    // Switches the job to form records; runListJob switches it back when the layout also has line
    // styles. The entries are copied because their widths may change below while the layout is
    // const.
    void loadForm() {
        s_.formMode = 1;
        s_.form = layout_.form;
        const bool toFile = gPrintMgr && gPrintMgr->printDestination == 2;
        // Finds the longest run of neighbouring entries on one row, with blank entries separating
        // runs: rows 1, 1, 1, 2 give 3.
        int16_t most = 0;
        for (size_t i = 0; i < s_.form.size();) {
            if (s_.form[i].type == kPListFormBlank) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < s_.form.size() && s_.form[j].type != kPListFormBlank &&
                   s_.form[j].row == s_.form[i].row)
                ++j;
            most = std::max(most, int16_t(j - i));
            i = j;
        }
        // In a text file each field gets the same width of 80 characters, whatever width the
        // layout gave it.
        if (toFile)
            for (PListFormEntry& e : s_.form)
                if (e.type != kPListFormBlank)
                    e.width = kFormFieldsInFile;
        s_.formMaxPerRow = most;
    }

    // Lays a style out: the widths at their widest when they fit the page, else at their narrowest.
    bool lineSetup(const PListLineStyle& style, int32_t x) {
        PListLaidStyle laid;
        laid.style = style;
        laid.x = x;
        const int16_t count = int16_t(style.columns.size());
        const int32_t cw = s_.charWidth;
        auto total = [&](bool widest) {
            // Starting at minus one gap cancels the gap counted before the first column. Columns
            // of 10 and 20 characters at 100 units come to -100 + 1100 + 2100 = 3100, that is 30
            // characters and one gap. The sum is 64-bit so that wide columns cannot overflow it.
            int64_t sum = -int64_t(cw);
            for (const PListColumn& c : style.columns)
                sum += cw + int64_t(widest ? c.maxWidth : c.minWidth) * cw;
            return sum;
        };
        const bool widest = total(true) <= s_.pageWidth;
        // When even the narrowest widths exceed the page, the error is raised but the style is
        // still laid out with those widths.
        if (!widest && total(false) > s_.pageWidth)
            TF_ERROR(kErrColumnsTooWide, style.id, 1);
        laid.dataFormat = ROW_FORMAT_TYPE(uint16_t(count));
        laid.titleFormat = ROW_FORMAT_TYPE(uint16_t(style.hasTitles ? count : 0));
        int32_t at = x;
        QByteArray labels;
        laid.titleLine = lineRecord(style.hasTitles ? count : 0, uint16_t(2 * style.id), kTagColumnHeading);
        for (int16_t i = 0; i < count; ++i) {
            const PListColumn& c = style.columns[size_t(i)];
            const int32_t w = (widest ? c.maxWidth : c.minWidth) * cw;
            // An unknown justification becomes left here, so a bad column does not raise the error
            // in TFW_Just2WPR_Style.
            const int32_t kind = TFW_Just2WPR_Style(c.just == 1 || c.just == 2 || c.just == 3 ? c.just : 0);
            laid.dataFormat.cols[size_t(i)] = cellFormat(at, w, s_.lineHeight, kind, 0xFFFF, kBorderNone);
            if (style.hasTitles) {
                laid.titleFormat.cols[size_t(i)] =
                    cellFormat(at, w, s_.lineHeight, kind, s_.boldFont, kBorderUnderline);
                laid.titleLine.colVals[size_t(i)] = uint16_t(labels.size());
                // Each label may use an equal share of the text block less its NUL. If the block
                // held 400 bytes, four columns would get 99 bytes each, so the labels together
                // cannot outgrow it.
                labels.append(c.label.toUtf8().left(kMaxTextBuffer / std::max<int16_t>(count, 1) - 1));
                labels.append('\0');
            }
            // The next column starts one character after this one ends, matching the gaps counted
            // in total.
            at += w + cw;
        }
        // Data rows are stored under twice the style's id plus one and titles under twice the id:
        // style 5 uses 11 and 10. The key in fmt of the matching line record must follow the same
        // rule.
        storeFormat(uint16_t(2 * style.id + 1), laid.dataFormat);
        laid.dataLine = lineRecord(count, uint16_t(2 * style.id + 1), kTagReportLine);
        if (style.hasTitles) {
            storeFormat(uint16_t(2 * style.id), laid.titleFormat);
            laid.titleLine.data->setBytes(std::move(labels));
        }
        s_.styles.push_back(std::move(laid));
        return true;
    }

    // The list's lines; false when the engine refused one (the abort flag is then set).
    void printList() {
        // Index -1 asks the callback for the form record that stands before the list. With no text
        // and special still kPListSpecialData there is none, and the list starts at once.
        if (s_.formFirst) {
            PListItemAttr attr;
            const PListText text = s_.proc(kPListMsgFormData, -1, &attr);
            if (text || attr.special != kPListSpecialData)
                printFormData(text, attr);
        }
        // The callback decides the length when maxLines is kPListAllLines. Otherwise items 0 to
        // maxLines - 1 are asked for, and items that print nothing count too.
        for (int32_t i = 0; (maxLines_ == kPListAllLines || i < maxLines_) && !s_.abort; ++i) {
            PListItemAttr attr;
            const int16_t mode = s_.formMode == 1 ? kPListMsgFormData : kPListMsgLine;
            const PListText text = s_.proc(mode, i, &attr);
            // A missing text ends the list only for an ordinary data item; blank lines, page
            // breaks and the like need no text.
            if ((!text && attr.special == kPListSpecialData) || attr.special == kPListSpecialEnd)
                break;
            if (s_.formMode == 1) {
                printFormData(text, attr);
                continue;
            }
            line(text, attr);
        }
        // After an abort the engine has refused a line, so the closing lines are not tried.
        if (!s_.abort)
            for (REPORT_LINE& closing : s_.closing.lines)
                print(closing);
    }

private:
    bool headerAndFooter() {
        HEADER_FOOTER_INFO header(512);
        header.data->add(std::string_view());
        header.cStuff = header.data->add(s_.title);
        header.cFont = 0xFFFE;
        header.rStuff = header.data->add(std::string_view("\x1b\x01", 2));
        header.rFont = 0xFFFF;
        HEADER_FOOTER_INFO footer(512);
        footer.data->add(std::string_view());
        // The word comes from a string list and falls back to a fixed one when that list has no
        // such entry.
        QString word = GetIndNSString(kPageWordList, kPageWord);
        if (word.isNull())
            word = QStringLiteral("Page");
        footer.cStuff = footer.data->add(word.toUtf8().toStdString() + " \x1b\x02");
        footer.cFont = 0xFFFF;
        footer.rStuff = footer.data->add(std::string_view());
        footer.rFont = 0xFFFF;
        // The tests run from left to right: if one of the checked texts got no offset, the engine
        // is given neither the header nor the footer.
        return header.cStuff != kNoText && header.rStuff != kNoText && footer.cStuff != kNoText &&
               PR_SetHdrFtr(true, 1, &header) && PR_SetHdrFtr(false, 1, &footer);
    }

    void print(REPORT_LINE& record) {
        // Anything but 1 from the engine sets the abort flag, which stops the loops in printList
        // and printFormData and makes runListJob report failure.
        if (PR_PrintForm(&record, kStampNone) != 1)
            s_.abort = true;
    }
    void printBlank() {
        if (PR_PrintForm(&s_.blankLine, kStampNone) != 1)
            s_.abort = true;
    }

    // An id of 0 means the first style, whatever that style's own id is. The result is an index
    // into s_.styles, or -1 when nothing matches.
    int findLineStyle(int16_t id) const {
        if (s_.styles.empty())
            return -1;
        if (id == 0)
            return 0;
        for (size_t i = 0; i < s_.styles.size(); ++i)
            if (s_.styles[i].style.id == id)
                return int(i);
        return -1;
    }

    // The style's titles head the pages from here on, under the opening lines.
    void setColHdr(const PListLaidStyle& laid) {
        // The opening lines occupy heading places 0 to n - 1, so titles go to n and a blank line
        // to n + 1. With two opening lines these are places 2 and 3. A later style replaces the
        // same two places.
        const int32_t n = s_.opening.count;
        if (!PR_SetRptColHdr(n, &laid.titleLine) || !PR_SetRptColHdr(n + 1, &s_.blankLine))
            TF_ERROR(kErrBadFormat, n, 1);
    }

    // A style first used after the page began heads its first lines on this page too: the page's own
    // titles came before it. When its titles and a line do not fit, the next page's heading shows them.
    void titlesOnThisPage(int index) {
        if (std::find(titled_.begin(), titled_.end(), index) != titled_.end())
            return;
        // Noted before the room is tested, so the attempt is made once per style even when the
        // titles do not fit.
        titled_.push_back(index);
        // Three lines are needed: the titles, the blank line under them and one data line. At a
        // line height of 15 that is 45 units.
        if (PR_FrameOverflow(3 * s_.lineHeight))
            return;
        // Printed as a line of the list: the heading record belongs to the page's own heading.
        REPORT_LINE heading = s_.styles[size_t(index)].titleLine;
        heading.tag = kTagReportLine;
        print(heading);
        printBlank();
    }

    // Handles the special items first, then changes style when the item names another one, and
    // finally prints the values as a row of that style.
    void line(const PListText& text, const PListItemAttr& attr) {
        switch (attr.special) {
        case kPListSpecialBlank:
            printBlank();
            return;
        // A page break the engine refuses stops the list just as a refused line does.
        case kPListSpecialPageBreak:
            if (!PR_Page())
                s_.abort = true;
            return;
        case kPListSpecialColTitles: {
            const int found = findLineStyle(attr.formatRef);
            if (found >= 0 && s_.styles[size_t(found)].style.hasTitles) {
                setColHdr(s_.styles[size_t(found)]);
                titled_.push_back(found); // the caller chose where its titles show
            }
            return;
        }
        case kPListSpecialSkip:
            return;
        default:
            break;
        }
        int index = s_.curStyleIndex;
        // An item with formatRef 0 may be looked up again each time, since curStyleId holds the
        // style's real id. The lookup then finds the same index, and the comparison with previous
        // keeps the heading from being set again.
        if (index < 0 || s_.curStyleId != attr.formatRef) {
            const int previous = index;
            index = findLineStyle(attr.formatRef);
            if (index < 0)
                return; // no such style: the line is left out
            if (s_.styles[size_t(index)].style.hasTitles && index != previous) {
                setColHdr(s_.styles[size_t(index)]);
                // After another style's lines the page has begun.
                if (previous >= 0)
                    titlesOnThisPage(index);
            }
            s_.curStyleIndex = int16_t(index);
            s_.curStyleId = s_.styles[size_t(index)].style.id;
        }
        PListLaidStyle& laid = s_.styles[size_t(index)];
        // Set again for each line because a restyled line before it may have left kKeyStyled in
        // the shared record.
        laid.dataLine.fmt = int16_t(2 * laid.style.id + 1);
        if (attr.indent != 0 || attr.style != 0) {
            // Works on a copy, so indent and style apply to this line only and the style's stored
            // format stays as laid out.
            ROW_FORMAT_TYPE styled = laid.dataFormat;
            if (attr.indent > 0 && !styled.cols.empty()) {
                // Each indent level is three characters, limited to the width of the first column.
                // With a character of 100 units, indent 2 asks for 600, but a 500-unit column
                // moves by 500 and is left with no width. The right edge stays in place.
                const int32_t shift = std::min(styled.cols[0].width, attr.indent * 3 * s_.charWidth);
                styled.cols[0].left = laid.x + shift;
                styled.cols[0].width -= shift;
            }
            for (COL_FORMAT_TYPE& c : styled.cols) {
                // Bit 1 of the style selects bold and bit 2 the underline; 3 gives both, on each
                // cell of the line.
                c.font = (attr.style & 1) ? s_.boldFont : uint16_t(0xFFFF);
                c.border = (attr.style & 2) ? kBorderUnderline : kBorderNone;
            }
            // Restyled lines share one key, so the format is stored anew just before the line that
            // uses it is printed.
            storeFormat(kKeyStyled, styled);
            laid.dataLine.fmt = int16_t(kKeyStyled);
        }
        const QByteArray empty;
        prepDataLine(laid.dataLine,
                     splitValues(text ? *text : empty, s_.prefixed, laid.style.columns.size()));
        print(laid.dataLine);
    }

    // A form-data record: rows of labels and values; a row with no value is left out, and the record's
    // first row is preceded by two blank lines unless a blank-line entry came first.
    void printFormData(const PListText& text, const PListItemAttr& attr) {
        // The values are views into the text they were split from, so the empty text is a named
        // object that lives as long as they do.
        const QByteArray empty;
        const std::vector<QByteArrayView> values =
            splitValues(text ? *text : empty, s_.prefixed, std::numeric_limits<size_t>::max());
        // Index of the next unused value. It runs on across rows, so values are matched to the
        // non-label entries in layout order.
        size_t next = 0;
        bool printed = false;
        for (size_t i = 0; i < s_.form.size() && !s_.abort;) {
            const PListFormEntry& first = s_.form[i];
            if (first.type == kPListFormBlank) {
                printBlank();
                printed = true;
                ++i;
                continue;
            }
            // Neighbouring entries with the same row number form one printed row; a blank entry
            // ends it.
            size_t j = i;
            while (j < s_.form.size() && s_.form[j].type != kPListFormBlank && s_.form[j].row == first.row)
                ++j;
            ROW_FORMAT_TYPE format(uint16_t(j - i));
            REPORT_LINE row = lineRecord(int16_t(j - i), kKeyForm, kTagReportLine);
            std::vector<QByteArrayView> cells(j - i);
            bool anyValue = false;
            int32_t end = 0;
            for (size_t k = i; k < j; ++k) {
                const PListFormEntry& e = s_.form[k];
                // An entry's column is a gap from the end of the previous cell, not a position on
                // the page. With 100-unit characters, col 2 and width 10 span 200 to 1200, and a
                // following col 1 and width 5 span 1300 to 1800.
                const int32_t x = end + e.col * s_.charWidth;
                const int32_t w = e.width * s_.charWidth;
                end = x + w;
                // An entry's own style is 1 for bold, 2 for underlined and 3 for both. The item's
                // style bits can add to this but not take away.
                const bool bold = e.style == 1 || e.style == 3 || (attr.style & 1);
                const bool border = e.style == 2 || e.style == 3 || (attr.style & 2);
                format.cols[k - i] = cellFormat(x, w, s_.lineHeight, TFW_Just2WPR_Style(e.just),
                                                bold ? s_.boldFont : uint16_t(0xFFFF),
                                                border ? kBorderUnderline : kBorderNone);
                if (e.type == kPListFormLabel) {
                    // A label shows only before a value that is there.
                    const bool valueFollows = next < values.size() && !values[next].isEmpty();
                    // The cell is a view of the stored text. Adding to the end of a deque leaves
                    // its earlier elements where they are, so views of the row's previous labels
                    // stay valid.
                    if (valueFollows)
                        labels_.push_back(e.label.toUtf8());
                    cells[k - i] = valueFollows ? QByteArrayView(labels_.back()) : QByteArrayView();
                } else {
                    cells[k - i] = next < values.size() ? values[next] : QByteArrayView();
                    anyValue = anyValue || !cells[k - i].isEmpty();
                    // Moves on even when the value is empty; otherwise the later values would
                    // slide into the wrong fields.
                    ++next;
                }
            }
            i = j;
            if (!anyValue)
                continue;
            storeFormat(kKeyForm, format);
            if (!printed) {
                printBlank();
                printBlank();
                printed = true;
            }
            prepDataLine(row, cells);
            print(row);
            // The texts can go now because prepDataLine has copied them into the record's own
            // block.
            labels_.clear();
        }
        labels_.clear();
    }

    PListInfo& s_;
    const PListLayout& layout_;
    // The most items to ask for, or kPListAllLines for no limit.
    int32_t maxLines_;
    std::deque<QByteArray> labels_; // label texts of the row being printed
    std::vector<int> titled_;       // styles whose titles were printed where they were first used
};

// Runs one list job on the engine: start, set up, print, end. True when the job was printed.
bool runListJob(PListInfo& info, const PListLayout& layout, int32_t maxLines, int16_t reportTitle,
                const QString& jobTitle) {
    // From here each exit must leave the engine ended and currentInfo null. Between setting and
    // clearing the pointer there is no return; failures are carried in ok instead.
    const uint16_t start = PListStartJob(reportTitle, jobTitle);
    if (start >= kStartFailedFrom) {
        // Of the failing start codes, only 0xFFFE is followed by an end call before giving up.
        if (start == 0xFFFE)
            PR_EndPrintJob(false, nullptr);
        return false;
    }
    currentInfo() = &info;
    EngineList list(info, layout, maxLines);
    bool ok = list.commonSetup() && list.loadAmble(layout.opening, kPListMsgOpening);
    if (ok && layout.hasFormData)
        list.loadForm();
    info.formFirst = layout.formFirst;
    if (ok && !layout.styles.empty()) {
        // With line styles present, list items are asked for as lines. A layout with form data and
        // no styles stays in form mode, so each item is a form record.
        info.formMode = 0;
        for (const PListLineStyle& style : layout.styles)
            ok = ok && list.lineSetup(style, 0);
    }
    // The closing texts are fetched here, before the first list line is asked for, so the callback
    // must already know them.
    ok = ok && list.loadAmble(layout.closing, kPListMsgClosing);
    if (ok)
        list.printList();
    ok = ok && !info.abort;
    // Neither 0 nor 0xFFFF is a font stored by commonSetup, so there is nothing to release for
    // them. The release comes before the job ends.
    if (info.boldFont != 0xFFFF && info.boldFont != 0)
        PR_ReleaseFont(info.boldFont);
    // Every normal end answers 2 (nothing left pending at close); the list is printed once.
    const int16_t ended = PR_EndPrintJob(ok, nullptr);
    currentInfo() = nullptr;
    return ok && ended != 0;
}

// The file a list printed to a file goes to: a tab-delimited record file at the path.
class ListFileOpenerScope {
public:
    explicit ListFileOpenerScope(const QString& path) : previous_(InstalledReportFileOpener()) {
        SetReportFileOpener([path](Printer& printer) {
            if (!printer.OpenForSpool(kToTabDelimited))
                return false;
            // The low printer must be a FilePrinter for the file to be attached. If it is another
            // kind, or the file cannot be created, the opener answers false.
            auto* records = dynamic_cast<FilePrinter*>(printer.lowPrinter.get());
            auto file = std::make_unique<DFile>(path);
            if (!records || !file->CreateAt(path))
                return false;
            records->SetDFile(std::move(file));
            return true;
        });
        previousDestination_ = gPrintMgr->printDestination;
        gPrintMgr->printDestination = 2;
    }
    ~ListFileOpenerScope() {
        SetReportFileOpener(previous_);
        gPrintMgr->printDestination = previousDestination_;
    }
    // A copy would put the previous settings back a second time, so copying is ruled out.
    ListFileOpenerScope(const ListFileOpenerScope&) = delete;
    ListFileOpenerScope& operator=(const ListFileOpenerScope&) = delete;

private:
    ReportFileOpener previous_;
    uint32_t previousDestination_ = 0;
};

// The engine parts a list job needs, when the program has not installed them (a caller outside it).
void ensureEngine() {
    InitTFPrintMgr();
    // Each maker is registered only when none is present, so those the program has installed are
    // kept.
    if (!HasPrinterKindMaker(kKindReport))
        RegisterReportPrinter();
    if (!HasLowPrinterMaker(kToDevice))
        RegisterDevPrinter();
    if (!HasLowPrinterMaker(kToTabDelimited))
        RegisterRecordPrinters();
}

} // namespace

QByteArray PListJoin(const QStringList& values) {
    // Counts one byte per character plus a NUL. That is exact for ASCII; other text needs more,
    // and the array then grows while values are appended.
    qsizetype size = 0;
    for (const QString& v : values)
        size += v.size() + 1;
    QByteArray out;
    out.reserve(size);
    for (const QString& v : values)
        PListAppend(out, v);
    return out;
}

// Appends one value and its NUL. The first character from 0x80 up sends the whole value through
// the UTF-8 conversion instead.
void PListAppend(QByteArray& text, QStringView value) {
    const char16_t* p = value.utf16();
    const qsizetype n = value.size();
    qsizetype ascii = 0;
    while (ascii < n && p[ascii] < 0x80)
        ++ascii;
    if (ascii < n) {
        text += value.toUtf8();
        text += '\0';
        return;
    }
    // Plain ASCII is its own UTF-8: copied without a converted copy.
    const qsizetype at = text.size();
    // Makes room for the characters and the NUL in one step: "ab" added to 3 bytes gives 6, with
    // the NUL last. The pointer is taken after the resize, which may move the data.
    text.resize(at + n + 1);
    char* out = text.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(p[i]);
    out[n] = '\0';
}

// The bytes are taken as they are, without checking that they are UTF-8. A NUL among them would be
// read back as the end of the value.
void PListAppendUtf8(QByteArray& text, QByteArrayView utf8) {
    const qsizetype at = text.size();
    text.resize(at + utf8.size() + 1);
    char* out = text.data() + at;
    // An empty view may hold a null pointer, which must not be passed to memcpy even for zero
    // bytes.
    if (!utf8.isEmpty())
        std::memcpy(out, utf8.data(), size_t(utf8.size()));
    out[utf8.size()] = '\0';
}

// Undoes PListJoin: a, an empty value and b come back as three values, and an empty text gives an
// empty list.
QStringList PListSplit(const QByteArray& text) {
    QStringList out;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\0', from);
        if (end < 0)
            end = text.size(); // a last value without its NUL still counts
        out.push_back(QString::fromUtf8(text.constData() + from, end - from));
        from = end + 1;
    }
    return out;
}

namespace {

// Destination used by printList when its caller names none; it takes precedence over asking the
// host.
std::optional<PListDestination>& scopedDestination() {
    static std::optional<PListDestination> destination;
    return destination;
}

// Holds a painter only while printList is waiting for the host to choose a destination, unless an
// outer call had set one.
PListPreviewPainter& pendingPreview() {
    static PListPreviewPainter painter;
    return painter;
}

} // namespace

// The previous destination is saved before it is replaced, so nested scopes put back each other's
// values as they end.
PListDestinationScope::PListDestinationScope(PListDestination destination) : previous_(scopedDestination()) {
    scopedDestination() = std::move(destination);
}

PListDestinationScope::~PListDestinationScope() {
    scopedDestination() = previous_;
}

const PListPreviewPainter& PListPendingPreview() {
    return pendingPreview();
}

// The pointer is kept as given and not owned, so the host must be cleared with null before it is
// destroyed.
void PListSetPrintHost(PListPrintHost* h) {
    host() = h;
}

PListPrintHost* PListGetPrintHost() {
    return host();
}

// Gives nothing when scripting has no path to offer. Otherwise the path is recorded as the saved
// report before it is returned, and so before anything is written to it.
std::optional<QString> PListScriptReportFile() {
    const QString path = TFScripting::newSavedReportPath();
    if (path.isEmpty())
        return std::nullopt;
    TFScripting::setSavedReportURL(path);
    return path;
}

std::optional<QString> PListChooseTextFile(const QString& jobTitle, const QString& proposedName) {
    // While a script is running the host is not asked, so no panel can hold the script up.
    if (TFScripting::isExecuting())
        return PListScriptReportFile();
    return host() ? host()->chooseTextFile(jobTitle, proposedName) : std::nullopt;
}

std::optional<PListLayout> PListReadLayout(int16_t resID, QString* error) {
    // Leaves TF_ERROR silent for a missing resource, so a caller can test for a layout and read
    // the reason from error.
    return readLayout(resID, error, false);
}

namespace {

const PListViewMode*& pendingViewMode() {
    static const PListViewMode* mode = nullptr;
    return mode;
}

} // namespace

const PListViewMode* PendingListViewMode() {
    return pendingViewMode();
}

// The static pointer refers to this object's own copy of the mode, so it holds only as long as the
// scope lives; the destructor puts the outer mode back.
PendingListViewModeScope::PendingListViewModeScope(PListViewMode mode)
    : mode_(std::move(mode)), previous_(pendingViewMode()) {
    pendingViewMode() = &mode_;
}

PendingListViewModeScope::~PendingListViewModeScope() {
    pendingViewMode() = previous_;
}

// The window title is set in any case; the other names are filled in only inside a
// PendingListViewModeScope.
PrintJobNames PListViewNames(const QString& windowTitle) {
    PrintJobNames names;
    names.windowTitle = windowTitle;
    if (const PListViewMode* m = PendingListViewMode()) {
        names.accountName = m->accountName;
        names.summaryReport = m->summaryReport;
        names.docNumber = m->docNumber;
    }
    return names;
}

int32_t PListViewModeNumber(int32_t otherwise) {
    const PListViewMode* m = PendingListViewMode();
    return m ? m->mode : otherwise;
}

namespace {

// A list to print: its layout, callback, title and whether its values carry prefixes.
struct ListJob {
    const PListLayout& layout;
    const PListProc& proc;
    QString listTitle;
    QString jobTitle;
    bool prefixed = false;
};

// Prints the list on a device through the print view: the host's view when it made one for the job,
// else one of our own; every page in one run of the job.
bool printOnDevice(PListInfo& info, const ListJob& job, int32_t maxLines, int16_t reportTitle,
                   const QString& title, const PListDestination& where, QPagedPaintDevice* device) {
    std::unique_ptr<PrintEngineView> own;
    // The cast gives null both when there is no view and when the view is of another kind; in
    // either case a view is made here and destroyed on return.
    auto* view = dynamic_cast<PrintEngineView*>(gPrintMgr->printView);
    if (!view) {
        own = PrintEngineView::create(PListViewModeNumber(7));
        view = own.get();
        if (!view)
            return false;
        view->setNames(PListViewNames(title));
    }
    bool printed = false;
    // Set before the work is run, so that one call of it produces the whole list instead of a page
    // at a time.
    view->setAllPagesInOneRun(true);
    view->setWork([&] {
        // Each run starts from a fresh info, so lines, styles or an abort flag left by an earlier
        // run do not carry over.
        info = PListInfo();
        info.proc = job.proc;
        info.title = job.listTitle;
        info.prefixed = job.prefixed;
        printed = runListJob(info, job.layout, maxLines, reportTitle, job.jobTitle);
    });
    // A device means painting on it; without one the pages go to a PDF at the destination's path.
    const bool drawn = device ? view->printOnto(*device) : view->writePdf(where.path);
    (void)title;
    // The work refers to local variables by reference, and a view of the host lives on after this
    // function, so the work is taken out before returning.
    view->setWork({});
    printed = printed && drawn;
    // Only the view made here is told how the run ended.
    if (own)
        own->didRun(printed ? (device ? PrintDisposition::Spooled : PrintDisposition::SavedPdf)
                            : PrintDisposition::Failed);
    return printed;
}

// Prints a laid-out list to the destination (the print host's choice when none is given).
bool printList(const ListJob& job, int32_t maxLines, int16_t reportTitle,
               const std::optional<PListDestination>& destination) {
    // Must come first, because the code below uses gPrintMgr without testing it.
    ensureEngine();
    if (PR_JobRunning())
        return false;
    // The caller's destination wins, then that of an enclosing scope; only without either is the
    // host asked.
    std::optional<PListDestination> where = destination ? destination : scopedDestination();
    const QString title = job.jobTitle.isEmpty() ? job.layout.title : job.jobTitle.left(kTitleMax);
    if (!where) {
        if (!host())
            return false;
        {
            // The panel's preview draws the job as it stands; the callback starts over before and after,
            // so the job itself begins at its first line.
            struct Restore {
                PListPreviewPainter saved;
                ~Restore() { pendingPreview() = std::move(saved); }
            } restore{pendingPreview()};
            // The painter refers to locals of this call, which is why restore puts the former
            // painter back when the block ends, including when the host cancels.
            pendingPreview() = [&](QPagedPaintDevice& device) {
                job.proc(kPListMsgRestart, 0, nullptr);
                // The preview fills an info of its own, so the real job below starts with none of
                // its state.
                PListInfo shown;
                shown.proc = job.proc;
                shown.title = job.listTitle;
                shown.prefixed = job.prefixed;
                const bool drawn = printOnDevice(shown, job, maxLines, reportTitle, title,
                                                 PListDestination{PListDestKind::Printer, {}}, &device);
                job.proc(kPListMsgRestart, 0, nullptr);
                return drawn;
            };
            where = host()->chooseDestination(title);
        }
        if (!where)
            return false;
    }
    PListInfo info;
    info.proc = job.proc;
    info.title = job.listTitle;
    info.prefixed = job.prefixed;
    bool printed = false;
    if (where->kind == PListDestKind::TextFile) {
        // Must stay alive for the whole job, since the opener it installs is called by the engine
        // after the job has been started.
        const ListFileOpenerScope scope(where->path);
        printed = runListJob(info, job.layout, maxLines, reportTitle, job.jobTitle);
    } else {
        // Stays null for a PDF, which makes printOnDevice write to the destination's path.
        std::unique_ptr<QPagedPaintDevice> device;
        if (where->kind == PListDestKind::Printer) {
            // Without a device the job stops here; the host knows it made none.
            device = host() ? host()->openPrinter(title) : nullptr;
            if (!device)
                return false;
        }
        printed = printOnDevice(info, job, maxLines, reportTitle, title, *where, device.get());
    }
    // Removes the partly written file of a failed text or PDF job, before the host hears of the
    // result.
    if (!printed && where->kind != PListDestKind::Printer)
        QFile::remove(where->path);
    if (host())
        host()->jobEnded(*where, printed);
    return printed;
}

} // namespace

bool PListResPrint(int16_t resID, const PListProc& proc, int32_t maxLines, int16_t reportTitle,
                   const QString& jobTitle, const std::optional<PListDestination>& destination) {
    // An empty callback could supply no text, so nothing is read or asked for.
    if (!proc)
        return false;
    QString layoutError;
    // The resource is read before anything is asked, so a bad one never leaves a half-made file behind.
    const std::optional<PListLayout> layout = readLayout(resID, &layoutError, true);
    if (!layout)
        return false;
    return printList({*layout, proc, layout->title, jobTitle, false}, maxLines, reportTitle, destination);
}

bool PListParmPrint(const QString& title, const std::vector<PListColumn>& columns, const PListProc& proc,
                    int32_t maxLines, bool prefixed, int16_t reportTitle,
                    const std::optional<PListDestination>& destination) {
    if (!proc || columns.empty())
        return false;
    PListLayout layout;
    // The list's own title is cut to 79 characters, while the job title is passed on whole and
    // trimmed only where printList shows it.
    layout.title = title.left(kTitleMax);
    PListLineStyle style;
    // The list consists of this one titled style, so it has no opening lines, closing lines or
    // form data.
    style.hasTitles = true;
    style.columns = columns;
    layout.styles.push_back(std::move(style));
    return printList({layout, proc, layout.title, title, prefixed}, maxLines, reportTitle, destination);
}

// Gives the running job's state, for instance to code called from the callback, and null when no
// list is printing. The pointer must not be kept past the job.
const PListInfo* PListGetPrintInfo() {
    return currentInfo();
}

int32_t TFW_Just2WPR_Style(int16_t just) {
    switch (just) {
    case 0:
        return kCellTextLeft;
    case 1:
        return kCellTextCentre;
    case 2:
        return kCellTextRight;
    case 3:
        return kCellAmount;
    // An unknown value is reported and answered with 0, so the caller still gets a number to go on
    // with.
    default:
        TF_ERROR(kErrBadJust, just, 1);
        return 0;
    }
}

// Runs the callback through the opening lines and the list items without starting a print job. The
// texts it returns are dropped; only whether there is one counts.
void PListResSave(int16_t resID, const PListProc& proc, int32_t maxLines) {
    Resource res(fourCC("PLST"), resID);
    if (!res.Exists()) {
        TF_ERROR(kErrNoResource, resID, 1);
        return;
    }
    const std::optional<PListLayout> layout = LayoutReader(res).read(nullptr);
    // A layout without an opening section ends the run here, before the callback is called at all.
    if (!layout || !layout->opening || !proc)
        return;
    for (int i = 0; i < layout->opening->count; ++i)
        if (!proc(kPListMsgOpening, i, nullptr))
            return;
    // No items are wanted, or the limit is below the marker for all lines, so only the opening
    // lines are run.
    if (maxLines == 0 || maxLines < kPListAllLines)
        return;
    for (int32_t j = 0; maxLines == kPListAllLines || j < maxLines; ++j) {
        PListItemAttr attr;
        if (!proc(kPListMsgLine, j, &attr) && attr.special == kPListSpecialData)
            return;
    }
}

bool PListMailAsPdf(const QString& baseName, const std::function<bool(const PListDestination&)>& write) {
    if (!PrintEngineView::HasMailHandOff())
        return false;
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tallyfold-mail-XXXXXX"));
    // The folder must remain after this function returns, because the mail hand-off takes the PDF
    // from it; its path is passed to KeepMailFolder instead.
    folder.setAutoRemove(false);
    if (!folder.isValid())
        return false;
    PrintEngineView::KeepMailFolder(folder.path());
    const QString pdf = CreateUniquePdf(folder.path(), baseName);
    // The caller's function does the printing, given a PDF destination with the path just created.
    // If it fails, no mail is started.
    if (pdf.isEmpty() || !write(PListDestination{PListDestKind::Pdf, pdf}))
        return false;
    InitTFPrintMgr();
    // The print manager is shared, so recipients and text left from an earlier mail are emptied
    // before this one is described.
    gPrintMgr->emailRecipientAddress.clear();
    gPrintMgr->emailCcRecipientAddress.clear();
    gPrintMgr->emailTextContent.clear();
    gPrintMgr->emailPDFName = baseName;
    gPrintMgr->singleJobEmail = true;
    return PrintEngineView::MailPdf(pdf);
}

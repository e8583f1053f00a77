/*
 * Prints lists whose texts a caller's procedure supplies line by line. The layout is read from a
 * "PLST" resource or built from given columns; printLayout then settles the destination, opens a
 * sink for pages or plain text, and runs a Job over it. The Job asks the procedure for texts,
 * places them in columns measured in the sink's units, and hands over finished rows, while the
 * sink looks after pages, headings and output. The print host and the scoped destination are
 * process-wide state, consulted when a call names no destination.
 */
#include "printing/ListPrinter.h"

#include "core/AppServices.h"
#include "core/CarbonResourceMgr.h"
#include "core/DateType.h"
#include "core/ErrorHandler.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <cstring>

using CarbonResourceMgr::fourCC;
using CarbonResourceMgr::Resource;

namespace {

constexpr int kErrNoResource = 204;
constexpr int kErrColumnsTooWide = 227;
constexpr int kTitleMax = 79;
constexpr int kLabelMax = 80;
// Divides a painted page into character widths, and also serves as the width of opening and
// closing lines in a text file, whose own width is unlimited.
constexpr int kCharsPerPage = 76;
constexpr int16_t kPageWordList = 1000;
constexpr uint16_t kPageWord = 172;

// Returned by reference so that PListSetPrintHost can assign through it. The host is not owned
// here.
PListPrintHost*& host() {
    static PListPrintHost* current = nullptr;
    return current;
}

// ---- Reading the resource

// Reads a list-print resource with every count and text checked against the resource's size.
class LayoutReader {
public:
    explicit LayoutReader(const Resource& res) : res_(res) {}

    // Walks the resource once from front to back. A malformed section discards the whole layout,
    // so a caller never receives part of one.
    std::optional<PListLayout> read(QString* error) {
        PListLayout out;
        QString title;
        if (!text(title, kTitleMax))
            return fail(error, "the title is not ended");
        out.title = title;
        // Words start at even offsets. The title "Report" takes 7 bytes with its NUL, so the next
        // word is at 8.
        even();
        int last = 0;
        // Sections come in the order 3, 5, 2, 1, 4, each optional; anything else ends the resource.
        static constexpr int kOrder[] = {3, 5, 2, 1, 4};
        while (remaining() >= 2) {
            const int code = word();
            const auto* at = std::find(std::begin(kOrder), std::end(kOrder), code);
            // Ranks run from 1 to 5 and must rise. Codes 5 and then 1 have ranks 2 and 4 and are
            // accepted; a 3 after them has rank 1 and ends the reading, as does a repeated code or
            // an unknown one with rank 0.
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
                // The two words, count and justification, must both be present before word reads
                // them, since word does no checking of its own.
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
                // Form entries are stepped over and only their presence is recorded, but they must
                // still be well formed for the sections after them to be found.
                out.hasFormData = true;
                ok = skipFormEntries();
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
    // After an odd-sized resource even() can leave pos_ one past the end; the comparison gives 0
    // there instead of letting the unsigned subtraction wrap.
    uint32_t remaining() const { return pos_ < res_.GetSize() ? res_.GetSize() - pos_ : 0; }
    // Reads a big-endian signed word: bytes 01 2C give 300 and FF FF gives -1, which is why counts
    // are tested for being negative. The caller must first make sure that ahead + 2 bytes remain.
    int16_t word(uint32_t ahead = 0) const {
        const uint8_t* p = res_.GetBase() + pos_ + ahead;
        return int16_t(uint16_t(p[0] << 8 | p[1]));
    }
    void skip(uint32_t n) { pos_ += n; }
    void even() { pos_ += pos_ & 1u; }
    // A NUL-ended text inside the resource; keeps at most max characters.
    bool text(QString& out, int max) {
        const uint8_t* p = res_.GetBase() + pos_;
        const uint32_t left = remaining();
        // The search stops at the end of the resource, so a text without its NUL is refused rather
        // than read past the end.
        const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, left));
        if (!end)
            return false;
        out = QString::fromUtf8(reinterpret_cast<const char*>(p), int(end - p)).left(max);
        // Moves past the whole stored text even when only max characters were kept; otherwise the
        // next field would be read from the middle of it.
        pos_ += uint32_t(end - p) + 1;
        return true;
    }
    bool skipFormEntries() {
        if (remaining() < 2)
            return false;
        const int count = word();
        skip(2);
        for (int i = 0; i < count; ++i) {
            if (remaining() < 2)
                return false;
            const int type = word();
            if (type == 2) { // a blank line is its type alone
                skip(2);
                continue;
            }
            // Other entries take 12 bytes including the type already looked at, and type 0 is
            // followed by a label.
            if (remaining() < 12)
                return false;
            skip(12);
            if (type == 0) {
                QString label;
                if (!text(label, kLabelMax))
                    return false;
                even();
            }
        }
        // A negative count skips the loop and is refused here.
        return count >= 0;
    }
    bool readStyles(std::vector<PListLineStyle>& styles) {
        if (remaining() < 2)
            return false;
        const int count = word();
        skip(2);
        if (count < 0)
            return false;
        for (int s = 0; s < count; ++s) {
            // A style begins with three words: its id, its number of columns and its title switch.
            // Each column then has three more: minimum width, maximum width and justification.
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
                // Guarantees 0 <= minWidth <= maxWidth, so in layOut the minimum widths never need
                // more room than the maximum ones.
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

// With reportMissing a missing resource also raises an error; without it the caller learns of it
// only through the result and the error text.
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

// ---- Laying out and writing

struct Cell {
    // Measured from the left edge of the row, in the units of the sink that will receive it.
    double x = 0;
    double width = 0;
    int16_t just = 0; // as the resource: 1 centre, 2 right, 3 decimal, other left
    QString text;
};
struct Row {
    std::vector<Cell> cells;
    bool bold = false;
    bool border = false;
};

// Where laid-out rows go: pages of a paint device, or a plain text file. Units are device pixels for a
// paint device and characters for a text file.
class Sink {
public:
    virtual ~Sink() = default;
    // Page width in units; INT_MAX when unlimited.
    virtual double pageWidth() const = 0;
    // The width of one character.
    virtual double charWidth() const = 0;
    // The rows repeated at the top of every page: the opening lines, then the column titles (with a blank
    // line after them).
    void setHeader(std::vector<Row> opening, std::vector<Row> titles) {
        opening_ = std::move(opening);
        titles_ = std::move(titles);
    }
    // The column titles changed before a line: shows them in place when the page has room for them and a
    // line; otherwise the next page starts with them anyway.
    virtual void showTitlesNow() = 0;
    // Answering false stops the Job at once, without the closing lines.
    virtual bool row(const Row& row) = 0;
    virtual void blank() = 0;
    virtual void pageBreak() = 0;
    // Rows printed once, after the list.
    virtual bool finish(const std::vector<Row>& closing) = 0;

protected:
    std::vector<Row> opening_, titles_;
};

QString todayText() {
    return DateToNSString(GetSystemDate());
}

QString pageWord() {
    const QString word = GetIndNSString(kPageWordList, kPageWord);
    return word.isNull() ? QStringLiteral("Page") : word;
}

// Keeps the first line of a page for title and date and the last for the page number, with rows
// flowing between them. y_ is the top of the next row. The device is not owned and must outlive
// the sink, whose painter works on it.
class PaintSink : public Sink {
public:
    PaintSink(QPagedPaintDevice* device, QString title) : device_(device), title_(std::move(title)) {}

    // Must succeed before a row is sent: it opens the painter and takes the measurements that the
    // rest relies on. The fonts are measured against the device because pixel sizes depend on its
    // resolution.
    bool start() {
        if (!painter_.begin(device_))
            return false;
        data_ = QFont(QStringLiteral("DejaVu Sans"));
        data_.setPointSizeF(9);
        bold_ = data_;
        bold_.setBold(true);
        titleFont_ = bold_;
        titleFont_.setPointSizeF(11);
        painter_.setFont(data_);
        const QFontMetricsF fm(data_, device_);
        // Half the font height is added as spacing, so a font 20 pixels high gives lines of 30.
        lineHeight_ = fm.height() + fm.height() / 2;
        width_ = device_->width();
        height_ = device_->height();
        return width_ > 0 && height_ > 3 * lineHeight_;
    }
    double pageWidth() const override { return width_; }
    double charWidth() const override { return width_ / kCharsPerPage; }

    void showTitlesNow() override {
        // Room is needed for the titles, the blank line after them and one row: with one title row
        // and 30-pixel lines, 90 pixels below y_. When a page is still to be opened, openPage
        // draws the titles instead.
        if (!pageOpen_ || breakPending_ || y_ + double(titles_.size() + 2) * lineHeight_ > bodyBottom())
            return;
        drawTitles();
    }
    bool row(const Row& r) override {
        ensureRoom();
        drawRow(r);
        return painter_.isActive();
    }
    void blank() override {
        ensureRoom();
        y_ += lineHeight_;
    }
    // Only noted here; ensureRoom starts the page when something is next printed. A break after
    // the last row therefore leaves no empty page, several in a row count as one, and one before
    // the first page does nothing.
    void pageBreak() override { breakPending_ = pageOpen_; }
    bool finish(const std::vector<Row>& closing) override {
        // Closing rows go through row, so they move on to a new page when the current one is full.
        for (const Row& r : closing)
            row(r);
        if (!pageOpen_)
            openPage(); // a list without lines still prints its page
        return painter_.end();
    }

private:
    void ensureRoom() {
        if (!pageOpen_) {
            openPage();
        } else if (breakPending_ || y_ + lineHeight_ > bodyBottom()) {
            // The painter already stands on a first page when it begins, so newPage is called only
            // for later ones.
            device_->newPage();
            openPage();
        }
        breakPending_ = false;
    }
    // Leaves out the last two lines: the page number's line and an empty one above it. With a
    // height of 3000 and lines of 30, rows end at 2940.
    double bodyBottom() const { return height_ - 2 * lineHeight_; }
    void openPage() {
        ++page_;
        pageOpen_ = true;
        const QRectF top(0, 0, width_, lineHeight_);
        painter_.setFont(titleFont_);
        painter_.drawText(top, Qt::AlignHCenter | Qt::AlignVCenter, title_);
        painter_.setFont(data_);
        painter_.drawText(top, Qt::AlignRight | Qt::AlignVCenter, todayText());
        const QRectF bottom(0, height_ - lineHeight_, width_, lineHeight_);
        painter_.drawText(bottom, Qt::AlignHCenter | Qt::AlignVCenter,
                          pageWord() + QLatin1Char(' ') + QString::number(page_));
        // Skips the title line and one empty line.
        y_ = 2 * lineHeight_;
        // Headings are drawn with drawRow, not row. Going through row would call ensureRoom, which
        // could open another page from within this one.
        for (const Row& r : opening_)
            drawRow(r);
        drawTitles();
    }
    void drawTitles() {
        if (titles_.empty())
            return;
        for (const Row& r : titles_)
            drawRow(r);
        y_ += lineHeight_;
    }
    void drawRow(const Row& r) {
        painter_.setFont(r.bold ? bold_ : data_);
        // Taken from the font just set, because bold text is wider and would otherwise be
        // shortened at the wrong place.
        const QFontMetricsF fm(painter_.font(), device_);
        for (const Cell& c : r.cells) {
            const QRectF box(c.x, y_, c.width, lineHeight_);
            Qt::Alignment align = Qt::AlignLeft;
            // Decimal justification (3) is drawn like right justification (2); the decimal points
            // themselves are not lined up.
            if (c.just == 1)
                align = Qt::AlignHCenter;
            else if (c.just == 2 || c.just == 3)
                align = Qt::AlignRight;
            const QString shown = fm.elidedText(c.text, Qt::ElideRight, c.width);
            painter_.drawText(box, align | Qt::AlignVCenter, shown);
            // Each cell gets its own rule, so the gaps between columns stay open.
            if (r.border)
                painter_.drawLine(QPointF(c.x, y_ + lineHeight_ - 1),
                                  QPointF(c.x + c.width, y_ + lineHeight_ - 1));
        }
        y_ += lineHeight_;
    }

    QPagedPaintDevice* device_;
    QString title_;
    QPainter painter_;
    QFont data_, bold_, titleFont_;
    double lineHeight_ = 0, width_ = 0, height_ = 0, y_ = 0;
    int page_ = 0;
    bool pageOpen_ = false;
    bool breakPending_ = false;
};

// Writes the list as lines of characters, padded with spaces into columns. started_ tells whether
// the opening lines and titles have been written since the beginning or the last page break.
class TextSink : public Sink {
public:
    // The title, date and empty line head the file once; they are not repeated after a page break.
    // QSaveFile gathers the output and puts it under the real name when finish commits it.
    TextSink(const QString& path, const QString& title) : file_(path) {
        if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            put(title);
            put(todayText());
            put(QString());
        }
    }
    bool ok() const { return file_.isOpen(); }
    // The unlimited width makes layOut choose the maximum column widths.
    double pageWidth() const override { return double(INT_MAX); }
    double charWidth() const override { return 1; }
    void showTitlesNow() override {
        // Before the first line there is nothing to do, since startIfNeeded will write the current
        // titles itself.
        if (started_)
            writeTitles();
    }
    bool row(const Row& r) override {
        startIfNeeded();
        write(r);
        // A failed write is not seen here; QSaveFile remembers it and its commit then fails, which
        // finish reports.
        return true;
    }
    void blank() override {
        startIfNeeded();
        put(QString());
    }
    void pageBreak() override {
        if (started_) {
            put(QString());
            started_ = false; // the headings come again before the next line
        }
    }
    bool finish(const std::vector<Row>& closing) override {
        startIfNeeded(); // a list without lines still shows its opening lines
        for (const Row& r : closing)
            row(r);
        return ok() && file_.commit();
    }

private:
    void startIfNeeded() {
        if (started_)
            return;
        started_ = true;
        for (const Row& r : opening_)
            write(r);
        writeTitles();
    }
    void writeTitles() {
        if (titles_.empty())
            return;
        for (const Row& r : titles_)
            write(r);
        put(QString());
    }
    void put(const QString& line) { file_.write(line.toUtf8() + '\n'); }
    void write(const Row& r) {
        QString line;
        for (const Cell& c : r.cells) {
            const int x = int(c.x), w = int(c.width);
            // Fills the gap up to the column's start: with 8 characters written and a column at
            // 10, two spaces are added.
            if (line.size() < x)
                line += QString(x - line.size(), QLatin1Char(' '));
            QString t = c.text.left(w);
            // Never negative, because the text was just cut to w. Centring "Total" in 10
            // characters leaves 5 spaces, 2 before and 3 after.
            const int pad = w - int(t.size());
            if (c.just == 1)
                t = QString(pad / 2, QLatin1Char(' ')) + t + QString(pad - pad / 2, QLatin1Char(' '));
            else if (c.just == 2 || c.just == 3)
                t = QString(pad, QLatin1Char(' ')) + t;
            else
                t += QString(pad, QLatin1Char(' '));
            line += t;
        }
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        put(line);
        if (r.border) {
            // Built from the column widths rather than from the text line, whose trailing spaces
            // are already gone, so the dashes cover short and empty cells too.
            QString rule;
            for (const Cell& c : r.cells) {
                const int x = int(c.x);
                if (rule.size() < x)
                    rule += QString(x - rule.size(), QLatin1Char(' '));
                rule += QString(int(c.width), QLatin1Char('-'));
            }
            put(rule);
        }
    }

    QSaveFile file_;
    bool started_ = false;
};

// A line style laid out in the sink's units.
struct LaidStyle {
    // Points into the layout's list of styles, so the layout must stay alive and unchanged while
    // this is used.
    const PListLineStyle* style = nullptr;
    std::vector<Cell> columns; // x, width and justification
};

// Uses the maximum widths for all columns, or the minimum widths for all. On a 76-character page,
// maximum widths of 30 and 50 need 81 with the gap, so minimum widths of 20 and 40 are taken
// instead, needing 61.
LaidStyle layOut(const PListLineStyle& style, double pageWidth, double cw) {
    auto total = [&](bool useMax) {
        // One character separates neighbouring columns. Starting at -cw cancels the gap that the
        // loop also counts for the first column.
        double sum = -cw;
        for (const PListColumn& c : style.columns)
            sum += cw + (useMax ? c.maxWidth : c.minWidth) * cw;
        return sum;
    };
    bool useMax = total(true) <= pageWidth;
    if (!useMax && total(false) > pageWidth)
        TF_ERROR(kErrColumnsTooWide, style.id, 1);
    LaidStyle out{&style, {}};
    // Widths of 20 and 40 characters put the columns at 0 and 21.
    double x = 0;
    for (const PListColumn& c : style.columns) {
        const double w = (useMax ? c.maxWidth : c.minWidth) * cw;
        out.columns.push_back({x, w, c.just, QString()});
        x += w + cw;
    }
    return out;
}

// Reuses the columns' own boxes so that titles stand exactly over their values. laid.columns was
// built one for one from the style's columns, so the same index fits both.
Row titleRow(const LaidStyle& laid) {
    Row r;
    r.bold = true;
    r.border = true;
    r.cells = laid.columns;
    for (size_t i = 0; i < r.cells.size(); ++i)
        r.cells[i].text = laid.style->columns[i].label;
    return r;
}

Row ambleRow(const QString& text, int16_t just, double width) {
    Row r;
    r.cells.push_back({0, width, int16_t(just == 0 ? 0 : just), text});
    return r;
}

// Runs one list through one sink. It keeps references to the layout, procedure and sink, which
// must outlive it, and run is meant for a single call because it appends to the stored styles and
// rows.
class Job {
public:
    Job(const PListLayout& layout, const PListProc& proc, int32_t maxLines, Sink& sink)
        : layout_(layout), proc_(proc), maxLines_(maxLines), sink_(sink) {}

    bool run() {
        const double cw = sink_.charWidth();
        // An unlimited width would make centring meaningless, so opening and closing lines in a
        // text file use 76 characters.
        ambleWidth_ = sink_.pageWidth() >= double(INT_MAX) ? cw * kCharsPerPage : sink_.pageWidth();
        for (const PListLineStyle& s : layout_.styles)
            styles_.push_back(layOut(s, sink_.pageWidth(), cw));
        // Both sets of texts are fetched before the first list line is asked for. A closing text
        // therefore cannot hold a total that the procedure adds up only while supplying lines.
        if (!loadAmble(layout_.opening, kPListMsgOpening, opening_) ||
            !loadAmble(layout_.closing, kPListMsgClosing, closing_))
            return false;
        // Hands the opening lines to the sink without titles, so they appear even if no style ever
        // sets any.
        setTitles(-1, false);
        for (int32_t i = 0; maxLines_ == kPListAllLines || i < maxLines_; ++i) {
            PListItemAttr attr;
            const PListText text = proc_(kPListMsgLine, i, &attr);
            // A missing text ends the list only for an ordinary data line; a blank line or page
            // break needs no text. The end mark stops the list even when a text comes with it.
            if ((!text && attr.special == kPListSpecialData) || attr.special == kPListSpecialEnd)
                break;
            if (!line(text, attr))
                return false;
        }
        return sink_.finish(closing_);
    }

private:
    bool loadAmble(const std::optional<PListAmble>& amble, int16_t msg, std::vector<Row>& rows) {
        if (!amble)
            return true;
        for (int i = 0; i < amble->count; ++i) {
            // Every line counted in the layout must have a text; one missing text fails the whole
            // job before any row is sent. Only the first value of each text is used.
            const PListText text = proc_(msg, i, nullptr);
            if (!text)
                return false;
            rows.push_back(ambleRow(PListSplit(*text).value(0), amble->just, ambleWidth_));
        }
        return true;
    }
    // The column titles every page shows under the opening lines; -1 for none.
    void setTitles(int index, bool now) {
        titlesIndex_ = index;
        std::vector<Row> titles;
        if (index >= 0)
            titles.push_back(titleRow(styles_[size_t(index)]));
        // setHeader replaces both parts, so the opening lines are passed again each time the
        // titles change.
        sink_.setHeader(opening_, std::move(titles));
        if (now)
            sink_.showTitlesNow();
    }
    int findStyle(int16_t id) const {
        if (styles_.empty())
            return -1;
        // Id 0 stands for the first style, whatever that style's own id is. When two styles share
        // an id, the earlier one is found.
        if (id == 0)
            return 0;
        for (size_t i = 0; i < styles_.size(); ++i)
            if (styles_[i].style->id == id)
                return int(i);
        return -1;
    }
    bool line(const PListText& text, const PListItemAttr& attr) {
        switch (attr.special) {
        case kPListSpecialBlank:
            sink_.blank();
            return true;
        case kPListSpecialPageBreak:
            sink_.pageBreak();
            return true;
        case kPListSpecialColTitles: {
            const int found = findStyle(attr.formatRef);
            // Only sets the titles for the next heading. Because titlesIndex_ now names this
            // style, a following line in it does not draw them in place either.
            if (found >= 0 && styles_[size_t(found)].style->hasTitles)
                setTitles(found, false);
            return true;
        }
        case kPListSpecialSkip:
            return true;
        default:
            break;
        }
        // The style of the previous line is tried first, so a run of lines in one style needs no
        // search.
        int index = current_;
        if (index < 0 || styles_[size_t(index)].style->id != attr.formatRef) {
            index = findStyle(attr.formatRef);
            if (index < 0)
                return true; // no such style: the line is left out
            // A style without titles leaves the earlier titles standing. Before the first printed
            // line nothing is shown in place, because the sink writes the titles when it starts.
            if (styles_[size_t(index)].style->hasTitles && index != titlesIndex_)
                setTitles(index, printedLines_ > 0);
            current_ = index;
        }
        const LaidStyle& laid = styles_[size_t(index)];
        Row r;
        // Bit 0 is bold and bit 1 the rule below the row, so a style of 3 gives both.
        r.bold = attr.style & 1;
        r.border = attr.style & 2;
        r.cells = laid.columns;
        if (attr.indent > 0 && !r.cells.empty()) {
            // An indent step is three characters, taken from the left of the first column while
            // its right edge stays put. In a 20-character column an indent of 2 starts at 6 with
            // 14 left; an indent of 7 is held at 20, leaving no width.
            const double shift = std::min(r.cells[0].width, attr.indent * 3 * sink_.charWidth());
            r.cells[0].x += shift;
            r.cells[0].width -= shift;
        }
        const QStringList values = text ? PListSplit(*text) : QStringList();
        // Columns without a value stay empty, and values beyond the last column are dropped.
        for (size_t i = 0; i < r.cells.size(); ++i)
            r.cells[i].text = values.value(qsizetype(i));
        ++printedLines_;
        return sink_.row(r);
    }

    const PListLayout& layout_;
    const PListProc& proc_;
    int32_t maxLines_;
    Sink& sink_;
    std::vector<LaidStyle> styles_;
    std::vector<Row> opening_, closing_;
    double ambleWidth_ = 0;
    int current_ = -1;
    int titlesIndex_ = -1;
    int printedLines_ = 0;
};

} // namespace

// Each value gets a NUL, the last one included, so a trailing empty value survives: "a" and ""
// become three bytes that PListSplit turns back into two values. A NUL inside a value would split
// it in two.
QByteArray PListJoin(const QStringList& values) {
    QByteArray out;
    for (const QString& v : values) {
        out += v.toUtf8();
        out += '\0';
    }
    return out;
}

QStringList PListSplit(const QByteArray& text) {
    QStringList out;
    qsizetype from = 0;
    // An empty text gives an empty list, not a list with one empty value.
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

std::optional<PListDestination>& scopedDestination() {
    static std::optional<PListDestination> destination;
    return destination;
}

} // namespace

// The earlier destination is saved before the body replaces it, which lets scopes nest. They must
// end in the reverse order of their creation, or an outdated destination is put back.
PListDestinationScope::PListDestinationScope(PListDestination destination) : previous_(scopedDestination()) {
    scopedDestination() = std::move(destination);
}

PListDestinationScope::~PListDestinationScope() {
    scopedDestination() = previous_;
}

// The pointer is kept until the next call, so a host must be replaced, by null if need be, before
// it is destroyed.
void PListSetPrintHost(PListPrintHost* h) {
    host() = h;
}

PListPrintHost* PListGetPrintHost() {
    return host();
}

std::optional<QString> PListScriptReportFile() {
    const QString path = TFScripting::newSavedReportPath();
    if (path.isEmpty())
        return std::nullopt;
    // The path is announced to scripting now, before anything has been written to it.
    TFScripting::setSavedReportURL(path);
    return path;
}

std::optional<QString> PListChooseTextFile(const QString& jobTitle, const QString& proposedName) {
    // A running script is never asked for a file; it gets a new report path instead. Otherwise the
    // host chooses, and without a host there is no file.
    if (TFScripting::isExecuting())
        return PListScriptReportFile();
    return host() ? host()->chooseTextFile(jobTitle, proposedName) : std::nullopt;
}

std::optional<PListLayout> PListReadLayout(int16_t resID, QString* error) {
    return readLayout(resID, error, false);
}

namespace {

// Prints a laid-out list to the destination (the print host's choice when none is given).
bool printLayout(const PListLayout& layout, const PListProc& proc, int32_t maxLines, const QString& jobTitle,
                 const std::optional<PListDestination>& destination) {
    // A destination passed by the caller comes first, then that of the innermost scope, and last
    // the host's choice.
    std::optional<PListDestination> where = destination ? destination : scopedDestination();
    // Names the job in the host's dialog, the PDF's properties and the printer. The heading on the
    // pages comes from layout.title.
    const QString title = jobTitle.isEmpty() ? layout.title : jobTitle.left(kTitleMax);
    if (!where) {
        if (!host())
            return false;
        where = host()->chooseDestination(title);
        if (!where)
            return false;
    }
    bool printed = false;
    switch (where->kind) {
    case PListDestKind::TextFile: {
        TextSink sink(where->path, layout.title);
        printed = sink.ok() && Job(layout, proc, maxLines, sink).run();
        break;
    }
    case PListDestKind::Pdf: {
        QPdfWriter pdf(where->path);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Tallyfold"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(36, 36, 36, 36), QPageLayout::Point));
        // Page layout and resolution must be set before start measures the page. Letter paper less
        // two 36-point margins is 540 points wide, which at 300 dots per inch is 2250 pixels.
        pdf.setResolution(300);
        PaintSink sink(&pdf, layout.title);
        printed = sink.start() && Job(layout, proc, maxLines, sink).run();
        break;
    }
    case PListDestKind::Printer: {
        std::unique_ptr<QPagedPaintDevice> device = host() ? host()->openPrinter(title) : nullptr;
        if (!device)
            return false;
        // Declared after the device, so the sink and its painter are destroyed first.
        PaintSink sink(device.get(), layout.title);
        printed = sink.start() && Job(layout, proc, maxLines, sink).run();
        break;
    }
    }
    // QPdfWriter writes directly to the path, so a job that stops halfway would otherwise leave a
    // partial file there.
    if (!printed && where->kind != PListDestKind::Printer)
        QFile::remove(where->path);
    if (host())
        host()->jobEnded(*where, printed);
    return printed;
}

// The values of a prefixed line: each starts at an even offset with a 2-byte field that is not printed.
QByteArray withoutPrefixes(const QByteArray& text, size_t columns) {
    QStringList values;
    qsizetype at = 0;
    // Stops once every column has a value or no full 2-byte field is left, so extra values at the
    // end are ignored.
    while (size_t(values.size()) < columns && at + 2 <= text.size()) {
        const qsizetype start = at + 2;
        qsizetype end = text.indexOf('\0', start);
        if (end < 0)
            end = text.size();
        values.push_back(QString::fromUtf8(text.constData() + start, end - start));
        at = end + 1;
        // Rounds up to the next even offset. A first value "abc" has its NUL at 5, so the next
        // field starts at 6; with "ab" the NUL is at 4 and 5 is rounded up to 6.
        at += at & 1;
    }
    return PListJoin(values);
}

} // namespace

bool PListResPrint(int16_t resID, const PListProc& proc, int32_t maxLines, int16_t reportTitle,
                   const QString& jobTitle, const std::optional<PListDestination>& destination) {
    (void)reportTitle;
    if (!proc)
        return false;
    QString layoutError;
    // The resource is read before anything is asked, so a bad one never leaves a half-made file behind.
    const std::optional<PListLayout> layout = readLayout(resID, &layoutError, true);
    return layout && printLayout(*layout, proc, maxLines, jobTitle, destination);
}

// Builds a layout with a single titled style and no opening or closing lines, then prints it like
// one read from a resource.
bool PListParmPrint(const QString& title, const std::vector<PListColumn>& columns, const PListProc& proc,
                    int32_t maxLines, bool prefixed, int16_t reportTitle,
                    const std::optional<PListDestination>& destination) {
    (void)reportTitle;
    if (!proc || columns.empty())
        return false;
    PListLayout layout;
    layout.title = title.left(kTitleMax);
    PListLineStyle style;
    style.hasTitles = true;
    style.columns = columns;
    layout.styles.push_back(std::move(style));
    if (!prefixed)
        return printLayout(layout, proc, maxLines, title, destination);
    // Wraps the caller's procedure so that the Job sees ordinary texts. It captures by reference,
    // which holds because printLayout finishes with it before this function returns. A null text
    // passes through unchanged and so still ends the list.
    const PListProc plain = [&](int16_t mode, int32_t index, PListItemAttr* attr) -> PListText {
        PListText text = proc(mode, index, attr);
        if (text && mode == kPListMsgLine)
            return withoutPrefixes(*text, columns.size());
        return text;
    };
    return printLayout(layout, plain, maxLines, title, destination);
}

void PListResSave(int16_t resID, const PListProc& proc, int32_t maxLines) {
    Resource res(fourCC("PLST"), resID);
    if (!res.Exists()) {
        TF_ERROR(kErrNoResource, resID, 1);
        return;
    }
    const std::optional<PListLayout> layout = LayoutReader(res).read(nullptr);
    // A layout without an opening section returns here before the procedure has been called at
    // all.
    if (!layout || !layout->opening || !proc)
        return;
    for (int i = 0; i < layout->opening->count; ++i)
        if (!proc(kPListMsgOpening, i, nullptr))
            return;
    if (maxLines == 0 || maxLines < kPListAllLines)
        return;
    for (int32_t j = 0; maxLines == kPListAllLines || j < maxLines; ++j) {
        PListItemAttr attr;
        if (!proc(kPListMsgLine, j, &attr) && attr.special == kPListSpecialData)
            return;
    }
}

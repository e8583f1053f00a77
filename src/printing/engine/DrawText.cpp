/*
 * Lays text out with QTextLayout and paints the result into the context that has the drawing
 * focus. Drawing and measuring go through layOut, which leaves the lines, their number and their
 * box in a TextOperation; drawLaidOut then paints from that record without laying out again. The
 * three operations are static and overwritten by the next call that uses them, so a laid-out line
 * is good only until then, and calls must not overlap. Shortening works on grapheme clusters,
 * either measured on the line already laid out or through a TextWidthMeasure that lays each
 * candidate out in the extent operation.
 */
#include "printing/engine/DrawText.h"

#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The width a text may take when nothing limits it.
constexpr double kUnlimited = 100000;
// The most asterisks a masked text gets.
constexpr int kMaxMaskLength = 209;

// One layout and one option set per text operation, made once and reused by every call; each call sets the
// text, font and options it needs.
struct TextOperation {
    // May hold one line more than is counted in lines: the one that went past the height and ended
    // the layout.
    QTextLayout layout;
    QTextOption option;
    int lines = 0; // lines laid out that are drawn
    // The widest natural line width and the sum of the line heights, not the size of the rectangle
    // asked for.
    QSizeF box;    // their box
};

// Measuring has its own operation, so CQ_StringExtent does not overwrite a text laid out for
// drawing. The local static is made at the first call, not at program start.
TextOperation& extentOperation() {
    static TextOperation op;
    return op;
}
TextOperation& drawOperation() {
    static TextOperation op;
    return op;
}
TextOperation& inBoxOperation() {
    static TextOperation op;
    return op;
}

// The user font comes with its own size, so the copy is set to 12 pixels.
QFont fontOrDefault(const std::optional<QFont>& font) {
    if (font)
        return *font;
    QFont fallback = DrawingUserFont();
    fallback.setPixelSize(12);
    return fallback;
}

// Line breaks of the text as the layout understands them.
QString withLineSeparators(const QString& text) {
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString result = text;
    // The pair has to go first: "a\r\nb" then gives one break. Replacing the single characters
    // first would give two breaks and an empty line between a and b.
    result.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    result.replace(u'\r', QChar::LineSeparator);
    result.replace(u'\n', QChar::LineSeparator);
    return result;
}

// Lays the text out for a box of the width and height (0 or less: no limit). Lines past the height are
// left out, the first one excepted.
void layOut(TextOperation& op, const QString& text, const QFont& font, Qt::Alignment alignment, bool wrap,
            double width, double height) {
    // Cleared before the empty check, because the layout still holds the previous text at that
    // point; lines == 0 is what keeps drawLaidOut from painting it.
    op.lines = 0;
    op.box = QSizeF(0, 0);
    if (text.isEmpty())
        return;
    const bool limitedWidth = width > 0;
    // Without a limit the line is kUnlimited wide, and right alignment would put the text near x =
    // 100000, so alignment counts only with a real width.
    op.option.setAlignment(limitedWidth ? alignment : Qt::AlignLeft);
    op.option.setWrapMode(wrap && limitedWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                               : QTextOption::NoWrap);
    op.layout.setText(withLineSeparators(text));
    op.layout.setFont(font);
    op.layout.setTextOption(op.option);
    // Keeps the shaped glyphs after endLayout, so drawing and cursorToX need not shape the text
    // again.
    op.layout.setCacheEnabled(true);
    op.layout.beginLayout();
    double y = 0;
    double widest = 0;
    for (;;) {
        QTextLine line = op.layout.createLine();
        if (!line.isValid())
            break;
        // Has to be set before height() is read, since the leading is then part of the line height
        // that y adds up.
        line.setLeadingIncluded(true);
        // Setting the width is what fills the line with text; height() and naturalTextWidth() mean
        // nothing before it.
        line.setLineWidth(limitedWidth ? width : kUnlimited);
        line.setPosition(QPointF(0, y));
        if (height > 0 && op.lines > 0 && y + line.height() > height + 1e-6)
            break;
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++op.lines;
    }
    op.layout.endLayout();
    op.box = QSizeF(widest, y);
}

// Draws the laid-out lines at the origin into the focused context, if any.
void drawLaidOut(const TextOperation& op, const QPointF& origin, const QColor& color,
                 std::optional<double> obliqueness, const QRectF* clip) {
    // Without a context, a painter or a counted line nothing is painted; callers still answer with
    // the measured box.
    DrawContext* context = CurrentDrawContext();
    if (!context || !context->painter || op.lines == 0)
        return;
    QPainter& painter = *context->painter;
    painter.save();
    painter.setPen(color.isValid() ? color : QColor(Qt::black));
    // Intersecting keeps a clip the context already has; replacing it could paint outside that
    // area.
    if (clip)
        painter.setClipRect(*clip, Qt::IntersectClip);
    for (int i = 0; i < op.lines; ++i) {
        const QTextLine line = op.layout.lineAt(i);
        // The transform is saved and restored for each line because each has its own baseline to
        // lean about.
        if (obliqueness && *obliqueness != 0) {
            // Skewed about the line's baseline: the tops of the glyphs lean right for a positive value.
            painter.save();
            const double baseline = origin.y() + line.y() + line.ascent();
            // Moves the baseline to y = 0, shears, and moves back, combined with the painter's
            // present transform. With an obliqueness of 0.2 a point 10 above the baseline moves 2
            // to the right, and points on the baseline stay where they are.
            painter.setTransform(
                QTransform().translate(0, baseline).shear(-*obliqueness, 0).translate(0, -baseline), true);
            line.draw(&painter, origin);
            painter.restore();
        } else {
            line.draw(&painter, origin);
        }
    }
    painter.restore();
}

// Draws a text laid out on one line: clipped to the rectangle when it has a width.
void drawSingleLine(const TextOperation& op, const QRectF& rect, const QColor& color,
                    std::optional<double> obliqueness) {
    // A height of 0 or less means no limit, so the clip takes the height of the laid-out box; an
    // empty clip would hide the text.
    const QRectF clip(rect.x(), rect.y(), std::max(0.0, rect.width()),
                      rect.height() > 0 ? rect.height() : op.box.height());
    drawLaidOut(op, rect.topLeft(), color, obliqueness, rect.width() > 0 ? &clip : nullptr);
}

// The line separator counts too, because layOut passes it on to the layout, which breaks there
// even without wrapping.
bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar::LineSeparator);
}

Qt::Alignment alignmentOf(uint16_t flags) {
    if (flags & kDrawTextRight)
        return Qt::AlignRight;
    if (flags & kDrawTextCentre)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// Cuts towards zero and holds the result in the 16-bit range: 99.9 gives 99, 40000 gives 32767,
// and NaN or infinity gives 0. The clamp comes before the cast, which is undefined for values out
// of range.
int16_t truncated16(double value) {
    if (!std::isfinite(value))
        return 0;
    return int16_t(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

// The text as grapheme clusters, so that a cut never splits a character.
class Clusters {
public:
    // bounds_ starts with 0 and ends with the text's length, so it has one entry more than there
    // are clusters. An "e" with a combining accent followed by "x" gives 0, 2, 3 and a count of 2;
    // an empty text gives just 0 and a count of 0.
    explicit Clusters(const QString& text) : text_(text) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        bounds_.push_back(0);
        while (finder.toNextBoundary() > 0)
            bounds_.push_back(int(finder.position()));
        if (bounds_.back() != text.size())
            bounds_.push_back(int(text.size()));
    }
    int count() const { return int(bounds_.size()) - 1; }
    // Where cluster i starts (count() gives the end of the text).
    int bound(int i) const { return bounds_[std::size_t(i)]; }
    // Clusters [from, to).
    QString mid(int from, int to) const {
        return text_.mid(bounds_[std::size_t(from)], bounds_[std::size_t(to)] - bounds_[std::size_t(from)]);
    }

private:
    QString text_;
    std::vector<int> bounds_;
};

// Lets FitTextToWidth, which knows no fonts, measure with CQ_StringExtent in a given font.
class ExtentMeasure : public TextWidthMeasure {
public:
    ExtentMeasure(const std::optional<QFont>& font, std::optional<double> obliqueness)
        : font_(font), obliqueness_(obliqueness) {}
    double extentWidth(const QString& text) const override {
        return CQ_StringExtent(text, font_, obliqueness_).width();
    }

private:
    // Held by reference, so the caller's font must outlive the measure; CQ_DrawTextClip makes it
    // as a temporary for a single call.
    const std::optional<QFont>& font_;
    std::optional<double> obliqueness_;
};

} // namespace

QSizeF CQ_StringExtent(const QString& text, const std::optional<QFont>& font,
                       std::optional<double> obliqueness) {
    // Line breaks in the text still split it here, so the width is that of the widest line and the
    // height the sum. An empty text measures 1 by 0.
    TextOperation& op = extentOperation();
    layOut(op, text, fontOrDefault(font), Qt::AlignLeft, false, kUnlimited, kUnlimited);
    return QSizeF(op.box.width() + 1, op.box.height());
}

QRectF CQ_DrawText(const QString& text, const QRectF& rect, uint16_t flags, const std::optional<QFont>& font,
                   std::optional<double> obliqueness, const QColor& color) {
    TextOperation& op = drawOperation();
    const bool singleLine = flags & kDrawTextSingleLine;
    // The single-line flag turns off wrapping but does not join lines that the text itself breaks.
    // Alignment moves the glyphs inside the rectangle, while the answer keeps the rectangle's own
    // origin.
    layOut(op, text, fontOrDefault(font), alignmentOf(flags), !singleLine, rect.width(), rect.height());
    if (!(flags & kDrawTextMeasureOnly)) {
        if (singleLine) {
            drawSingleLine(op, rect, color, obliqueness);
        } else {
            drawLaidOut(op, rect.topLeft(), color, obliqueness, nullptr);
        }
    }
    return QRectF(rect.topLeft(), op.box);
}

int16_t CQ_TextHeight(const QString& text, double width, const std::optional<QFont>& font,
                      std::optional<double> obliqueness) {
    if (text.isNull())
        return 0;
    // 0x0410 contains kDrawTextMeasureOnly and not kDrawTextSingleLine, so the text wraps and
    // nothing is painted; the height of 0 lifts the limit on lines.
    return truncated16(
        CQ_DrawText(text, QRectF(0, 0, width, 0), 0x0410, font, obliqueness, QColor()).height());
}

QRectF CQ_TextInBox(const QRectF& rect, int16_t justification, const QString& text,
                    const std::optional<QFont>& font, std::optional<double> obliqueness,
                    const QColor& color) {
    if (text.isEmpty())
        return QRectF();
    const QFont f = fontOrDefault(font);
    const Qt::Alignment alignment = justification == 0   ? Qt::AlignLeft
                                    : justification == 1 ? Qt::AlignHCenter
                                                         : Qt::AlignRight;
    TextOperation& op = inBoxOperation();
    layOut(op, text, f, alignment, false, rect.width(), 0);
    // A text that is too wide is cut to its first line before eliding, so further lines are
    // dropped as well. The second layOut overwrites the first in the same operation, and a width
    // of 0 or less skips the cut.
    if (rect.width() > 0 && op.box.width() > rect.width()) {
        const QString line = withLineSeparators(text).section(QChar::LineSeparator, 0, 0);
        layOut(op, QFontMetricsF(f).elidedText(line, Qt::ElideRight, rect.width()), f, alignment, false,
               rect.width(), 0);
    }
    drawLaidOut(op, rect.topLeft(), color, obliqueness, nullptr);
    return rect;
}

QRectF CQ_DrawTextClip(const QString& text, const QRectF& rect, uint16_t flags, int16_t clipType,
                       const std::optional<QFont>& font, std::optional<double> obliqueness,
                       const QColor& color) {
    if (text.isNull())
        return QRectF();
    // The usual case, one line that fits, is laid out once: the line drawn is the one measured.
    if ((flags & kDrawTextSingleLine) && !(flags & kDrawTextMeasureOnly) && !hasLineBreak(text)) {
        TextOperation& op = drawOperation();
        const QFont f = fontOrDefault(font);
        layOut(op, text, f, alignmentOf(flags), false, rect.width(), rect.height());
        // As wide as CQ_StringExtent measures: on one line the natural width does not depend on the box.
        const int16_t textWidth = truncated16(op.box.width() + 1);
        const int16_t box = truncated16(rect.width());
        if (box <= 0 || textWidth == 0)
            return QRectF();
        if (textWidth <= box) {
            drawSingleLine(op, rect, color, obliqueness);
            return QRectF(rect.topLeft(), op.box);
        }
        // Cut at the end: the prefixes are measured on the line already laid out, not laid out one by one.
        if (clipType == kClipEnd && op.lines > 0) {
            const QTextLine line = op.layout.lineAt(0);
            const Clusters clusters(text);
            // Alignment can shift the whole line, so prefix widths are taken from where the text
            // starts rather than from x = 0.
            const double start = line.cursorToX(0);
            int to = clusters.count();
            // The same test as kClipEnd in FitTextToWidth, with the 1 that CQ_StringExtent adds.
            // With ten clusters of 10 points and a width of 60, six measure 61 and are too many,
            // five measure 51 and stay. At least one cluster is kept.
            while (to > 1 && line.cursorToX(clusters.bound(to)) - start + 1 >= rect.width())
                --to;
            // This lays out in the same drawOperation, so line is no longer valid once the call
            // has begun.
            return CQ_DrawText(clusters.mid(0, to) + QChar(kEllipsis), rect, flags, font, obliqueness, color);
        }
    }
    // Reached by the other clip types, texts with line breaks, wrapped texts and measuring.
    // Candidates are laid out in the extent operation, and the chosen text once more for drawing.
    const std::optional<QString> fitted =
        FitTextToWidth(text, rect.width(), clipType, ExtentMeasure(font, obliqueness));
    if (!fitted)
        return QRectF();
    return CQ_DrawText(*fitted, rect, flags, font, obliqueness, color);
}

std::optional<QString> FitTextToWidth(const QString& text, double width, int16_t clipType,
                                      const TextWidthMeasure& measure) {
    const double textWidth = measure.extentWidth(text);
    const int box = truncated16(width);
    if (box <= 0 || truncated16(textWidth) == 0)
        return std::nullopt;
    // Whether the text fits is decided on whole points, while the cutting loops below compare with
    // the exact width.
    if (truncated16(textWidth) <= box)
        return text;

    const QString ellipsis{QChar(kEllipsis)};
    const Clusters clusters(text);
    const int n = clusters.count();
    switch (clipType) {
    case kClipStart: {
        int from = 0;
        while (n - from > 1 && measure.extentWidth(clusters.mid(from, n)) >= width)
            ++from;
        return ellipsis + clusters.mid(from, n);
    }
    case kClipEnd: {
        int to = n;
        while (to > 1 && measure.extentWidth(clusters.mid(0, to)) >= width)
            --to;
        return clusters.mid(0, to) + ellipsis;
    }
    case kClipMiddle: {
        // Each side may take half the box plus half the ellipsis: a width of 100 and an ellipsis
        // measuring 11 give 50 + 5 = 55.
        const int limit = int(std::trunc(width / 2)) + int(std::trunc(measure.extentWidth(ellipsis) / 2));
        // With ten clusters the left part starts as 0 to 3 and the right part at 5, so cluster 4
        // is dropped even when neither loop cuts. From two clusters on, the ellipsis thus stands
        // for something left out.
        int leftEnd = std::max(0, n / 2 - 1);
        while (leftEnd > 1 && measure.extentWidth(clusters.mid(0, leftEnd)) >= limit)
            --leftEnd;
        int rightStart = n / 2;
        while (n - rightStart > 1 && measure.extentWidth(clusters.mid(rightStart, n)) >= limit)
            ++rightStart;
        return clusters.mid(0, leftEnd) + ellipsis + clusters.mid(rightStart, n);
    }
    case kClipMask: {
        // At least 1, so the division below cannot be by zero. The number of asterisks follows
        // from the box, not from the text: a box of 60 and a star measuring 7 give 8.
        const int star = std::max(1, int(truncated16(measure.extentWidth(QStringLiteral("*")))));
        return QString(std::min(kMaxMaskLength, box / star), u'*');
    }
    default:
        return std::nullopt;
    }
}

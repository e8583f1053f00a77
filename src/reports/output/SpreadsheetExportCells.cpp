/*
 * Works on strings throughout, so no amount passes through floating point. ClassifyCellText cleans
 * a text, scans it for number syntax and rewrites it to machine form only when the scan succeeds;
 * the rewriting relies on what the scan let through. ComposeSheetFormula hands a formula to a
 * Composer, which walks the cells once, merges neighbours into ranges and builds one text. Its row
 * and col are shared state: ref() spells whichever cell they were last moved to.
 */
#include "reports/output/SpreadsheetExportCells.h"

#include "core/base/StringExt.h"
#include "core/base/SystemMetrics.h"

#include <QStringList>

#include <array>

namespace {

// The separators' first characters; a period and a comma when the system gives none.
QChar firstOr(const QString& s, QChar fallback) {
    return s.isEmpty() ? fallback : s.front();
}

// Checks characters and their places only. The grouping of thousands is not looked at, so "1,2,3"
// passes with a comma as separator. The counts go back to the caller, which decides whether they
// make a number.
bool passesNumericScan(const QString& t, QChar decimal, QChar thousands, int* decimals, bool* digits) {
    const int n = int(t.size());
    const bool paren = n > 0 && t[0] == QLatin1Char('(');
    // One sign only: a leading or a trailing minus, or parentheses closed at the end.
    if (paren && (n < 2 || t[n - 1] != QLatin1Char(')')))
        return false;
    // Inside parentheses no minus is allowed, so "(-5)" stays a text. Outside, the loop demands
    // that the one minus stand first or last.
    if (t.count(QLatin1Char('-')) > (paren ? 0 : 1))
        return false;
    *decimals = 0;
    *digits = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = t[i];
        const bool first = i == 0, last = i == n - 1;
        // isDigit() also accepts the digits of other scripts, which normalise() would leave as
        // they are; hence the ASCII test.
        if (c.isDigit() && c.unicode() < 0x80)
            *digits = true;
        else if (c == decimal)
            ++*decimals;
        else if (c == thousands)
            ;
        else if (c == QLatin1Char('(') && first)
            ;
        else if (c == QLatin1Char(')') && last && paren)
            ;
        else if (c == QLatin1Char('-') && (first || last))
            ;
        else if (c == QLatin1Char('%') && last)
            ;
        else
            return false;
    }
    return true;
}

// Takes only texts that passed the scan: "(1,234.50)" becomes "-1234.50", and "5-" becomes "-5".
QString normalise(QString t, QChar decimal, QChar thousands) {
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('-'))) {
        t.chop(1);
        t.prepend(QLatin1Char('-'));
    }
    if (t.startsWith(QLatin1Char('('))) {
        t[0] = QLatin1Char('-');
        if (t.endsWith(QLatin1Char(')')))
            t.chop(1);
    }
    // Thousands must go before the decimal is rewritten. With "." for thousands and "," for
    // decimals, "1.234,56" gives "1234.56"; in the other order the new period would be removed
    // too.
    t.remove(thousands);
    t.replace(decimal, QLatin1Char('.'));
    return t;
}

bool xmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// ---- Formulas ----

struct Composer {
    const ReportCellFormulaType& f;
    const SheetFormulaPlace& p;
    QString text;
    int32_t row = 0, col = 0;

    // The length addRange() accepts before it appends. The append itself can pass it, so run()
    // measures a SYLK text again at the end.
    size_t stepLimit() const { return p.a1 ? 8192 : 1124; }

    // In R1C1 form an offset of zero is left out: from target row 16, a cell in row 13 of the same
    // column is "R[-3]C".
    QString ref() const {
        if (p.a1)
            return SheetColumnLetters(col) + QString::number(row);
        QString r = QStringLiteral("R");
        if (row != p.targetRow)
            r += QLatin1Char('[') + QString::number(row - p.targetRow) + QLatin1Char(']');
        r += QLatin1Char('C');
        if (col != p.targetColumn)
            r += QLatin1Char('[') + QString::number(col - p.targetColumn) + QLatin1Char(']');
        return r;
    }

    // A formula along one line keeps its other coordinate as run() set it. Columns count from 1,
    // hence the - 1; row 0 lies on bodyBaseRow.
    void moveTo(const FormulaComponentType& c) {
        if (f.oneColumn) {
            row = p.bodyBaseRow + c.row;
            return;
        }
        col = p.firstDataColumn + c.column - 1;
        if (!f.oneRow)
            row = p.bodyBaseRow + c.row;
    }

    // The operator templates; the workbook's growth and product forms differ from SYLK's.
    bool applyTemplate(int op, const QString& a, const QString& b) {
        // Each template replaces the text so far, the "ROUND(" included, and leaves that
        // parenthesis open for run() to close. Two operands mean at least two cells, which is also
        // run()'s condition for closing it.
        const QString lead = p.a1 ? QString() : QStringLiteral("E");
        // The growth is over the base's size, so a negative base keeps the screen's sign.
        switch (op) {
        case kFormulaGrowth:
            // 50 against a base of -100 gives 150/100 = 1.5. Against a base of 0 only the sign of
            // the value remains, so nothing is divided by zero.
            text = lead + QStringLiteral(
                              "ROUND(IF(%1=0, IF(%2=0, 0, SIGN(-%2)), IF(%2=0, SIGN(%1), (%1-%2)/ABS(%2)))")
                              .arg(a, b);
            return true;
        case kFormulaDivide:
            text = lead + QStringLiteral("ROUND(IF(%2=0, 0, %1/%2)").arg(a, b);
            return true;
        case kFormulaRatio:
            text = lead + QStringLiteral("ROUND(IF(%2=0, IF(%1=0, 0, 1.00), %1/%2)").arg(a, b);
            return true;
        case kFormulaMultiplyIfNumber:
            text = p.a1 ? QStringLiteral("ROUND(IF(ISBLANK(%2), %1, IF(ISERROR(%1*%2), %1, %1*%2))").arg(a, b)
                        : QStringLiteral("EROUND(IF(ISNUMBER(%2), %1*%2, %1)").arg(a, b);
            return true;
        default:
            return false;
        }
    }

    // b is empty for a lone cell. cellIndex is the last cell the operand covers, so the joining
    // sign below comes from the end of a range and not from its start.
    bool addRange(const QString& a, const QString& b, int op, size_t cellIndex) {
        if (size_t(text.size()) > stepLimit())
            return false;
        const bool line = f.oneRow || f.oneColumn;
        bool close = false;
        if ((op == kFormulaAdd || op == kFormulaSubtract) && line && !b.isEmpty()) {
            text += op == kFormulaAdd ? QStringLiteral("SUM(") : QStringLiteral("(");
            close = true;
        } else if (op == kFormulaGrowth || op == kFormulaDivide || op == kFormulaRatio ||
                   op == kFormulaMultiplyIfNumber) {
            // These operators need both operands. A lone cell fails the whole formula, and the
            // caller then writes the value.
            return !b.isEmpty() && applyTemplate(op, a, b);
        }
        text += a;
        if (!b.isEmpty()) {
            if (op == kFormulaMultiply)
                text += QLatin1Char('*');
            else if (op == kFormulaSubtract)
                text += QLatin1Char('-');
            else if (op == kFormulaAdd)
                text += line ? QLatin1Char(':') : QLatin1Char('+');
            text += b;
            if (close)
                text += QLatin1Char(')');
        }
        // The joiner is this cell's operator, turned round when the next cell's sign differs from
        // the formula's: after an addition, such a cell is joined with "-".
        if (cellIndex + 1 < f.cells.size()) {
            const FormulaComponentType& c = f.cells[cellIndex];
            const bool same = f.cells[cellIndex + 1].sign == f.sign;
            if (c.op == kFormulaAdd)
                text += same ? QLatin1Char('+') : QLatin1Char('-');
            else if (c.op == kFormulaSubtract)
                text += same ? QLatin1Char('-') : QLatin1Char('+');
        }
        return true;
    }

    // Takes the cells after i that continue a range; answers whether any did.
    bool extendRange(size_t& i, int op) {
        const size_t n = f.cells.size();
        // An explicit range lists its two ends, so the next cell is taken as the end without a
        // test for adjacency.
        if (f.oneColumn && f.explicitRange) {
            if (i + 1 >= n)
                return false;
            ++i;
            row = p.bodyBaseRow + f.cells[i].row;
            return true;
        }
        bool any = false;
        // A cell joins only when it is next in line, has the formula's sign, and has the same
        // operator or none. The position moves along with i, so ref() afterwards names the end of
        // the range.
        while ((f.oneColumn || f.oneRow) && i + 1 < n) {
            const FormulaComponentType& cur = f.cells[i];
            const FormulaComponentType& next = f.cells[i + 1];
            const bool adjacent = f.oneColumn ? next.row == cur.row + 1 : next.column == cur.column + 1;
            if (!adjacent || next.sign != f.sign || (next.op != op && next.op != kFormulaNone))
                break;
            ++i;
            (f.oneColumn ? row : col) += 1;
            any = true;
        }
        return any;
    }

    // With bodyBaseRow 10 and firstDataColumn 2, three added cells in rows 3 to 5 of column 1
    // become "ROUND(SUM(B13:B15),5)" in A1 form. The cell list must not be empty;
    // ComposeSheetFormula checks that.
    bool run() {
        const size_t n = f.cells.size();
        text = p.a1 ? QString() : QStringLiteral("E");
        if (n >= 2)
            text += QStringLiteral("ROUND(");
        if (f.cells[0].sign != f.sign)
            text += QLatin1Char('-');
        if (f.oneColumn)
            col = p.firstDataColumn + f.cells[0].column - 1;
        else if (f.oneRow)
            row = p.bodyBaseRow + f.cells[0].row;
        bool pending = false;
        int op = kFormulaNone;
        QString a;
        for (size_t i = 0; i < n; ++i) {
            moveTo(f.cells[i]);
            if (pending) {
                if (!addRange(a, ref(), op, i))
                    return false;
                break;
            }
            a = ref();
            op = f.cells[i].op;
            const QString b = extendRange(i, op) ? ref() : QString();
            // Without a range, a pairwise formula keeps the first reference and its operator, and
            // the next cell becomes the second operand.
            if (f.pairwise && b.isEmpty()) {
                pending = true;
                continue;
            }
            if (!addRange(a, b, op, i))
                return false;
        }
        if (n >= 2)
            text += QStringLiteral(",5)");
        return p.a1 || text.size() <= 1123;
    }
};

} // namespace

// Nothing is trimmed, so a leading space makes " 12" a text unless the space is the thousands
// separator. A lone "-" is a text for want of a digit.
SheetCellText ClassifyCellText(const QString& text, QChar decimal, QChar thousands) {
    SheetCellText out;
    const QString cut = CleanSheetText(text, false);
    if (cut.isEmpty())
        return out;
    int decimals = 0;
    bool digits = false;
    if (passesNumericScan(cut, decimal, thousands, &decimals, &digits) && digits && decimals <= 1) {
        out.kind = SheetCellText::kNumber;
        // "12.5%" gives "12.5" here; dividing by 100 is left to the caller, which knows the cell's
        // type.
        out.value = normalise(cut, decimal, thousands);
        return out;
    }
    out.kind = SheetCellText::kText;
    out.value = cut;
    return out;
}

SheetCellText ClassifyCellText(const QString& text) {
    const SystemMetrics* m = TFGetSystemMets();
    return ClassifyCellText(text, firstOr(m->decimal(), QLatin1Char('.')),
                            firstOr(m->thouSep(), QLatin1Char(',')));
}

// A UTF-16 unit takes at most three bytes in UTF-8, so up to 341 units fit the limit without being
// encoded to find out.
QString CleanSheetText(const QString& text, bool xmlSafe) {
    // Most report texts are short and plain: they pass unchanged, without a copy.
    bool plain = text.size() * 3 <= kMaxCellTextBytes;
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // This range holds no surrogates and nothing that xmlSafe would drop, so the shortcut
        // serves both modes.
        plain = c >= 0x20 && c < 0xD800;
    }
    if (plain)
        return text;
    // A lone surrogate reads as U+FFFD, as in every other writer of the program.
    QByteArray utf8 = StringExt::stringWithValidUtf16(text).toUtf8();
    if (utf8.size() > kMaxCellTextBytes) {
        int end = kMaxCellTextBytes;
        // utf8[end] is the first byte left out. If it is a continuation byte, the cut would split
        // a character, so the end moves back to that character's lead byte.
        while (end > 0 && (uchar(utf8[end]) & 0xC0) == 0x80)
            --end;
        utf8.truncate(end);
    }
    const QString cut = QString::fromUtf8(utf8);
    QString out;
    out.reserve(cut.size());
    for (qsizetype i = 0; i < cut.size(); ++i) {
        const QChar c = cut[i];
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n') {
            if (u == u'\r' && i + 1 < cut.size() && cut[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (u < 0x20 && u != u'\t') {
            // dropped: escape sequences and other controls mean something to the readers
        } else if (c.isHighSurrogate() && i + 1 < cut.size() && cut[i + 1].isLowSurrogate()) {
            // Pairs are copied whole, because xmlChar() would refuse each half on its own.
            out += c;
            out += cut[++i];
        } else if (!xmlSafe || xmlChar(u)) {
            out += c;
        }
    }
    return out;
}

// Moves the point two places within the text. Padding the whole part to three digits leaves at
// least one after the chop: "5" becomes "005", then "0" and "05", giving "0.05".
QString PercentToFraction(const QString& number) {
    QString digits = number;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = digits.size();
    QString whole = digits.left(point), fraction = digits.mid(point + 1);
    while (whole.size() < 3)
        whole.prepend(QLatin1Char('0'));
    fraction.prepend(whole.right(2));
    whole.chop(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    // Zero loses its sign: "-0.00" gives "0".
    if (negative && out != QLatin1String("0"))
        out.prepend(QLatin1Char('-'));
    return out;
}

// This numbering has no zero digit, hence the - 1 before each division. 28 leaves 1, "B", then 27
// / 26 = 1, "A", so "AB". Zero or less gives an empty string.
QString SheetColumnLetters(int32_t column) {
    QString out;
    while (column > 0) {
        const int32_t r = (column - 1) % 26;
        out.prepend(QChar(u'A' + r));
        column = (column - 1) / 26;
    }
    return out;
}

std::optional<QString> ComposeSheetFormula(const ReportCellFormulaType& formula,
                                           const SheetFormulaPlace& place) {
    if (formula.cells.empty())
        return std::nullopt;
    Composer c{formula, place, {}, place.targetRow, place.targetColumn};
    if (!c.run())
        return std::nullopt;
    return c.text;
}

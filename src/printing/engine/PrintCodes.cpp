/*
 * Supplies the values printing starts from: shared colour handles, the lookup from a document tag
 * to a printer kind and output target, stamp names, and formats taken partly from the system
 * locale. The lookups keep no state, and unknown input gets a default instead of an error. The
 * colour constants are built during static initialisation, so the order in which they are defined
 * counts.
 */
#include "printing/engine/PrintCodes.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

PrColor tfColorWithRGB(uint16_t red, uint16_t green, uint16_t blue) {
    return std::make_shared<const QColor>(QColor::fromRgba64(red, green, blue));
}

PrColor tfColorWithQColor(const QColor& color) {
    return std::make_shared<const QColor>(color);
}

bool PrColorEquals(const PrColor& a, const PrColor& b) {
    // Two empty handles are equal and one empty handle is not, which also keeps the dereferences
    // below off a null pointer. Comparing rgba64 values lets a colour held as RGB match the same
    // colour held as HSV, where QColor's own operator also compares the spec.
    if (!a || !b)
        return !a && !b;
    return a->rgba64() == b->rgba64();
}

QColor PrColorValue(const PrColor& color) {
    return color ? *color : QColor(Qt::black);
}

const PrColor PR_BLACK = tfColorWithRGB(0, 0, 0);
const PrColor PR_WHITE = tfColorWithRGB(0xFFFF, 0xFFFF, 0xFFFF);
const PrColor PR_TRANSPARENT_WHITE = tfColorWithRGB(0xFFF2, 0xFFE0, 0xFFD4);
const PrColor PR_BLUE = tfColorWithRGB(0, 0, 0xFFFF);
const PrColor PR_RED = tfColorWithRGB(0xFFFF, 0, 0);
const PrColor NO_COLOR = tfColorWithRGB(0xFFFE, 0xFFFE, 0xFFFE);
// Copies the handle, not the colour, so both names lead to one object and match by pointer as well
// as by value. It has to stay below PR_BLACK, or it would copy an empty handle.
const PrColor DEFAULT_PR_COLOR = PR_BLACK;

TagKindAndTarget PR_KindAndTargetForTag(int32_t tag) {
    switch (tag) {
    case kTagCheck:
    case kTagCheckDetail:
    case kTagPayCheckDetail:
    case kTagPayCheck:
        return {kKindCheck, kToDevice};
    case kTagInvoice:
    case kTagLineItem:
    case kTagInvoiceOther1:
    case kTagInvoiceOther2:
        return {kKindInvoice, kToDevice};
    case kTagStatement:
    case kTagStatementLine:
        return {kKindStatement, kToDevice};
    case kTagLabels:
        return {kKindLabel, kToDevice};
    case kTagAnyPrinter:
        return {kKindAny, kToDevice};
    case kTagPrintOnlyReport:
        return {kKindPrintOnlyGraph, kToDevice};
    case kTagNamedFile:
        return {kKindPrintOnly, kToNamedTextFile};
    case kTagBandedGraph:
        return {kKindBandedGraph, kToDevice};
    case kTagCustomForm:
        return {kKindCustomForm, kToDevice};
    case kTagPurchaseOrder:
        return {kKindPurchaseOrder, kToDevice};
    case kTagEstimate:
        return {kKindEstimate, kToDevice};
    case kTagCreditMemo:
        return {kKindCreditMemo, kToDevice};
    case kTagSalesReceipt:
        return {kKindReceipt, kToDevice};
    default: // reports and their records, and anything unknown
        return {kKindReport, kToDevice};
    }
}

QString StatusStampName(int32_t kind) {
    switch (kind) {
    case kStampPaid:
        return QStringLiteral("Paid");
    case kStampPending:
        return QStringLiteral("Pending");
    case kStampReceivedInFull:
        return QStringLiteral("ReceivedInFull");
    case kStampClosed:
        return QStringLiteral("Closed");
    case kStampItemReceiptOnly:
        return QStringLiteral("ItemReceiptOnly");
    default:
        return {};
    }
}

namespace {

// The first character of a separator when it is one byte, else the fallback.
char singleByte(const QString& text, char fallback) {
    // A no-break space takes two bytes in UTF-8, so a locale that groups digits with it gets the
    // fallback.
    const QByteArray utf8 = text.toUtf8();
    return utf8.size() == 1 ? utf8[0] : fallback;
}

template <size_t N>
void copyCut(char (&to)[N], const QByteArray& from, size_t limit) {
    std::memset(to, 0, N);
    // N - 1 keeps the last byte zero as terminator. With a limit of 9, one ASCII letter followed
    // by three 3-byte characters makes 10 bytes: n starts at 9, steps back over two continuation
    // bytes to 7, and the last character is dropped whole.
    size_t n = std::min({size_t(from.size()), limit, N - 1});
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && n < size_t(from.size()) && (uint8_t(from[qsizetype(n)]) & 0xC0) == 0x80)
        --n;
    std::memcpy(to, from.constData(), n);
}

} // namespace

PR_INTNL_FMT_TYPE SystemIntnlFmts() {
    const QLocale locale = QLocale::system();
    PR_INTNL_FMT_TYPE f;
    f.showLeadingZero = 1;
    f.thousandSeparator = singleByte(locale.groupSeparator(), ',');
    f.decimalRadix = singleByte(locale.decimalPoint(), '.');
    f.numDecimals = 2;
    copyCut(f.dateFmt, QByteArrayLiteral("m/d/yy"), 39);
    f.negHow = 0;
    f.yenWhere = 0;
    copyCut(f.yenString, locale.currencySymbol().toUtf8(), 9);
    f.spellCurrency = false;
    copyCut(f.currencyStr, QByteArrayLiteral("ERROR"), 12);
    copyCut(f.subCurrencyStr, QByteArrayLiteral("ERROR"), 12);
    return f;
}

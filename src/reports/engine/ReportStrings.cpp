/*
 * Makes the short texts of report output and classifies date ranges. LabelLookUp either hands back
 * an id the label already has or builds a text and stores it in the caller's bucket. A date label
 * that gives no text falls back on the report's whole range, which comes from the tree's dates,
 * then the transactions, then a fixed date or today. The header and footer functions do not depend
 * on each other.
 */
#include "reports/engine/ReportStrings.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/TextSubst.h"
#include "core/values/DateText.h"
#include "reports/engine/Report.h"
#include "transactions/engine/TransQueries.h"

#include <QDateTime>

namespace {

constexpr int16_t kBasisList = 7700;
constexpr int16_t kPageNumList = 3850;

QString FormatRange(DateType from, DateType to, int16_t dateFormat) {
    char buffer[256] = {};
    // Going through uint16_t first keeps a negative format from filling the upper bits: -1 becomes
    // 65535.
    DateRangeFormat(buffer, sizeof buffer, from, to, uint32_t(uint16_t(dateFormat)));
    return QString::fromUtf8(buffer);
}

QDateTime LocalTime(int64_t time) {
    return QDateTime::fromSecsSinceEpoch(time ? time : GetTFSystemTime());
}

} // namespace

// The limit counts UTF-16 units. If unit 127 of a longer text is the first half of a pair, a cut
// at 127 gives 126 units.
QString CutToChars(const QString& text, int n) {
    if (text.size() <= n)
        return text;
    // Never split a surrogate pair.
    int cut = n;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

StringBucketStrID LabelLookUp(Report* r, uint16_t* bucket, const RepLabel* label, const QString* format,
                              int32_t kind, int16_t dateFormat) {
    StringBucket* strings = r ? r->strings() : nullptr;
    if (!label || !strings)
        return StringBucket::kNullStrID;
    // Only the low byte of the kind counts, so 258 is handled as 2.
    const uint8_t k = uint8_t(kind);
    QString text;
    switch (k) {
    case 1:
        return label->strID;
    case 2:
        text = strings->GetNSString(label->strID);
        if (format && !format->isEmpty()) {
            // The named byte array keeps the characters alive during the call. The cut comes after
            // the format is applied, so the limit holds for the finished text.
            const QByteArray utf8 = text.toUtf8();
            text = ParamString(*format, utf8.constData());
        }
        text = CutToChars(text, 127);
        break;
    case 3:
    case 4:
    case 9:
    case 10:
        text = FormatRange(label->from, label->to, dateFormat);
        if (text.isEmpty())
            text = FormatRange(RepGetEarliestTxDate(r), RepGetLatestTxDate(r), dateFormat);
        break;
    default:
        return StringBucket::kNullStrID;
    }
    return strings->AddString(bucket, text);
}

DateType RepGetEarliestTxDate(const Report* r) {
    if (r && r->pTree && !r->pTree->dates.from.IsZero())
        return r->pTree->dates.from;
    DateType d;
    // Without transactions the range starts on day 1, month 1 of year 1, and years count from
    // 1900, so in 1901.
    if (!GetEarliestTransDate(d))
        d = DateType(1, 1, 1);
    return d;
}

DateType RepGetLatestTxDate(const Report* r) {
    if (r && r->pTree && !r->pTree->dates.to.IsZero())
        return r->pTree->dates.to;
    DateType d;
    if (!GetLatestTransDate(d))
        d = GetSystemDate();
    return d;
}

void SetHdrFtrAlign(Report* r) {
    const ReportFormat* f = r ? r->format() : nullptr;
    if (!f || (f->hdrFtrAlign & 0x4))
        return;
    // Code 1 puts the titles left and the other items right, code 2 the titles right and the
    // others left; other codes centre the titles. A code with bit 0x4 never gets here and keeps
    // the alignments as they are.
    int32_t first = kAlignCentre;
    int32_t others = kAlignLeft;
    if (f->hdrFtrAlign == 1) {
        first = kAlignLeft;
        others = kAlignRight;
    } else if (f->hdrFtrAlign == 2) {
        first = kAlignRight;
    }
    r->companyNameAlign = r->titleAlign = r->subtitleAlign = first;
    r->dateAlign = r->timeAlign = r->basisAlign = r->thousandsAlign = others;
}

QString CreateTimeString(int64_t time) {
    const QTime t = LocalTime(time).time();
    const int h = t.hour();
    // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
    const int shown = h == 0 ? 12 : h > 12 ? h - 12 : h;
    return QStringLiteral("%1:%2 %3")
        .arg(shown)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString CreateDateString(int64_t time, int16_t dateFormat) {
    char buffer[64] = {};
    const QDate d = LocalTime(time).date();
    // DateType counts years from 1900, so 2024 is passed as 124.
    FormatDate(buffer, sizeof buffer, DateType(d.day(), d.month(), d.year() - 1900), dateFormat);
    return QString::fromUtf8(buffer);
}

QString CreateBasisString(int16_t basis, bool showBasis, bool inThousands) {
    QString out;
    if (showBasis)
        out = GetIndNSString(kBasisList, basis == 1 ? 17 : 16);
    if (inThousands) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += GetIndNSString(kBasisList, 1);
    }
    return out;
}

QString CreatePageNumString(int16_t style) {
    if (style < 0 || style > 4)
        return {};
    // The literal is in two pieces because a hex escape takes every hex digit that follows;
    // joined, the 2 would become part of the escape.
    return ParamString(GetIndNSString(kPageNumList, uint16_t(style + 1)), "\x1b"
                                                                          "2");
}

// Expects from to be no later than to. Calendar years are compared before months and days, so 31
// December to 1 January gives 7 although the dates are one day apart.
int16_t DateSpan(DateType from, DateType to) {
    const int m1 = from.GetMonth(), d1 = from.GetDay(), y1 = from.GetYear();
    const int m2 = to.GetMonth(), d2 = to.GetDay(), y2 = to.GetYear();
    if (y2 - y1 >= 2)
        return 8;
    if (y2 - y1 == 1)
        return 7;
    if (m2 - m1 >= 2)
        return 6;
    if (m2 - m1 == 1) {
        // Kept as the stored reports have always computed it: the sum only measures a January to February
        // span correctly, and other month pairs get the code it gives.
        const uint32_t days = uint32_t(DaysInMonth(m1, y1) * m1 + d1 + 6 - d2 - m2 * DaysInMonth(m2, y2));
        // The sum is unsigned, so a negative one wraps to a huge number and gives 5: 1 March to 30
        // April makes 93 + 1 + 6 - 30 - 120 = -50.
        return days > 12 ? 5 : 3;
    }
    // The difference leaves out the first day: the 1st to the 7th is 6 and gives 3, the 1st to the
    // 28th is 27 and gives 5.
    const int days = d2 - d1;
    if (days >= 26)
        return 5;
    if (days >= 7)
        return 4;
    if (days == 6)
        return 3;
    if (days >= 2)
        return 2;
    return int16_t(days == 1 ? 1 : 0);
}

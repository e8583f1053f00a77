/*
 * Turns two series of amounts and the size of a graph into numbers, texts and rectangles, keeping
 * no state beyond one fixed locale. ComputeScale yields roundMax, the amount that stands at the
 * top of the vertical axis; BarFrames passes it to BarHeight, so bars and scale labels agree only
 * when both come from the same Scale. BarFrames takes its positions from XTickFrame, which keeps
 * each pair of bars on its period's mark. When neither series has a positive amount the scale
 * stays zero and no bar gets a height.
 */
#include "home/BarGraph.h"

#include "core/values/DateRanges.h"
#include "core/values/DateText.h"
#include "home/Animation.h"
#include "home/SnapshotDateRange.h"
#include "store/StoreValues.h"

#include <QLocale>
#include <QSizeF>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace home::bargraph {

namespace {

// Fixed to US English so that separators and month names do not follow the system's locale.
const QLocale& english() {
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

float maxOf(const std::vector<double>& v) {
    return v.empty() ? 0.0f : float(*std::max_element(v.begin(), v.end()));
}

qint64 pow10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The value rounded up to `places` decimals (negative: to tens, hundreds...), through its decimal text.
// The maximum is a single-precision value; its shortest text is what gets rounded (3.2, not 3.2000000477).
double roundUp(float value, int places) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    const store::Decimal d = store::Decimal::fromString(QString::fromLatin1(buf, int(r.ptr - buf)));
    if (d.isNaN())
        return 0;
    qint64 m = d.mantissa();
    int scale = d.scale();
    if (scale > places) {
        const int drop = scale - places;
        // 10 to the 19th does not fit a qint64. The 0 answered instead leaves the scale labels
        // empty, and BarHeight tests for it before dividing.
        if (drop > 18)
            return 0;
        const qint64 p = pow10(drop);
        const qint64 q = m / p;
        // The division dropped the tail, so a positive remainder lifts the result by one: 1234 at
        // places -2 gives 12 remainder 34, hence 13, and the answer is 1300.
        m = q + ((m % p) > 0 ? 1 : 0);
        scale = places;
    }
    return scale >= 0 ? double(m) / double(pow10(scale)) : double(m) * double(pow10(-scale));
}

// "%b %e": "Mar 1", the day unpadded.
QString shortMonthDay(const QDate& d) {
    return english().monthName(d.month(), QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(d.day());
}

QString shortMonth(const QDate& d, bool withYear) {
    const QString m = english().monthName(d.month(), QLocale::ShortFormat);
    return withYear ? m + QLatin1Char('\n') + QString::number(d.year()) : m;
}

} // namespace

bool HasData(const std::vector<double>& income, const std::vector<double>& expense) {
    double sum = 0;
    for (double v : expense)
        sum += v;
    for (double v : income)
        sum += v;
    return sum != 0;
}

Scale ComputeScale(const std::vector<double>& income, const std::vector<double>& expense) {
    Scale s;
    const float e = maxOf(expense), i = maxOf(income);
    const float maxVal = e > i ? e : i;
    s.maxVal = maxVal;
    // All five entries exist before the early return, so ticks 1 to 5 can be indexed even without
    // a scale.
    for (int k = 0; k < 5; ++k)
        s.labels << QString();
    // Only refunds: nothing above zero, so no scale and no logarithm of it.
    if (!(s.maxVal > 0) || !std::isfinite(s.maxVal))
        return s;
    // The digits before the decimal point choose the rounding place: 1234 gives 4 and places -2,
    // 3.2 gives 1 and places 1, 0.032 gives -1 and places 3.
    const int digits = int(std::ceil(std::log10(s.maxVal)));
    s.roundMax = roundUp(maxVal, int16_t(2 - digits));
    // Below 5 the ticks are less than 1 apart and whole numbers would repeat: 3.2 needs 0.64,
    // 1.28, 1.92, 2.56 and 3.2.
    const bool small = s.roundMax < 5;
    for (int k = 1; k <= 5; ++k) {
        const double value = float(k * (s.roundMax / 5));
        if (value != 0)
            s.labels[k - 1] = ScaleLabel(value, small);
    }
    return s;
}

QString ScaleLabel(double value, bool small) {
    QString text = english().toString(std::fabs(value), 'f', small ? 2 : 0);
    if (small && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString AmountText(double value) {
    return english().toString(std::fabs(value), 'f', 2);
}

QString PeriodLabel(const TFCSDateRange& range, const QDate& start, const QDate& end) {
    const bool year = range.showYear();
    switch (range.dateCritType()) {
    case kDTCritAll:
    case kDTCritCustom:
        return DateToNSString(start) + QStringLiteral(" - ") + DateToNSString(end);
    case kDTCritToday:
    case kDTCritYesterday: {
        QString t = english().dayName(start.dayOfWeek()) + QLatin1Char(' ') +
                    english().monthName(start.month()) + QLatin1Char(' ') + QString::number(start.day());
        return year ? t + QStringLiteral(", ") + QString::number(start.year()) : t;
    }
    case kDTCritThisWeek:
    case kDTCritLastWeek:
    case kDTCritThisWkToDate:
    case kDTCritLastWkToDate:
        return english().dayName(start.dayOfWeek(), QLocale::ShortFormat);
    case kDTCritThisMonth:
    case kDTCritLastMonth:
    case kDTCritThisMonthToDate:
    case kDTCritLastMonthToDate:
        return start == end ? shortMonthDay(start)
                            : shortMonthDay(start) + QStringLiteral(" thru\n") + shortMonthDay(end);
    case kDTCritThisQuarter:
    case kDTCritLastQuarter:
    case kDTCritThisYear:
    case kDTCritLastYear:
    case kDTCritThisYTD:
    case kDTCritLastYTD:
    case kDTCritThisQtrToDate:
    case kDTCritLastQtrToDate:
        // Only the first and last periods can carry the year, on a second line; those between show
        // the month alone.
        if (start == range.startDate())
            return shortMonth(start, year);
        if (end == range.endDate())
            return shortMonth(end, year);
        return shortMonth(start, false);
    default:
        return QString();
    }
}

QRectF XAxisFrame(const QSizeF& graph) {
    return QRectF(70, 0, std::max(0.0, graph.width() - 70), 37);
}

// Starts at 35, the foot of the 2-point line topping the 37-point horizontal axis, and stops 25
// below the graph's top: a height of 200 gives 35 to 175.
QRectF YAxisFrame(const QSizeF& graph) {
    return QRectF(70, 35, 2, std::max(0.0, graph.height() - 60));
}

QRectF XTickFrame(const QRectF& a, int i, int n) {
    return QRectF(a.x() + i * a.width() / (n + 1), a.y() + a.height() - 4, 2, 4);
}

// Tick n lies at the top of the axis, the height of roundMax; zero has no tick.
QRectF YTickFrame(const QRectF& a, int i, int n) {
    return QRectF(a.x(), a.y() + i * (a.height() / n), a.width(), 1);
}

double BarHeight(double value, double roundMax, double axisHeight) {
    // The negated test also turns NaN into no bar.
    if (!(value > 0))
        return 0;
    const double ratio = roundMax == 0 ? 0 : float(value / roundMax);
    return std::max(5.0, ratio * axisHeight);
}

std::vector<BarPair> BarFrames(const QRectF& x, double H, const std::vector<double>& income,
                               const std::vector<double>& expense, double roundMax) {
    const int n = int(std::min(income.size(), expense.size()));
    std::vector<BarPair> out;
    if (n == 0)
        return out;
    const double W = x.width();
    // With W = 600, n = 5 and the axis at x = 70, w is 30 and halfGap 9. The first tick is at 170,
    // so income spans 149 to 170 and expense 170 to 191. Above 20 periods W / n becomes the
    // smaller width.
    const double w = std::min(W / n, 0.05 * W);
    const double halfGap = std::trunc(W * 0.03) / 2;
    const double base = x.y() + x.height();
    for (int i = 0; i < n; ++i) {
        const double t = XTickFrame(x, i + 1, n).x();
        BarPair p;
        p.income = QRectF(t - w + halfGap, base, w - halfGap, BarHeight(income[size_t(i)], roundMax, H));
        p.expense = QRectF(t, base, w - halfGap, BarHeight(expense[size_t(i)], roundMax, H));
        out.push_back(p);
    }
    return out;
}

QRectF HoverBoxFrame(const QPointF& pointer, const QString& text, double viewWidth) {
    // The width is estimated at 8 points a character, without font metrics: "1,234.50" takes 64,
    // so at x = 300 in a view 350 wide the box moves to 236.
    const double width = 8.0 * text.size();
    double x = pointer.x();
    if (x + width >= viewWidth)
        x -= width;
    return QRectF(x, pointer.y(), width, 16);
}

double BarGrowth(int index, double seconds) {
    // Bar 3 at 0.16 s has run 0.1 of its 0.2 s, so t is 0.5 before easing.
    const double t = (seconds - index * kBarStagger) / kBarGrowSeconds;
    if (t <= 0)
        return 0;
    return t >= 1 ? 1 : ApplyTiming(Timing::EaseIn, t);
}

} // namespace home::bargraph

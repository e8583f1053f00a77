/*
 * Turns the graph's entries into the numbers and texts a pie needs, in a chain of functions that
 * keep no state between calls. ItemsOf sums the entries per account, FoldSmallItems sorts, folds
 * and drops, and WedgesOf turns what is left into angles. WedgesOf makes one wedge per item in the
 * same order, so the index HitTest answers also finds the item.
 */
#include "home/PieChart.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace home::pie {

namespace {

const QLocale& english() {
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

} // namespace

std::vector<Item> ItemsOf(const GraphEntries& entries, bool income) {
    std::vector<Item> items;
    // Holds each account's index in items rather than a pointer, since push_back may move the
    // items.
    QHash<store::ObjectId, size_t> byAccount;
    for (const GraphEntry& e : entries) {
        if (!e.account)
            continue;
        const QString name = e.account->value(u"name").toString();
        if (name.isEmpty())
            continue;
        auto it = byAccount.constFind(e.account->objectId());
        if (it == byAccount.constEnd()) {
            it = byAccount.insert(e.account->objectId(), items.size());
            items.push_back(Item{0, name, {e.account}, false});
        }
        // The item exists by now, so an account with only NaN amounts stays in the list with a sum
        // of 0.
        if (e.amount.isNaN())
            continue;
        const double amount = e.amount.toDouble();
        items[it.value()].sum += income ? -amount : amount;
    }
    return items;
}

Shown FoldSmallItems(std::vector<Item> items) {
    Shown out;
    // Stable, so items of equal sums keep the order in which ItemsOf met them.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.sum > b.sum; });
    for (const Item& i : items)
        out.currentTotal += i.sum;
    Item other{0, QStringLiteral("Other"), {}, true};
    for (Item& i : items) {
        // The total is signed but the share takes the absolute sum. With sums 100 and -20 the
        // total is 80 and the share of -20 is 0.25, so it is not folded and the last step removes
        // it. With 199.5 and 0.5 the share of 0.5 is 0.0025, which goes into "Other".
        const double share = out.currentTotal == 0 ? 0 : std::fabs(i.sum) / out.currentTotal;
        if (share >= kOtherThreshold) {
            out.items.push_back(std::move(i));
        } else {
            other.sum += std::fabs(i.sum);
            other.accounts.insert(other.accounts.end(), i.accounts.begin(), i.accounts.end());
        }
    }
    if (other.sum != 0)
        out.items.push_back(std::move(other));
    // Shares of a total of zero or below mean nothing; a part below zero has no wedge.
    if (!(out.currentTotal > 0))
        out.items.clear();
    out.items.erase(
        std::remove_if(out.items.begin(), out.items.end(), [](const Item& i) { return !(i.sum > 0); }),
        out.items.end());
    return out;
}

std::vector<Wedge> WedgesOf(const std::vector<Item>& shown, int paletteSize) {
    // Summed again from the shown items: dropped negatives and the absolute sums in "Other" can
    // make it differ from currentTotal, and the wedges must close at 360 degrees.
    double total = 0;
    for (const Item& i : shown)
        total += i.sum;
    std::vector<Wedge> out;
    if (!(total > 0))
        return out;
    double start = 0;
    for (size_t n = 0; n < shown.size(); ++n) {
        Wedge w;
        w.startAngle = float(start);
        w.stopAngle = start + shown[n].sum / total * 360;
        w.percent = shown[n].sum / total;
        // Steps by two, so with ten colours the items 0 to 4 take entries 0, 2, 4, 6 and 8, and
        // item 5 starts again at 0.
        w.colorIndex = paletteSize > 0 ? int((2 * n) % size_t(paletteSize)) : 0;
        out.push_back(w);
        start = w.stopAngle;
    }
    return out;
}

const std::vector<QColor>& ExpensePalette() {
    static const std::vector<QColor> p{{219, 31, 31},   {228, 87, 87},  {237, 144, 144}, {246, 200, 200},
                                       {243, 129, 26},  {245, 160, 84}, {248, 190, 138}, {254, 200, 42},
                                       {254, 227, 148}, {244, 223, 100}};
    return p;
}

const std::vector<QColor>& IncomePalette() {
    static const std::vector<QColor> p{{79, 159, 27},  {130, 187, 94}, {179, 213, 157}, {217, 234, 205},
                                       {10, 156, 207}, {99, 192, 255}, {156, 215, 236}, {213, 238, 246},
                                       {212, 212, 77}, {226, 226, 136}};
    return p;
}

// The wedges, the sheen and HitTest share this radius, so the drawn circle is the one that reacts.
double Radius(const QRectF& frame) {
    return 0.9 * std::min(frame.width(), frame.height()) / 2;
}

int HitTest(const std::vector<Wedge>& wedges, const QRectF& frame, const QPointF& point) {
    const double dx = point.x() - (frame.x() + frame.width() / 2);
    const double dy = point.y() - (frame.y() + frame.height() / 2);
    const double pi = std::numbers::pi;
    double angle = 0;
    // atan covers only half a turn, so the signs pick the rest: (1, -1) gives -45 + 360 = 315
    // degrees and (-1, 1) gives -45 + 180 = 135.
    if (dx > 0)
        angle = std::atan(dy / dx) + (dy < 0 ? 2 * pi : 0);
    else if (dx < 0)
        angle = std::atan(dy / dx) + pi;
    else if (dy > 0)
        angle = pi / 2;
    else if (dy < 0)
        angle = 3 * pi / 2;
    angle = angle * 180 / pi;
    if (std::sqrt(dx * dx + dy * dy) > Radius(frame))
        return -1;
    for (size_t i = 0; i < wedges.size(); ++i)
        if (wedges[i].startAngle < angle && wedges[i].stopAngle > angle)
            return int(i);
    return -1;
}

QString MoneyText(double value) {
    // The sign is taken off before formatting so that it stands before the dollar sign: -1234.5
    // gives "-$1,234.50".
    const QString digits = english().toString(std::fabs(value), 'f', 2);
    return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

QString AmountBoxText(const Item& item, double percent) {
    // The percent comes as a fraction: 0.125 becomes 12.5 and rounds to "13%". The texts go in
    // through one arg call, so a "%2" inside an account's name is left as it is.
    const QString pct = english().toString(std::lround(percent * 100)) + QLatin1Char('%');
    return QStringLiteral("\n  %1: %2\n  %3").arg(item.name, pct, MoneyText(item.sum));
}

} // namespace home::pie

/*
 * Checks the loosely typed values of a widget's dictionary and turns them into plain types, so
 * that callers can index and place widgets without testing again. Types and saved indexes pass
 * through one whole-number reader and are then held to their own range. Bad input raises no error:
 * the readers answer none, an empty text or a default index, according to what the caller can go
 * on with.
 */
#include "home/SnapshotWidgetInfo.h"

#include "home/SnapshotDateRange.h"
#include "records/SettingsRecords.h"
#include "users/UsersMgr.h"

#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace home {

namespace {

// A whole number from a number or a text of digits; none for anything else.
std::optional<qint64> wholeNumber(const QVariant& value) {
    // The stored type decides, not what QVariant could convert: a boolean true is refused rather
    // than read as 1.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // 9.0 reads as 9 and 9.5 as none. The bound keeps the cast to an integer within range.
        if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 1e9)
            return std::nullopt;
        return qint64(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        // Spaces around the digits are accepted, so " 9 " reads as 9, but "9.0" does not read.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Finite and within a million points: anything larger is no place on a screen.
bool finite(const QRectF& r) {
    // Negative positions pass, since only the magnitude is limited; the sign of width and height
    // is for the caller to test.
    for (const qreal v : {r.x(), r.y(), r.width(), r.height()})
        if (!std::isfinite(v) || std::abs(v) > 1e6)
            return false;
    return true;
}

} // namespace

std::optional<int> ReadWidgetType(const QVariant& value) {
    const std::optional<qint64> n = wholeNumber(value);
    // The range is tested in 64 bits, before the narrowing to int, which could turn a huge number
    // into a valid type.
    if (!n || *n < 0 || *n >= kWidgetTypeCount)
        return std::nullopt;
    return int(*n);
}

QString WidgetTypeAsString(int type) {
    if (type == kAccountsWidget)
        return QStringLiteral("Accounts");
    if (type == kCustomersWidget)
        return QStringLiteral("Customers");
    return QStringLiteral("TF Widget");
}

QString WidgetClassName(int type) {
    // Indexed by the type, so the order must follow WidgetType: 3 gives "CSBarGraphWidget".
    static const char* const names[kWidgetTypeCount] = {"CSAccountsWidget",
                                                        "CSCustomersWidget",
                                                        "CSVendorsWidget",
                                                        "CSBarGraphWidget",
                                                        "CSExpensePieChartWidget",
                                                        "CSIncomePieChartWidget",
                                                        "CSRemindersWidget",
                                                        "CSTopCustomersWidget",
                                                        "CSTopVendorsWidget",
                                                        "CSTopSellingItemsWidget",
                                                        "CSExpenseYOYGraphWidget",
                                                        "CSIncomeYOYGraphWidget",
                                                        "CSToDoWidget",
                                                        "CSNotesWidget"};
    if (type < 0 || type >= kWidgetTypeCount)
        return QString();
    return QString::fromLatin1(names[type]);
}

bool UserHasAccessToWidget(int type) {
    return UsersMgr::sharedInstance().userHasAccessToWidget(type);
}

std::optional<QRectF> ReadWidgetFrame(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    // Four numbers in the braces of the rectangle form, nothing else.
    static const QRegularExpression form(QStringLiteral(
        "^\\s*\\{\\s*\\{\\s*[^{},]+,\\s*[^{},]+\\}\\s*,\\s*\\{\\s*[^{},]+,\\s*[^{},]+\\}\\s*\\}\\s*$"));
    // The length is tested first, so an overlong text never reaches the pattern. The pattern
    // settles the shape only; range and sign are tested on the parsed rectangle.
    if (text.size() > 200 || !form.match(text).hasMatch())
        return std::nullopt;
    const QRectF r = WinInfoSave::RectFromString(text);
    if (!finite(r) || !(r.width() > 0) || !(r.height() > 0))
        return std::nullopt;
    return r;
}

QString WidgetFrameString(const QRectF& frame) {
    return WinInfoSave::StringFromRect(frame);
}

std::optional<QSizeF> ReadSizeString(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    static const QRegularExpression form(
        QStringLiteral("^\\s*\\{\\s*([-+0-9.eE]+)\\s*,\\s*([-+0-9.eE]+)\\s*\\}\\s*$"));
    const QRegularExpressionMatch m = form.match(value.toString());
    if (!m.hasMatch())
        return std::nullopt;
    bool okW = false;
    bool okH = false;
    const double w = m.captured(1).toDouble(&okW);
    const double h = m.captured(2).toDouble(&okH);
    if (!okW || !okH || !std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0))
        return std::nullopt;
    return QSizeF(w, h);
}

QString NewWidgetID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString ReadWidgetID(const QVariantMap& info) {
    const QVariant v = info.value(kWidgetIDKey);
    if (v.typeId() != QMetaType::QString)
        return QString();
    const QString id = v.toString();
    // The ID is returned untrimmed, so it still equals the text in the dictionary; trimming serves
    // only to detect a blank one.
    return id.trimmed().isEmpty() || id.size() > 200 ? QString() : id;
}

// For a list of 26, 25 is kept and 26 becomes 9. A list too short to have position 9 falls back to
// 0, and so does an empty one, so the caller must make sure there is an entry before using the
// index.
int ReadSavedSelectedIndex(const QVariant& value, int count) {
    const std::optional<qint64> n = wholeNumber(value);
    if (!n || *n < 0 || *n >= count)
        return count > kThisYearPosition ? kThisYearPosition : 0;
    return int(*n);
}

// The index is the row count less 5: 10 stands for 15 rows, and 11 is out of range and gives 0.
int ReadSavedTopCountIndex(const QVariant& value) {
    constexpr qint64 kTopCounts = 11; // 5, 6, ..., 15
    const std::optional<qint64> n = wholeNumber(value);
    return n && *n >= 0 && *n < kTopCounts ? int(*n) : 0;
}

} // namespace home

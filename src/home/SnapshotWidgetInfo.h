#pragma once

// A snapshot widget's info dictionary ("ID", "FRAME", "TYPE" and the keys of its kind) read with care: it
// comes from user defaults a person can edit and from the default layouts. The widget types 0-13, their
// names, and who may see each.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace home {

inline const QString kWidgetIDKey = QStringLiteral("ID");
inline const QString kWidgetFrameKey = QStringLiteral("FRAME");
inline const QString kWidgetTypeKey = QStringLiteral("TYPE");
inline const QString kCustomDateSaveInfoKey = QStringLiteral("CustomDateSaveInfo");
inline const QString kSavedSelectedIndexKey = QStringLiteral("SavedSelectedIndex");
inline const QString kSavedTopCountIndexKey = QStringLiteral("SavedTopCountIndex");

enum WidgetType : int {
    kAccountsWidget = 0,
    kCustomersWidget = 1,
    kVendorsWidget = 2,
    kBarGraphWidget = 3,
    kExpensePieChartWidget = 4,
    kIncomePieChartWidget = 5,
    kRemindersWidget = 6,
    kTopCustomersWidget = 7,
    kTopVendorsWidget = 8,
    kTopSellingItemsWidget = 9,
    kExpenseYOYGraphWidget = 10,
    kIncomeYOYGraphWidget = 11,
    kToDoWidget = 12,
    kNotesWidget = 13,
};
inline constexpr int kWidgetTypeCount = 14;

// The type of a "TYPE" value: a whole number 0-13 (as a number or digits); none otherwise.
std::optional<int> ReadWidgetType(const QVariant& value);
// "Accounts" for 0, "Customers" for 1, "TF Widget" for every other type.
QString WidgetTypeAsString(int type);
// The class name of the type ("CSAccountsWidget" ...); empty outside 0-13.
QString WidgetClassName(int type);
// Whether the current user may see widgets of the type (the users manager's answer).
bool UserHasAccessToWidget(int type);

// A "FRAME" rectangle string "{{x, y}, {w, h}}" with finite numbers and a positive size; none otherwise.
std::optional<QRectF> ReadWidgetFrame(const QVariant& value);
QString WidgetFrameString(const QRectF& frame);
// A size string "{w, h}" with finite positive numbers; none otherwise.
std::optional<QSizeF> ReadSizeString(const QVariant& value);
// A new widget identity: a UUID in its 36-character text form.
QString NewWidgetID();
// The "ID" of an info dictionary when it is a usable text; empty otherwise.
QString ReadWidgetID(const QVariantMap& info);
// "SavedSelectedIndex" when it is a whole number indexing a list of the count; else "This Year" (9).
int ReadSavedSelectedIndex(const QVariant& value, int count);
// "SavedTopCountIndex" when it is a whole number indexing the top counts 5-15; else 0 (five rows).
int ReadSavedTopCountIndex(const QVariant& value);

} // namespace home

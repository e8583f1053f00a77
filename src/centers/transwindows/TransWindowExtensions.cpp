/*
 * Derives what the transaction windows display from store objects, without changing them. The line
 * functions read one source line, and the row map and search text are assembled from them, so both
 * share the same rules for amounts, names and dates. The name functions instead run requests in
 * the context of the name they are given, and answer zero, false or an empty list when it has no
 * usable context. Missing amounts travel as NaN and missing dates as no value, so that neither is
 * mistaken for a real zero or a real day.
 */
#include "centers/transwindows/TransWindowExtensions.h"

#include "core/base/AppServices.h"
#include "core/values/BalValue.h"
#include "core/values/DateExt.h"
#include "core/values/DateText.h"
#include "records/ListEntities.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace centers {

namespace {

store::Decimal decimalOf(const QVariant& v) {
    // An absent value becomes NaN rather than zero, which lets callers tell "no amount" from an
    // amount of 0.
    return v.isValid() ? v.value<store::Decimal>() : store::Decimal::nan();
}

// No date: none, the distant past, or (for due dates) the distant future.
bool isNoDate(const QDateTime& d) {
    // Validity is tested first, and any year from 4001 on counts as the distant future.
    return !d.isValid() || store::dates::isDistantPast(d) || d.date().year() >= 4001;
}

// floor(|d| / 86400) for a date before today; none otherwise.
std::optional<int> daysBeforeToday(const QDateTime& date) {
    // The seconds from today to the date are negative for a past date, so the sign is turned. A
    // date 90000 seconds back gives 1, one 3600 seconds back gives 0 rather than none, and today's
    // own moment or later gives none.
    const qint64 d = DateExt::systemDate().secsTo(date) * -1;
    if (d <= 0)
        return std::nullopt;
    return int(d / 86400);
}

// A list entry's full path (the parent's path, ":" and its name).
QString pathNameOf(const store::ObjectPtr& entry) {
    if (!entry)
        return QString();
    // Only list entities know their path; any other object falls back to its plain name.
    if (const auto* listEntry = dynamic_cast<const ListEntities::ListEntityMO*>(entry.get()))
        return listEntry->pathName();
    return entry->value(u"name").toString();
}

store::Context* contextOf(const store::ObjectPtr& object) {
    // An object that is missing or no longer valid has no context, and the name functions below
    // stop on that before they read the name.
    return object && object->isValid() ? object->context() : nullptr;
}

DecimalNumber toDecimalNumber(const store::Decimal& d) {
    // NaN is mapped directly, so the conversion through text only ever sees real numbers.
    return d.isNaN() ? DecimalNumber::NotANumber() : DecimalNumberFromString(d.toString());
}

QString shortDate(const QDateTime& date) {
    if (isNoDate(date))
        return QString();
    // The day is taken in UTC, so the local time zone cannot move it to the day before or after.
    return DateToNSString(date.toUTC().date());
}

} // namespace

store::Decimal LineAmount(const store::Object& line) {
    return decimalOf(line.value(u"amount"));
}

store::Decimal TransAbsAmount(const store::Object& line) {
    const store::Decimal a = LineAmount(line);
    return a.isNegative() ? a.negated() : a;
}

store::Decimal TransInverseAmount(const store::Object& line) {
    const store::Decimal a = LineAmount(line);
    return a.isNaN() ? a : a.negated();
}

QString TransDisplayName(const store::Object& line) {
    // An entry whose path is empty gets the placeholder too, not just a line without an entry.
    const QString path = pathNameOf(line.toOne(u"nameMO"));
    if (!path.isEmpty())
        return path;
    return AppServices::localizedString(QStringLiteral("No Name"));
}

std::optional<int> TransAging(const store::Object& line) {
    const QDateTime due = line.value(u"dueDate").toDateTime();
    if (isNoDate(due) || line.value(u"paid").toBool())
        return std::nullopt;
    return daysBeforeToday(due);
}

std::optional<int> PODaysLate(const store::Object& line) {
    const store::ObjectPtr header = line.toOne(u"masterMO");
    // The days are counted from the header's ship date, while the due date and the received mark
    // come from the line itself. A line without a header has no ship date and so is never late.
    const QDateTime ship = header ? header->value(u"shipDate").toDateTime() : QDateTime();
    const QDateTime due = line.value(u"dueDate").toDateTime();
    // A due date in the distant future rules out lateness even when the ship date has passed; a
    // missing due date does not.
    if (!ship.isValid() || store::dates::isDistantPast(ship) ||
        (due.isValid() && due.date().year() >= 4001) || line.value(u"received").toBool())
        return std::nullopt;
    return daysBeforeToday(ship);
}

store::Decimal SalesReceiptOpenBalance(const store::Object& line) {
    store::Decimal b = decimalOf(line.value(u"openBalance"));
    // A missing open balance is treated as zero so that the next step can replace it. An unpaid
    // line with no open balance and an amount of -25 gives 25; the same line marked paid gives 0.
    if (b.isNaN())
        b = store::Decimal::fromInt(0);
    if (b.isZero() && !line.value(u"paid").toBool())
        b = LineAmount(line);
    return b.isNegative() ? b.negated() : b;
}

QString GenJrlNumberName(const store::Object& account, bool useNumbers) {
    const QString name = account.value(u"name").toString();
    const QString number = account.value(u"number").toString();
    if (useNumbers && !number.isEmpty() && !name.isEmpty())
        return QStringLiteral("%1 %2 %3").arg(number, QChar(0x2014), name);
    return name;
}

QString PlainNumberString(const store::Decimal& number) {
    // NaN is answered before normalizing, which is meant for real numbers: 12.50 becomes 12.5.
    if (number.isNaN())
        return QStringLiteral("NaN");
    return number.normalized().toString();
}

const QVariantMap& TransCreateRowInfo() {
    // The map is built at the first call and shared by later ones, so the returned reference stays
    // valid.
    static const QVariantMap info{{RowKey::isNew, true}};
    return info;
}

QVariantMap TransRowInfo(TransKind kind, const store::Object& line, bool useNumbers) {
    QVariantMap info;
    info.insert(RowKey::isNew, false);
    const QDateTime date = line.value(u"date").toDateTime();
    // A missing date or document leaves its key out of the map, so readers must test for the key.
    if (!isNoDate(date))
        info.insert(RowKey::date, date);
    const QString document = line.value(u"document").toString();
    if (!document.isEmpty())
        info.insert(RowKey::document, document);
    store::Decimal amount = TransAbsAmount(line);
    // Days that do not apply leave the key out, while 0 days is stored as a real value.
    const auto putAging = [&](const QString& key, std::optional<int> days) {
        if (days)
            info.insert(key, *days);
    };
    // Bills and card charges turn the sign instead of dropping it: a stored -40 shows as 40 and a
    // stored 15 as -15, so credits stay distinguishable. The other kinds keep the absolute amount.
    switch (kind) {
    case TransKind::Bill:
    case TransKind::CreditCard:
        amount = TransInverseAmount(line);
        break;
    default:
        break;
    }
    // The amount is put in even when it is NaN, unlike the date and document above.
    info.insert(RowKey::amount, QVariant::fromValue(amount));
    // This second choice picks the key as well as the text of the name, because the kinds do not
    // share one name key or one rule for a missing name.
    switch (kind) {
    case TransKind::Check:
        // A check without a payee shows no name at all.
        if (line.toOne(u"nameMO"))
            info.insert(RowKey::name, TransDisplayName(line));
        break;
    case TransKind::GenJrl: {
        const store::ObjectPtr account = line.toOne(u"accntMO");
        // The account key is present even without an account, with an empty text.
        info.insert(RowKey::account, account ? GenJrlNumberName(*account, useNumbers) : QString());
        break;
    }
    case TransKind::PurchaseOrder:
        info.insert(RowKey::vendorName, TransDisplayName(line));
        putAging(RowKey::daysLate, PODaysLate(line));
        break;
    case TransKind::CreditCard:
        // A charge without a name gets an empty text under the key, where the default case would
        // give "No Name".
        info.insert(RowKey::customerName, line.toOne(u"nameMO") ? TransDisplayName(line) : QString());
        break;
    case TransKind::SalesReceipt: {
        // The card shows its own "No Name" in its own font.
        info.insert(RowKey::customerName, pathNameOf(line.toOne(u"nameMO")));
        break;
    }
    default:
        info.insert(RowKey::customerName, TransDisplayName(line));
        break;
    }
    // These four kinds go by the line's due date; purchase orders got their own lateness above.
    if (kind == TransKind::Invoice || kind == TransKind::Payment || kind == TransKind::Estimate ||
        kind == TransKind::Bill)
        putAging(RowKey::aging, TransAging(line));
    return info;
}

QString TransSearchText(TransKind kind, const store::Object& line, bool useNumbers) {
    QString name;
    if (kind == TransKind::GenJrl) {
        // The dash between number and name is replaced by the field separator, which makes them
        // two fields of the search text. A journal line without an account leaves the name empty.
        if (const store::ObjectPtr account = line.toOne(u"accntMO"))
            name = GenJrlNumberName(*account, useNumbers).replace(QChar(0x2014), kSearchFieldSeparator);
    } else {
        name = TransDisplayName(line);
    }
    // The absolute amount is used for all kinds, so a bill stored as -40 is found by typing 40.
    const store::Decimal amount = TransAbsAmount(line);
    // Empty parts still take their place between separators, so neighbouring fields never run
    // together and a match cannot begin in one field and end in the next.
    return QStringList{name, PlainNumberString(amount), line.value(u"document").toString(),
                       shortDate(line.value(u"date").toDateTime())}
        .join(kSearchFieldSeparator);
}

// ---- Figures of a name ---------------------------------------------------------------------------------

qint64 NameNumEstimates(const store::ObjectPtr& name) {
    store::Context* c = contextOf(name);
    if (!c)
        return 0;
    const store::FetchRequest r(QStringLiteral("targs"),
                                store::Predicate::fmt(QStringLiteral("view == 24 AND isSource == YES AND "
                                                                     "isActive == YES AND nameMO == %@"),
                                                      name));
    // A negative count is raised to 0, so callers can use the result as a plain number.
    return std::max<qint64>(c->count(r), 0);
}

qint64 NameNumOpenPOs(const store::ObjectPtr& name) {
    store::Context* c = contextOf(name);
    if (!c)
        return 0;
    const store::FetchRequest r(QStringLiteral("targs"),
                                store::Predicate::fmt(QStringLiteral("isSource == YES AND view == 17 AND "
                                                                     "received == NO AND nameMO == %@"),
                                                      name));
    return std::max<qint64>(c->count(r), 0);
}

std::vector<store::ObjectPtr> NameRecentTransactions(const store::ObjectPtr& name) {
    store::Context* c = contextOf(name);
    if (!c)
        return {};
    const bool customer = name->value(u"type").toInt() == 0;
    store::FetchRequest r(QStringLiteral("targs"),
                          store::Predicate::fmt(customer ? QStringLiteral("isSource == YES AND nameMO == %@")
                                                         : QStringLiteral("isSource == YES AND noPost == NO "
                                                                          "AND nameMO == %@"),
                                                name));
    // The limit below works on this order, so the lines kept are the latest ones and not any five.
    r.sort = {{QStringLiteral("date"), false, {}}, {QStringLiteral("creationDate"), false, {}}};
    r.limit = 5;
    return c->fetch(r);
}

DecimalNumber NameUnbilledAmount(const store::ObjectPtr& name) {
    store::Context* c = contextOf(name);
    if (!c)
        return DecimalNumber::Zero();
    const store::FetchRequest expenses(
        QStringLiteral("targs"),
        store::Predicate::fmt(QStringLiteral("view != 18 AND itemMO == nil AND (accntMO.type == 12 OR "
                                             "accntMO.type == 19) AND isReimb == 0 AND nameMO == %@"),
                              name));
    // If the sum fails, is missing or is NaN, the expenses count as zero and the time is still
    // added.
    store::Error error;
    const QVariant sum = c->sum(expenses, QStringLiteral("amount"), &error);
    DecimalNumber total = DecimalNumber::Zero();
    if (!error.isSet() && sum.isValid() && !sum.value<store::Decimal>().isNaN())
        total = toDecimalNumber(sum.value<store::Decimal>());
    // Activities refer to the name by record number, not by relation as the lines do.
    const qint32 job = name->value(u"recNum").toInt();
    store::FetchRequest time(QStringLiteral("activities"),
                             store::Predicate::format(QStringLiteral("job == %d AND bits == 2"), {job}));
    DecimalNumber timeTotal = DecimalNumber::Zero();
    for (const store::ObjectPtr& activity : c->fetch(time)) {
        // The price comes from the activity's item; without an item it is zero and the activity
        // adds nothing.
        const store::ObjectPtr item = store::TFCoreDataAccessHelper::moForTableID(
            QStringLiteral("items"), activity->value(u"item").toInt(), *c);
        DecimalNumber price = item
                                  ? DecimalExt::cdStringToDecimalNumber(item->value(u"salesPrice").toString())
                                  : DecimalNumber::Zero();
        // One NaN would spread through the multiplication and the sum, so an unreadable price
        // counts as zero, as do unreadable hours below.
        if (price.IsNaN())
            price = DecimalNumber::Zero();
        const QVariant duration = activity->value(u"duration");
        // The exact type is checked besides convertibility, so only a stored decimal is read
        // directly and other values are parsed from their text.
        DecimalNumber hours = duration.canConvert<store::Decimal>() &&
                                      duration.metaType() == QMetaType::fromType<store::Decimal>()
                                  ? toDecimalNumber(duration.value<store::Decimal>())
                                  : DecimalExt::cdStringToDecimalNumber(duration.toString());
        if (hours.IsNaN())
            hours = DecimalNumber::Zero();
        // A price of 50 and a duration of 1.5 add 75.
        timeTotal = DecimalAdd(timeTotal, DecimalMultiply(price, hours));
    }
    return DecimalAdd(total, timeTotal);
}

bool NameHasBillableRecords(const store::ObjectPtr& name) {
    store::Context* c = contextOf(name);
    if (!c)
        return false;
    // Two sorts of lines count: those without an item, picked by account type, and those with an
    // item, picked by payItem and view. Source lines are left out in both.
    const store::FetchRequest lines(
        QStringLiteral("targs"),
        store::Predicate::fmt(
            QStringLiteral(
                "nameMO == %@ AND isReimb == 0 AND isSource == NO AND ((itemMO == nil AND view != 18 "
                "AND accntMO.type IN {11, 12, 14}) OR (itemMO != nil AND payItem == 0 "
                "AND NOT (view IN {2, 4, 5, 6, 7})))"),
            name));
    // The three requests run one after another and stop at the first hit, so time and trips are
    // only counted when nothing was found before them.
    if (c->count(lines) > 0)
        return true;
    const qint32 recNum = name->value(u"recNum").toInt();
    if (c->count(store::FetchRequest(
            QStringLiteral("activities"),
            store::Predicate::format(QStringLiteral("job == %d AND bits == 2"), {recNum}))) > 0)
        return true;
    return c->count(store::FetchRequest(
               QStringLiteral("vehicleTrips"),
               store::Predicate::format(QStringLiteral("customer == %d AND billingStatus == 2"), {recNum}))) >
           0;
}

} // namespace centers

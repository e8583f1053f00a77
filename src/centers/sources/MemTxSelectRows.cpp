/*
 * Turns due memorized transactions into the rows of a selection list and the ticked rows back into
 * record numbers. MemTxSelectionRows expands groups and fills the rows, taking the schedule from
 * the group for its members. SortMemTxRows may then reorder them by a column, and MarkedMemTx
 * reads the ticks in whatever order the rows have by then.
 */
#include "centers/sources/MemTxSelectRows.h"

#include "core/base/AppServices.h"
#include "core/values/DateText.h"
#include "objects/TransactionTargetManager.h"

#include <QLocale>

#include <algorithm>

namespace centers {

QString Freq2FreqString(int freq) {
    static const char* const texts[] = {
        "Never",   "Daily",     "Weekly",       "Every two weeks", "Twice a month", "Every four weeks",
        "Monthly", "Quarterly", "Twice a year", "Annually"};
    // The value is the index into the table, so the order of the texts matters: 2 gives "Weekly"
    // and 9 "Annually". 15 stands outside the table as "Once", and other values, such as 10 or -1,
    // give an empty text.
    if (freq >= 0 && freq <= 9)
        return AppServices::localizedString(QString::fromLatin1(texts[freq]));
    if (freq == 15)
        return AppServices::localizedString(QStringLiteral("Once"));
    return QString();
}

// With the symbol "$", "-$1,200.00" becomes "-1,200.00". Separators stay in the text, and
// SortMemTxRows strips the commas itself before comparing.
QString MemTxAmountText(const QString& amount, const QString& currencySymbol) {
    QString out = amount;
    if (!currencySymbol.isEmpty())
        out.remove(currencySymbol);
    return out.trimmed();
}

QString MemTxPathName(const store::ObjectPtr& entry) {
    if (!entry)
        return QString();
    QString name = entry->value(u"name").toString();
    int guard = 0;
    // Walks up the parents and puts each name in front, so "Office" in the group "Rent" reads
    // "Rent:Office". The limit of 16 steps ends the walk even if the parent links form a loop.
    for (store::ObjectPtr p = entry->toOne(u"parentMO"); p && guard < 16; p = p->toOne(u"parentMO"), ++guard)
        name = p->value(u"name").toString() + u':' + name;
    return name;
}

namespace {

// The entry supplies name, type, account, amount and record number; the schedule supplies next
// date and frequency. For a single transaction both are the same object, for a group's member the
// schedule is the group. Neither may be null.
MemTxSelectRow rowFor(const store::ObjectPtr& entry, const store::ObjectPtr& schedule,
                      const AccountPathName& accountName, const QString& currencySymbol) {
    MemTxSelectRow r;
    r.name = MemTxPathName(entry);
    r.type = objects::TransactionTargetProxy::typeNameForType(quint32(entry->value(u"tView").toInt()));
    if (!entry->value(u"isGroup").toBool() && accountName)
        r.account = accountName(int16_t(entry->value(u"sourceAccnt").toInt()));
    r.amount = MemTxAmountText(entry->value(u"amount").toString(), currencySymbol);
    r.index = entry->value(u"recNum").toInt();
    r.nextDate = schedule->value(u"nextDate").toDateTime();
    // The day is taken in UTC, so a moment stored as midnight UTC keeps its day in a time zone
    // behind UTC. Without a valid date the text stays empty.
    if (r.nextDate.isValid())
        r.date = DateToNSString(r.nextDate.toUTC().date());
    r.freq = Freq2FreqString(schedule->value(u"freq").toInt());
    return r;
}

} // namespace

std::vector<MemTxSelectRow> MemTxSelectionRows(const std::vector<store::ObjectPtr>& candidates,
                                               const AccountPathName& accountName,
                                               const QString& currencySymbol) {
    std::vector<MemTxSelectRow> rows;
    for (const store::ObjectPtr& e : candidates) {
        if (!e)
            continue;
        if (e->value(u"isGroup").toBool()) {
            // The group itself gets no row; its members show its date and frequency.
            std::vector<store::ObjectPtr> members = e->toMany(u"children");
            // Members are listed by record number, whatever order the relation returns them in.
            // Only one level is expanded: a member that is itself a group gets a row with an empty
            // account.
            std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
                return a->value(u"recNum").toInt() < b->value(u"recNum").toInt();
            });
            for (const store::ObjectPtr& m : members)
                if (m)
                    rows.push_back(rowFor(m, e, accountName, currencySymbol));
        } else {
            rows.push_back(rowFor(e, e, accountName, currencySymbol));
        }
    }
    return rows;
}

QString MemTxRowText(const MemTxSelectRow& r, const QString& key) {
    if (key == u"name")
        return r.name;
    if (key == u"type")
        return r.type;
    if (key == u"account")
        return r.account;
    if (key == u"amount")
        return r.amount;
    if (key == u"date")
        return r.date;
    if (key == u"freq")
        return r.freq;
    return QString();
}

void SortMemTxRows(std::vector<MemTxSelectRow>& rows, const QString& key, bool ascending) {
    // Descending tests c > 0 instead of reversing the result, so equal rows keep their earlier
    // order in both directions and the comparison stays strict, as the sort requires. An unknown
    // key makes all rows equal and changes nothing.
    std::stable_sort(rows.begin(), rows.end(), [&](const MemTxSelectRow& a, const MemTxSelectRow& b) {
        int c = 0;
        if (key == u"mark")
            c = int(a.mark) - int(b.mark);
        else if (key == u"date")
            c = a.nextDate < b.nextDate ? -1 : b.nextDate < a.nextDate ? 1 : 0;
        else if (key == u"amount") {
            const double x = QString(a.amount).remove(u',').toDouble();
            const double y = QString(b.amount).remove(u',').toDouble();
            c = x < y ? -1 : y < x ? 1 : 0;
        } else
            c = MemTxRowText(a, key).compare(MemTxRowText(b, key), Qt::CaseInsensitive);
        return ascending ? c < 0 : c > 0;
    });
}

std::vector<int32_t> MarkedMemTx(const std::vector<MemTxSelectRow>& rows) {
    std::vector<int32_t> out;
    for (const MemTxSelectRow& r : rows)
        if (r.mark)
            out.push_back(r.index);
    return out;
}

} // namespace centers

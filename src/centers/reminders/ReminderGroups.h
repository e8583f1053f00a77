#pragma once

// The ten reminder groups: what is waiting to be deposited, printed, paid, entered or reordered, and
// the to-dos. Each group's rows are the company's transaction lines, to-dos, items or memorized
// transactions that its predicate picks (with the day limits of the reminder preferences), present only
// for users holding one of its roles; the display preferences hide groups without rebuilding them. The
// object manager's and target manager's notices patch the groups row by row; a changed day limit
// rebuilds its one group, the day change all of them. The saved text form of the groups is here too.

#include "objects/EdListItem.h"
#include "objects/TransactionTargetManager.h"
#include "store/KeyValuePredicate.h"
#include "store/StoreValues.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace centers {

enum class ReminderSubjectKind { Line, Todo, Item, MemTx };

// An object a reminder row may stand for: its kind, its identity and its values by key path as the
// group predicates name them.
struct ReminderSubject {
    ReminderSubjectKind kind = ReminderSubjectKind::Line;
    std::shared_ptr<const void> object;
    store::ValueForKeyPath values;

    objects::TransactionTargetProxyPtr line() const;
    objects::EdListItemPtr entry() const;
};

ReminderSubject SubjectForLine(const objects::TransactionTargetProxyPtr& line);
// A to-do, item or memorized transaction entry; none for entries of other classes.
std::optional<ReminderSubject> SubjectForEntry(const objects::EdListItemPtr& entry);

namespace reminder {
inline constexpr int kDeposits = 0;
inline constexpr int kOverdueInvoices = 1;
inline constexpr int kSalesReceiptsToPrint = 2;
inline constexpr int kPurchaseOrdersToPrint = 3;
inline constexpr int kToDos = 4;
inline constexpr int kBillsToPay = 5;
inline constexpr int kChecksToPrint = 6;
inline constexpr int kInvoicesToPrint = 7;
inline constexpr int kInventoryToReorder = 8;
inline constexpr int kMemorizedDue = 9;
inline constexpr int kGroupCount = 10;

QString groupTitle(int type);
// The item label of the type; "Unknown Type" for any other value.
QString typeAsString(int type);
// The menu command a double-click on the group row sends; none for groups 6 and 7.
std::optional<int> groupCommand(int type);
// The display preference and day-limit preference of a group ("" when it has none).
QString displayPreference(int type);
QString dayLimitPreference(int type);
} // namespace reminder

struct ReminderRow {
    int type = 0;
    ReminderSubject subject;

    QString title() const;
    QVariant date() const;
    // NaN for to-dos and items to reorder.
    store::Decimal amount() const;
};

struct ReminderGroup {
    int type = 0;
    QString title;
    std::vector<ReminderRow> rows;

    // The sum of the rows; NaN for to-dos and items to reorder.
    store::Decimal amount() const;
    QString theCount() const { return QString::number(rows.size()); }
};

// What the groups are made from; the company's version reads the open document.
class RemindersSource {
public:
    virtual ~RemindersSource() = default;
    virtual std::vector<ReminderSubject> subjects(ReminderSubjectKind kind) const = 0;
    virtual bool holdsOneOf(const QStringList& roles) const = 0;
    virtual QSet<int> allowedViews() const = 0;
    virtual bool isAdmin() const = 0;
    // Whether the memorized transaction belongs to the current user.
    virtual bool ownedByCurrentUser(const ReminderSubject& memTx) const = 0;
    // A reminder preference by name (display 0-2, day limits, "inventory").
    virtual int preference(const QString& key) const = 0;
    // Now: today at midnight UTC, as the day limits count from it.
    virtual QDateTime currentTime() const = 0;
};

class RemindersModel {
public:
    explicit RemindersModel(RemindersSource& source);

    // Every group the user may see, in build order.
    const std::vector<ReminderGroup>& groups() const { return m_groups; }
    // The groups the display preferences show, by type.
    std::vector<const ReminderGroup*> filteredGroups() const;
    const ReminderGroup* group(int type) const;

    // The predicate of a group, with the day limit and rights of now.
    store::Predicate predicate(int type) const;
    bool mayShowGroup(int type) const;
    bool hiddenByPreferences(int type) const;

    void rebuild();
    // A day limit changed: only that group is built again (nothing when the user may not see it).
    void rebuildGroup(int type);

    enum class Change { Added, Deleted, Mutated };
    // One notice: a mutation removes the object from every group and tests it again.
    void objectChanged(Change change, const ReminderSubject& subject);

    // Told after every change of the groups.
    std::function<void()> changed;

private:
    std::vector<ReminderRow> rowsOf(int type, const std::vector<const ReminderSubject*>& candidates) const;
    bool holds(int type, const store::Predicate& p, const ReminderSubject& subject) const;
    void add(const ReminderSubject& subject);
    void remove(const void* object);
    void notify() const;

    RemindersSource& m_source;
    std::vector<ReminderGroup> m_groups;
};

// The text form: one line per group and per row, "date<d>title<d>amount"; a comma delimiter quotes every
// field as comma-separated text requires. Tabs and line breaks in titles become spaces.
QString RemindersAsText(const std::vector<const ReminderGroup*>& groups, QChar delimiter);
// Group order, then date, then title: the order of the printout.
std::vector<ReminderRow> PrintOrder(const ReminderGroup& group);
// The short date of a reminder ("" for none).
QString ReminderDateText(const QVariant& date);

} // namespace centers

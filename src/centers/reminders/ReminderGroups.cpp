/*
 * Sorts a company's transaction lines, to-dos, items and memorized transactions into ten kinds of
 * reminder. Each object is wrapped as a subject, whose values function answers the keys that the
 * group predicates and the rows ask for. RemindersModel takes subjects, preferences and rights
 * from its source, builds a predicate per group and keeps the subjects that satisfy it. A full
 * rebuild reads the source again, while objectChanged moves a single object in or out; both end by
 * calling the changed callback. The last functions turn groups into ordered, delimited text.
 */
#include "centers/reminders/ReminderGroups.h"

#include "centers/sources/TransCenterSources.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "users/UserRights.h"

#include <algorithm>
#include <limits>
#include <map>

namespace centers {

namespace {

using store::Predicate;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// What sets one group apart. The title heads the group, the label describes a single reminder,
// from says which kind of subject is tested, and display and dayLimit are names of preferences
// read through the source. The command is absent for two groups, so callers must be ready for
// none.
struct GroupSpec {
    const char* title;
    const char* label;
    ReminderSubjectKind from;
    QStringList roles; // empty: everyone
    const char* display;
    const char* dayLimit;
    std::optional<int> command;
};

// The group type is the index into this table. Moving or inserting a row without changing the type
// constants, the predicates and the build order would give groups one another's titles, roles and
// preferences.
const std::vector<GroupSpec>& specs() {
    static const std::vector<GroupSpec> table = {
        {"Money to Deposit",
         "Money to Deposit",
         ReminderSubjectKind::Line,
         {kAdminRoleType, kARUserRoleType},
         "remindDispUF",
         "",
         134},
        {"Overdue Invoices",
         "Overdue Invoice:",
         ReminderSubjectKind::Line,
         {kAdminRoleType, kARUserRoleType},
         "remindDispInvoiceDue",
         "remindInvoiceDueDays",
         132},
        {"Sales Receipts to Print",
         "Sales Receipt to Print:",
         ReminderSubjectKind::Line,
         {kAdminRoleType, kARUserRoleType},
         "remindDispCashSale",
         "",
         135},
        {"Purchase Orders to Print",
         "Purchase Order to Print:",
         ReminderSubjectKind::Line,
         {kAdminRoleType, kAPRoleType, kInventoryRoleType},
         "remindDispPOs",
         "",
         260},
        {"To Do Notes", "To Do:", ReminderSubjectKind::Todo, {}, "remindDispToDo", "", 307},
        {"Bills to Pay",
         "Bill to Pay:",
         ReminderSubjectKind::Line,
         {kAdminRoleType, kAPRoleType, kCheckingAndCCRoleType},
         "remindDispBills",
         "remindBillDays",
         136},
        {"Checks to Print",
         "Check to Print:",
         ReminderSubjectKind::Line,
         {kAdminRoleType, kCheckingAndCCRoleType},
         "remindDispChecks",
         "remindCheckDays",
         std::nullopt},
        {"Invoices/Credit Memos to Print",
         "Invoices / Credit Memos to Print:",
         ReminderSubjectKind::Line,
         {kAdminRoleType, kARUserRoleType, kCheckingAndCCRoleType},
         "remindDispInvoice",
         "remindInvoiceDays",
         std::nullopt},
        {"Inventory to Reorder",
         "Inventory to Reorder:",
         ReminderSubjectKind::Item,
         {kAdminRoleType, kAPRoleType, kInventoryRoleType},
         "remindDispReorder",
         "",
         126},
        {"Memorized Transactions Due",
         "Memorized Transaction:",
         ReminderSubjectKind::MemTx,
         {},
         "remindDispMemTx",
         "remindMemTxDays",
         167},
    };
    return table;
}

// The order groups are built in.
constexpr int kBuildOrder[] = {6, 7, 1, 2, 8, 5, 9, 0, 3, 4};

// Rows and totals of these two groups return a default Decimal instead of a computed amount.
bool noAmount(int type) {
    return type == reminder::kToDos || type == reminder::kInventoryToReorder;
}

QVariantList views(std::initializer_list<int> v) {
    QVariantList out;
    for (int x : v)
        out << x;
    return out;
}

// The way out for keys that a subject does not translate: the entry is asked under the key as it
// stands.
QVariant entryValue(const objects::EdListItem& e, const QString& key) {
    return e.valueForKey(key);
}

// A to-do's text or date that is empty counts as none.
QVariant noneWhenEmpty(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.metaType() == QMetaType::fromType<QString>() && v.toString().isEmpty())
        return QVariant();
    // Dates before 1928 stand for no date: 31 December 1927 becomes none, 1 January 1928 is kept.
    // Both type tests are exact, so a value of another type passes through unchanged.
    if (v.metaType() == QMetaType::fromType<QDateTime>() &&
        (!v.toDateTime().isValid() || v.toDateTime().date().year() < 1928))
        return QVariant();
    return v;
}

// Date, then title: a stable order whatever the order of the sets. Each row's date is read once and its
// title (a name's full path for a line) only when another row has the same date, not at every comparison.
void sortByDateThenTitle(std::vector<ReminderRow>& rows) {
    struct Keyed {
        qint64 date; // an invalid date first, as QDateTime orders it
        size_t row;
        // Mutable because the sort compares through const references, and the title is filled in
        // during a comparison.
        mutable std::optional<QString> title;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const QDateTime d = rows[i].date().toDateTime();
        // Rows without a date share the lowest key, so they come first and are ordered among
        // themselves by title. That is the whole order for inventory rows, which have no date.
        keyed.push_back({d.isValid() ? d.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i, {}});
    }
    const auto title = [&rows](const Keyed& k) -> const QString& {
        // Read once per row at most; the text then travels with its key while the sort moves it.
        if (!k.title)
            k.title = rows[k.row].title();
        return *k.title;
    };
    // On the same date "adams" comes before "Baker", since case is ignored. Rows equal in both
    // date and title keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(), [&title](const Keyed& a, const Keyed& b) {
        if (a.date != b.date)
            return a.date < b.date;
        return title(a).compare(title(b), Qt::CaseInsensitive) < 0;
    });
    std::vector<ReminderRow> sorted;
    sorted.reserve(rows.size());
    // The keys hold positions in the unsorted vector, so no row may move until the sorting is
    // done. Each position occurs once, which makes moving the rows out correct.
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(rows[k.row]));
    rows = std::move(sorted);
}

// A tab or line break inside a title would start a new field or row in the exported text. Each
// such character becomes one blank, so a carriage return with a line feed gives two.
QString cleanTitle(QString title) {
    for (QChar& c : title)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return title;
}

// Quotes are added just where the field needs them, and inner quotes are doubled: 5" pipe becomes
// "5"" pipe".
QString csvField(const QString& field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

// The object is stored without its type, so kind is the sole guide to what it may be cast to.
// Setting kind and object inconsistently would make this cast, and the one in entry(), undefined.
objects::TransactionTargetProxyPtr ReminderSubject::line() const {
    if (kind != ReminderSubjectKind::Line)
        return nullptr;
    return std::const_pointer_cast<objects::TransactionTargetProxy>(
        std::static_pointer_cast<const objects::TransactionTargetProxy>(object));
}

// The other three kinds share one base type, so a single cast serves them; a line gives none.
objects::EdListItemPtr ReminderSubject::entry() const {
    if (kind == ReminderSubjectKind::Line)
        return nullptr;
    return std::const_pointer_cast<objects::EdListItem>(
        std::static_pointer_cast<const objects::EdListItem>(object));
}

// The values function reads through a plain pointer, and the subject's object keeps the line
// alive. Do not keep the function longer than the subject or a copy of it. The line must not be
// null, as it is dereferenced at the first lookup.
ReminderSubject SubjectForLine(const objects::TransactionTargetProxyPtr& line) {
    ReminderSubject s;
    s.kind = ReminderSubjectKind::Line;
    s.object = line;
    const objects::TransactionTargetProxy* p = line.get();
    s.values = [p](const QString& key) { return TransLineValue(*p, key); };
    return s;
}

// None for a null entry and for classes that can never be a reminder. For the others the values
// function translates the predicates' keys into the entry's own, under the same lifetime rule as
// for lines.
std::optional<ReminderSubject> SubjectForEntry(const objects::EdListItemPtr& entry) {
    if (!entry)
        return std::nullopt;
    ReminderSubject s;
    s.object = entry;
    const objects::EdListItem* e = entry.get();
    switch (entry->proxyClass()) {
    case objects::ProxyClass::TFTodo:
        s.kind = ReminderSubjectKind::Todo;
        s.values = [e](const QString& key) -> QVariant {
            if (key == u"done")
                return e->value(QStringLiteral("isDone")).toBool();
            // A to-do is titled by its text, so the key for the row's title and the key in the
            // predicate lead to the same value.
            if (key == u"text" || key == u"name")
                return noneWhenEmpty(e->value(QStringLiteral("toDoText")));
            if (key == u"date")
                return noneWhenEmpty(e->value(QStringLiteral("remindDate")));
            return entryValue(*e, key);
        };
        return s;
    case objects::ProxyClass::TFItem:
        s.kind = ReminderSubjectKind::Item;
        s.values = [e](const QString& key) -> QVariant {
            if (key == u"itemType")
                return e->value(QStringLiteral("type"));
            // Quantity and reorder point are both turned into decimals, so the predicate compares
            // two values of one kind.
            if (key == u"qntyOnHand")
                return QVariant::fromValue(DecimalOf(e->value(QStringLiteral("qtyOnHand"))));
            if (key == u"inventoryReorderPoint")
                return QVariant::fromValue(DecimalOf(e->value(QStringLiteral("reorderPoint"))));
            return entryValue(*e, key);
        };
        return s;
    case objects::ProxyClass::TFMemorizedTransaction:
        s.kind = ReminderSubjectKind::MemTx;
        s.values = [e](const QString& key) -> QVariant {
            if (key == u"baseView")
                return e->value(QStringLiteral("tView"));
            if (key == u"nextDate")
                return noneWhenEmpty(e->value(QStringLiteral("nextDate")));
            if (key == u"amount")
                return QVariant::fromValue(DecimalOf(e->value(QStringLiteral("amount"))));
            return entryValue(*e, key);
        };
        return s;
    default:
        return std::nullopt;
    }
}

namespace reminder {

QString groupTitle(int type) {
    return type >= 0 && type < kGroupCount ? loc(specs()[size_t(type)].title) : QString();
}

// A type out of range gets a visible text here, where the neighbouring lookups give an empty
// string or none.
QString typeAsString(int type) {
    return type >= 0 && type < kGroupCount ? loc(specs()[size_t(type)].label) : loc("Unknown Type");
}

// None has two meanings: the type is out of range, or its group has no command.
std::optional<int> groupCommand(int type) {
    return type >= 0 && type < kGroupCount ? specs()[size_t(type)].command : std::nullopt;
}

QString displayPreference(int type) {
    return type >= 0 && type < kGroupCount ? QString::fromLatin1(specs()[size_t(type)].display) : QString();
}

QString dayLimitPreference(int type) {
    return type >= 0 && type < kGroupCount ? QString::fromLatin1(specs()[size_t(type)].dayLimit) : QString();
}

} // namespace reminder

QString ReminderRow::title() const {
    if (!subject.values)
        return QString();
    // To-dos, items and memorized transactions by their own names; lines by their name's full path.
    return subject.values(QStringLiteral("name")).toString();
}

// The date shown is also the sort key. Overdue invoices and bills use the due date, memorized
// transactions the next date, and the remaining groups the plain date; inventory has none.
QVariant ReminderRow::date() const {
    if (!subject.values || type == reminder::kInventoryToReorder)
        return QVariant();
    if (type == reminder::kOverdueInvoices || type == reminder::kBillsToPay)
        return subject.values(QStringLiteral("dueDate"));
    if (type == reminder::kMemorizedDue)
        return subject.values(QStringLiteral("nextDate"));
    return subject.values(QStringLiteral("date"));
}

store::Decimal ReminderRow::amount() const {
    if (!subject.values || noAmount(type))
        return store::Decimal();
    // A bill counts with what is still open: one of 500 with 200 paid shows 300. The other groups
    // use the full amount.
    const store::Decimal amount = DecimalOf(subject.values(
        type == reminder::kBillsToPay ? QStringLiteral("openBalance") : QStringLiteral("amount")));
    // Bills, checks and purchase orders are stored on the paying side; what is due shows as owed.
    const bool paying = type == reminder::kBillsToPay || type == reminder::kChecksToPrint ||
                        type == reminder::kPurchaseOrdersToPrint;
    // Only a negative amount is turned: a check stored as -250 shows 250, while one stored as 40
    // stays 40.
    return paying && amount.isNegative() ? amount.negated() : amount;
}

// Adds the amounts as the rows show them, after any change of sign: bills of -100 and -50 give
// 150. The sum starts at a real zero, so an empty group totals 0, and rows whose amount is not a
// number are left out.
store::Decimal ReminderGroup::amount() const {
    if (noAmount(type))
        return store::Decimal();
    store::Decimal sum = store::Decimal::fromInt(0);
    for (const ReminderRow& r : rows)
        if (const store::Decimal a = r.amount(); !a.isNaN())
            sum = sum.plus(a);
    return sum;
}

// The source is kept by reference and must outlive the model. The groups are already filled when
// the constructor returns.
RemindersModel::RemindersModel(RemindersSource& source) : m_source(source) {
    rebuild();
}

// The range test has to come first, since it guards the index into the table. One of the listed
// roles is enough.
bool RemindersModel::mayShowGroup(int type) const {
    if (type < 0 || type >= reminder::kGroupCount)
        return false;
    const QStringList& roles = specs()[size_t(type)].roles;
    return roles.isEmpty() || m_source.holdsOneOf(roles);
}

// Affects just what filteredGroups returns; a hidden group is still built and kept current, so
// showing it again needs no rebuild. Purchase orders and inventory depend on the inventory
// preference besides their own.
bool RemindersModel::hiddenByPreferences(int type) const {
    if (m_source.preference(reminder::displayPreference(type)) == 2)
        return true;
    return (type == reminder::kPurchaseOrdersToPrint || type == reminder::kInventoryToReorder) &&
           m_source.preference(QStringLiteral("inventory")) == 0;
}

// Built anew at each call from the present time and preferences, so a changed limit takes effect
// at the next rebuild or object change. The type numbers here must agree with groupViews.
Predicate RemindersModel::predicate(int type) const {
    // With a current time of 10 May and a preference of 5 the limit is 15 May. There is no lower
    // bound in the predicates that use it, so older dates count too.
    const auto limit = [&] {
        return m_source.currentTime().addDays(m_source.preference(reminder::dayLimitPreference(type)));
    };
    switch (type) {
    // Lines of type 7 need an uncleared account of type 2; lines of type 5 must in addition have
    // an account whose special value is 5.
    case reminder::kDeposits:
        return Predicate::orOf(
            {Predicate::fmt(QStringLiteral("type == %d AND account.accountType == %d AND cleared == NO"), 7,
                            2),
             Predicate::fmt(QStringLiteral("type == %d AND account.accountType == %d AND cleared == NO AND "
                                           "account.special == %d"),
                            5, 2, 5)});
    case reminder::kOverdueInvoices:
        // Works on the line's aging, not on a date limit: with a preference of 10, an aging of 10
        // is listed and 9 is not.
        return Predicate::fmt(
            QStringLiteral("(type == %d) AND (paid == NO) AND (aging >= %d) AND (nonPosting == NO)"), 4,
            m_source.preference(QStringLiteral("remindInvoiceDueDays")));
    case reminder::kSalesReceiptsToPrint:
        return Predicate::fmt(QStringLiteral("(%K == %d) AND (%K == YES)"), QStringLiteral("type"), 5,
                              QStringLiteral("toPrint"));
    case reminder::kPurchaseOrdersToPrint:
        return Predicate::fmt(QStringLiteral("(%K == %d) AND (%K == YES)"), QStringLiteral("type"), 17,
                              QStringLiteral("toPrint"));
    case reminder::kToDos:
        // Relies on the subject reporting empty texts and dates as none; a to-do lacking either
        // one is left out here.
        return Predicate::fmt(QStringLiteral("done == NO AND text != nil AND date != nil"));
    case reminder::kBillsToPay:
        return Predicate::fmt(
            QStringLiteral(
                "(account.accountType == %d) AND (type == %d) AND (paid == NO) AND (dueDate <= %@)"),
            5, 9, limit());
    case reminder::kChecksToPrint:
        return Predicate::format(QStringLiteral("(type IN %@) AND (toPrint == YES) AND (date <= %@)"),
                                 {QVariant(views({3, 14, 20, 21, 22})), limit()});
    case reminder::kInvoicesToPrint:
        return Predicate::format(QStringLiteral("(type IN %@) AND (toPrint == YES) AND (date <= %@)"),
                                 {QVariant(views({4, 6})), limit()});
    case reminder::kInventoryToReorder:
        // Reaching the reorder point is enough: with a point of 5, an item with 5 on hand is
        // listed and one with 6 is not.
        return Predicate::format(
            QStringLiteral(
                "(itemType IN %@) AND (qntyOnHand <= inventoryReorderPoint) AND (isActive == YES)"),
            {QVariant(views({1}))});
    // The views come from the source at each call. When it allows none, the list is empty and no
    // memorized transaction matches.
    case reminder::kMemorizedDue: {
        QVariantList allowed;
        for (int v : m_source.allowedViews())
            allowed << v;
        return Predicate::format(QStringLiteral("nextDate <= %@ AND baseView IN %@"),
                                 {limit(), QVariant(allowed)});
    }
    default:
        return Predicate::falsePredicate();
    }
}

// The kind is tested before the predicate, because the keys a predicate uses have their meaning
// only for that kind of subject. The type must be in range; it is not checked here.
bool RemindersModel::holds(int type, const Predicate& p, const ReminderSubject& subject) const {
    if (subject.kind != specs()[size_t(type)].from || !subject.values)
        return false;
    if (!store::evaluatePredicate(p, subject.values))
        return false;
    // Another user's memorized transaction is not this user's reminder, as the memorized list hides it.
    return type != reminder::kMemorizedDue || m_source.isAdmin() || m_source.ownedByCurrentUser(subject);
}

namespace {

// The views a line group's predicate asks for first: no line of another view can be in the group.
std::vector<int> groupViews(int type) {
    // Must cover each type the predicate accepts. A type added to the predicate alone would be
    // missed by a rebuild, yet accepted by add(), which does not look here. An empty list means
    // that all subjects are to be tested.
    switch (type) {
    case reminder::kDeposits:
        return {5, 7};
    case reminder::kOverdueInvoices:
        return {4};
    case reminder::kSalesReceiptsToPrint:
        return {5};
    case reminder::kPurchaseOrdersToPrint:
        return {17};
    case reminder::kBillsToPay:
        return {9};
    case reminder::kChecksToPrint:
        return {3, 14, 20, 21, 22};
    case reminder::kInvoicesToPrint:
        return {4, 6};
    default:
        return {};
    }
}

// One kind's objects, lines also by view, so that a group tests only the lines it can hold.
struct SubjectIndex {
    std::vector<ReminderSubject> all;
    // Points into the vector above, which must not change after construction. Moving the index is
    // fine, as the vector keeps its storage; a copy would still point into the original.
    QHash<int, std::vector<const ReminderSubject*>> byView;

    SubjectIndex(ReminderSubjectKind kind, std::vector<ReminderSubject> subjects) : all(std::move(subjects)) {
        if (kind != ReminderSubjectKind::Line)
            return;
        for (const ReminderSubject& s : all)
            byView[s.values(QStringLiteral("type")).toInt()].push_back(&s);
    }
    // Deposits, for example, get the lines of type 5 followed by those of type 7 and nothing else.
    // The pointers are good as long as this index lives.
    std::vector<const ReminderSubject*> candidates(int type) const {
        std::vector<const ReminderSubject*> out;
        const std::vector<int> views = groupViews(type);
        if (views.empty()) {
            out.reserve(all.size());
            for (const ReminderSubject& s : all)
                out.push_back(&s);
            return out;
        }
        for (int v : views)
            if (const auto it = byView.constFind(v); it != byView.cend())
                out.insert(out.end(), it->begin(), it->end());
        return out;
    }
};

} // namespace

std::vector<ReminderRow> RemindersModel::rowsOf(int type,
                                                const std::vector<const ReminderSubject*>& candidates) const {
    std::vector<ReminderRow> rows;
    // Made once for the whole run, so all candidates are judged by the same time limit.
    const Predicate p = predicate(type);
    for (const ReminderSubject* s : candidates)
        if (holds(type, p, *s))
            rows.push_back(ReminderRow{type, *s});
    // A stable order, whatever the order of the sets.
    sortByDateThenTitle(rows);
    return rows;
}

void RemindersModel::rebuild() {
    // Ends the life of pointers handed out earlier by group() and filteredGroups(); listeners have
    // to fetch them again.
    m_groups.clear();
    // Each kind's objects are read once for all the groups made from them.
    std::map<ReminderSubjectKind, SubjectIndex> subjects;
    for (int type : kBuildOrder) {
        // A group the user's roles do not allow is left out entirely, and a kind that only such
        // groups need is never read.
        if (!mayShowGroup(type))
            continue;
        const ReminderSubjectKind kind = specs()[size_t(type)].from;
        // The first group, type 6, reads the lines; types 7, 1, 2, 5, 0 and 3 then reuse them from
        // the map.
        auto it = subjects.find(kind);
        if (it == subjects.end())
            it = subjects.emplace(kind, SubjectIndex(kind, m_source.subjects(kind))).first;
        m_groups.push_back(
            ReminderGroup{type, reminder::groupTitle(type), rowsOf(type, it->second.candidates(type))});
    }
    notify();
}

// Reads the group's kind from the source again and replaces the rows in place. A type that has no
// group here does nothing and sends no notification.
void RemindersModel::rebuildGroup(int type) {
    for (ReminderGroup& g : m_groups)
        if (g.type == type) {
            const ReminderSubjectKind kind = specs()[size_t(type)].from;
            g.rows = rowsOf(type, SubjectIndex(kind, m_source.subjects(kind)).candidates(type));
            notify();
            return;
        }
}

// None when the user may not see the group. A group hidden by preferences is still found.
const ReminderGroup* RemindersModel::group(int type) const {
    for (const ReminderGroup& g : m_groups)
        if (g.type == type)
            return &g;
    return nullptr;
}

std::vector<const ReminderGroup*> RemindersModel::filteredGroups() const {
    std::vector<const ReminderGroup*> out;
    for (const ReminderGroup& g : m_groups)
        if (!hiddenByPreferences(g.type))
            out.push_back(&g);
    // The groups are stored in build order, starting 6, 7, 1, so they are put in order of type for
    // display.
    std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->type < b->type; });
    return out;
}

// One object can enter several groups: an unpaid invoice that is also marked for printing may be
// both overdue and to print. Rows go to the end unsorted, and nothing checks whether the object is
// already there.
void RemindersModel::add(const ReminderSubject& subject) {
    for (ReminderGroup& g : m_groups)
        if (subject.kind == specs()[size_t(g.type)].from && holds(g.type, predicate(g.type), subject))
            g.rows.push_back(ReminderRow{g.type, subject});
}

// The object is recognised by its address, which is compared and never read through. All groups
// are searched, since it may be in more than one.
void RemindersModel::remove(const void* object) {
    for (ReminderGroup& g : m_groups) {
        const auto it = std::find_if(g.rows.begin(), g.rows.end(),
                                     [&](const ReminderRow& r) { return r.subject.object.get() == object; });
        if (it != g.rows.end())
            g.rows.erase(it);
    }
}

// A changed object is taken out and then tested afresh, so it leaves groups it no longer fits and
// enters new ones. Removing has to come first, or it could take out the row just added. Added
// skips the removal, so it must be used only for objects not yet listed. Listeners are told even
// when no row changed.
void RemindersModel::objectChanged(Change change, const ReminderSubject& subject) {
    if (!subject.object)
        return;
    if (change != Change::Added)
        remove(subject.object.get());
    if (change != Change::Deleted)
        add(subject);
    notify();
}

void RemindersModel::notify() const {
    // Having no listener is allowed; calling an empty function would throw.
    if (changed)
        changed();
}

// In the program's one date form; no date (the stored distant past among them) shows nothing.
QString ReminderDateText(const QVariant& date) {
    if (!date.isValid() || date.isNull())
        return QString();
    const DateType day(date.toDateTime());
    return day.IsZero() ? QString() : DateToNSString(day);
}

std::vector<ReminderRow> PrintOrder(const ReminderGroup& group) {
    std::vector<ReminderRow> rows = group.rows;
    // Sorts a copy, because add() leaves new rows at the end; the group itself keeps its order.
    sortByDateThenTitle(rows);
    return rows;
}

// Writes a heading row per group, with an empty date, its title and its total, followed by the
// group's rows in print order. Every row has three fields and ends in a line feed, the last one
// included.
QString RemindersAsText(const std::vector<const ReminderGroup*>& groups, QChar delimiter) {
    const bool csv = delimiter == u',';
    QString out;
    const auto line = [&](const QString& date, const QString& title, const QString& amount) {
        const QStringList fields = {date, cleanTitle(title), amount};
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                out += delimiter;
            // Quoting applies to the comma form alone. There an amount text such as 1,200.00 is
            // put in quotes and stays one field; with another delimiter fields are written as they
            // are.
            out += csv ? csvField(fields[i]) : fields[i];
        }
        out += u'\n';
    };
    for (const ReminderGroup* g : groups) {
        line(QString(), g->title, AmountText(g->amount()));
        for (const ReminderRow& r : PrintOrder(*g))
            line(ReminderDateText(r.date()), r.title(), AmountText(r.amount()));
    }
    return out;
}

} // namespace centers

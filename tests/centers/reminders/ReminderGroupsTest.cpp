// The reminder groups over a source of the test's own: which groups a user's roles give, the display
// preferences that hide groups at once, a notice moving a line out of or into its group with the total
// following, the day limits, to-dos without dates, another user's memorized transactions, items to
// reorder; and the text file, read back by python3's csv module for the comma delimiter.

#include "centers/reminders/ReminderGroups.h"
#include "core/base/DateType.h"
#include "core/values/DateExt.h"
#include "store/StoreValues.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>

namespace {

using centers::ReminderGroup;
using centers::RemindersModel;
using centers::ReminderSubject;
using centers::ReminderSubjectKind;
namespace reminder = centers::reminder;

// Midnight in UTC, the same clock as FakeSource::currentTime(), so day limits compare whole days
// without a zone shift.
QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc());
}
// The second argument is the number of decimal places: 123456 becomes 1234.56.
QVariant money(qint64 cents) {
    return QVariant::fromValue(store::Decimal(cents, 2));
}

// Serves the model from a plain list and sends no notices of its own. A test changes an object's
// map and then calls objectChanged or a rebuild, which keeps the moment of each update in the
// test's hands.
class FakeSource : public centers::RemindersSource {
public:
    struct Obj {
        ReminderSubjectKind kind;
        // Held by pointer so that the map stays at one address when the vector grows: subjects
        // handed out earlier keep reading the same values.
        std::shared_ptr<QVariantMap> values;
    };
    std::vector<Obj> objects;
    QStringList roles{QStringLiteral("admin")};
    bool admin = true;
    // Day limits count from the fixed 16 March 2011: with 10 days for bills the last due date that
    // counts is 26 March, and with 5 days for memorized transactions it is 21 March.
    std::map<QString, int> prefs{{"inventory", 1},       {"remindInvoiceDueDays", 0}, {"remindBillDays", 10},
                                 {"remindCheckDays", 5}, {"remindInvoiceDays", 5},    {"remindMemTxDays", 5}};

    // Each subject made from one Obj shares the same object pointer, which lets a later notice
    // refer to the line the model already holds. The callback captures only a raw pointer and
    // relies on s.object, or on the source, to keep the map alive.
    ReminderSubject subject(const Obj& o) const {
        ReminderSubject s;
        s.kind = o.kind;
        s.object = o.values;
        const QVariantMap* m = o.values.get();
        s.values = [m](const QString& key) { return m->value(key); };
        return s;
    }
    // Does not tell the model. An object added after the model was built stays unseen until a
    // Change::Added notice or a rebuild.
    ReminderSubject add(ReminderSubjectKind kind, QVariantMap values) {
        objects.push_back({kind, std::make_shared<QVariantMap>(std::move(values))});
        return subject(objects.back());
    }
    // Returns the order of adding, so any sorting seen in a group is the model's work.
    std::vector<ReminderSubject> subjects(ReminderSubjectKind kind) const override {
        std::vector<ReminderSubject> out;
        for (const Obj& o : objects)
            if (o.kind == kind)
                out.push_back(subject(o));
        return out;
    }
    // One matching role is enough, and an empty list of roles matches nobody.
    bool holdsOneOf(const QStringList& r) const override {
        for (const QString& role : r)
            if (roles.contains(role))
                return true;
        return false;
    }
    // The memorized transactions in the tests use base view 3, which is allowed, and 17, which is
    // not.
    QSet<int> allowedViews() const override { return {3, 4, 8, 9}; }
    bool isAdmin() const override { return admin; }
    bool ownedByCurrentUser(const ReminderSubject& s) const override {
        return s.values(QStringLiteral("owner")).toString() == QLatin1String("me");
    }
    // A key that is not set reads as 0. For the display preferences that means shown, so a new
    // source hides no group.
    int preference(const QString& key) const override {
        const auto it = prefs.find(key);
        return it == prefs.end() ? 0 : it->second;
    }
    QDateTime currentTime() const override { return day(2011, 3, 16); }
};

// filteredGroups() leaves out the groups that the display preferences hide, so this is what a user
// would see and not all that was built.
QList<int> types(const RemindersModel& m) {
    QList<int> out;
    for (const ReminderGroup* g : m.filteredGroups())
        out << g->type;
    return out;
}

// A missing group and an empty one both give an empty list. Where the difference matters, a test
// has to compare the pointer with nullptr.
QStringList titles(const ReminderGroup* g) {
    QStringList out;
    if (g)
        for (const auto& r : g->rows)
            out << r.title();
    return out;
}

// The aging must be given to fit the due date: 10 March is 6 days before the source's 16 March.
QVariantMap invoice(const char* name, QDateTime due, qint64 cents, int aging) {
    QVariantMap m{{"type", 4},
                  {"paid", false},
                  {"nonPosting", false},
                  {"name", name},
                  {"dueDate", due},
                  {"date", due.addDays(-30)},
                  {"amount", money(cents)}};
    // An invoice that is not overdue has no aging key at all, rather than one of zero.
    if (aging > 0)
        m.insert("aging", aging);
    return m;
}

TEST(ReminderGroups, RolesGiveGroupsAndPreferencesHideThem) {
    FakeSource source;
    RemindersModel all(source);
    // No display preference is set, so the administrator gets all ten groups, sorted by type.
    EXPECT_EQ(types(all), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(all.groups().front().type, 6); // built in their own order, shown by type

    // Without the receivables and administrator roles: no deposits, overdue invoices or receipts to print.
    source.roles = {QStringLiteral("ap")};
    RemindersModel ap(source);
    EXPECT_EQ(types(ap), QList<int>({3, 4, 5, 8, 9}));
    source.prefs["remindInvoiceDueDays"] = 3;
    // Rebuilding a group that the roles do not give must not create it, even though its limit has
    // just changed.
    ap.rebuildGroup(reminder::kOverdueInvoices);
    EXPECT_EQ(ap.group(reminder::kOverdueInvoices), nullptr);

    // Hiding follows the preference at once; inventory off hides the purchase orders and reorders.
    source.roles = {QStringLiteral("admin")};
    RemindersModel m(source);
    // 2 hides a group, while 1 or an unset preference shows it. No rebuild is called, so the
    // preference has to be read each time the groups are asked for.
    source.prefs["remindDispChecks"] = 2;
    EXPECT_FALSE(types(m).contains(reminder::kChecksToPrint));
    source.prefs["remindDispChecks"] = 1;
    EXPECT_TRUE(types(m).contains(reminder::kChecksToPrint));
    // With inventory off, types 3 and 8 drop out even though the reorder preference itself does
    // not hide its group.
    source.prefs["inventory"] = 0;
    source.prefs["remindDispReorder"] = 0;
    EXPECT_EQ(types(m), QList<int>({0, 1, 2, 4, 5, 6, 7, 9}));
}

TEST(ReminderGroups, NoticesMoveLinesAndTotalsFollow) {
    FakeSource source;
    const ReminderSubject a =
        source.add(ReminderSubjectKind::Line, invoice("Acme", day(2011, 3, 10), 123456, 6));
    source.add(ReminderSubjectKind::Line, invoice("Bolt", day(2011, 3, 12), 10000, 4));
    // Due on the current day and without aging: with a limit of 0 it must still stay out of the
    // overdue group.
    source.add(ReminderSubjectKind::Line, invoice("Due today", day(2011, 3, 16), 500, 0));
    // Amounts of a bill are stored negative and shown positive. The full amount and the open
    // balance differ, so the row proves which one it reads: -250.00 becomes 250.00, not 300.00.
    QVariantMap bill{{"type", 9},
                     {"paid", false},
                     {"account.accountType", 5},
                     {"name", "Power Co"},
                     {"dueDate", day(2011, 3, 20)},
                     {"amount", money(-30000)},
                     {"openBalance", money(-25000)}};
    const ReminderSubject b = source.add(ReminderSubjectKind::Line, bill);
    RemindersModel m(source);
    int told = 0;
    // Set after the model is built, so only later notices are counted.
    m.changed = [&] { ++told; };

    const ReminderGroup* overdue = m.group(reminder::kOverdueInvoices);
    EXPECT_EQ(titles(overdue), QStringList({"Acme", "Bolt"}));
    // 1234.56 + 100.00; the invoice due today adds nothing.
    EXPECT_EQ(overdue->amount(), store::Decimal(133456, 2));
    const ReminderGroup* bills = m.group(reminder::kBillsToPay);
    ASSERT_EQ(titles(bills), QStringList({"Power Co"}));
    EXPECT_EQ(bills->rows[0].amount(), store::Decimal(25000, 2)); // the open balance, as owed
    EXPECT_EQ(bills->rows[0].date(), QVariant(day(2011, 3, 20)));

    // Paid: it leaves on its mutation notice.
    auto* values = const_cast<QVariantMap*>(static_cast<const QVariantMap*>(a.object.get()));
    // Writes into the very map that the source and the model's subject share. The cast is allowed
    // because the map was created non-const. The group itself does not follow until objectChanged
    // is called.
    values->insert("paid", true);
    values->remove("aging");
    m.objectChanged(RemindersModel::Change::Mutated, a);
    EXPECT_EQ(titles(m.group(reminder::kOverdueInvoices)), QStringList({"Bolt"}));
    EXPECT_EQ(m.group(reminder::kOverdueInvoices)->amount(), store::Decimal(10000, 2));
    // One notice leads to one callback, though both the rows and the total changed.
    EXPECT_EQ(told, 1);

    // A bill moved past the limit leaves; moved back it joins again.
    auto* billValues = const_cast<QVariantMap*>(static_cast<const QVariantMap*>(b.object.get()));
    billValues->insert("dueDate", day(2011, 4, 20));
    m.objectChanged(RemindersModel::Change::Mutated, b);
    EXPECT_TRUE(titles(m.group(reminder::kBillsToPay)).isEmpty());
    // 26 March is exactly 10 days after the 16th, so the limit includes its last day.
    billValues->insert("dueDate", day(2011, 3, 26));
    m.objectChanged(RemindersModel::Change::Mutated, b);
    EXPECT_EQ(titles(m.group(reminder::kBillsToPay)), QStringList({"Power Co"}));
    // The object is still in the source's list, so the line has to leave because of the notice and
    // not because the source was read again.
    m.objectChanged(RemindersModel::Change::Deleted, b);
    EXPECT_TRUE(titles(m.group(reminder::kBillsToPay)).isEmpty());

    // A longer overdue limit rebuilds that group alone.
    source.prefs["remindInvoiceDueDays"] = 5;
    // Bolt is 4 days overdue and no longer exceeds the limit of 5; Acme has already left as paid.
    m.rebuildGroup(reminder::kOverdueInvoices);
    EXPECT_TRUE(titles(m.group(reminder::kOverdueInvoices)).isEmpty());
}

TEST(ReminderGroups, RowsByDateThenTitleWithoutRegardToCase) {
    FakeSource source;
    // Added out of order; a patch adds at the end, a rebuild and the printout order again.
    for (const auto& [name, d] : std::vector<std::pair<const char*, int>>{
             {"gamma", 10}, {"Zed", 9}, {"beta", 10}, {"Alpha", 10}, {"alpha", 10}, {"Early", 1}})
        source.add(ReminderSubjectKind::Line, invoice(name, day(2011, 3, d), 100, 6));
    RemindersModel m(source);
    // The date decides first, so Zed of the 9th comes before the names of the 10th. Alpha and
    // alpha are equal when case is ignored and stand in the order they were added.
    const QStringList expected{"Early", "Zed", "Alpha", "alpha", "beta", "gamma"};
    EXPECT_EQ(titles(m.group(reminder::kOverdueInvoices)), expected);
    // Shares its date with Zed and sorts before it by title. The notice only appends the row, so
    // PrintOrder has to bring it into place.
    const ReminderSubject late =
        source.add(ReminderSubjectKind::Line, invoice("Aaron", day(2011, 3, 9), 100, 6));
    m.objectChanged(RemindersModel::Change::Added, late);
    QStringList printed;
    for (const auto& r : centers::PrintOrder(*m.group(reminder::kOverdueInvoices)))
        printed << r.title();
    EXPECT_EQ(printed, QStringList({"Early", "Aaron", "Zed", "Alpha", "alpha", "beta", "gamma"}));
}

TEST(ReminderGroups, ToDosItemsAndMemorizedTransactions) {
    FakeSource source;
    source.add(ReminderSubjectKind::Todo,
               {{"done", false}, {"text", "Call bank"}, {"name", "Call bank"}, {"date", day(2011, 3, 17)}});
    // Has no date key at all, and a to-do without a date is not a reminder; the next one has a
    // date but is done.
    source.add(ReminderSubjectKind::Todo, {{"done", false}, {"text", "No date"}, {"name", "No date"}});
    source.add(ReminderSubjectKind::Todo,
               {{"done", true}, {"text", "Done"}, {"name", "Done"}, {"date", day(2011, 3, 1)}});
    const auto qty = [](qint64 n) { return QVariant::fromValue(store::Decimal(n, 0)); };
    // Three items, one reason each: Widget has 2 on hand against a reorder point of 5, Plenty has
    // 9, and Service has none on hand but is of another item type.
    source.add(ReminderSubjectKind::Item, {{"itemType", 1},
                                           {"qntyOnHand", qty(2)},
                                           {"inventoryReorderPoint", qty(5)},
                                           {"isActive", true},
                                           {"name", "Widget"}});
    source.add(ReminderSubjectKind::Item, {{"itemType", 1},
                                           {"qntyOnHand", qty(9)},
                                           {"inventoryReorderPoint", qty(5)},
                                           {"isActive", true},
                                           {"name", "Plenty"}});
    source.add(ReminderSubjectKind::Item, {{"itemType", 0},
                                           {"qntyOnHand", qty(0)},
                                           {"inventoryReorderPoint", qty(5)},
                                           {"isActive", true},
                                           {"name", "Service"}});
    // Due on 18 March, inside the 5 days. Of the three below, Theirs belongs to another user, No
    // right has a view outside allowedViews(), and Later is due a month on.
    source.add(ReminderSubjectKind::MemTx, {{"nextDate", day(2011, 3, 18)},
                                            {"baseView", 3},
                                            {"owner", "me"},
                                            {"name", "Rent"},
                                            {"amount", money(-120000)}});
    source.add(ReminderSubjectKind::MemTx, {{"nextDate", day(2011, 3, 18)},
                                            {"baseView", 3},
                                            {"owner", "other"},
                                            {"name", "Theirs"},
                                            {"amount", money(100)}});
    source.add(ReminderSubjectKind::MemTx, {{"nextDate", day(2011, 3, 18)},
                                            {"baseView", 17},
                                            {"owner", "me"},
                                            {"name", "No right"},
                                            {"amount", money(100)}});
    source.add(ReminderSubjectKind::MemTx, {{"nextDate", day(2011, 4, 18)},
                                            {"baseView", 3},
                                            {"owner", "me"},
                                            {"name", "Later"},
                                            {"amount", money(100)}});
    RemindersModel m(source);
    EXPECT_EQ(titles(m.group(reminder::kToDos)), QStringList({"Call bank"}));
    // A group without money has NaN as its amount and not zero, so it can be told apart from a
    // total that happens to be 0.00. NaN equals nothing, hence isNaN().
    EXPECT_TRUE(m.group(reminder::kToDos)->amount().isNaN());
    EXPECT_EQ(titles(m.group(reminder::kInventoryToReorder)), QStringList({"Widget"}));
    EXPECT_TRUE(m.group(reminder::kInventoryToReorder)->rows[0].amount().isNaN());
    // The administrator sees other users' transactions, but the view right still applies to him:
    // No right stays out.
    EXPECT_EQ(titles(m.group(reminder::kMemorizedDue)), QStringList({"Rent", "Theirs"}));
    // Owners are weighed when the rows are gathered, so the changed flag takes effect with the
    // rebuild.
    source.admin = false;
    m.rebuild();
    EXPECT_EQ(titles(m.group(reminder::kMemorizedDue)), QStringList({"Rent"}));
}

TEST(ReminderGroups, TextFileDelimiters) {
    FakeSource source;
    // The name holds both a comma and a tab, so each of these delimiters meets one inside a field.
    source.add(ReminderSubjectKind::Line, invoice("Smith, Jones\tand Co", day(2011, 3, 10), 123456, 6));
    source.prefs["inventory"] = 0;
    // Seven groups are hidden by preference and two by switching inventory off, which leaves only
    // Overdue Invoices of the ten.
    for (const char* key : {"remindDispUF", "remindDispCashSale", "remindDispToDo", "remindDispBills",
                            "remindDispChecks", "remindDispInvoice", "remindDispMemTx"})
        source.prefs[key] = 2;
    RemindersModel m(source);
    const QString date = centers::ReminderDateText(day(2011, 3, 10));
    // A heading starts with the delimiter because its date column is empty. The tab inside the
    // name becomes a space, or it would split the field in the tabbed file; the commas stay
    // untouched here.
    EXPECT_EQ(centers::RemindersAsText(m.filteredGroups(), u' '),
              QStringLiteral(" Overdue Invoices 1,234.56\n%1 Smith, Jones and Co 1,234.56\n").arg(date));
    EXPECT_EQ(centers::RemindersAsText(m.filteredGroups(), u'\t'),
              QStringLiteral("\tOverdue Invoices\t1,234.56\n%1\tSmith, Jones and Co\t1,234.56\n").arg(date));

    // With commas as delimiters, the name and the amount 1,234.56 need quoting. A real CSV parser
    // checks that each comes back as one field, without tying the test to a style of quoting.
    const QString csv = centers::RemindersAsText(m.filteredGroups(), u',');
    // Stands after the other two delimiters, so those are checked even where python3 is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 missing";
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("r.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv.toUtf8());
    // Closing flushes the text to disk before the other process opens the file.
    f.close();
    QProcess py;
    // The arguments go as a list without a shell, so a temporary path with spaces arrives whole as
    // sys.argv[1].
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import csv,sys\nfor r in csv.reader(open(sys.argv[1], encoding='utf-8')): "
                             "print('|'.join(r))"),
              f.fileName()});
    ASSERT_TRUE(py.waitForFinished(10000));
    // The bars come from the join in the script and mark where the parser saw the field borders.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              QStringLiteral("|Overdue Invoices|1,234.56\n%1|Smith, Jones and Co|1,234.56\n").arg(date));
}

} // namespace

// A reminder's date reads as every date of the program; a line without a date (stored as the distant past)
// shows none, never the first day of year 1.
TEST(ReminderGroups, DatesShowInTheProgramsFormAndNoDateShowsNothing) {
    // Compared with the program's own formatter and not with a fixed text, so both must change
    // together if the date format does.
    EXPECT_EQ(centers::ReminderDateText(day(2011, 3, 10)), DateToNSString(DateType(10, 3, 111)));
    // The distant past stands for "no date" in stored values and gives the same empty text as an
    // invalid QVariant.
    EXPECT_EQ(centers::ReminderDateText(store::dates::distantPast()), QString());
    EXPECT_EQ(centers::ReminderDateText(QVariant()), QString());
}

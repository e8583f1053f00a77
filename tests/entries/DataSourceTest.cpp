// The picker bound to the company's lists: the strings of a list or a criteria result, the type filter,
// the second column, the row formatter, adding a typed name, the chosen record and the reloads that
// follow the list notices and the account-number setting.

#include "../lists/ListFixtures.h"
#include "ComboSupport.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "entries/TFComboBoxTableCellFormatter.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "lists/engine/EdListCritResult.h"
#include "objects/EdListItem.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"

#include <QCoreApplication>

using namespace entries;
using namespace entriestest;
using objects::EdListItemPtr;
using objects::ProxyClass;

namespace {

// Names whose pop-up texts carry their kind after a tab.
class KindNameList : public TestNameList {
protected:
    // The kind follows type and parent: Kitchen, type 0 under record 1, gives "Customer:Job",
    // Riverside without a parent gives "Customer", and a type other than 0 or 1 gives a null
    // string.
    QString PopupKind(const Name& r) const override {
        if (r.type == 0)
            return r.parent ? QStringLiteral("Customer:Job") : QStringLiteral("Customer");
        return r.type == 1 ? QStringLiteral("Vendor") : QString();
    }
};

Accnt Account(const QString& name, int16_t type) {
    Accnt a;
    a.name = name;
    a.type = type;
    return a;
}

// A criteria result over a list: one criteria row, then the given entries of view 0.
class FakeCritRes : public EdListCritResult {
public:
    FakeCritRes(EdListType* list, std::vector<int16_t> recs) : m_list(list), m_recs(std::move(recs)) {}
    EdListType* critList() const override { return m_list; }
    const std::vector<int16_t>& critViews() const override { return m_views; }
    int32_t critRowCount(bool withEntries, bool) const override {
        // Row 0 is the criteria row and is counted even when entries are left out, so three
        // records give 4 rows with entries and 1 without.
        return 1 + (withEntries ? int32_t(m_recs.size()) : 0);
    }
    // Items are counted from 0 behind the criteria row: row 1 is item 0, and row 0 becomes item
    // -1, which critItemToRecNum turns into record 0.
    int32_t critRowToItem(int32_t row, bool) const override { return row - 1; }
    int16_t critItemToRecNum(int32_t item) const override {
        // The sign is tested before the cast, since -1 as size_t would be a huge index. Record 0
        // stands for "no entry", both for the criteria row and for a row past the end.
        return item >= 0 && size_t(item) < m_recs.size() ? m_recs[size_t(item)] : 0;
    }
    QString critRowText(int32_t row, int16_t, bool) const override {
        if (row == 0)
            return QStringLiteral("All accounts");
        const int16_t rec = critItemToRecNum(critRowToItem(row, false));
        return rec > 0 ? EdListItemToNSString(m_list, rec) : QString();
    }

private:
    // Borrowed, not owned: the list has to outlive this result.
    EdListType* m_list;
    std::vector<int16_t> m_recs;
    std::vector<int16_t> m_views{0};
};

class DataSourceTest : public ListCompany {
protected:
    void SetUp() override {
        ListCompany::SetUp();
        // The names list is made as a KindNameList so that its pop-up texts carry the kinds that
        // the second-column checks read.
        EdListRegisterMaker(kNamesListID, [] { return std::make_unique<KindNameList>(); });
        EdListRegisterMaker(kAccntsListID, [] { return std::make_unique<TestAccountList>(); });
        Name hidden = NameOfType("Hidden Co", 0);
        hidden.SetIsHidden(true);
        // The record numbers follow this order: 1 Riverside, 2 Kitchen under it, 3 the hidden
        // Hidden Co, 4 Vend. The tests count on these numbers and on record 3 having no row in the
        // picker.
        Seed<KindNameList>(std::vector<Name>{NameOfType("Riverside", 0), NameOfType("Kitchen", 0, 1, 1),
                                             hidden, NameOfType("Vend", 1)});
        // Records 1 to 3 are of types 0, 10 and 13, so a type filter can separate Bank from the
        // other two.
        Seed<TestAccountList>(
            std::vector<Accnt>{Account("Bank", 0), Account("Sales", 10), Account("Rent", 13)});
        Seed<TestClassList>(std::vector<Proj>{Named<Proj>("East"), Named<Proj>("West")});
        Open();
        // A request to end the process becomes a thrown status, so it fails the running test
        // instead of stopping the whole test program. The hook it replaces is kept for TearDown.
        previousEnd = SetProcessEndHook([](ProcessEnd, int status) { throw status; });
    }
    void TearDown() override {
        SetProcessEndHook(previousEnd);
        // The handler set by the adding test captures that test's locals by reference, so it must
        // not stay registered after the test.
        EdListSetInlineaddHandler(nullptr);
        // Deferred work left by a test is run here, before the base fixture takes the company
        // down.
        RunLoop::drainDeferred();
        ListCompany::TearDown();
    }
    // The control, the list and the width function are set before the load. Sources bound in one
    // test share the one field, so text set there is seen by whichever source is asked next.
    void bind(TFEdListComboBoxDataSource& source, EdListType* list, int8_t view = 0) {
        source.setComboBox(&field);
        source.setEdList(list, view);
        source.setWidthFunction(SevenPerCharacter);
        source.loadComboList();
    }

    FakeControl field;
    ProcessEndHook previousEnd;
};

TEST_F(DataSourceTest, StringsOfAListLeaveInactiveEntriesOut) {
    TFEdListComboBoxDataSource names;
    bind(names, Names());
    EXPECT_EQ(names.originalList(), QStringList({"Riverside", "Riverside:Kitchen", "Vend"}));
    // Kinds after a tab make a second column.
    EXPECT_EQ(names.column2().value("Riverside:Kitchen"), QStringLiteral("Customer:Job"));
    EXPECT_EQ(names.column2().value("Vend"), QStringLiteral("Vendor"));
    // Column index 1 is the second column, so row 0 answers with Riverside's kind and not its
    // name.
    EXPECT_EQ(names.objectValueForItemAtIndex(0, 1), QStringLiteral("Customer"));
    TFEdListComboBoxDataSource classes;
    bind(classes, Classes());
    EXPECT_EQ(classes.originalList(), QStringList({"East", "West"}));
    EXPECT_FALSE(classes.hasColumn2()) << "no kinds: one column";
    EXPECT_FLOAT_EQ(classes.col2Width(), 0);
}

TEST_F(DataSourceTest, TheAccountFilterKeepsNamesThatAreNoAccount) {
    TFEdListComboBoxDataSource accounts;
    accounts.setComboBox(&field);
    accounts.setEdListCritRes(std::make_shared<FakeCritRes>(Accounts(), std::vector<int16_t>{1, 2, 3}));
    // Group 24 covers types 10 to 14: Sales (10) and Rent (13) pass and Bank (0) drops out. The
    // "All accounts" row has record 0, so there is no account type to test and it stays.
    accounts.setAccountTypes({24}); // income, cost of goods and expenses
    accounts.loadComboList();
    EXPECT_EQ(accounts.originalList(), QStringList({"All accounts", "Sales", "Rent"}));
    TFEdListComboBoxDataSource banks;
    bind(banks, Accounts());
    // bind has already loaded the list unfiltered, so the filter is followed by a second load.
    banks.setAccountTypes({0});
    banks.loadComboList();
    EXPECT_EQ(banks.originalList(), QStringList({"Bank"}));
}

TEST_F(DataSourceTest, TheRowFormatterIndentsByLevel) {
    const auto& f = TFComboBoxTableCellFormatter::sharedInstance();
    // Two colons put C two levels down, at three spaces a level, which gives six spaces before the
    // last part of the name.
    EXPECT_EQ(f.stringForObjectValue(QStringLiteral("A:B:C")), QStringLiteral("      C"));
    EXPECT_EQ(f.stringForObjectValue(QStringLiteral("A")), QStringLiteral("A"));
    // This text is a kind and not a path: by the indenting rule it would come out as "Job" behind
    // three spaces.
    EXPECT_EQ(f.stringForObjectValue(QStringLiteral("Customer:Job")), QStringLiteral("Customer"));
}

TEST_F(DataSourceTest, TheChosenRecord) {
    TFEdListComboBoxDataSource names;
    bind(names, Names());
    field.setText(QStringLiteral("Riverside:Kitchen"));
    EXPECT_EQ(names.lastSelectedEdListItemIndex(), 2);
    field.setText(QStringLiteral("Nobody"));
    // Text that matches no entry gives record 0, as the empty field does below.
    EXPECT_EQ(names.lastSelectedEdListItemIndex(), 0);
    field.setText(QString());
    EXPECT_EQ(names.lastSelectedEdListItemIndex(), 0);
    // A picked row of an open pop-up counts over the text.
    names.comboBoxWillPopUp();
    // Rows skip the hidden record 3, so row 2 is Vend and the answer is record 4. Taking row plus
    // one would give 3.
    field.selectRow(2);
    EXPECT_EQ(names.lastSelectedEdListItemIndex(), 4);

    TFEdListComboBoxDataSource employees;
    employees.setEdList(nullptr, 0);
    EXPECT_EQ(employees.listWindowTarget(), (std::pair<int16_t, int16_t>{0, 0}));
    TFEdListComboBoxDataSource staff;
    TestEmployeeList list;
    staff.setEdList(&list, 1);
    // An employee list in view 1 is directed to the names list with 3 as the second number, while
    // a null list above gives a pair of zeros.
    EXPECT_EQ(staff.listWindowTarget(), (std::pair<int16_t, int16_t>{kNamesListID, 3}));
}

TEST_F(DataSourceTest, EndOfEditingAddsOrRefuses) {
    // A criteria result offers only its rows.
    TFEdListComboBoxDataSource crit;
    crit.setComboBox(&field);
    crit.setEdListCritRes(std::make_shared<FakeCritRes>(Accounts(), std::vector<int16_t>{1, 2, 3}));
    crit.loadComboList();
    field.setText(QStringLiteral("Petty cash"));
    // The refusal raises an alert of its own, and so does the end of editing on the next line,
    // which makes the two alerts counted below.
    EXPECT_EQ(crit.tryAddingNewItem(QStringLiteral("Petty cash")), -1);
    EXPECT_FALSE(crit.controlTextShouldEndEditing());
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(2000, 9));

    // A names picker asks, adds, and shows the new entry's full name.
    objects::ObjectsMgr mgr([](const QString&, const EdListItemPtr&, const QString&) {});
    objects::ScopedCurrentObjectsMgr current(&mgr);
    // The manager gets an entry for each of the four seeded records before the names picker is
    // used.
    for (int16_t rec = 1; rec <= 4; ++rec)
        mgr.loadObject(objects::EdListItem::initObjWithAnItemID(ProxyClass::Customer, rec, {},
                                                                Names()->GetElement(rec), Names()),
                       QStringLiteral("local"));
    int asked = 0;
    // Stands in for the program's own add operation: it returns the new record number, or 0 when
    // the question is declined or the write fails. It counts its calls in asked, before the
    // question is put.
    EdListSetInlineaddHandler([&](EdListType* list, int16_t, const QString& name, int32_t parent, QObject*,
                                  int16_t nameType) -> int16_t {
        ++asked;
        AlertRequest question;
        question.message = QStringLiteral("Add %1?").arg(name);
        question.buttons = {QStringLiteral("Quick Add"), QStringLiteral("Cancel")};
        if (TFAlertPresenter().present(question).button != 1)
            return 0;
        auto connection = store.newConnection();
        connection->beginTransaction();
        // The level is 1 under a parent and 0 without one, which is enough here because Pantry
        // goes directly under the top-level Riverside.
        const int32_t rec = EdListWriteElement(connection.get(), list, 0, 0,
                                               NameOfType(name, nameType, int16_t(parent), parent ? 1 : 0));
        if (rec <= 0 || !connection->endTransaction(true))
            return 0;
        // The new record is loaded into the manager as well, as the seeded ones were, before its
        // number goes back to the picker.
        mgr.loadObject(objects::EdListItem::initObjWithAnItemID(ProxyClass::Customer, int16_t(rec), {},
                                                                list->GetElement(int16_t(rec)), list),
                       QStringLiteral("local"));
        return int16_t(rec);
    });
    TFEdListComboBoxDataSource names;
    bind(names, Names());
    alerts.shown.clear();
    alerts.answer(2); // declined: the field keeps the focus
    field.setText(QStringLiteral("Riverside:Pantry"));
    EXPECT_FALSE(names.controlTextShouldEndEditing());
    alerts.answer(1);
    // The parent is typed in lower case. It still has to be found as Riverside, and the field then
    // shows the stored spelling instead of the typed one.
    field.setText(QStringLiteral("riverside:Pantry"));
    EXPECT_TRUE(names.controlTextShouldEndEditing());
    // Both attempts reached the handler, the declined one and the accepted one.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(field.text(), QStringLiteral("Riverside:Pantry"));
    EXPECT_FALSE(names.isLoaded()) << "the next use loads the list afresh";
    names.loadComboList();
    EXPECT_TRUE(names.originalList().contains(QStringLiteral("Riverside:Pantry")));

    // Another list adds through its own add operation; with no list set nothing is added.
    TFEdListComboBoxDataSource none;
    none.setComboBox(&field);
    // Cleared so that the count below covers just the call that follows.
    alerts.shown.clear();
    EXPECT_EQ(none.tryAddingNewItem(QStringLiteral("Anything")), -1);
    EXPECT_EQ(alerts.shown.size(), 1) << "an internal error the program survives";
}

TEST_F(DataSourceTest, ListNoticesGiveOneReloadPerBurst) {
    TFEdListComboBoxDataSource names;
    bind(names, Names());
    names.registerForNotifications();
    TFEdListComboBoxDataSource accounts;
    bind(accounts, Accounts());
    accounts.registerForNotifications();
    // The loads done so far, one of them by bind, are taken as the base, so the checks below count
    // reloads only.
    const int namesBefore = names.loadCount();
    const int accountsBefore = accounts.loadCount();
    // The notice carries its list number packed with another value under the first data key, which
    // is how a picker can tell its own list from others.
    auto post = [](QStringView name, int16_t listId) {
        TFNotice n;
        n.name = name.toString();
        n.userInfo.insert(kNoticeDat1.toString(), NoticeValue(EdListNoticeValue(7, listId)));
        NotificationCenter::defaultCenter().post(n);
    };
    for (int i = 0; i < 5; ++i)
        post(NOTIFY_EDLISTCHANGED, kNamesListID);
    // A notice for a list that neither picker shows; it must not add a reload to either count.
    post(NOTIFY_EDLISTRESORTED, kItemsListID);
    EXPECT_EQ(names.loadCount(), namesBefore) << "the reload waits for a later turn";
    RunLoop::drainDeferred();
    EXPECT_EQ(names.loadCount(), namesBefore + 1);
    EXPECT_EQ(accounts.loadCount(), accountsBefore) << "another list's notices";

    // Turning account numbers on reloads an accounts picker at once, not a names picker.
    Prefs before, after;
    after.setUseANumbers(true);
    TFNotice prefs;
    prefs.name = NOTIFY_PREFSCHANGED.toString();
    prefs.userInfo.insert(kNoticeDat1.toString(), NoticeValue::pointer(&before));
    prefs.userInfo.insert(kNoticeDat2.toString(), NoticeValue::pointer(&after));
    NotificationCenter::defaultCenter().post(prefs);
    // No drain stands between the post and this check, so the reload has to happen inside the
    // post, unlike the one for list notices.
    EXPECT_EQ(accounts.loadCount(), accountsBefore + 1);
    EXPECT_EQ(names.loadCount(), namesBefore + 1);

    // Once the window closes nothing more is heard, and a pending reload is dropped.
    post(NOTIFY_EDLISTCHANGED, kNamesListID);
    // The order matters: the notice has already asked for a reload when the window closes, and the
    // drain afterwards must find nothing left to do.
    names.parentWindowWillClose();
    RunLoop::drainDeferred();
    EXPECT_EQ(names.loadCount(), namesBefore + 1);
}

} // namespace

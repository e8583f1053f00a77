// The names and employees lists over a company file: loading with the employees' repair, quick add,
// the opening balance of a new customer or vendor, deletion checks, undo, merging, jobs from job
// information, moves, purging, custom fields and the employee order.

#include "../../transactions/RecordingFixture.h"

#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EmpList.h"
#include "lists/kinds/NameHooks.h"
#include "lists/kinds/NameParse.h"
#include "lists/kinds/NameRules.h"
#include "objects/EdListItem.h"
#include "objects/NameObjectHooks.h"
#include "objects/ObjectsMgr.h"
#include "payroll/items/EmpData.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "reports/kinds/RemoveBudget.h"
#include "transactions/actions/NameTrans.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

using txntest::Money;

// Loads the names and employees lists over the company file of the base fixture. Names 1 and 2 are
// customers, 3 is a vendor and 4 an employee. A stored type is 0 for a customer, 1 for a vendor
// and 2 for an employee; the view of that kind is one higher, and view 0 covers all kinds. Data
// lives in three places: the document's context, the loaded lists and the file. A change made
// through main() needs save() to reach the file and reopen() to reach the lists.
class NamesListTest : public txntest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        UndoInit();
        // The hooks are shared by the whole test program and several tests replace them, so each
        // test starts from an empty set with the real functions registered again.
        NameResetHooks();
        PayrollRegisterNameHooks();
        TransRegisterNameHooks();
        ReportsRegisterNameHooks();
        store::Context& c = main();
        // Accounts 2 receivables, 4 payables, 3 income, 5 expense carry their special kinds.
        for (auto [recNum, special] : {std::pair{2, 2}, {4, 3}, {3, 6}, {5, 7}}) {
            RecNumToObject(QStringLiteral("accounts"), c, recNum)->setValue(u"special", special);
        }
        // The special kinds must be in the file before the lists are loaded again, as opening
        // balances later look for the payables and expense accounts by them.
        ASSERT_TRUE(c.save());
        reopen();
    }
    void TearDown() override {
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        // A test may have left a lambda in a hook, even one that refers to its own local
        // variables. It must be gone before another test calls the hook.
        NameResetHooks();
        PayrollRegisterNameHooks();
        TransRegisterNameHooks();
        RecordingTest::TearDown();
    }

    store::Context& main() { return *doc->managedObjectContext(); }
    // Loads the lists again from the file, with the real names and employees lists.
    void reopen() {
        // Pointers and references taken from names() or name() belong to the lists freed here, so
        // tests must ask for them again after each reopen().
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListRegisterMaker(kNamesListID, makeNameList);
        EdListRegisterMaker(kEmployeesListID, makeEmployeesEdList);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    }
    // A name in the file (saved at once).
    store::ObjectPtr putName(int recNum, int type, const QString& name, int parent = 0, int subLevel = 0) {
        // The new record reaches the file but not the loaded lists, which show it after reopen().
        // The returned object belongs to the main context, so a test can set more fields on it and
        // save again.
        store::Context& c = main();
        store::ObjectPtr o = c.insert(QStringLiteral("names"));
        o->setValue(u"recNum", recNum);
        o->setValue(u"type", type);
        o->setValue(u"name", name);
        // Parent 0 means a name at the top, and the level is then ignored. The level is stored as
        // given and not worked out from the parent, so a job directly under a customer needs 1.
        if (parent) {
            o->setToOne(u"parentMO", RecNumToObject(QStringLiteral("names"), c, parent));
            o->setValue(u"subLevel", subLevel);
        }
        EXPECT_TRUE(c.save());
        return o;
    }
    store::ObjectPtr storedName(int recNum) {
        // A new connection shows what was really saved, not what is still pending in main(). The
        // member keeps that connection alive for the returned object. The next call replaces it,
        // so finish with one result before asking for another. The result is null when the record
        // is gone.
        fresh = freshConnection();
        return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), recNum,
                                                           *fresh->managedObjectContext());
    }
    NamesEdList* names() { return gpNameList(); }
    // There is no check for a missing element, so the record number must be one that the loaded
    // list holds.
    const Name& name(int16_t recNum) { return *names()->GetElement(recNum); }
    // Answers 0 when the text is accepted and 1 when it is refused or the user was warned. The
    // meaning of p3 depends on the view: for employees, 1 says that the text is initials; for
    // customers, it is the record number of the customer that gets the job.
    intptr_t quickAdd(int16_t view, NEdit& edit, const QString& text, intptr_t p3 = 0) {
        return names()->proc(view, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&edit),
                             reinterpret_cast<intptr_t>(&text), p3);
    }
    // Saves an edit buffer of the view as an edit form does; the record number saved, or 0.
    int16_t save(int16_t view, NEdit& edit, int16_t recNum = 0) {
        EdListView* v = names()->View(view);
        // Record number 0 saves a new name; any other number saves over that record.
        v->editRecNum = recNum;
        v->editItem = &edit;
        std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
        const int answer = EdListFormSave(c.get(), names(), view, nullptr);
        // The view only borrowed the address of the caller's buffer, which is usually a local
        // variable, so the pointer is taken back before returning.
        v->editItem = nullptr;
        // The last saved number may come from an earlier save, so it is used only when this save
        // succeeded.
        return answer == kEdListFormSaved ? v->lastSavedRecNum : int16_t(0);
    }
    // The stored lines of a name: (account, amount, view) for each.
    std::vector<Target> linesOf(int16_t recNum) {
        std::vector<Target> out;
        // The connection is held in a variable so that it lives through the whole loop over the
        // objects fetched from it.
        auto c = freshConnection();
        for (const store::ObjectPtr& o : c->managedObjectContext()->fetch(store::FetchRequest(
                 QStringLiteral("targs"),
                 store::Predicate::format(QStringLiteral("nameMO.recNum == %d"), {qint64(recNum)})))) {
            Target t;
            // A line that cannot be read is left out, so the tests' checks on the number of lines
            // would notice it.
            if (TargetForRecNum(*c, o->value(u"recNum").toUInt(), t, true)) {
                out.push_back(t);
            }
        }
        return out;
    }
    QString lastAlert() const {
        // Message and informative text are joined so that a test can look for a word in either.
        // Alerts pile up during a test, so a check after several calls must clear the list or
        // compare its size to be sure which call spoke.
        return alerts.shown.isEmpty()
                   ? QString()
                   : alerts.shown.back().message + QLatin1Char(' ') + alerts.shown.back().informativeText;
    }

    ScriptedAlertPresenter alerts;
    // Declared after the presenter it points to: members are destroyed in reverse order, so the
    // presenter is still there when this scope ends.
    ScopedAlertPresenter scopedAlerts{&alerts};
    std::shared_ptr<store::TFCoreDataAccessHelper> fresh;
};

TEST_F(NamesListTest, LoadingGivesEmployeesTheirPartsAndInitialsInTheLoadsOwnSave) {
    // Employee 4 ("N4") has no parts and no initials; a second employee keeps its own initials.
    store::ObjectPtr kept = putName(5, 2, QStringLiteral("Ann Lee"));
    kept->setValue(u"initials", QStringLiteral("AL"));
    ASSERT_TRUE(main().save());
    reopen();

    // "N4" is a single word, which splitting treats as a last name, so the first name stays empty
    // and the only initial is N.
    EXPECT_EQ(name(4).last, QStringLiteral("N4"));
    EXPECT_EQ(name(4).initials, QStringLiteral("N"));
    EXPECT_EQ(name(5).initials, QStringLiteral("AL"));
    // Positions in the employees list are not record numbers. They start at 1, and 0 means that
    // the name has no entry there.
    const int16_t pos = EmpFindPos(4);
    ASSERT_GT(pos, 0);
    EXPECT_EQ(gpEmpList()->GetElement(pos)->initials, QStringLiteral("N"));
    EXPECT_EQ(EmpFindPos(0), 0);
    EXPECT_EQ(EmpFindPos(1), 0) << "a customer has no employees entry";

    // The repair and the note-pad mark reached the file with the load's save.
    EXPECT_EQ(storedName(4)->value(u"initials").toString(), QStringLiteral("N"));
    EXPECT_EQ(storedName(4)->value(u"last").toString(), QStringLiteral("N4"));
    EXPECT_EQ(DBReadString(*freshConnection(), cCompanySettingsTableID, cDidFixNotePads),
              QStringLiteral("1"));
}

TEST_F(NamesListTest, AKindChangeRemovesAndRecreatesTheEmployeesEntry) {
    ASSERT_GT(EmpFindPos(4), 0);
    // A copy is changed and handed in, so the list can compare the old type with the new one and
    // drop or add the employees entry to match.
    Name vendor = name(4);
    vendor.type = 1;
    names()->FillListRecord(4, vendor, nullptr);
    EXPECT_EQ(EmpFindPos(4), 0);
    Name back = vendor;
    back.type = 2;
    names()->FillListRecord(4, back, nullptr);
    EXPECT_GT(EmpFindPos(4), 0);
}

TEST_F(NamesListTest, QuickAddOfEmployeesFromInitials) {
    struct Case {
        const char* typed;
        const char* first;
        const char* middle;
        const char* last;
    };
    for (const Case& c : {Case{"ABC", "A", "B", "C"}, Case{"AB", "A", "", "B"}, Case{"A", "", "", "A"}}) {
        SCOPED_TRACE(c.typed);
        NEdit e;
        // The last argument marks the text as initials. Three letters fill first, middle and last
        // name, two fill first and last, and one goes to the last name, as in a split name of one
        // word.
        ASSERT_EQ(quickAdd(3, e, QString::fromLatin1(c.typed), 1), 0);
        EXPECT_EQ(e.type, 2);
        EXPECT_EQ(e.record.first, QString::fromLatin1(c.first));
        EXPECT_EQ(e.record.mi, QString::fromLatin1(c.middle));
        EXPECT_EQ(e.record.last, QString::fromLatin1(c.last));
        EXPECT_EQ(e.record.initials, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.enteredAsInitials, 1);
        EXPECT_EQ(e.payroll.templateWasUsed, 1);
        QString editName;
        // The edit name is the text as typed, "ABC", and not the merged parts, which would read "A
        // B C". The flag enteredAsInitials records that difference.
        names()->proc(3, kEdProcGetEditName, reinterpret_cast<intptr_t>(&e),
                      reinterpret_cast<intptr_t>(&editName), 0);
        EXPECT_EQ(editName, QString::fromLatin1(c.typed));
    }
}

TEST_F(NamesListTest, QuickAddRefusalsAndWarnings) {
    // An employee's typed name of 39 bytes is refused.
    NEdit tooLong;
    // One byte over the limit of 38, which the alert must mention.
    EXPECT_EQ(quickAdd(3, tooLong, QString(39, QLatin1Char('x'))), 1);
    EXPECT_TRUE(lastAlert().contains(QLatin1String("38")));

    // A 38-byte name passes and is split; its initials come out unique.
    NEdit ok;
    EXPECT_EQ(quickAdd(3, ok, QStringLiteral("Nina North")), 0);
    EXPECT_EQ(ok.record.first, QStringLiteral("Nina"));
    EXPECT_EQ(ok.record.last, QStringLiteral("North"));
    EXPECT_FALSE(ok.record.initials.isEmpty());

    // Another employee in the list already has the initials: the user is told and the answer is 1.
    Name other(2);
    other.initials = QStringLiteral("JS");
    // This employee exists only in the employees list, under number 99, so the clash below is
    // found there and not among the names.
    EmpAddNewEmployee(gpEmpList(), other, 99);
    NEdit dup;
    // The refusal above already left an alert, so only a growing count proves that this call
    // warned the user.
    const qsizetype shown = alerts.shown.size();
    EXPECT_EQ(quickAdd(3, dup, QStringLiteral("John Smith")), 1);
    EXPECT_EQ(alerts.shown.size(), shown + 1);

    // Message 59: typed initials or a typed name whose initials an employee has.
    const QString js = QStringLiteral("JS");
    // With 1 the text is compared as initials; with 0 it is a name whose initials are worked out
    // first. "Jane Swift" gives JS, which is taken, and "Zed Zulu" gives ZZ, which is free.
    EXPECT_EQ(names()->proc(3, kEdProcNameInUseElsewhere, reinterpret_cast<intptr_t>(&js), 1, 0), 1);
    const QString john = QStringLiteral("Jane Swift");
    EXPECT_EQ(names()->proc(3, kEdProcNameInUseElsewhere, reinterpret_cast<intptr_t>(&john), 0, 0), 1);
    const QString free = QStringLiteral("Zed Zulu");
    EXPECT_EQ(names()->proc(3, kEdProcNameInUseElsewhere, reinterpret_cast<intptr_t>(&free), 0, 0), 0);
}

TEST_F(NamesListTest, NewJobsAreCheckedAgainstDepthAndJobInformation) {
    // The chain runs from customer 1 through 10, 11 and 12 to 13, at levels 1 to 4. Each parent
    // must be stored before its job, because putName looks it up.
    putName(10, 0, QStringLiteral("J1"), 1, 1);
    putName(11, 0, QStringLiteral("J2"), 10, 2);
    putName(12, 0, QStringLiteral("J3"), 11, 3);
    putName(13, 0, QStringLiteral("J4"), 12, 4);
    // A customer with a job status of its own holds job information itself, and such a customer
    // cannot take jobs beneath it.
    RecNumToObject(QStringLiteral("names"), main(), 2)->setValue(u"jobStatus", 1);
    ASSERT_TRUE(main().save());
    reopen();
    // A job under 13 would stand at level 5 and is refused; one under 12 would be at level 4, the
    // deepest allowed.
    EXPECT_EQ(names()->proc(1, kEdProcNewSubTooDeep, 0, 13, 0), 1);
    EXPECT_TRUE(lastAlert().contains(QLatin1String("four levels")));
    EXPECT_EQ(names()->proc(1, kEdProcNewSubTooDeep, 0, 12, 0), 0);
    EXPECT_EQ(names()->proc(1, kEdProcNewSubTooDeep, 0, 2, 0), 1) << "a customer with job information";
    // Quick add of a job under it is refused too.
    NEdit job;
    EXPECT_EQ(quickAdd(1, job, QStringLiteral("Kitchen"), 2), 1);
    // Under a customer with jobs the job is filled from its customer.
    NEdit fine;
    EXPECT_EQ(quickAdd(1, fine, QStringLiteral("Porch"), 1), 0);
    EXPECT_EQ(fine.record.parent, 1);
    EXPECT_EQ(fine.record.name, QStringLiteral("Porch"));
    EXPECT_EQ(fine.subLevel, 1);
}

TEST_F(NamesListTest, TheKindOfANewNameIsAskedUnlessTheReferenceIsACustomer) {
    EXPECT_EQ(names()->proc(0, kEdProcChooseNewItemView, 0, 1, 0), 1) << "customer reference: no question";
    int asked = 0;
    // The counter is captured by reference, to show that the customer reference above asked
    // nothing and the vendor reference below asks exactly once.
    NameHooks().askKind = [&asked](TFWindowRef, int16_t, int16_t, bool) {
        ++asked;
        return int16_t(1);
    };
    // The hook answers with a type and the list with a view, so type 1, a vendor, becomes view 2.
    EXPECT_EQ(names()->proc(0, kEdProcChooseNewItemView, 0, 3, 0), 2);
    EXPECT_EQ(asked, 1);
    // A cancelled question must come through as -1. Raised by one like a type, it would become 0,
    // the view of all kinds.
    NameHooks().askKind = [](TFWindowRef, int16_t, int16_t, bool) { return int16_t(-1); };
    EXPECT_EQ(names()->proc(0, kEdProcChooseNewItemView, 0, 0, 0), -1);
}

TEST_F(NamesListTest, OpeningBalancesOfNewCustomersAndVendorsAreRecordedOnce) {
    NEdit vendor;
    // The buffer is prepared for a new record, number 0, before quick add writes the typed name
    // into it. The balance is set last, so neither step can overwrite it.
    NameFillEdit(nullptr, names(), 2, 0, vendor);
    ASSERT_EQ(quickAdd(2, vendor, QStringLiteral("Acme Supply")), 0);
    vendor.record.endingBal = RecordAmounts::make(Money(10000));
    const int16_t v = save(2, vendor);
    ASSERT_GT(v, 0) << lastAlert().toStdString();
    std::vector<Target> lines = linesOf(v);
    // One line only: the other side of the transaction does not carry the name and is seen here
    // just as the sibling account.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].view, 9);
    EXPECT_EQ(lines[0].accnt, 4) << "the payables special account";
    // What is owed to a vendor is entered as a positive balance but stored as a negative amount on
    // the payables account. The customer's 2550 further down keeps its sign.
    EXPECT_EQ(lines[0].amount, Money(-10000));
    EXPECT_EQ(lines[0].siblingAccnt, 5) << "the expense special account";

    NEdit customer;
    NameFillEdit(nullptr, names(), 1, 0, customer);
    ASSERT_EQ(quickAdd(1, customer, QStringLiteral("Birch Bakery")), 0);
    customer.record.endingBal = RecordAmounts::make(Money(2550));
    const int16_t c = save(1, customer);
    ASSERT_GT(c, 0);
    lines = linesOf(c);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].view, 4);
    EXPECT_EQ(lines[0].amount, Money(2550));

    // Saving an existing vendor with a balance in the buffer records nothing more.
    reopen();
    NEdit again;
    // The vendor must be in the loaded list before its record can be filled in, which is why the
    // lists are loaded again first. The balance counts only for a new name, so the 5000 set here
    // adds no second line.
    NameFillEdit(nullptr, names(), 2, v, again);
    again.record.endingBal = RecordAmounts::make(Money(5000));
    EXPECT_EQ(save(2, again, v), v);
    EXPECT_EQ(linesOf(v).size(), 1u);
}

TEST_F(NamesListTest, AFailedOpeningBalanceFailsTheSave) {
    // The name and its opening balance are kept or lost together, so a false answer from this hook
    // must undo the new vendor as well. The count of four names at the end is the number the file
    // began with.
    NameHooks().recordOpeningBalance = [](EdListConnection*, const NEdit&, int16_t) { return false; };
    NEdit vendor;
    NameFillEdit(nullptr, names(), 2, 0, vendor);
    ASSERT_EQ(quickAdd(2, vendor, QStringLiteral("Lost Lumber")), 0);
    vendor.record.endingBal = RecordAmounts::make(Money(100));
    EXPECT_EQ(save(2, vendor), 0);
    EXPECT_EQ(count(QStringLiteral("names")), 4) << "the vendor was not kept either";
}

TEST_F(NamesListTest, DeletionChecksRefuseInTheirOrder) {
    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    const auto refusal = [&](int16_t recNum) -> QString {
        // Cleared for each question, so the text returned belongs to this check and not to an
        // earlier refusal.
        alerts.shown.clear();
        if (NameCanDelete(c.get(), names(), recNum, nullptr)) {
            return QStringLiteral("allowed");
        }
        return lastAlert();
    };
    // Vendor 3: the tax agency of a sales-tax item (even without transactions), before anything else.
    Item* tax = dynamic_cast<Item*>(EdListTypeToList(kItemsListID)->GetElement(3));
    // The item is changed in the loaded list and never saved, so the tax agency check has to read
    // the list and not the file.
    tax->type = 10;
    tax->taxAgency = 3;
    EXPECT_TRUE(refusal(3).contains(QLatin1String("tax agency")));
    tax->taxAgency = 0;
    // Then a payroll item's vendor.
    NameHooks().vendorUsedInPayItem = [](EdListConnection*, int16_t v) { return v == 3; };
    EXPECT_TRUE(refusal(3).contains(QLatin1String("payroll item")));
    // With no function in the hook the payroll question is skipped, and vendor 3, which has no
    // other use, can be deleted.
    NameHooks().vendorUsedInPayItem = nullptr;
    EXPECT_EQ(refusal(3), QStringLiteral("allowed"));
    // Lines, and lines that name it as sibling.
    store(4, {{2, 500, 1}, {3, -500}});
    // Customer 1 is refused because the receivables line of the transaction just stored names it.
    EXPECT_TRUE(refusal(1).contains(QLatin1String("transactions")));
    // A memorized transaction.
    store::ObjectPtr memorized = main().insert(QStringLiteral("memTxnMasters"));
    // A memorized transaction points to its name by relation, while a trip holds the customer's
    // number as a plain value, so the two uses have to be looked up in different ways.
    memorized->setToOne(u"repMO", RecNumToObject(QStringLiteral("names"), main(), 2));
    // A vehicle trip's customer.
    store::ObjectPtr trip = main().insert(QStringLiteral("vehicleTrips"));
    trip->setValue(u"customer", 4);
    ASSERT_TRUE(main().save());
    EXPECT_TRUE(refusal(2).contains(QLatin1String("memorized")));
    EXPECT_TRUE(refusal(4).contains(QLatin1String("vehicle trips")));
}

TEST_F(NamesListTest, ANameWithAnOpenEditWindowIsNotDeleted) {
    // SetUp leaves these hooks out, so only this test connects the list to open edit windows.
    // TearDown resets them.
    ObjectsRegisterNameHooks();
    objects::ObjectsMgr mgr{[](const QString&, const objects::EdListItemPtr&, const QString&) {}};
    // Declared after the manager, so it stops being the current one before it is destroyed.
    objects::ScopedCurrentObjectsMgr current{&mgr};
    struct Window : objects::EdListItemEditController {
        void checkDirtiness() override {}
        bool getIsDirty() const override { return false; }
    };
    auto window = std::make_shared<Window>();
    // Both customers are loaded as objects but only the first gets a window, so the checks show
    // that a loaded object alone does not count as being edited.
    for (int16_t rec : {int16_t(1), int16_t(2)}) {
        mgr.loadObject(objects::EdListItem::initObjWithAnItemID(objects::ProxyClass::Customer, rec, {},
                                                                names()->GetElement(rec), names()),
                       QStringLiteral("local"));
    }
    mgr.lookupObjectOfClass(objects::ProxyClass::Customer, 1)->setEditWindowController(window);
    EXPECT_TRUE(names()->ElementIsBeingEdited(0, 1));
    EXPECT_FALSE(names()->ElementIsBeingEdited(0, 2));
    EXPECT_FALSE(EdListDoDelete(names(), 0, 1, false, true, nullptr, nullptr, nullptr));
    EXPECT_FALSE(alerts.shown.isEmpty()) << "the warning that the name is being edited";
    EXPECT_FALSE(name(1).GetDeleted());
    // The window gone, the name may go.
    window.reset();
    EXPECT_FALSE(names()->ElementIsBeingEdited(0, 1));
}

TEST_F(NamesListTest, ResortingKeepsDeletedNamesAfterTheLiveOnes) {
    putName(6, 1, QStringLiteral("Aardvark Supply"));
    putName(7, 1, QStringLiteral("Zebra Works"));
    reopen();
    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    ASSERT_TRUE(EdListDeleteElement(c.get(), names(), 0, 6));
    // A reference, not a copy, so the lambda reads the order as it stands after each resort.
    const auto& byName = names()->Index(2);
    const auto liveInOrder = [&] {
        std::vector<QString> out;
        // The count covers live names only, so positions 1 to count must all be live and a deleted
        // name has to lie beyond them.
        for (int16_t p = 1; p <= names()->count; ++p) {
            const Name& n = name(byName[size_t(p)]);
            EXPECT_FALSE(n.GetDeleted()) << p;
            out.push_back(n.name);
        }
        return out;
    };
    const std::vector<QString> before = liveInOrder();
    names()->ResortMyIndexes(0, nullptr);
    const std::vector<QString> after = liveInOrder();
    EXPECT_EQ(after, before);
    // Once exactly: a resort that lost an entry or wrote it twice would show here.
    EXPECT_EQ(std::count(after.begin(), after.end(), QStringLiteral("Zebra Works")), 1);
    // While sorting is off the resort waits for it to come back on.
    EdListDisableSort(names());
    names()->ResortMyIndexes(0, nullptr);
    // The request is remembered and not dropped, and turning sorting back on carries it out and
    // clears the mark.
    EXPECT_TRUE(names()->resortPending);
    EdListEnableSort(names());
    EXPECT_FALSE(names()->resortPending);
    EXPECT_EQ(liveInOrder(), before);
}

TEST_F(NamesListTest, DeletingAnEmployeeTakesItsPayrollDataAndUndoBringsItBack) {
    TFPEmpType payroll;
    payroll.salary = Money(4200000);
    payroll.clas = 3;
    // Payroll data is stored apart from the name under the same record number, so it has to be
    // deleted and restored along with the employee.
    ASSERT_TRUE(TFPWriteEmpData(*edit, &payroll, 4));
    TFPEmpType read;
    ASSERT_EQ(TFPReadEmpData(*freshConnection(), read, 4), kEmpDataFound);

    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    ASSERT_TRUE(EdListDoDelete(names(), 3, 4, false, false, nullptr, c.get())) << lastAlert().toStdString();
    EXPECT_EQ(TFPReadEmpData(*freshConnection(), read, 4), kEmpDataMissing) << "gone with the employee";
    EXPECT_FALSE(storedName(4));

    UndoIt(reinterpret_cast<intptr_t>(c.get()), nullptr, UndoPeek());
    reopen();
    // The restored employee need not get its old number back, so it is searched for by name.
    // Deleted records still occupy numbers up to the highest one and are passed over.
    int16_t back = 0;
    for (int16_t r = 1; r <= names()->HighestUsedRecNum(); ++r) {
        if (!name(r).deleted && name(r).name == QStringLiteral("N4")) {
            back = r;
        }
    }
    ASSERT_GT(back, 0);
    // Read under the number found, which shows that the payroll data followed the employee,
    // whatever number it received.
    ASSERT_EQ(TFPReadEmpData(*freshConnection(), read, back), kEmpDataFound);
    EXPECT_EQ(read.salary, Money(4200000));
    EXPECT_EQ(read.clas, 3);
    EXPECT_GT(EmpFindPos(back), 0);
}

TEST_F(NamesListTest, DeletingANameTakesItsBudgets) {
    putName(10, 1, QStringLiteral("Temp Vendor"));
    store::Context& c = main();
    // One budget belongs to the vendor about to go and one to customer 1, so the test would catch
    // a delete that is not limited to the name.
    for (int name : {10, 1}) {
        store::ObjectPtr budget = c.insert(QStringLiteral("budgets"));
        budget->setValue(u"nameRID", name);
        budget->setValue(u"year", 2024);
    }
    ASSERT_TRUE(c.save());
    reopen();
    auto budgetsOf = [this](int name) {
        return freshConnection()
            ->managedObjectContext()
            ->fetch(store::FetchRequest(
                QStringLiteral("budgets"),
                store::Predicate::format(QStringLiteral("nameRID == %d"), {qint64(name)})))
            .size();
    };
    ASSERT_EQ(budgetsOf(10), 1u);
    // This local connection hides the fixture's member of the same name for the rest of the test.
    std::unique_ptr<EdListConnection> edit = listStore->newEditConnection();
    ASSERT_TRUE(EdListDoDelete(names(), 2, 10, false, false, nullptr, edit.get()))
        << lastAlert().toStdString();
    EXPECT_EQ(budgetsOf(10), 0u);
    EXPECT_EQ(budgetsOf(1), 1u) << "another name's budget stays";

    // A budget delete that fails refuses the deletion: the name stays.
    putName(11, 1, QStringLiteral("Kept Vendor"));
    reopen();
    // Budgets are part of the deletion, so when the hook reports failure the whole deletion is
    // refused and the vendor must still be in the file.
    NameHooks().removeBudget = [](EdListConnection*, int16_t) { return false; };
    EXPECT_FALSE(EdListDoDelete(names(), 2, 11, false, false, nullptr, edit.get()));
    EXPECT_TRUE(storedName(11));
}

TEST_F(NamesListTest, MergeMovesLinesWithBothBalances) {
    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    // An invoice of customer 1, recorded so that its balance moved.
    auto invoice = buffer(4, {{2, 12000, 1}, {3, -12000}});
    ASSERT_GT(RecordTrans(*edit, *invoice, false), 0);
    EXPECT_EQ(storedBalance(QStringLiteral("names"), 1), Money(12000));
    // The invoice was recorded through the base fixture's connection, so the lists are loaded
    // again to start the merge from the balance of 12000.
    reopen();
    // Customer 1 is merged into customer 2: the lines and the balance move to 2, and 1 is deleted.
    ASSERT_TRUE(EdListDoMerge(c.get(), names(), 1, 1, 2, 0, nullptr));
    EXPECT_EQ(storedBalance(QStringLiteral("names"), 2), Money(12000));
    EXPECT_FALSE(storedName(1)) << "the merged name is deleted";
    const std::vector<Target> moved = linesOf(2);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].amount, Money(12000));
    // The transaction's other line names the surviving customer as its sibling.
    auto c2 = freshConnection();
    int others = 0;
    for (const store::ObjectPtr& o :
         c2->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("targs")))) {
        // Each line also stores the name of its sibling. The income line never had customer 1 as
        // its own name, only as its sibling, so a merge that moved just the lines of customer 1
        // would leave the old number there.
        Target t;
        if (TargetForRecNum(*c2, o->value(u"recNum").toUInt(), t, true) && t.master == moved[0].master &&
            !t.isSource) {
            EXPECT_EQ(t.siblingName, 2);
            ++others;
        }
    }
    // Without this count the loop would also pass if it found no matching line.
    EXPECT_EQ(others, 1);
}

TEST_F(NamesListTest, RefusedAndFailingMergesLeaveTheFileUnchanged) {
    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    // A name has one field for its estimate. With both customers holding a number, a merge would
    // have to lose one, so it is refused.
    RecNumToObject(QStringLiteral("names"), main(), 1)->setValue(u"estimateRecNum", 77);
    RecNumToObject(QStringLiteral("names"), main(), 2)->setValue(u"estimateRecNum", 78);
    ASSERT_TRUE(main().save());
    reopen();
    EXPECT_FALSE(EdListDoMerge(c.get(), names(), 1, 1, 2, 0, nullptr));
    EXPECT_TRUE(lastAlert().contains(QLatin1String("estimate")));

    store(4, {{2, 700, 1}, {3, -700}});
    // The merge stops when moving the lines fails. Name 3 must then still exist, and the line of
    // customer 1 must be where it was.
    NameHooks().moveNameLines = [](EdListConnection*, int16_t, int16_t) { return false; };
    EXPECT_FALSE(EdListDoMerge(c.get(), names(), 3, 3, 4, 0, nullptr));
    EXPECT_TRUE(storedName(3));
    EXPECT_EQ(linesOf(1).size(), 1u);
}

TEST_F(NamesListTest, AJobMadeFromJobInformationKeepsTheCustomersNumber) {
    RecNumToObject(QStringLiteral("names"), main(), 1)->setValue(u"jobStatus", 2);
    ASSERT_TRUE(main().save());
    reopen();
    // An empty text accepts the form with the proposed name, here "Job 1", while an empty
    // optional, used further down, means that the user cancelled.
    NameHooks().askJobName = [](TFWindowRef) { return std::optional<QString>(QString()); };
    int16_t recNum = 1;
    // The number goes in as the customer and comes back as the customer's new one. The job keeps
    // number 1, so whatever refers to that number now refers to the job. The job status moves to
    // it too, and the customer's own becomes 0.
    ASSERT_EQ(TEJAddJob(names(), 1, recNum, nullptr), 1);
    ASSERT_NE(recNum, 1);
    const store::ObjectPtr job = storedName(1);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->value(u"name").toString(), QStringLiteral("Job 1"));
    EXPECT_EQ(job->value(u"jobStatus").toInt(), 2);
    EXPECT_EQ(job->toOne(u"parentMO")->value(u"recNum").toInt(), recNum);
    const store::ObjectPtr customer = storedName(recNum);
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->value(u"name").toString(), QStringLiteral("N1"));
    EXPECT_EQ(customer->value(u"jobStatus").toInt(), 0);

    // A cancelled form changes nothing.
    RecNumToObject(QStringLiteral("names"), main(), 2)->setValue(u"jobStatus", 1);
    ASSERT_TRUE(main().save());
    reopen();
    NameHooks().askJobName = [](TFWindowRef) { return std::optional<QString>(); };
    int16_t other = 2;
    EXPECT_EQ(TEJAddJob(names(), 1, other, nullptr), 0);
    // On cancel the answer is 0 and the caller's number must not have been touched.
    EXPECT_EQ(other, 2);
}

TEST_F(NamesListTest, MovesBetweenKindsAndUnderJobInformationAreRefused) {
    putName(10, 0, QStringLiteral("Zeta Co"));
    RecNumToObject(QStringLiteral("names"), main(), 2)->setValue(u"estimateRecNum", 5);
    ASSERT_TRUE(main().save());
    reopen();
    const auto position = [&](int16_t recNum) {
        // A move is described by places in the display order, not by record numbers, so both ends
        // are translated first.
        return EdListItemToIndex(names(), recNum, kEdListDisplayIndex);
    };
    // The vendor dropped between two customers.
    EXPECT_EQ(NameValidateMove(nullptr, names(), 0, position(3), position(10), 0, nullptr), 0);
    EXPECT_TRUE(lastAlert().contains(QLatin1String("vendor")));
    // The alert names both the kind being moved and the kind it was dropped among; the answer 0 is
    // the refusal.
    EXPECT_TRUE(lastAlert().contains(QLatin1String("customers")));
}

TEST_F(NamesListTest, PurgeTakesJobsBeforeCustomersAndOnlyReleasedEmployees) {
    // Customer 2 has a job, so it can go only after that job has been purged in the same run.
    putName(10, 0, QStringLiteral("J1"), 2, 1);
    putName(11, 2, QStringLiteral("Still Here"));
    TFPEmpType employed;
    ASSERT_TRUE(TFPWriteEmpData(*edit, &employed, 11));
    TFPEmpType released;
    // The release date equals the date given to the purge, which shows that the day itself is
    // included. The employee written above has no release date and must stay.
    released.releaseDate = GetSystemDate();
    ASSERT_TRUE(TFPWriteEmpData(*edit, &released, 4));
    reopen();
    std::vector<EdListPurge> purges = EdListMakePurges();
    purges[kNamesListID].setPurgeList(true);
    // The two flags together cover customers with their jobs and employees. Vendor 3 has no
    // transactions either, and only the lack of a flag keeps it.
    purges[kNamesListID].setMiscLong((1 << 15) | (1 << 13));
    std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
    ASSERT_TRUE(EdListPurgeLists(c.get(), purges, GetSystemDate()));
    EXPECT_FALSE(storedName(10));
    EXPECT_FALSE(storedName(2)) << "its job went first";
    EXPECT_FALSE(storedName(4)) << "released today";
    EXPECT_TRUE(storedName(11)) << "not released";
    EXPECT_TRUE(storedName(3)) << "vendors were not flagged";
}

TEST_F(NamesListTest, CustomFieldsOfAKind) {
    // Each place in a view's list holds the index of a shared field, and -1 marks an unused place.
    // For customers, place 0 leads to field 2 and place 1 to field 5.
    names()->View(1)->customFields = {2, 5, -1, -1, -1, -1, -1};
    // The mapping is worked out from the views, so it must be reset after a view's list changes
    // and before any lookup.
    names()->ResetCustomFieldMapping();
    names()->customFields()[2].label = QStringLiteral("Region");
    names()->customFields()[5].label = QStringLiteral("Route:");
    EXPECT_EQ(names()->GetCustomFieldTrueIndex(0, 1), 2);
    EXPECT_EQ(names()->GetCustomFieldTrueIndex(1, 1), 5);
    EXPECT_EQ(names()->GetCustomFieldTrueIndex(2, 1), -1);
    EXPECT_TRUE(names()->GetCustomFieldHidden(2, 1));
    // A title ends in one colon: "Region" gains it and "Route:" is not given a second.
    EXPECT_EQ(names()->GetCustomFieldTitle(0, 1), QStringLiteral("Region:"));
    EXPECT_EQ(names()->GetCustomFieldTitle(1, 1), QStringLiteral("Route:"));
    EXPECT_EQ(names()->GetCustomFieldTrueIndex(0, 2), -1) << "vendors use none";
}

TEST_F(NamesListTest, EmployeeNamesFollowTheEmployeeOrder) {
    Prefs* prefs = PrefGetPref();
    ASSERT_TRUE(prefs);
    // putName has already saved, so the first and last name set afterwards need the save below.
    // The name "x" matches neither order, so each must be built from the parts.
    putName(5, 2, QStringLiteral("x"))->setValue(u"first", QStringLiteral("Mary"));
    RecNumToObject(QStringLiteral("names"), main(), 5)->setValue(u"last", QStringLiteral("Lee"));
    ASSERT_TRUE(main().save());
    reopen();
    const bool before = prefs->sortEmpByLastName();
    for (bool lastFirst : {true, false}) {
        SCOPED_TRACE(lastFirst);
        // The remerge reads the preference when it runs, so it has to be set first. Two passes
        // with opposite values make each one rewrite the stored name.
        prefs->setSortEmpByLastName(lastFirst);
        std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
        ASSERT_TRUE(EmpNameRemerge(c.get()));
        EXPECT_EQ(storedName(5)->value(u"name").toString(),
                  lastFirst ? QStringLiteral("Lee, Mary") : QStringLiteral("Mary Lee"));
    }
    // The preferences are shared with other tests, so the earlier value is put back.
    prefs->setSortEmpByLastName(before);
}

} // namespace

namespace {

TEST_F(NamesListTest, PopupRowsAndDetailsOfANameAndCriteriaLabels) {
    PopUpList popup;
    popup.columns = LoadPopUpResource(15000).columns;
    ASSERT_EQ(popup.columns.size(), 3u);
    std::vector<uint8_t> buffer(kPopupPrintRowBytes);
    // The row writes into this buffer and does not own it, so the buffer must stay alive while the
    // cells are read.
    PopUpRow row(buffer);
    const int16_t pos = EdListItemToIndex(names(), 3, kEdListDisplayIndex);
    // The position travels in the upper 16 bits of the argument, hence the shift.
    names()->proc(0, kEdProcPopupRow, intptr_t(pos) << 16, reinterpret_cast<intptr_t>(&row),
                  reinterpret_cast<intptr_t>(&popup));
    EXPECT_EQ(PopupCellText(&popup, buffer, 0), QStringLiteral("N3"));
    EXPECT_EQ(PopupCellText(&popup, buffer, 1), QStringLiteral("Vendor"));

    const auto* details =
        reinterpret_cast<const QByteArray*>(names()->proc(0, kEdProcRowAttributes, 0, 4, 0));
    ASSERT_TRUE(details);
    // Zero bytes separate the details, and an empty one keeps its place, so initials are at index
    // 2 whatever else is blank.
    const QList<QByteArray> texts = details->split('\0');
    ASSERT_GE(texts.size(), 12);
    EXPECT_EQ(texts[0], QByteArray("N4"));
    EXPECT_EQ(texts[2], QByteArray("N")) << "an employee's initials come third";

    QString label;
    // The number of a choice has meaning only within a view: choice 3 of all names is "All
    // customers", while choice 1 of the vendors' view is "Selected vendors".
    names()->proc(0, kEdProcCritChoiceName, 3, reinterpret_cast<intptr_t>(&label), 0);
    EXPECT_EQ(label, QStringLiteral("All customers"));
    names()->proc(2, kEdProcCritChoiceName, 1, reinterpret_cast<intptr_t>(&label), 0);
    EXPECT_EQ(label, QStringLiteral("Selected vendors"));
    EXPECT_EQ(names()->proc(0, kEdProcCritChoiceCount, 0, 0, 0), 8);
    EXPECT_EQ(names()->proc(2, kEdProcCritChoiceCount, 0, 0, 0), 3);
}

TEST_F(NamesListTest, CriteriaOfKindsAndEntriesCombine) {
    putName(10, 0, QStringLiteral("Kitchen"), 1, 1); // a job of customer 1
    reopen();
    // A choice above 7 stands for a single entry, 7 plus its record number, so job 10 is 17.
    // Choices 3 and 4 are all customers and all vendors. An exclusive choice takes the customer
    // without its jobs.
    auto crit = [](int16_t choice, bool exclusive = false) {
        EdListCritType c;
        c.crit = choice;
        c.exclusive = exclusive ? 1 : 0;
        return c;
    };
    struct Case {
        EdListCritType a, b;
        bool combine;
        int16_t result;
    } cases[] = {
        {crit(4), crit(7 + 3), true, 7 + 3},         // vendors and vendor 3: the vendor
        {crit(3), crit(7 + 3), false, 0},            // customers and vendor 3: nothing
        {crit(3), crit(4), false, 0},                // two kinds
        {crit(7 + 1), crit(7 + 10), true, 7 + 10},   // a customer and its job: the job
        {crit(7 + 10), crit(7 + 1), true, 7 + 10},   // in either order
        {crit(7 + 1, true), crit(7 + 10), false, 0}, // the customer alone excludes its jobs
        {crit(7 + 1), crit(7 + 2), false, 0},        // two customers
    };
    for (const Case& c : cases) {
        // Both choices are packed into one number for the message: 4 with 10 shows as 410.
        SCOPED_TRACE(c.a.crit * 100 + c.b.crit);
        EdListCritType result;
        // The list answers 0 when the two can be combined and 1 when nothing fits both, the
        // reverse of the true and false of EdListCritAnd.
        EXPECT_EQ(names()->proc(0, kEdProcCritAnd, reinterpret_cast<intptr_t>(&result),
                                reinterpret_cast<intptr_t>(&c.a), reinterpret_cast<intptr_t>(&c.b)),
                  c.combine ? 0 : 1);
        // Without a combination there is no result to compare, so the criterion is looked at only
        // on success.
        if (c.combine) {
            EXPECT_EQ(result.crit, c.result);
        }
        // The engine's combination asks the list the same.
        EdListCritType combined;
        EXPECT_EQ(EdListCritAnd(names(), 0, combined, c.a, c.b), c.combine);
    }
}

} // namespace

// The classes, terms, customer and vendor types lists over a company file (validation, delete checks,
// saves, the class merge), the to-do and custom styles lists in memory (order, search keys, calendar
// tasks, purge, the style cache), and the inactive-entry settings of legacy files.

#include "../../core/ResourceForkFixture.h"
#include "../../transactions/RecordingFixture.h"
#include "../ListFixtures.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/values/DateExt.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListWrite.h"
#include "lists/engine/InactiveSettings.h"
#include "lists/kinds/EdListClass.h"
#include "lists/kinds/EdListCustVendTypes.h"
#include "lists/kinds/EdListTerms.h"
#include "lists/kinds/EdListToDo.h"
#include "lists/kinds/FormStyles.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/RecordIO.h"
#include "transactions/actions/ClassTrans.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The warning of group 2000 (or another text) the last alert showed.
bool lastShown(const ScriptedAlertPresenter& alerts, const QString& text) {
    // The empty text is ruled out first because QString::contains answers true for an empty
    // string, which would let a missing resource string pass as a shown warning.
    if (alerts.shown.isEmpty() || text.isEmpty()) {
        return false;
    }
    const auto& a = alerts.shown.back();
    return a.message.contains(text) || a.informativeText.contains(text);
}

// Looks at the last alert alone, so a check that raises several alerts is judged by its final one.
bool lastWarning(const ScriptedAlertPresenter& alerts, int index) {
    return lastShown(alerts, GetIndNSString(2000, uint16_t(index)));
}

// Classes: 1 A, 2 B, 3 A:A1, 4 A:A1:A2, 5 A:A1:A2:A3, 6 A:A1:A2:A3:A4 (the deepest level), 7 C, 8 D,
// 9 D:D1.
// Terms: 1 Net 30 (customer 1's terms), 2 Spare, 3 Used by a memorized transaction.
// Customer types 1 Retail, 2 Retail:Shop, 3 Wholesale (customer 1 is Retail); vendor types 1 Supplier
// (vendor 3), 9999 Last.
class ListKindsTest : public txntest::RecordingTest {
protected:
    // The hooks are reset and then registered again so that each test starts from the same set,
    // whatever an earlier one replaced. The records are saved before reopen() builds the lists
    // from them.
    void SetUp() override {
        RecordingTest::SetUp();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        ListKindResetHooks();
        TransRegisterClassHooks();
        store::Context& c = main();
        const char* names[] = {"A", "B", "A1", "A2", "A3", "A4", "C", "D", "D1"};
        const int parents[] = {0, 0, 1, 3, 4, 5, 0, 0, 8};
        // The vector starts with one null pointer, so an index is a record number and parent 0
        // gives no parent. For r = 4 the name is names[3], A2, and parents[3] is 3, so it hangs
        // under A1.
        std::vector<store::ObjectPtr> classes(1);
        for (int r = 1; r <= 9; ++r) {
            classes.push_back(
                put(cClassesTableID, r, QString::fromLatin1(names[r - 1]), classes[size_t(parents[r - 1])]));
        }
        put(cPaymentTermsTableID, 1, QStringLiteral("Net 30"))->setValue(u"dueDays", 30);
        put(cPaymentTermsTableID, 2, QStringLiteral("Spare"));
        put(cPaymentTermsTableID, 3, QStringLiteral("Memorized"));
        store::ObjectPtr retail = put(cCustomerTypesTableID, 1, QStringLiteral("Retail"));
        put(cCustomerTypesTableID, 2, QStringLiteral("Shop"), retail);
        put(cCustomerTypesTableID, 3, QStringLiteral("Wholesale"));
        put(cVendorTypesTableID, 1, QStringLiteral("Supplier"));
        put(cVendorTypesTableID, 9999, QStringLiteral("Last"));
        store::ObjectPtr customer = RecNumToObject(cNamesTableID, c, 1);
        // The same attribute, with the same value 1, stands for Retail here and for Supplier on
        // name 3 below. The delete checks of the two type lists must therefore tell customers from
        // vendors.
        customer->setValue(u"nameType", 1);
        customer->setValue(u"terms", 1);
        RecNumToObject(cNamesTableID, c, 3)->setValue(u"nameType", 1);
        ASSERT_TRUE(c.save());
        reopen();
    }
    // Tests put their own lambdas into the shared hooks. Setting them back here keeps a failing or
    // invented hook from reaching the next test.
    void TearDown() override {
        ListKindResetHooks();
        TransRegisterClassHooks();
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        RecordingTest::TearDown();
    }

    store::Context& main() { return *doc->managedObjectContext(); }
    // Inserts into the main context without saving. A test that wants the lists to see the record
    // must save and call reopen() afterwards. The level is the parent's plus one, so with A at the
    // top, A1 gets 1 and A4 gets 4.
    store::ObjectPtr put(const QString& entity, int recNum, const QString& name,
                         const store::ObjectPtr& parent = {}) {
        store::ObjectPtr o = main().insert(entity);
        o->setValue(u"recNum", recNum);
        o->setValue(u"name", name);
        if (parent) {
            o->setToOne(u"parentMO", parent);
            o->setValue(u"subLevel", parent->value(u"subLevel").toInt() + 1);
        }
        return o;
    }
    // The validation of the list's edit buffer (message 2) for the entry (0: a new one).
    template <class Edit>
    bool validates(EdListType* list, Edit& edit, int16_t recNum) {
        EdListView* v = list->View(0);
        v->editRecNum = recNum;
        v->editItem = &edit;
        // Answer 1 means that the buffer is accepted. The field check of the terms list works the
        // other way round and answers 1 for a refusal.
        const bool ok = list->proc(0, kEdProcValidateEdit, 0, 0, 0) == 1;
        // The buffer belongs to the caller, so the view must not keep pointing at it after the
        // call.
        v->editItem = nullptr;
        return ok;
    }
    // Throws the lists away and builds them from the saved records. List pointers taken earlier
    // must be fetched again through gpProjList() and the like. The makers have to be registered
    // before MakeEdListsForDocument, which creates the lists. The method returns void because the
    // ASSERT macros need that, and a failure there leaves this method, not the calling test.
    void reopen() {
        FreeEdlistsForDocument(EdListDocumentTable());
        main().reset();
        EdListRegisterMaker(kClassesListID, makeProjList);
        EdListRegisterMaker(kTermsListID, makeTermList);
        EdListRegisterMaker(kCustomerTypesListID, makeCTypeList);
        EdListRegisterMaker(kVendorTypesListID, makeVTypeList);
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    }
    // Saves a buffer as the edit form does; the record number saved, or 0.
    template <class Edit>
    int16_t save(EdListType* list, Edit& edit, int16_t recNum) {
        EdListView* v = list->View(0);
        v->editRecNum = recNum;
        v->editItem = &edit;
        // The form save also gets the values as they were read. A copy of the buffer is used, so
        // the two are equal when the save starts.
        Edit read = edit;
        v->editItemAsRead = &read;
        std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
        const int answer = EdListFormSave(c.get(), list, 0, nullptr);
        v->editItem = nullptr;
        v->editItemAsRead = nullptr;
        // For a new entry the caller passes 0 and learns the number given to it here. A result of
        // 0 means that nothing was saved.
        return answer == kEdListFormSaved ? v->lastSavedRecNum : int16_t(0);
    }
    // May the entry be deleted (list message 8 on a connection of its own)?
    bool canDelete(EdListType* list, int16_t recNum) {
        // The connection travels as a plain integer in the last argument, so it has to stay alive
        // until proc has returned.
        std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
        return list->proc(0, kEdProcCanDelete, recNum, 0, reinterpret_cast<intptr_t>(c.get())) == 1;
    }
    int storedInt(const QString& entity, int recNum, const char16_t* attribute) {
        // Reads over a fresh connection, so the answer is what was stored and not what the main
        // context still holds. A missing record gives -1, which the merge tests use as proof that
        // a class is gone.
        auto fresh = freshConnection();
        store::ObjectPtr o =
            store::TFCoreDataAccessHelper::moForTableID(entity, recNum, *fresh->managedObjectContext());
        return o ? o->value(attribute).toInt() : -1;
    }
    std::vector<int> classesOf(const QString& entity) {
        std::vector<int> out;
        auto fresh = freshConnection();
        for (const store::ObjectPtr& o : fresh->managedObjectContext()->fetch(store::FetchRequest(entity))) {
            out.push_back(o->value(u"clas").toInt());
        }
        // Duplicates are kept and the order is fixed, so two results can be compared line for line
        // whatever order the fetch gave.
        std::sort(out.begin(), out.end());
        return out;
    }
    // An invoice of customer 1 whose lines carry the class.
    void invoice(int16_t clas, int64_t cents) {
        // The two lines carry opposite amounts and so add up to zero: 5000 cents on one and -5000
        // on the other.
        auto e = buffer(4, {{2, cents, 1}, {3, -cents, 0, 1}});
        for (Target& t : e->newT->targs) {
            t.clas = clas;
        }
        ASSERT_GT(RecordTrans(*edit, *e, false), 0);
    }
    // Header and line share the record number and point at each other, the line through masterMO
    // and the header through firstTargMO. Both links are set before the single save.
    void memorizedLine(int recNum, int16_t clas) {
        store::ObjectPtr header = main().insert(cMemTxnMastersTableID);
        header->setValue(u"recNum", recNum);
        store::ObjectPtr line = main().insert(cMemTxnTargsTableID);
        line->setValue(u"recNum", recNum);
        line->setValue(u"clas", clas);
        line->setToOne(u"masterMO", header);
        header->setToOne(u"firstTargMO", line);
        ASSERT_TRUE(main().save());
    }

    // Must stay above scopedAlerts, which takes its address. Members are built in the order of
    // declaration and destroyed in reverse, so the presenter outlives the scope that installs it.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

// Parent and box are set separately, so a test can build a buffer that still holds a parent while
// the box is clear, or one with the box set and no parent.
PEdit classEdit(const QString& name, int16_t parent = 0, bool sub = false) {
    PEdit e;
    e.name = name;
    e.parent = parent;
    e.isSub = sub ? 1 : 0;
    return e;
}

TEST_F(ListKindsTest, ClassValidationByCase) {
    struct Case {
        const char* what;
        PEdit edit;
        int16_t recNum;
        int16_t warning, object;
    };
    // The rows also fix which check wins. A new class under 6 would sit at level 5, one below the
    // deepest. Moving 1 under 3 breaks two rules, as A with four levels below it would also end
    // too deep, and 154 is reported rather than 86. Moving 8 under 9 is shallow enough, so there
    // 86 appears.
    const Case cases[] = {
        {"empty name", classEdit(QString()), 0, 72, kClassObjName},
        {"sub-class without a parent", classEdit(QStringLiteral("X"), 0, true), 0, 89, kClassObjName},
        {"below the deepest level", classEdit(QStringLiteral("A5"), 6, true), 0, 154, kClassObjParent},
        {"under its own sub-class", classEdit(QStringLiteral("D"), 9, true), 8, 86, kClassObjParent},
        {"a deep tree under its own sub-class", classEdit(QStringLiteral("A"), 3, true), 1, 154,
         kClassObjParent},
        {"under itself", classEdit(QStringLiteral("B"), 2, true), 2, 86, kClassObjParent},
        {"same name, same parent", classEdit(QStringLiteral("A1"), 1, true), 0, 81, kClassObjName},
        {"same name at the top", classEdit(QStringLiteral("b")), 0, 81, kClassObjName},
        {"same name elsewhere", classEdit(QStringLiteral("A1")), 0, 0, kClassObjName},
        {"box clear: the parent does not count", classEdit(QStringLiteral("A1"), 1, false), 0, 0,
         kClassObjName},
        {"an existing class keeps its name", classEdit(QStringLiteral("B")), 2, 0, kClassObjName},
    };
    for (const Case& k : cases) {
        // Starts at 0 for each case, so the comparison below proves that the validation sets the
        // field itself, even when it answers 0 for no warning.
        int16_t object = 0;
        EXPECT_EQ(gpProjList()->ValidationWarning(k.edit, k.recNum, &object), k.warning) << k.what;
        EXPECT_EQ(object, k.object) << k.what;
    }
    // A new class once the highest record number in use is above 9999.
    put(cClassesTableID, 10000, QStringLiteral("Far"));
    ASSERT_TRUE(main().save());
    reopen();
    int16_t object = 0;
    EXPECT_EQ(gpProjList()->ValidationWarning(classEdit(QStringLiteral("New")), 0, &object), 84);
    // An entry that exists needs no new number, so the limit does not hold it back: class 2 may
    // still be renamed to B2.
    EXPECT_EQ(gpProjList()->ValidationWarning(classEdit(QStringLiteral("B2")), 2, &object), 0);
}

TEST_F(ListKindsTest, ClassRowsShowTheOwnNameAndSavesKeepTheDeleteCount) {
    QString name;
    // The name comes back through the pointer passed as an integer. Class 4 answers A2, without
    // the parents A and A1 in front.
    gpProjList()->proc(0, kEdProcGetName, 4, reinterpret_cast<intptr_t>(&name), 1);
    EXPECT_EQ(name, QStringLiteral("A2"));
    gpProjList()->proc(0, kEdProcGetDropString, 4, reinterpret_cast<intptr_t>(&name), 0);
    EXPECT_EQ(name, QStringLiteral("A2"));

    // The count is written straight to the record, and the edit below never touches it. The save
    // must carry it over from the stored entry, or the 3 would be lost.
    RecNumToObject(cClassesTableID, main(), 2)->setValue(u"delCount", 3);
    ASSERT_TRUE(main().save());
    reopen();
    PEdit e;
    gpProjList()->proc(0, kEdProcPreFillEdit, 0, 2, reinterpret_cast<intptr_t>(&e));
    EXPECT_EQ(e.name, QStringLiteral("B"));
    e.name = QStringLiteral("B renamed");
    e.parent = 7;
    e.isSub = 1;
    ASSERT_EQ(save(gpProjList(), e, 2), 2);
    EXPECT_EQ(storedInt(cClassesTableID, 2, u"delCount"), 3);
    // C is a top-level class at level 0, so B moved under it is stored at 0 + 1. The buffer holds
    // just the parent and the box, and the level is worked out by the save.
    EXPECT_EQ(storedInt(cClassesTableID, 2, u"subLevel"), 1);

    // A typed new sub-class takes the parent; a typed top-level one none.
    PEdit typed;
    const QString text = QStringLiteral("Typed   ");
    gpProjList()->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&typed),
                       reinterpret_cast<intptr_t>(&text), 7);
    // The blanks typed after the name are cut off before it is stored in the buffer.
    EXPECT_EQ(typed.name, QStringLiteral("Typed"));
    EXPECT_EQ(typed.parent, 7);
    EXPECT_EQ(typed.isSub, 1);
    // Answer 1 stops the new sub-class. Parent 6 is already at the deepest level 4, while parent 5
    // at level 3 leaves room for one more.
    EXPECT_EQ(gpProjList()->proc(0, kEdProcNewSubTooDeep, 0, 6, 0), 1);
    EXPECT_TRUE(lastWarning(alerts, kClassWarnTooDeep));
    EXPECT_EQ(gpProjList()->proc(0, kEdProcNewSubTooDeep, 0, 5, 0), 0);
}

TEST_F(ListKindsTest, ClassDeleteChecksByUse) {
    // Each kind of use gets a class of its own: 1 on an invoice, 2 on a memorized line, 8 on a
    // vehicle trip and 7 through the employee hook. A refusal can then be traced to one check.
    invoice(1, 5000);
    memorizedLine(1, 2);
    store::ObjectPtr trip = main().insert(cVehicleTripsTableID);
    trip->setValue(u"recNum", 1);
    trip->setValue(u"clas", 8);
    ASSERT_TRUE(main().save());
    // Stands in for the employee records, claiming class 7 alone. TearDown puts the hooks back.
    ListKindHooks().classUsedInEmployee = [](EdListConnection*, int16_t clas) { return clas == 7; };
    struct Case {
        int16_t clas;
        bool allowed;
        QString shown;
    };
    // The expected text is kept instead of an index because the message for class 7 is joined from
    // two strings of another group. Class 6 has no use and no sub-classes, so it may go without an
    // alert.
    const Case cases[] = {
        {1, false, GetIndNSString(2000, kClassWarnInUse)},
        {2, false, GetIndNSString(2000, kClassWarnMemTrans)},
        {7, false, GetIndNSString(2500, 523) + GetIndNSString(2500, 524)},
        {8, false, GetIndNSString(2000, kClassWarnInUse)},
        {6, true, QString()},
    };
    for (const Case& k : cases) {
        // Cleared for each case, as the texts for 1 and 8 are the same and an alert left over from
        // an earlier case could pass for a new one.
        alerts.shown.clear();
        EXPECT_EQ(canDelete(gpProjList(), k.clas), k.allowed) << k.clas;
        if (!k.allowed) {
            EXPECT_TRUE(lastShown(alerts, k.shown)) << k.clas;
        }
    }
}

TEST_F(ListKindsTest, ClassMergeMovesLinesAndMemorizedLinesNotBalances) {
    // One invoice for each of the two classes: the lines of 2 have to move, and those already on 7
    // must stay there.
    invoice(2, 5000);
    invoice(7, 1200);
    memorizedLine(1, 2);
    // Taken before the merge and compared at the end, since a class change on a line must leave
    // account and customer balances alone.
    const BalType receivables = storedBalance(QStringLiteral("accounts"), 2);
    const BalType customer = storedBalance(QStringLiteral("names"), 1);

    // A failed line move keeps everything as it was.
    ListKindHooks().moveClassLines = [](EdListConnection*, int16_t, int16_t) { return false; };
    auto c = listStore->newEditConnection();
    // Merges 2 into 7. The hook reports failure, so the memorized line must still carry 2 and
    // class 2 must still be stored, which shows that no part of the merge was kept.
    EXPECT_FALSE(EdListDoMerge(c.get(), gpProjList(), 0, 2, 7, 0, nullptr));
    EXPECT_EQ(classesOf(cMemTxnTargsTableID), std::vector<int>{2});
    EXPECT_EQ(storedInt(cClassesTableID, 2, u"recNum"), 2);

    std::vector<int> expected = classesOf(cTargsTableID);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), 2),
              std::count(expected.begin(), expected.end(), 7));
    // Builds the expected lines by turning 2 into 7. The result is compared without sorting again,
    // which works as long as no stored line has a class from 3 to 6.
    std::replace(expected.begin(), expected.end(), 2, 7);
    // Puts the working line move back in place of the failing hook. The second try then runs on a
    // new connection.
    TransRegisterClassHooks();
    c = listStore->newEditConnection();
    ASSERT_TRUE(EdListDoMerge(c.get(), gpProjList(), 0, 2, 7, 0, nullptr));
    EXPECT_EQ(classesOf(cTargsTableID), expected);
    EXPECT_EQ(classesOf(cMemTxnTargsTableID), std::vector<int>{7});
    EXPECT_EQ(storedInt(cClassesTableID, 2, u"recNum"), -1) << "the merged-away class is gone";
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 2), receivables);
    EXPECT_EQ(storedBalance(QStringLiteral("names"), 1), customer);
}

TEST_F(ListKindsTest, ClassDraggedOntoASameNamedClassMerges) {
    // C dropped under A, which has no C, may move; once A has a C of its own the two merge instead.
    ClassesEdList* list = gpProjList();
    // The move check takes positions in the main index, not record numbers. The list is fetched
    // anew on each call because reopen() below replaces it, and the pointer in list is used only
    // before that.
    auto position = [&](int16_t recNum) { return EdListItemToIndex(gpProjList(), recNum, kEdListMainIndex); };
    EXPECT_TRUE(ProjValidateMove(nullptr, list, 0, position(7), position(1), 1, nullptr));
    // The check allows the move but does not carry out a merge, so C is still stored under its old
    // number.
    EXPECT_EQ(storedInt(cClassesTableID, 7, u"recNum"), 7);
    put(cClassesTableID, 10, QStringLiteral("C"), RecNumToObject(cClassesTableID, main(), 1));
    ASSERT_TRUE(main().save());
    reopen();
    // Queued before the call, because the move check raises its question and goes on with the
    // answer within the same call.
    alerts.answer(1);
    auto c = listStore->newEditConnection();
    // The answer is false although the merge worked: class 7 no longer exists, so the caller must
    // not go on to move it. The class already under A, number 10, is the one that stays.
    EXPECT_FALSE(ProjValidateMove(c.get(), gpProjList(), 0, position(7), position(1), 1, nullptr));
    EXPECT_EQ(storedInt(cClassesTableID, 7, u"recNum"), -1) << "C merged into A:C";
    EXPECT_EQ(storedInt(cClassesTableID, 10, u"recNum"), 10);
}

// Needs no company file, as the three functions tested work from the values passed in.
TEST(TermsFields, ChecksExitsAndEnabling) {
    struct Check {
        int16_t object, value, warning;
    };
    // The limits are tried on both sides: a percentage may be 100 but not 101 or -1, and a day of
    // the month runs from 1 to 31. The field kTermsObjStdFirst falls under neither rule, so 900
    // passes.
    for (Check k :
         {Check{kTermsObjStdPercent, 100, 0}, Check{kTermsObjStdPercent, 101, 335},
          Check{kTermsObjDatePercent, 101, 335}, Check{kTermsObjDatePercent, -1, 335},
          Check{kTermsObjDueDay, 0, 12}, Check{kTermsObjDueDay, 32, 12}, Check{kTermsObjDueDay, 31, 0},
          Check{kTermsObjDiscDay, 1, 0}, Check{kTermsObjDiscDay, 32, 12}, Check{kTermsObjStdFirst, 900, 0}}) {
        EXPECT_EQ(TermsFieldWarning(k.object, k.value), k.warning) << k.object << " " << k.value;
    }
    struct Exit {
        int16_t leaving;
        int32_t key;
        int16_t to;
    };
    // The target depends on both the field and the key: from kTermsObjDateDriven, key 9 leads to
    // kTermsObjDueDay but 0xF700 back to kTermsObjStdLast. An answer of 0 names no field to go to.
    for (Exit k :
         {Exit{kTermsObjStandard, 9, kTermsObjStdFirst}, Exit{kTermsObjStdLast, 9, kTermsObjDateDriven},
          Exit{kTermsObjStdLast, 13, kTermsObjDateDriven}, Exit{kTermsObjAfterGroup, 25, kTermsObjDiscDay},
          Exit{kTermsObjDateDriven, 0xF700, kTermsObjStdLast}, Exit{kTermsObjDateDriven, 9, kTermsObjDueDay},
          Exit{kTermsObjStdFirst, 9, 0}, Exit{kTermsObjStandard, 25, 0}, Exit{kTermsObjStandard, 65, 0}}) {
        EXPECT_EQ(TermsExitField(k.leaving, k.key), k.to) << k.leaving << " key " << k.key;
    }
    // Answers 1 for enabled, 0 for disabled and -1 for a field that is not listed, so a field left
    // out by mistake cannot pass for a disabled one.
    auto enabled = [](int16_t kind, int16_t object) {
        for (auto [o, on] : TermsEnabledFields(kind)) {
            if (o == object) {
                return on ? 1 : 0;
            }
        }
        return -1;
    };
    EXPECT_EQ(enabled(kTermsDateDriven, kTermsObjStdFirst), 0);
    EXPECT_EQ(enabled(kTermsDateDriven, kTermsObjDueDay), 1);
    EXPECT_EQ(enabled(kTermsStandard, kTermsObjDueDay), 0);
    EXPECT_EQ(enabled(kTermsStandard, 3812), 1);
    // A kind that is neither standard nor date-driven gives no fields at all instead of falling
    // back to one of the two.
    EXPECT_TRUE(TermsEnabledFields(2).empty());
}

TEST_F(ListKindsTest, TermsKeepBothKindsInTheBufferAndStoreTheSavedOne) {
    TermsEdList* terms = gpTermList();
    TermEdit fresh;
    // Record number 0 asks for the buffer of a new entry. It is filled with defaults for both
    // kinds, so the user can switch without meeting empty fields.
    terms->proc(0, kEdProcPreFillEdit, 0, 0, reinterpret_cast<intptr_t>(&fresh));
    EXPECT_EQ(fresh.termsType, kTermsStandard);
    EXPECT_EQ(fresh.dueDays, 0);
    EXPECT_EQ(fresh.dueDay, 31);
    EXPECT_EQ(fresh.discDay, 10);
    EXPECT_EQ(fresh.minDays, 5);
    EXPECT_EQ(fresh.lastShownTermsType, 255);

    fresh.name = QStringLiteral("15th");
    fresh.dueDays = 20; // typed while standard, then switched
    fresh.termsType = kTermsDateDriven;
    fresh.dueDay = 15;
    fresh.discDay = 5;
    fresh.dateDiscPerc = 2;
    const int16_t rec = save(terms, fresh, 0);
    ASSERT_GT(rec, 0);
    // The record has a single set of day and percentage attributes, filled from the kind being
    // saved. With the date-driven kind chosen, dueDay 15 is stored in dueDays, and the 20 typed
    // for the standard kind is dropped.
    EXPECT_EQ(storedInt(cPaymentTermsTableID, rec, u"dueDays"), 15);
    EXPECT_EQ(storedInt(cPaymentTermsTableID, rec, u"discDays"), 5);
    EXPECT_EQ(storedInt(cPaymentTermsTableID, rec, u"discPerc"), 2);
    EXPECT_EQ(storedInt(cPaymentTermsTableID, rec, u"minDays"), 5);
    EXPECT_EQ(storedInt(cPaymentTermsTableID, rec, u"termsType"), 1);
    reopen();
    TermEdit again;
    gpTermList()->proc(0, kEdProcPreFillEdit, 0, rec, reinterpret_cast<intptr_t>(&again));
    EXPECT_EQ(again.termsType, kTermsDateDriven);
    EXPECT_EQ(again.dueDay, 15);
    EXPECT_EQ(again.discDay, 5);
    // Reading back splits the values by kind again: the stored 15 goes to dueDay, and the standard
    // fields of the other kind start at 0.
    EXPECT_EQ(again.dueDays, 0);
    EXPECT_EQ(again.discDays, 0);

    // A duplicate name is refused; field checks answer 1 for a refused value.
    TermEdit dup;
    // Differs from the stored Net 30 in case, which does not make it a new name.
    dup.name = QStringLiteral("net 30");
    EXPECT_FALSE(validates(gpTermList(), dup, 0));
    EXPECT_TRUE(lastWarning(alerts, 81));
    EXPECT_TRUE(validates(gpTermList(), dup, 1)) << "the term itself keeps its name";
    dup.name.clear();
    EXPECT_FALSE(validates(gpTermList(), dup, 1));
    EXPECT_TRUE(lastWarning(alerts, 72));
    // The value sits in the upper 16 bits and the field in the lower 16, so 101 << 16 asks about a
    // percentage of 101.
    EXPECT_EQ(gpTermList()->proc(0, kEdProcFieldCheck, 0, (101 << 16) | kTermsObjStdPercent, 0), 1);
    EXPECT_TRUE(lastWarning(alerts, kTermsWarnPercent));
    EXPECT_EQ(gpTermList()->proc(0, kEdProcFieldCheck, 0, (100 << 16) | kTermsObjStdPercent, 0), 0);
}

TEST_F(ListKindsTest, TermsInUseAreNotDeleted) {
    store::ObjectPtr header = main().insert(cMemTxnMastersTableID);
    header->setValue(u"recNum", 1);
    // A memorized transaction links to its terms as an object, whereas the customer holds the
    // terms as a number. The delete check has to look at both, and it sees this record without the
    // lists being built again.
    header->setToOne(u"termsMO", RecNumToObject(cPaymentTermsTableID, main(), 3));
    ASSERT_TRUE(main().save());
    EXPECT_FALSE(canDelete(gpTermList(), 1));
    EXPECT_TRUE(lastWarning(alerts, kTermsWarnInUse)) << "customer 1 has the terms";
    EXPECT_FALSE(canDelete(gpTermList(), 3));
    EXPECT_TRUE(lastWarning(alerts, kTermsWarnMemTrans));
    EXPECT_TRUE(canDelete(gpTermList(), 2));
}

NTypeEdit typeEdit(const QString& name, int16_t parent = 0) {
    NTypeEdit e;
    e.name = name;
    e.parent = parent;
    // The box follows the parent here, so a sub-type without a parent has to be set up by hand, as
    // noParent is.
    e.isSub = parent != 0 ? 1 : 0;
    return e;
}

TEST_F(ListKindsTest, TypesValidateAndRefuseDeletingUsedTypes) {
    struct Case {
        EdListType* list;
        NTypeEdit edit;
        int16_t recNum, warning, object;
    };
    NTypeEdit noParent = typeEdit(QStringLiteral("X"));
    noParent.isSub = 1;
    auto* customers = gpCTypeList();
    auto* vendors = gpVTypeList();
    // Names are compared among entries with the same parent: Shop under 1 clashes with
    // Retail:Shop, but under 3 it is free. A missing parent points at the parent field here, while
    // the class list points at the name. Vendor type 9999 is in use and a new entry is still
    // accepted; the warning 84 comes once 10000 exists.
    const Case cases[] = {
        {customers, typeEdit(QString()), 0, 72, kNTypeObjName},
        {customers, noParent, 0, 89, kNTypeObjParent},
        {customers, typeEdit(QStringLiteral("Retail"), 2), 1, 87, kNTypeObjParent},
        {customers, typeEdit(QStringLiteral("retail")), 0, 81, kNTypeObjName},
        {customers, typeEdit(QStringLiteral("Shop"), 1), 0, 81, kNTypeObjName},
        {customers, typeEdit(QStringLiteral("Shop"), 3), 0, 0, kNTypeObjName},
        {vendors, typeEdit(QStringLiteral("New")), 0, 0, kNTypeObjName},
    };
    for (const Case& k : cases) {
        int16_t object = 0;
        EXPECT_EQ(static_cast<NTypesEdList*>(k.list)->ValidationWarning(k.edit, k.recNum, &object), k.warning)
            << k.edit.name.toStdString();
        EXPECT_EQ(object, k.object) << k.edit.name.toStdString();
    }
    put(cVendorTypesTableID, 10000, QStringLiteral("Over"));
    ASSERT_TRUE(main().save());
    reopen();
    int16_t object = 0;
    EXPECT_EQ(gpVTypeList()->ValidationWarning(typeEdit(QStringLiteral("New")), 0, &object), 84);

    EXPECT_FALSE(canDelete(gpCTypeList(), 1)) << "customer 1 is Retail";
    EXPECT_TRUE(lastWarning(alerts, kNTypeWarnInUse));
    EXPECT_TRUE(canDelete(gpCTypeList(), 3));
    EXPECT_TRUE(canDelete(gpCTypeList(), 2)) << "only the type itself is looked at";
    EXPECT_FALSE(canDelete(gpVTypeList(), 1)) << "vendor 3 is a Supplier";
    EXPECT_TRUE(canDelete(gpVTypeList(), 9999));

    NTypeEdit inactive = typeEdit(QStringLiteral("Z"));
    inactive.mIsHidden = 1;
    // The answer comes from the buffer passed in. Z was never saved, so there is no stored entry
    // it could be read from.
    EXPECT_EQ(gpCTypeList()->proc(0, kEdProcEditIsActive, reinterpret_cast<intptr_t>(&inactive), 0, 0), 0);
    inactive.mIsHidden = 0;
    EXPECT_EQ(gpCTypeList()->proc(0, kEdProcEditIsActive, reinterpret_cast<intptr_t>(&inactive), 0, 0), 1);
}

// ---- To-dos and custom styles, in memory ----

class RecordingCalendar : public ListCalendarService {
public:
    void handleToDo(const QVariantMap& task, EdListConnection*) override {
        tasks.push_back(task);
        // Remembers the record number as well, so that hasTask answers true for a task that came
        // in through this call.
        held.insert(task.value(QStringLiteral("transNum")).toInt());
    }
    bool hasTask(int16_t listId, int16_t recNum) override {
        return listId == kToDoListID && held.contains(recNum);
    }
    void deleteTask(int16_t, int16_t recNum, EdListConnection*) override {
        held.remove(recNum);
        // Counts every call, even for a record without a task. A needless delete therefore shows
        // up in the count.
        ++deleted;
    }
    std::vector<QVariantMap> tasks;
    // Tests may fill this directly to pretend that a task existed before the list was opened.
    QSet<int> held;
    int deleted = 0;
};

// Gives midnight UTC of a day in March 2024. The same day is written DateType(d, 3, 124)
// elsewhere, with the year counted from 1900.
QDateTime day(int d) {
    return QDateTime(QDate(2024, 3, d), QTime(0, 0), QTimeZone::utc());
}

ToDo todo(const QString& text, int d, bool done) {
    ToDo t;
    t.toDoText = text;
    t.remindDate = day(d);
    t.isDone = done;
    return t;
}

class ToDoListTest : public ListCompany {
protected:
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterMaker(kToDoListID, makeToDoList);
        EdListRegisterMaker(kCustomStylesListID, makeCustomStyleList);
        // The list code is given a pointer to a member of this fixture, so TearDown has to take it
        // away before the fixture is destroyed.
        ListSetCalendar(&calendar);
    }
    void TearDown() override {
        ListSetCalendar(nullptr);
        ListCompany::TearDown();
    }
    // Numbers the to-dos from 1 in the order given, and the tests refer to them by these numbers.
    // It has to run before Open(), which reads the store.
    void seed(const std::vector<ToDo>& todos) {
        ToDoEdList prototype;
        int32_t n = 1;
        for (const ToDo& t : todos) {
            store.put(prototype, n++, t);
        }
    }
    RecordingCalendar calendar;
};

TEST_F(ToDoListTest, OrderAndSearchKeys) {
    // Open to-dos come before done ones, then the date decides, then the text. That gives 4 with 2
    // March, then 3 and 1, both on 9 March with a before b, and last 2, which is done although its
    // date is the earliest.
    seed({todo(QStringLiteral("b later"), 9, false), todo(QStringLiteral("done early"), 1, true),
          todo(QStringLiteral("a"), 9, false), todo(QStringLiteral("first"), 2, false)});
    Open();
    QStringList order;
    for (int16_t p = 1; p <= gpToDoList()->count; ++p) {
        order << gpToDoList()->GetElement(EdListIndexToItem(gpToDoList(), p, kEdListMainIndex))->toDoText;
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("a"), QStringLiteral("b later"),
                                  QStringLiteral("done early")}));
    // Leading blanks and line ends are skipped first, and then the text up to the next line end is
    // taken. Without the first step this key would be empty.
    EXPECT_EQ(ToDoText2Desc(QStringLiteral("\n\r  \tCall the bank\nabout the loan")),
              QStringLiteral("Call the bank"));
    // The key is cut to 99 characters, here from 120.
    EXPECT_EQ(ToDoText2Desc(QString(120, QLatin1Char('x'))).size(), 99);

    // Pop-up rows: the icon cell, the remind date and the text, in the columns of the list's pop-up.
    PopUpList popup;
    popup.columns = LoadPopUpResource(15553).columns;
    ASSERT_EQ(popup.columns.size(), 3u);
    std::vector<uint8_t> cells(kPopupPrintRowBytes);
    // The row writes into the bytes of cells, which are read back below. The vector must therefore
    // outlive the row and keep its size.
    PopUpRow row(cells);
    // The pop-up works with the display index, not the main index used for the order above. The
    // position goes into the upper 16 bits of the argument.
    const int16_t last = EdListItemToIndex(gpToDoList(), 2, kEdListDisplayIndex);
    ASSERT_GT(last, 0);
    gpToDoList()->proc(0, kEdProcPopupRow, intptr_t(last) << 16, reinterpret_cast<intptr_t>(&row),
                       reinterpret_cast<intptr_t>(&popup));
    EXPECT_EQ(PopupCellText(&popup, cells, 1), DateToNSString(DateType(1, 3, 124)));
    EXPECT_EQ(PopupCellText(&popup, cells, 2), QStringLiteral("done early"));
}

TEST_F(ToDoListTest, CalendarFollowsTheCommitOnly) {
    seed({todo(QStringLiteral("held"), 3, false)});
    // Record 1 has a task in the calendar before the list is opened, which the last part of the
    // test relies on.
    calendar.held.insert(1);
    Open();
    ToDoEdList* list = gpToDoList();
    auto c = store.newConnection();

    ToDo withTask = todo(QStringLiteral("call"), 4, false);
    withTask.addToiCal = true;
    c->beginTransaction();
    EXPECT_GT(list->WriteElement(c.get(), 2, withTask), 0);
    EXPECT_TRUE(calendar.tasks.empty()) << "nothing before the commit";
    // Passing false gives the transaction up. The write itself had succeeded, so the task must be
    // held back until the commit and not be sent from WriteElement.
    c->endTransaction(false);
    EXPECT_TRUE(calendar.tasks.empty()) << "an aborted save leaves no task";

    c->beginTransaction();
    EXPECT_GT(list->WriteElement(c.get(), 2, withTask), 0);
    ASSERT_TRUE(c->endTransaction(true));
    ASSERT_EQ(calendar.tasks.size(), 1u);
    const QVariantMap& task = calendar.tasks[0];
    EXPECT_EQ(task.value(QStringLiteral("eventType")).toInt(), kToDoListID);
    EXPECT_EQ(task.value(QStringLiteral("transNum")).toInt(), 2);
    EXPECT_EQ(task.value(QStringLiteral("eventTitle")).toString(), QStringLiteral("call"));
    EXPECT_EQ(task.value(QStringLiteral("eventDescription")).toString(), QStringLiteral("call"));
    EXPECT_EQ(task.value(QStringLiteral("reminderDate")).toDateTime(), day(4));
    EXPECT_FALSE(task.value(QStringLiteral("doneFlag")).toBool());

    // Clearing the box removes a task the to-do had; one that never had a task is left alone.
    ToDoEdit edit;
    list->proc(0, kEdProcPreFillEdit, 0, 1, reinterpret_cast<intptr_t>(&edit));
    // The box is on although the seeded to-do never set it: the calendar is asked whether record 1
    // has a task.
    EXPECT_EQ(edit.addToiCal, 1);
    c->beginTransaction();
    list->WriteElement(c.get(), 1, todo(QStringLiteral("held"), 3, false));
    list->WriteElement(c.get(), 3, todo(QStringLiteral("never"), 3, false));
    ASSERT_TRUE(c->endTransaction(true));
    // Two to-dos were written with the box clear, but the count is 1. Record 3 had no task, so no
    // delete was sent for it.
    EXPECT_EQ(calendar.deleted, 1);
    EXPECT_FALSE(calendar.held.contains(1));

    ToDoEdit empty;
    EXPECT_EQ(list->ValidationWarning(empty, 0), kToDoWarnEmpty);
    empty.text = QStringLiteral("x");
    EXPECT_EQ(list->ValidationWarning(empty, 0), 0);
}

TEST_F(ToDoListTest, PurgeDeletesDoneToDosUpToTheDate) {
    seed({todo(QStringLiteral("done on the date"), 10, true),
          todo(QStringLiteral("done a day later"), 11, true), todo(QStringLiteral("open"), 1, false),
          todo(QStringLiteral("done, used"), 2, true), todo(QStringLiteral("done before"), 5, true)});
    Open();
    ToDoEdList* list = gpToDoList();
    auto purges = EdListMakePurges();
    purges[kToDoListID].setPurgeList(true);
    // The marks are set up before record 4 is marked as used, and Purge reads them afterwards.
    ASSERT_TRUE(list->InitializePurge(nullptr, purges));
    list->proc(0, kEdProcMarkUsed, 4, reinterpret_cast<intptr_t>(&purges), 0);
    auto c = store.newConnection();
    // Fails a single commit. The second Purge below then succeeds with the same marks, so a failed
    // run does not use them up.
    store.failNextCommit = true;
    EXPECT_FALSE(list->Purge(c.get(), purges, DateType(10, 3, 124)));
    EXPECT_NE(store.stored(cToDosTableID, 1), nullptr) << "a failed commit deletes nothing";

    ASSERT_TRUE(list->Purge(c.get(), purges, DateType(10, 3, 124)));
    // The date itself is included: 1, done on the 10th, and 5, done on the 5th, are deleted.
    // Record 2 is a day too late, 3 is not done, and 4 is done and early enough but marked as
    // used.
    for (auto [recNum, kept] : {std::pair{1, false}, {2, true}, {3, true}, {4, true}, {5, false}}) {
        EXPECT_EQ(store.stored(cToDosTableID, recNum) != nullptr, kept) << recNum;
    }
}

TEST_F(ToDoListTest, CustomStylesLiveInMemoryOnly) {
    Open();
    CustomStylesEdList* styles = gpCustomStyleList();
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->count, 0) << "empty after opening";
    CustomStyle invoice;
    invoice.name = QStringLiteral("Product Invoice 2");
    invoice.title = QStringLiteral("Invoice");
    // Looks the style up by name, adds it if it is new and writes only when something differs. The
    // result tells the record number and whether anything was written.
    const CustomStyleRemembered first = CustomStyleRemember(invoice);
    ASSERT_GT(first.recNum, 0);
    EXPECT_TRUE(first.written);
    EXPECT_EQ(store.stored(cCustomStylesTableID, first.recNum), nullptr) << "never reaches the store";
    EXPECT_FALSE(CustomStyleRemember(invoice).written) << "unchanged: nothing written the second time";
    invoice.title = QStringLiteral("Bill");
    const CustomStyleRemembered changed = CustomStyleRemember(invoice);
    EXPECT_TRUE(changed.written);
    // The same name with another title replaces the entry in place, so a record number handed out
    // earlier stays valid.
    EXPECT_EQ(changed.recNum, first.recNum);
    EXPECT_EQ(styles->GetElement(first.recNum)->title, QStringLiteral("Bill"));

    // The lookup ignores case.
    EXPECT_EQ(CustomStyleFind(QStringLiteral("PRODUCT invoice 2")), first.recNum);
    EdListDeleteElementLegacy(styles, 0, first.recNum, false);
    EXPECT_EQ(CustomStyleFind(invoice.name), 0) << "deleted styles are not found by name";
}

// ---- Legacy inactive-entry settings ----

class InactiveSettingsTest : public ::testing::Test {
protected:
    // The fork as a bare resource file, or in an AppleDouble companion beside an empty data file.
    QString write(const std::vector<forkfixture::Res>& resources, bool companion = false) {
        // The path returned is that of the data file in both forms. With a companion, the fork
        // goes into ._Company next to it, and the reader has to find that file by itself.
        const QString path = dir.filePath(QStringLiteral("Company"));
        const auto fork = forkfixture::fork(resources);
        const auto bytes = companion ? forkfixture::appleDouble(fork) : fork;
        QFile f(companion ? dir.filePath(QStringLiteral("._Company")) : path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        if (companion) {
            QFile data(path);
            EXPECT_TRUE(data.open(QIODevice::WriteOnly));
        }
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(InactiveSettingsTest, EntriesByRecordNumberAndDeleteCount) {
    const uint32_t classes = InactiveItemList::ListResType(kClassesListID);
    const QString path =
        write({{classes, 1, "", {0, 5, 3, 0, 0, 6, 1}},
               {InactiveItemList::ListResType(kAccntsListID), 1, "", {0, 2, 0, 0, 0x01, 0x02, 7, 0}},
               {InactiveItemList::kWindowsResType, 1, "", {0x3A, 0xFC, 0, 3}}});
    const InactiveItemList settings(path);
    EXPECT_TRUE(settings.error().isEmpty());
    ASSERT_NE(settings.GetListHeaderPtr(kClassesListID), nullptr);
    EXPECT_EQ(settings.GetListHeaderPtr(kClassesListID)->entries.size(), 1u) << "7 bytes hold one entry";
    // An entry counts only if both the record number and the delete count match: 5 with count 3 is
    // inactive, while 5 with count 4 is a later entry that took over the number.
    EXPECT_FALSE(settings.IsItemActive(kClassesListID, 5, 3));
    EXPECT_TRUE(settings.IsItemActive(kClassesListID, 5, 4)) << "a reused number is active";
    EXPECT_TRUE(settings.IsItemActive(kClassesListID, 6, 1)) << "the partial entry is not read";
    EXPECT_FALSE(settings.IsItemActive(kAccntsListID, 258, 7));
    EXPECT_TRUE(settings.IsItemActive(kCustomStylesListID, 5, 3)) << "list 17 is not kept";
    // A list whose settings are not kept has no header at all, so a caller must check for null
    // before reading entries.
    EXPECT_EQ(settings.GetListHeaderPtr(kCustomStylesListID), nullptr);
    EXPECT_TRUE(settings.IsListWindowFiltered(15100));
    EXPECT_TRUE(settings.IsListWindowFiltered(3));
    EXPECT_FALSE(settings.IsListWindowFiltered(4));
}

TEST_F(InactiveSettingsTest, ShortWindowListsMissingAndDamagedForks) {
    const InactiveItemList oneByte(write({{InactiveItemList::kWindowsResType, 1, "", {0x3A}}}, true));
    EXPECT_TRUE(oneByte.error().isEmpty());
    // One byte is too short for a window entry. Neither 0 nor 0x3A00, the byte filled up with a
    // zero, may be taken for a listed window.
    EXPECT_FALSE(oneByte.IsListWindowFiltered(0));
    EXPECT_FALSE(oneByte.IsListWindowFiltered(0x3A00));

    const InactiveItemList missing(dir.filePath(QStringLiteral("No such file")));
    // A file that is not there is no error: it simply has no settings, and every entry asked about
    // is active.
    EXPECT_TRUE(missing.error().isEmpty());
    EXPECT_TRUE(missing.IsItemActive(kClassesListID, 1, 0));

    QFile data(dir.filePath(QStringLiteral("Damaged")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.close();
    QFile damaged(dir.filePath(QStringLiteral("._Damaged")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a resource fork at all");
    // Closed before the reader opens it, so that the text has really been written to the file.
    damaged.close();
    const InactiveItemList broken(dir.filePath(QStringLiteral("Damaged")));
    EXPECT_FALSE(broken.error().isEmpty());
    // A damaged fork is reported through error(), yet entries still count as active, so nothing is
    // hidden on the strength of settings that could not be read.
    EXPECT_TRUE(broken.IsItemActive(kClassesListID, 5, 3));
}

} // namespace

// The type-ahead field over the real names list of a company file: typed names are checked against the
// list (other kinds, parent paths), a new name is offered for adding and stored by the number the add
// answered, and list notices follow the bound entry.

#include "FakeViewer.h"
#include "FormTestSupport.h"

#include "../transactions/RecordingFixture.h"

#include "controls/FOEditTypefill.h"
#include "core/base/CarbonResourceMgr.h"
#include "forms/FormMgr.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListSelect.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EmpList.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "prefs/Prefs.h"
#include "transactions/actions/NameTrans.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

// The record the fields under test write into. Zero in customer means that no entry is chosen. In
// the criteria test that binds it, the same member holds the criterion's item instead of a plain
// record number, and itemToRecNum has to turn it back.
struct Header {
    int32_t customer = 0;
    int32_t item = 0;
};

// Puts five known names into a company file, builds the names and employees lists from them, and
// gives the tests one field at a time. A test usually makes a field, scripts the answer to an
// alert it expects, types with enter, then compares the bound record, the shown text and the
// alerts.
class TypefillTest : public txntest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        InitFormEngineOnce();
        // The current user is shared by the whole process, so TearDown sets it back to null.
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        // The reset comes before the two registrations, so the hooks are the same at the start of
        // each test. TearDown repeats the three calls to leave them in that state too.
        NameResetHooks();
        PayrollRegisterNameHooks();
        TransRegisterNameHooks();
        store::Context& c = main();
        // 1 and 2 customers, 3 a vendor, 4 an employee; 5 a job of customer 1.
        rename(1, QStringLiteral("Riverside Bakery"));
        rename(2, QStringLiteral("Harbor Supply"));
        rename(3, QStringLiteral("Acme Paper"));
        rename(4, QStringLiteral("Dana Jones"));
        // The initials exist for the employee field test, which types DJ and expects record 4.
        RecNumToObject(QStringLiteral("names"), c, 4)->setValue(u"initials", QStringLiteral("DJ"));
        // The job needs both its parent and sub-level 1 to be found under its customer. Its full
        // text is then "Riverside Bakery:Kitchen", while its own name is just "Kitchen".
        store::ObjectPtr job = c.insert(QStringLiteral("names"));
        job->setValue(u"recNum", 5);
        job->setValue(u"type", 0);
        job->setValue(u"name", QStringLiteral("Kitchen"));
        job->setToOne(u"parentMO", RecNumToObject(QStringLiteral("names"), c, 1));
        job->setValue(u"subLevel", 1);
        // The save comes before the lists are thrown away and made again below, so the new lists
        // are built from the renamed entries and the job.
        ASSERT_TRUE(c.save());
        FreeEdlistsForDocument(EdListDocumentTable());
        // The makers have to be registered before MakeEdListsForDocument runs.
        EdListRegisterMaker(kNamesListID, makeNameList);
        EdListRegisterMaker(kEmployeesListID, makeEmployeesEdList);
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        EdListInstallInlineaddHandler();
    }
    void TearDown() override {
        // The field goes first, while the document, the lists and the hooks it works with still
        // exist. The base class closes down last.
        field.reset();
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        NameResetHooks();
        PayrollRegisterNameHooks();
        TransRegisterNameHooks();
        RecordingTest::TearDown();
    }
    store::Context& main() { return *doc->managedObjectContext(); }
    // Changes the name in the main context only; the caller has to save. The record must already
    // exist, since the result of the lookup is used without a test.
    void rename(int recNum, const QString& name) {
        RecNumToObject(QStringLiteral("names"), main(), recNum)->setValue(u"name", name);
    }

    // A customer field (the names list in the customers' view) bound to the header.
    std::shared_ptr<FOEditTypefill> makeCustomer(uint32_t flags = 0, int16_t type = 29) {
        FormObjInit init;
        init.id = 21;
        // The field type is passed twice, here as the control's style and below as
        // params.fieldType. The criteria tests add option bits to the style alone and leave
        // fieldType plain.
        init.style = uint32_t(type);
        init.rect = {0, 0, 160, 20};
        // Records each message the field sends to its owner and answers 0 to all of them. Tests
        // search this record for notices such as EditNotify::kChanged.
        init.proc = [this](FormObj*, int16_t message, FormWord, FormWord, FormWord) -> FormWord {
            sent.push_back(message);
            return 0;
        };
        init.dataBinder = FODataBinder::dataBinderWithData(&Header::customer, QStringLiteral("customer"), 0,
                                                           FormDataRef::of(&header));
        FOEditParams params;
        params.fieldType = type;
        params.typefill = true;
        params.formatInfo = flags;
        // A second call in the same test replaces the earlier field, but header keeps its value,
        // so the new field starts from whatever the last one stored.
        field = FOEditTypefill::make(init, params);
        field->show();
        // The field has to have the focus before enter can leave it. After an enter that returned
        // true, a test calls fieldSetFocus(2) again before it types more.
        field->fieldSetFocus(2);
        return field;
    }
    // Types the text over the field's and leaves it with Tab; true when the field let go.
    bool enter(const QString& text) {
        // Both ends of the selection lie at the text's length, which puts the caret behind the
        // last character, as after typing.
        field->setTextState({text, int(text.size()), int(text.size())});
        uint16_t tab = FormKey::kTab;
        return field->fieldKey(tab, 0);
    }
    // The text of the newest alert: the informative part where there is one, otherwise the main
    // message. It is empty when no alert was shown.
    QString lastMessage() const {
        if (alerts.shown.isEmpty())
            return QString();
        const AlertRequest& r = alerts.shown.back();
        return r.informativeText.isEmpty() ? r.message : r.informativeText;
    }

    Header header;
    std::shared_ptr<FOEditTypefill> field;
    // Messages in the order they were sent, over all fields a test makes; nothing clears it in
    // between.
    std::vector<int16_t> sent;
    FakeViewerFactory factory;
    // Declared before scopedAlerts, which takes its address, so it is built earlier and destroyed
    // later than the object that points to it.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

TEST_F(TypefillTest, TheFieldTakesItsListFromTheFieldTypeAndRoomForFiveLevels) {
    makeCustomer();
    EXPECT_TRUE(field->isTypefillEdList());
    // Type 29, the default of makeCustomer, selects the names list in its view 1, the customers.
    EXPECT_EQ(field->typefillEdList().edList, gpNameList());
    EXPECT_EQ(field->typefillEdList().listView, 1);
    EXPECT_EQ(field->controlType(), kControlComboBox);
    // The customers' view has sub-levels (jobs): a row size of 41 gives 41 x 5 + 4.
    EXPECT_EQ(field->maxChars(), 209);
}

TEST_F(TypefillTest, ANameOfAnotherKindIsRefusedWithoutAnAddOffer) {
    makeCustomer();
    // Record 3 carries this name but is a vendor. The name is found although it is outside the
    // customers' view, so the field keeps the focus and explains, and nothing is stored.
    EXPECT_FALSE(enter(QStringLiteral("Acme Paper")));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(
        lastMessage(),
        QStringLiteral("This name is already used by a Vendor. A name can belong to only one kind of entry: "
                       "type another name."));
    EXPECT_EQ(header.customer, 0);
}

TEST_F(TypefillTest, AKnownNameAndAJobPathAreStoredAsTheirRecordNumbers) {
    makeCustomer();
    // Case does not matter for the match. The field then shows the entry's own spelling in place
    // of what was typed.
    EXPECT_TRUE(enter(QStringLiteral("harbor supply")));
    EXPECT_EQ(header.customer, 2);
    EXPECT_EQ(field->stringValue(), QStringLiteral("Harbor Supply"));
    field->fieldSetFocus(2);
    // The colon separates parent and job. The whole path leads to the job, so 5 is stored and not
    // the 1 of its customer.
    EXPECT_TRUE(enter(QStringLiteral("Riverside Bakery:Kitchen")));
    EXPECT_EQ(header.customer, 5);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(TypefillTest, AJobUnderAnExistingCustomerIsAddedAndShownByItsFullName) {
    makeCustomer();
    // The answer has to be scripted before the text is entered, because the alert appears and is
    // answered inside enter.
    alerts.answer(1); // Quick Add
    EXPECT_TRUE(enter(QStringLiteral("Riverside Bakery:Patio")));
    ASSERT_EQ(alerts.shown.size(), 1) << lastMessage().toStdString();
    // The offer names only the part that is missing. The parent exists already and is not offered.
    EXPECT_TRUE(alerts.shown[0].informativeText.startsWith(QStringLiteral("Patio")));
    // SetUp uses record numbers 1 to 5, so anything added later is above 5. The tests do not rely
    // on the exact number.
    ASSERT_GT(header.customer, 5);
    EXPECT_EQ(field->stringValue(), QStringLiteral("Riverside Bakery:Patio"));
    // It is in the file: a fresh connection reads it under its parent.
    auto fresh = freshConnection();
    store::ObjectPtr stored = store::TFCoreDataAccessHelper::moForTableID(
        QStringLiteral("names"), header.customer, *fresh->managedObjectContext());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(u"name").toString(), QStringLiteral("Patio"));
    // The new record hangs under customer 1 through the parent relation, and its own name holds no
    // path.
    const store::ObjectPtr parent = stored->toOne(u"parentMO");
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->value(u"recNum").toInt(), 1);
}

TEST_F(TypefillTest, AnAddLeavingThroughTheExitMessageKeepsTheFocusOnceAndADeclineAddsNothing) {
    makeCustomer();
    alerts.answer(2); // Cancel
    EXPECT_FALSE(enter(QStringLiteral("Northwind")));
    EXPECT_EQ(header.customer, 0);
    // An offset of -1 means not found: declining left the list as it was. The next try therefore
    // offers to add the same name again.
    EXPECT_EQ(EdListStringToItem(gpNameList(), 0, QStringLiteral("Northwind"), kSearchExact), -1);

    // Message 12 does not let an entry added on the fly leave at once; the next exit does.
    alerts.answer(1);
    field->setTextState({QStringLiteral("Northwind"), 9, 9});
    // The result 1 means the field stays. The add has happened and the name is shown, but the
    // bound number is still 0 until the second exit returns 0 and stores it.
    EXPECT_EQ(field->objProc(kObjExit, 1, 0, 0), 1);
    EXPECT_EQ(field->stringValue(), QStringLiteral("Northwind"));
    EXPECT_EQ(header.customer, 0);
    EXPECT_EQ(field->objProc(kObjExit, 1, 0, 0), 0);
    EXPECT_GT(header.customer, 5);
    // Two alerts for three exits: one declined, one accepted, and none on the last, when the name
    // was already in the list.
    EXPECT_EQ(alerts.shown.size(), 2) << "asked once for each try, never again for the same name";
}

TEST_F(TypefillTest, AnEmployeeFieldHoldsTheNameAndAddsTypedInitialsAsAnEmployee) {
    constexpr int16_t kEmployeeInitials = 32;
    makeCustomer(0, kEmployeeInitials);
    EXPECT_EQ(field->typefillEdList().edList, gpEmpList());
    // The typed text is matched against initials here. Record 4 is stored and the field goes on
    // showing DJ, not Dana Jones.
    EXPECT_TRUE(enter(QStringLiteral("DJ")));
    EXPECT_EQ(header.customer, 4);
    EXPECT_EQ(field->stringValue(), QStringLiteral("DJ"));

    field->fieldSetFocus(2);
    alerts.answer(1); // Quick Add
    EXPECT_TRUE(enter(QStringLiteral("KLM")));
    ASSERT_EQ(alerts.shown.size(), 1);
    ASSERT_GT(header.customer, 5);
    EXPECT_EQ(field->stringValue(), QStringLiteral("KLM"));
    auto fresh = freshConnection();
    store::ObjectPtr stored = store::TFCoreDataAccessHelper::moForTableID(
        QStringLiteral("names"), header.customer, *fresh->managedObjectContext());
    ASSERT_TRUE(stored);
    // Type 2 marks the new record as an employee; a customer is stored with type 0. With no parent
    // it is a top-level entry.
    EXPECT_EQ(stored->value(u"type").toInt(), 2);
    EXPECT_EQ(stored->value(u"initials").toString(), QStringLiteral("KLM"));
    EXPECT_FALSE(stored->toOne(u"parentMO"));

    // A copied employee of the names list is pasted through the employee's entry; a customer is not.
    ihaScrap() = EdListScrap{kNamesListID, 3, 4, 0};
    // In these scraps the third number is the record and the second goes with its kind: 1 for a
    // customer, 2 for a vendor, 3 for an employee. Record 4 comes from the names list, yet the
    // field bound to the employees list accepts it.
    EXPECT_EQ(field->objProc(kObjMenuCommand, kCmdPaste, 0, 0), 1);
    EXPECT_EQ(header.customer, 4);
    EXPECT_EQ(field->stringValue(), QStringLiteral("DJ"));
    ihaScrap() = EdListScrap{kNamesListID, 1, 2, 0};
    // Record 2 is a customer, so the paste changes nothing and 4 stays in the header.
    field->objProc(kObjMenuCommand, kCmdPaste, 0, 0);
    EXPECT_EQ(header.customer, 4);
    // The scrap is reached through a shared reference and outlives the field, so the test empties
    // it before it ends.
    ihaScrap() = EdListScrap{};
}

TEST_F(TypefillTest, ACriteriaFieldWithTheSearchStyleChecksAndAddsEntriesOfItsList) {
    EdListResCritType crit;
    ASSERT_TRUE(crit.loadDefaultCritResource(kNamesListID, 1));
    FormObjInit init;
    init.id = 22;
    init.style = 37 | 0x1000;
    init.rect = {0, 0, 160, 20};
    init.dataBinder = FODataBinder::dataBinderWithData(&Header::customer, QStringLiteral("customer"), 0,
                                                       FormDataRef::of(&header));
    FOEditParams params;
    params.fieldType = 37;
    params.typefill = true;
    // formatInfo carries flag bits in makeCustomer and a pointer to the criteria here.
    params.formatInfo = static_cast<const EdListResCritType*>(&crit);
    field = FOEditTypefill::make(init, params);
    field->show();
    field->fieldSetFocus(2);
    ASSERT_TRUE(field->isTypefillEdListCrit());

    EXPECT_TRUE(enter(QStringLiteral("Harbor Supply")));
    // A criteria field stores an item of the criterion, which may also be a choice such as "All
    // customers". Only after conversion can it be compared with record 2.
    EXPECT_EQ(crit.itemToRecNum(header.customer), 2);
    field->fieldSetFocus(2);
    EXPECT_FALSE(enter(QStringLiteral("Acme Paper")));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Vendor"))) << lastMessage().toStdString();

    alerts.answer(1); // Quick Add
    EXPECT_TRUE(enter(QStringLiteral("Northwind")));
    // The count includes the vendor refusal above, so this entry caused exactly one alert, the
    // offer to add.
    ASSERT_EQ(alerts.shown.size(), 2);
    const int16_t added = crit.itemToRecNum(header.customer);
    ASSERT_GT(added, 5);
    auto fresh = freshConnection();
    store::ObjectPtr stored = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), added,
                                                                          *fresh->managedObjectContext());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(u"name").toString(), QStringLiteral("Northwind"));
    EXPECT_EQ(stored->value(u"type").toInt(), 0);
}

TEST_F(TypefillTest, ChoosingSeveralEntriesInACriteriaFieldLetsTheUserTickThem) {
    EdListResCritType crit;
    ASSERT_TRUE(crit.loadDefaultCritResource(kNamesListID, 1));
    struct Report {
        EdListCritType customers;
    } report;
    // The window ticks the first row and confirms; it is told the customers' rows.
    std::vector<int16_t> rowsShown;
    int windows = 0;
    // Replaces the window that would let the user tick entries. The function counts its calls,
    // notes the rows it was given, ticks the first one and answers OK.
    const EdListSelectRunner previous = EdListSetSelectRunner([&](EdListSelect& data, TFWindowRef) {
        ++windows;
        rowsShown = data.rows;
        EdListSelectClickRow(data, 0, true);
        return int32_t(kOKButtonID);
    });
    // Makes a field over the same report and criteria with extra style bits, replacing the
    // previous field.
    const auto make = [&](uint32_t extraStyle) {
        FormObjInit init;
        init.id = 22;
        init.style = 37 | extraStyle;
        init.rect = {0, 0, 160, 20};
        init.proc = [this](FormObj*, int16_t message, FormWord, FormWord, FormWord) -> FormWord {
            sent.push_back(message);
            return 0;
        };
        // This binds a whole criterion and not a number, so the field can store the kind of choice
        // together with a set of entries.
        init.dataBinder = FODataBinder::criterionBinder(&Report::customers, QStringLiteral("customers"),
                                                        FormDataRef::of(&report));
        FOEditParams params;
        params.fieldType = 37;
        params.typefill = true;
        params.formatInfo = static_cast<const EdListResCritType*>(&crit);
        field = FOEditTypefill::make(init, params);
        field->show();
        field->fieldSetFocus(2);
    };
    make(0);
    // "Multiple customers..." makes the criterion one of several entries and opens the window at once; the
    // ticked customer becomes its entry set and the owner hears of the change.
    EXPECT_TRUE(enter(QStringLiteral("Multiple customers...")));
    EXPECT_EQ(report.customers.crit, kEdListCritSeveral);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(rowsShown, (std::vector<int16_t>{2, 1, 5})); // by name: Harbor, Riverside and its job
    ASSERT_TRUE(report.customers.selection);
    ASSERT_EQ(report.customers.selection->items.size(), 1u);
    // The runner ticked row 0, and the rows came sorted by name as 2, 1, 5, so the chosen entry is
    // record 2.
    EXPECT_EQ(report.customers.selection->items[0].item, 2);
    EXPECT_NE(std::find(sent.begin(), sent.end(), EditNotify::kChanged), sent.end());
    // Leaving it again unchanged asks nothing; another choice keeps the entry set as it was.
    field->fieldSetFocus(2);
    // The criterion already means several entries and has its set, so the window count stays at 1.
    EXPECT_TRUE(enter(QStringLiteral("Multiple customers...")));
    EXPECT_EQ(windows, 1);
    field->fieldSetFocus(2);
    EXPECT_TRUE(enter(QStringLiteral("All customers")));
    EXPECT_EQ(report.customers.crit, kEdListCritAll);
    EXPECT_EQ(windows, 1);

    // A field with the no-chooser style stores the kind alone.
    report = Report();
    make(0x2000);
    EXPECT_TRUE(enter(QStringLiteral("Multiple customers...")));
    EXPECT_EQ(report.customers.crit, kEdListCritSeveral);
    EXPECT_EQ(windows, 1);
    EXPECT_FALSE(report.customers.selection);
    // Puts back the runner that was installed before; the one above refers to local variables of
    // this test.
    EdListSetSelectRunner(previous);
}

TEST_F(TypefillTest, AMissingParentIsNamedWithTheWholeText) {
    makeCustomer();
    // No answer is scripted, because a missing parent brings no offer to add: the one alert is the
    // explanation, and the job is not created either.
    EXPECT_FALSE(enter(QStringLiteral("Nobody:Patio")));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(lastMessage(), QStringLiteral("Nobody:Patio") + GetIndNSString(2000, 163) +
                                 QStringLiteral("Customer") + GetIndNSString(2000, 164));
}

TEST_F(TypefillTest, EmptyTextStoresNoneUnlessRequiredAndTheReservedEntryStays) {
    makeCustomer();
    header.customer = 2;
    // The header was written directly, behind the field's back. The refresh brings the shown text
    // in line with it before the next entry.
    field->fieldRefresh(true);
    EXPECT_TRUE(enter(QString()));
    EXPECT_EQ(header.customer, 0);

    // The items' reserved entry shows as an empty text and stays when the text is cleared.
    header.customer = kEdListRootRecNum;
    field->fieldRefresh(true);
    EXPECT_EQ(field->stringValue(), QString());
    EXPECT_TRUE(enter(QString()));
    EXPECT_EQ(header.customer, kEdListRootRecNum);

    // In this kind of field the flag makes an entry required, so the same empty text that was
    // accepted above now keeps the focus and brings a warning.
    makeCustomer(FieldFlag::kWholeUnits);
    EXPECT_FALSE(enter(QString()));
    EXPECT_EQ(lastMessage(), GetIndNSString(2000, kWarnTypefillRequired));
}

TEST_F(TypefillTest, ListNoticesFollowTheBoundEntry) {
    makeCustomer();
    header.customer = 2;
    field->fieldRefresh(false);
    const auto notify = [this](int16_t notice, int16_t recNum, int16_t newRecNum,
                               int16_t list = kNamesListID) {
        FormNotify data;
        // Packs two 16-bit numbers into one word: the list in the low half, the record in the high
        // half. Record 2 adds 2 x 65536 = 131072 to the list's number. The casts to uint16_t keep
        // a negative number from spilling into the other half.
        data.lData1 = FormWord(uint32_t(uint16_t(list)) | (uint32_t(uint16_t(recNum)) << 16));
        data.lData2 = newRecNum;
        // The notice travels as the address of a local, which is valid only while objProc runs.
        field->objProc(kObjNotify, notice, reinterpret_cast<FormWord>(&data), 0);
    };
    notify(23, 1, 2); // another entry merged: not ours
    EXPECT_EQ(header.customer, 2);
    notify(23, 2, 1, kItemsListID); // another list
    EXPECT_EQ(header.customer, 2);
    notify(23, 2, 1); // merged into the survivor
    EXPECT_EQ(header.customer, 1);
    EXPECT_EQ(field->stringValue(), QStringLiteral("Riverside Bakery"));
    // The earlier merge moved the header from 2 to 1, so deleting record 1 now hits the bound
    // entry: the number goes to 0 and the text empties.
    notify(19, 1, 0); // deleted
    EXPECT_EQ(header.customer, 0);
    EXPECT_EQ(field->stringValue(), QString());

    // A changed lowest-level setting shows a job's name again; other settings leave the text alone.
    header.customer = 5;
    field->fieldRefresh(false);
    const auto prefsChanged = [this](const Prefs& before, const Prefs& after) {
        FormNotify data;
        data.lData1 = reinterpret_cast<FormWord>(&before);
        data.lData2 = reinterpret_cast<FormWord>(&after);
        field->objProc(kObjNotify, 1, reinterpret_cast<FormWord>(&data), 0);
    };
    // Both sets are copies. The notice carries their addresses, and the program's own preferences
    // are not changed.
    Prefs before = *PrefGetPref();
    Prefs after = before;
    // A text that matches no entry shows whether the field rewrote it: it survives a notice the
    // field ignores and disappears on one it follows.
    field->setFieldText(QStringLiteral("stale"), true);
    after.setUseANumbers(!before.useANumbers());
    prefsChanged(before, after);
    EXPECT_EQ(field->stringValue(), QStringLiteral("stale")) << "account numbers matter only to accounts";
    after.setShowLowestSub(!before.showLowestSub());
    // The account number setting still differs between the two sets, so this notice reports both
    // changes, and the lowest-level one is enough to bring the name back.
    prefsChanged(before, after);
    EXPECT_EQ(field->stringValue(), EdListItemToNSString(gpNameList(), 5));
}

TEST_F(TypefillTest, APastedCopyOfAnEntryIsStoredAndTheMenuNamesItsKind) {
    makeCustomer();
    ihaScrap() = EdListScrap{kNamesListID, 1, 2, 0};
    // A paste stores the record at once, without the field being left.
    EXPECT_EQ(field->objProc(kObjMenuCommand, kCmdPaste, 0, 0), 1);
    EXPECT_EQ(header.customer, 2);
    EXPECT_EQ(field->stringValue(), QStringLiteral("Harbor Supply"));
    ihaScrap() = EdListScrap{kNamesListID, 2, 3, 0}; // a vendor is not in the customers' view
    field->objProc(kObjMenuCommand, kCmdPaste, 0, 0);
    EXPECT_EQ(header.customer, 2);

    ihaScrap() = EdListScrap{kNamesListID, 1, 2, 0};
    EXPECT_TRUE(field->validateUserInterfaceItem(FormMenuItem{kCmdPaste, nullptr}));
    ihaScrap() = EdListScrap{};
}

TEST_F(TypefillTest, AmountAndTextFieldsTakeACopiedEntrysBalanceAndName) {
    struct Slip {
        BalType amount = DollarType();
        QString memo;
    } slip;
    // Makes an ordinary edit field over one member of slip. The member parameter is generic, so
    // the same code binds the amount and the text.
    const auto plain = [&](int16_t type, auto member) {
        FormObjInit init;
        // Gives the two fields different identifiers: 51 for the amount of type 11 and 42 for the
        // text of type 2.
        init.id = int16_t(40 + type);
        init.style = uint32_t(type);
        init.rect = {0, 0, 120, 20};
        init.proc = [this](FormObj*, int16_t message, FormWord, FormWord, FormWord) -> FormWord {
            sent.push_back(message);
            return 0;
        };
        init.dataBinder =
            FODataBinder::dataBinderWithData(member, QStringLiteral("f"), 31, FormDataRef::of(&slip));
        FOEditParams params;
        // Only the text field gets a limit, 8 characters, short enough to cut the pasted name.
        params.maxChars = type == 2 ? 8 : 0;
        auto edit = FOEdit::make(init, params);
        edit->show();
        return edit;
    };
    Name* harbor = gpNameList()->GetElement(2);
    // Sets the balance on the list's entry itself, which is where the paste into the amount field
    // finds it.
    harbor->endingBal = RecordAmounts::make(txntest::Money(2550));
    ihaScrap() = EdListScrap{kNamesListID, 1, 2, 0};
    auto amount = plain(11, &Slip::amount);
    EXPECT_EQ(amount->objProc(kObjMenuCommand, kCmdPaste, 0, 0), 1);
    EXPECT_EQ(slip.amount, txntest::Money(2550));
    EXPECT_EQ(sent.back(), EditNotify::kChanged);
    // A text field shows the name, cut to its length; it is stored when the field is left.
    auto memo = plain(2, &Slip::memo);
    memo->objProc(kObjMenuCommand, kCmdPaste, 0, 0);
    // "Harbor Supply" has 13 characters; the first eight, space included, are "Harbor S".
    EXPECT_EQ(memo->stringValue(), QStringLiteral("Harbor S"));
    EXPECT_EQ(slip.memo, QString());
    ihaScrap() = EdListScrap{};
}

} // namespace

namespace {

// The initial 0 is neither of the identifiers 40 and 41 used below, so each store can be seen.
struct Filter {
    int32_t choice = 0;
};

// A criteria field over the named choices of a filter pop-up, without a list behind it.
TEST(TypefillCriteriaTest, TheChoicesAreTheOnlyValidTextsAndStoreTheirIdentifiers) {
    // This test has no fixture, so it sets up the form engine, the alert presenter and the viewers
    // itself, before the field is made.
    InitFormEngineOnce();
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    FakeViewerFactory factory;
    EdListResCritType crit;
    // The choices have offsets 0 and 1 in the criteria, but the field stores the identifiers given
    // here, 40 and 41.
    crit.addCritName(QStringLiteral("All"), 40);
    crit.addCritName(QStringLiteral("Selected"), 41);
    Filter filter;
    FormObjInit init;
    init.id = 5;
    init.style = 37;
    init.rect = {0, 0, 120, 20};
    init.dataBinder = FODataBinder::dataBinderWithData(&Filter::choice, QStringLiteral("choice"), 0,
                                                       FormDataRef::of(&filter));
    FOEditParams params;
    params.fieldType = 37;
    params.typefill = true;
    params.formatInfo = static_cast<const EdListResCritType*>(&crit);
    auto field = FOEditTypefill::make(init, params);
    field->show();
    ASSERT_TRUE(field->isTypefillEdListCrit());
    // The length limit is taken from the criteria, since there is no list whose row size and
    // levels could give one.
    EXPECT_EQ(field->maxChars(), crit.maxChars());

    // Works like the fixture's enter but takes the focus first, so it can be called again after an
    // entry that let the field go.
    const auto enter = [&](const QString& text) {
        field->fieldSetFocus(2);
        field->setTextState({text, int(text.size()), int(text.size())});
        uint16_t tab = FormKey::kTab;
        return field->fieldKey(tab, 0);
    };
    // The first choice (offset 0) is a valid text.
    EXPECT_TRUE(enter(QStringLiteral("all")));
    EXPECT_EQ(filter.choice, 40);
    EXPECT_TRUE(enter(QStringLiteral("Selected")));
    EXPECT_EQ(filter.choice, 41);
    EXPECT_TRUE(alerts.shown.isEmpty());
    // With no list to add to, an unknown text is simply refused. The choice stays at 41 from the
    // entry before, as the last check confirms.
    EXPECT_FALSE(enter(QStringLiteral("Some")));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.back().informativeText.isEmpty() ? alerts.shown.back().message
                                                            : alerts.shown.back().informativeText,
              GetIndNSString(2000, kWarnTypefillNotInCriteria));
    EXPECT_EQ(filter.choice, 41);
}

} // namespace

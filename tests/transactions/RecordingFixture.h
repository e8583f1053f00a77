/*
 * Gives transaction tests a company to record into and helpers to inspect the result. The
 * accounts, names and items are saved to the store first and then loaded into small in-memory
 * lists through registered makers. While a test runs, the engine puts its questions to a services
 * object that logs them and answers as the test has set it. Tests write a chained transaction
 * straight to the store, or fill an edit buffer with lines or from a stored transaction. Results
 * are checked on the edit connection or through a fresh one, depending on whether the working copy
 * or the stored state matters.
 */
#pragma once
// A company file whose accounts, names and items lists are made and loaded from its store, with small
// list kinds, and helpers that store transactions line by line as recording does.

#include "TxnFixture.h"

#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListNamed.h"
#include "lists/engine/EdListSearch.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecordConvert.h"

#include <QSet>
#include <QVariantMap>

namespace txntest {

// Two instances compare equal whatever happened to them, so the type carries no view state and
// merely fills the list template's edit parameter.
struct PlainEdit : EdListViewEditBase {
    bool operator==(const PlainEdit&) const { return true; }
};

// The small lists keep the program's lists' name (and number) indexes besides the main one, so that an
// entry of any kind is found by its text alone.
class MiniAccountList : public EdListNamedTemplate<Accnt, PlainEdit> {
public:
    // Accounts pass three comparers where names and items pass two, because only accounts have a
    // number index beside the name index.
    MiniAccountList()
        : EdListNamedTemplate(QStringLiteral("accounts"), kAccntsListID, 1, 100, 31, 159, AViewCompare,
                              ANameCompare, ANumCompare) {}
};

class MiniNameList : public EdListNamedTemplate<Name, PlainEdit> {
public:
    MiniNameList()
        : EdListNamedTemplate(QStringLiteral("names"), kNamesListID, 5, 944, 41, 41, NameCompare,
                              NameNameCompare) {}

    // The custom fields the customers' columns show (entries 0..14, -1 for none).
    int16_t GetCustomFieldTrueIndex(int16_t column, int16_t kind) const override {
        // Column 7, a negative column or a kind other than 1 gives -1, the same answer as a column
        // that is in range but unset. With customerColumns[2] = 4, column 2 of kind 1 answers 4.
        return kind == 1 && column >= 0 && size_t(column) < customerColumns.size()
                   ? customerColumns[size_t(column)]
                   : int16_t(-1);
    }
    std::array<int16_t, 7> customerColumns{-1, -1, -1, -1, -1, -1, -1};

protected:
    // The types 0, 1 and 2 that SetUp stores for customers, the vendor and the employee land in
    // views 1, 2 and 3.
    int16_t ViewOfRecord(const Name& r) const override { return int16_t(r.type + 1); }
};

class MiniItemList : public EdListNamedTemplate<Item, PlainEdit> {
public:
    MiniItemList()
        : EdListNamedTemplate(QStringLiteral("items"), kItemsListID, 1, 400, 31, 159, ItemCompare,
                              ItemNameCompare) {}
};

// The neighbours of recording, recording what they were asked.
class RecordingServices : public FakeServices {
public:
    // The count rises before the answer is chosen, so a test that sets auditFails can still see
    // that the audit was asked for. itemHistTransUpdate works the same way with historyFails.
    bool auditRecordTransaction(store::TFCoreDataAccess&, const store::ObjectPtr&, const TransType&,
                                bool deleting) override {
        ++audits;
        return !auditFails;
    }
    bool itemHistTransUpdate(store::TFCoreDataAccess&, TEditType&, const store::ObjectPtr&) override {
        ++histories;
        return !historyFails;
    }
    // Keeps only the latest header number; 0 means that no failure was reported.
    void recordFollowUpFailed(uint32_t masterRecNum) override { followUpFailed = masterRecNum; }
    // Keeps a share of the edit buffer in shownEdit, so the buffer outlives the call and a test
    // can look into it. The returned window is a member of this object, so the caller must not
    // delete it.
    TFWindowRef showTransactionWindow(int16_t view, std::shared_ptr<TEditType> edit, uint32_t masterRecNum,
                                      int32_t menuCommand) override {
        asked.push_back({view, masterRecNum, menuCommand});
        shownEdit = edit;
        return &window;
    }
    // Logs into the same list as showTransactionWindow, with -1 in place of a menu command to tell
    // the two apart. The edit buffer is not kept, so shownEdit still holds whatever an earlier
    // call left there.
    TFWindowRef openOtherForm(int16_t view, std::shared_ptr<TEditType>, uint32_t masterRecNum) override {
        asked.push_back({view, masterRecNum, -1});
        return &window;
    }
    // Writes the base class's registerOpened, which regCreate writes too, so the pair shows
    // whichever call came last.
    bool regGotoAccntTarg(int16_t accnt, uint32_t targRecNum) override {
        registerOpened = {accnt, targRecNum};
        return true;
    }
    void presentError(const QString& description) override { errors << description; }
    int16_t accountOfWindowBehind(int16_t) override { return behind; }
    bool isMultiUser() const override { return multiUser; }
    // The event is logged even when calendarTakes is false, so a refused event can still be
    // examined. It does not enter heldEvents; a test that wants calendarHasEvent to answer true
    // must insert the number itself.
    bool handleCalendarEvent(const QVariantMap& event, store::TFCoreDataAccess&) override {
        events.push_back(event);
        return calendarTakes;
    }
    bool calendarHasEvent(int32_t transNum) override { return heldEvents.contains(transNum); }
    void deleteCalendarEvent(int32_t transNum) override { heldEvents.remove(transNum); }
    // Trims the first line of both addresses in place through the references, so the caller's own
    // arrays change; the other four lines stay as given. A test can thus tell that the caller goes
    // on with the returned text.
    bool storeNameAddresses(store::TFCoreDataAccess&, int16_t name, std::array<QString, 5>& billTo,
                            std::array<QString, 5>& shipTo) override {
        addressesGiven.push_back(name);
        billTo[0] = billTo[0].trimmed();
        shipTo[0] = shipTo[0].trimmed();
        return true;
    }
    bool formShowsNameCustomField(const TEditType&, int16_t entry, int16_t) override {
        return formCustomFields.contains(entry);
    }

    struct Asked {
        int16_t view;
        uint32_t master;
        int32_t menuCommand;
    };
    std::vector<Asked> asked;
    std::shared_ptr<TEditType> shownEdit;
    QObject window;
    QStringList errors;
    int16_t behind = 0;
    bool multiUser = false;
    std::vector<QVariantMap> events;
    bool calendarTakes = true;
    QSet<int32_t> heldEvents;
    QSet<int16_t> formCustomFields;
    std::vector<int16_t> addressesGiven;
    bool auditFails = false;
    bool historyFails = false;
    int audits = 0;
    int histories = 0;
    uint32_t followUpFailed = 0;
};

// Accounts: 1 bank, 2 receivables, 3 income, 4 payables, 5 expense, 6 inventory asset, 7 cost of goods,
// 8 undeposited funds (special 5), 9 an account whose lines need a vendor (special 4), 10 the second
// receivables account. Names: 1 and 2 customers, 3 a vendor, 4 an employee. Items: 1 a service, 2 an
// inventory part (asset 6, cost 7), 3 a discount.
class RecordingTest : public CompanyTest {
protected:
    // The order matters: the base opens the document and stores the first accounts and names, the
    // rest is added and saved, and only then are the lists made, since they load from the store.
    // The recording services are installed last, so nothing asked during the setup shows in their
    // logs.
    void SetUp() override {
        CompanyTest::SetUp();
        store::Context& c = *doc->managedObjectContext();
        // The base stores its four accounts without names, and the name index finds entries by
        // text, so they get A1 to A4 here, matching the accounts added below.
        for (store::ObjectPtr a : c.fetch(store::FetchRequest(QStringLiteral("accounts")))) {
            a->setValue(u"name", QStringLiteral("A%1").arg(a->value(u"recNum").toInt()));
        }
        struct A {
            int recNum, type, special;
        };
        // Accounts 1 to 4 already exist, so only 5 to 10 are inserted; repeating one would leave
        // two records with the same number.
        for (A a : {A{5, 13, 0}, A{6, 2, 0}, A{7, 12, 0}, A{8, 2, 5}, A{9, 11, 4}, A{10, 1, 0}}) {
            store::ObjectPtr o = c.insert(QStringLiteral("accounts"));
            o->setValue(u"recNum", a.recNum);
            o->setValue(u"type", a.type);
            o->setValue(u"special", a.special);
            o->setValue(u"name", QStringLiteral("A%1").arg(a.recNum));
        }
        for (store::ObjectPtr n : c.fetch(store::FetchRequest(QStringLiteral("names")))) {
            n->setValue(u"name", QStringLiteral("N%1").arg(n->value(u"recNum").toInt()));
            n->setValue(u"type", 0);
        }
        for (auto [recNum, type] : {std::pair{3, 1}, {4, 2}}) {
            store::ObjectPtr n = c.insert(QStringLiteral("names"));
            n->setValue(u"recNum", recNum);
            n->setValue(u"type", type);
            n->setValue(u"name", QStringLiteral("N%1").arg(recNum));
        }
        for (auto [recNum, type] : {std::pair{1, 0}, {2, 1}, {3, 8}}) {
            store::ObjectPtr i = c.insert(QStringLiteral("items"));
            i->setValue(u"recNum", recNum);
            i->setValue(u"type", type);
            i->setValue(u"name", QStringLiteral("I%1").arg(recNum));
            // Only the inventory part is tied to accounts. The objects are looked up in this same
            // context, where accounts 6 and 7 have been inserted but not yet saved, so the
            // accounts have to come before the items.
            if (type == 1) {
                i->setToOne(u"invAccntMO", RecNumToObject(QStringLiteral("accounts"), c, 6));
                i->setToOne(u"cogsAccntMO", RecNumToObject(QStringLiteral("accounts"), c, 7));
            }
        }
        ASSERT_TRUE(c.save());
        for (int16_t a = 1; a <= 10; ++a) {
            services.accountTypes[a] = 0;
        }
        // Makers are registered for the whole process, so earlier ones are dropped first and the
        // three small lists are the ones that get made.
        EdListForgetMakers();
        EdListRegisterMaker(kAccntsListID, [] { return std::make_unique<MiniAccountList>(); });
        EdListRegisterMaker(kNamesListID, [] { return std::make_unique<MiniNameList>(); });
        EdListRegisterMaker(kItemsListID, [] { return std::make_unique<MiniItemList>(); });
        listStore = std::make_unique<EdListCompanyStore>(*doc);
        EdListSetCurrentStore(listStore.get());
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        edit = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(edit);
        // Maps a kind to an account: findSpecialAccnt(6) answers 3, the income account, and
        // findSpecialAccnt(7) answers 5, the expense account. A kind that is not listed gives 0.
        rec.specialAccounts = {{6, 3}, {7, 5}, {2, 2}, {3, 4}};
        // This is a copy taken now, so addresses a test later adds to services do not reach rec.
        rec.addresses = services.addresses;
        // From here the engine asks rec, whose accountTypes is still empty: accountType answers
        // nothing and accountCount answers 0 until a derived fixture fills the table.
        SetTransServices(&rec);
    }
    // Undoes the setup from the inside out: the edit connection goes first, the lists are freed
    // before the store object they were made from, and the base closes the document last. The
    // base's services are put back first, so the engine no longer points at rec.
    void TearDown() override {
        SetTransServices(&services);
        edit.reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListForgetMakers();
        EdListSetCurrentStore(nullptr);
        listStore.reset();
        CompanyTest::TearDown();
    }

    // The stored balance of an account or a name, read through a connection of its own.
    BalType storedBalance(const QString& entity, int recNum) {
        // A fresh context sees what was saved and not what the edit connection still holds. A
        // missing record and an unset balance both give a default BalType, so a test that must
        // tell them apart has to check for the record itself.
        auto fresh = freshConnection();
        store::ObjectPtr o =
            store::TFCoreDataAccessHelper::moForTableID(entity, recNum, *fresh->managedObjectContext());
        if (!o) {
            return BalType();
        }
        const QVariant v = o->value(u"endingBal");
        return v.isValid() ? DecimalToBal(v.value<store::Decimal>(), kBalDollar) : BalType();
    }
    // The balance on the edit connection's copy.
    BalType accntBal(int16_t accnt) {
        // A missing account and an account without a balance both answer a default BalType instead
        // of dereferencing null.
        const Accnt* a = TransAccnt(*edit, accnt);
        return a && a->endingBal ? a->endingBal->bal() : BalType();
    }
    BalType nameBal(int16_t name) {
        const Name* n = TransName(*edit, name);
        return n && n->endingBal ? n->endingBal->bal() : BalType();
    }

    // Cents are signed, so an invoice over 20.00 is {2, 2000} followed by {3, -2000}. The first
    // entry becomes the source line; name and item 0 mean none.
    struct LineSpec {
        int16_t accnt;
        int64_t cents;
        int16_t name = 0;
        int16_t item = 0;
    };
    // Stores a transaction of the view, chained as recording chains it, without any balance effect.
    // Answers the header number; the transaction is read back into `out` when given.
    uint32_t store(int16_t view, const std::vector<LineSpec>& lines, TransType* out = nullptr,
                   DateType date = DateType(10, 4, 124)) {
        // Numbers for the header and the lines are all drawn before the first write, because each
        // line stores the number of the line after it. The list must hold at least one line, since
        // the header needs a first line to point at.
        const uint32_t master = GetNextRecNum();
        std::vector<uint32_t> numbers;
        for (size_t i = 0; i < lines.size(); ++i) {
            numbers.push_back(GetNextRecNum());
        }
        EXPECT_TRUE(store::BeginTransaction(*edit));
        for (size_t i = 0; i < lines.size(); ++i) {
            Target line;
            line.view = view;
            line.date = date;
            line.isSource = i == 0;
            line.accnt = lines[i].accnt;
            line.name = lines[i].name;
            line.item = lines[i].item;
            // The source line names the second line's account and the others name the source's.
            // For lines on accounts 2, 3 and 5 the siblings are 3, 2 and 2; a transaction of one
            // line gets 0.
            line.siblingAccnt = i == 0 ? lines.size() > 1 ? lines[1].accnt : int16_t(0) : lines[0].accnt;
            line.amount = Money(lines[i].cents);
            line.master = int32_t(master);
            // The chain ends with 0. Lines numbered 101, 102 and 103 store 102, 103 and 0, and the
            // header's firstTarg holds 101.
            line.nextTarg = i + 1 < lines.size() ? int32_t(numbers[i + 1]) : 0;
            EXPECT_EQ(TargWrite(*edit, numbers[i], line, false), numbers[i]);
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(numbers[0]);
        EXPECT_TRUE(MasterWrite(*edit, master, m));
        EXPECT_FALSE(store::EndTransaction(*edit, true).isSet());
        if (out) {
            EXPECT_EQ(ReadTrans(*edit, master, *out, false), 1);
        }
        return master;
    }
    // When the line cannot be read the test is marked as failed but goes on with a default Target.
    Target line(uint32_t recNum) {
        Target t;
        EXPECT_TRUE(TargetForRecNum(*edit, recNum, t, true));
        return t;
    }
    uint32_t own(const TransType& t, int i) { return uint32_t(TargOwnRecNum(t.targs[size_t(i)])); }
    // Counts stored records, not pairs: a link is kept as a record and its mirror, so one new link
    // raises the number by two.
    int64_t linkCount() {
        return freshConnection()->managedObjectContext()->count(store::FetchRequest(QStringLiteral("links")));
    }

    // A new buffer of the view holding the lines (line 0 the source line).
    std::unique_ptr<TEditType> buffer(int16_t view, const std::vector<LineSpec>& lines,
                                      DateType date = DateType(10, 4, 124)) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = view;
        e->oldView = view;
        TransType& t = *e->newT;
        t.date = date;
        // The count leaves out the source line: two lines give 1, and targs then holds entries 0
        // and 1. It has to be set before the loop writes into targs.
        EXPECT_TRUE(t.SetTotTargets(int16_t(lines.size() - 1)));
        for (size_t i = 0; i < lines.size(); ++i) {
            Target& l = t.targs[i];
            l.accnt = lines[i].accnt;
            l.amount = Money(lines[i].cents);
            l.name = lines[i].name;
            l.item = lines[i].item;
        }
        t.numAccntTargs = uint16_t(lines.size() - 1);
        return e;
    }
    // The stored transaction read into a buffer for editing.
    std::unique_ptr<TEditType> opened(uint32_t master) {
        // Reads through the edit connection, so the buffer reflects what that connection sees, and
        // the caller owns it.
        std::unique_ptr<TEditType> e = NewTEditType();
        EXPECT_TRUE(FillTEditBuffer(*edit, master, *e, 1, false));
        return e;
    }
    int64_t count(const QString& entity) {
        return freshConnection()->managedObjectContext()->count(store::FetchRequest(entity));
    }

    RecordingServices rec;
    std::unique_ptr<EdListCompanyStore> listStore;
    store::TFCoreDataAccessHelper::Ptr edit;
};

} // namespace txntest

// The kinds of names as their windows' edit copies hold them, on a company the program made: customers
// and jobs (kinds, name rules, job checks, lookups by name, balances over the jobs, addresses), vendors
// (credit limit, taxpayer ID, 1099 address), employees (names joined, initials made unique, payroll
// dates, the paid employee's merge) and other names made employees.

#include "NameKindFixture.h"

#include "core/values/AmountText.h"
#include "entries/NameKinds.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/NameHooks.h"
#include "records/ListRecords.h"
#include "records/RecordEntity.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"

using namespace entries;

namespace {

// Drives the edit copies that name windows hold: names are stored through the fixture, a window is
// opened on one, fields are set straight on its record, and the codes left by validation are
// compared. Type numbers 0 to 3 (customer, vendor, employee, other) go with views 1 to 4, so each
// view is its type plus one. The two zero-limit questions are static hooks shared by all tests;
// they are kept when the fixture is built and put back in TearDown, so a test may replace them
// freely. The conversion tests go on to save through the window's controller and read the stored
// name again.
class NameKindsTest : public nametest::NameKindFixture {
protected:
    void TearDown() override {
        // The hooks outlive the fixture, so without these two lines the last answer a test
        // installed would also answer for later tests.
        Customer::confirmZeroLimit = saved;
        Vendor::confirmZeroLimit = savedVendor;
        nametest::NameKindFixture::TearDown();
    }
    // The edit copy of the stored name (0: a new one of the view) in its window.
    template <class Kind>
    Kind* copyOf(int16_t recNum, int16_t view) {
        // Record number 0 opens a new name. The result is null both when there is no window and
        // when its entry is of another kind than asked for.
        NameEditWindow* w = windowOf(recNum, view);
        return w ? dynamic_cast<Kind*>(w->entry()) : nullptr;
    }
    static QList<int> codes(NameEditEntry* e) {
        QVariantMap errors;
        e->validate(errors);
        // The merge entry shares the map with the rule codes but is not one of them; left in, it
        // would add an extra number to the list.
        errors.remove(kMergeCandidateKey);
        QList<int> out;
        for (const QVariant& v : errors)
            out << v.toInt();
        // The map is ordered by its keys, not by the codes in it, so sorting makes the result
        // comparable with a plain list whichever fields were refused.
        std::sort(out.begin(), out.end());
        return out;
    }
    static int16_t addTerm(const QString& text) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Term t;
        t.name = text;
        // The record number is known before the transaction ends, so it is returned only if the
        // commit succeeds. Otherwise the result is 0, which in a name's terms field means no
        // terms.
        const int32_t rec = EdListWriteElement(c.get(), EdListTypeToList(kTermsListID), 0, 0, t);
        return c->endTransaction(true) ? int16_t(rec) : int16_t(0);
    }
    // Makes an amount that is present even when it is zero: money(0) is a limit of 0.00, not a
    // missing limit, and the zero-limit check depends on that difference.
    static TFBalTypeRef money(uint32_t units, unsigned cents = 0) {
        return RecordAmounts::make(BalCreate(kBalPositive, units, cents));
    }
    // A new fixture object is built for each test, so both initialisers run before the test body
    // can replace a hook.
    std::function<bool()> saved = Customer::confirmZeroLimit;
    std::function<bool()> savedVendor = Vendor::confirmZeroLimit;
};

TEST_F(NameKindsTest, CustomersAndJobsByKindAndTheirNames) {
    const int16_t plain = addName(QStringLiteral("Baker"), 0);
    const int16_t parent = addName(QStringLiteral("Carver"), 0);
    // A job has the same type 0 as a customer; only the parent's record number and a level above 0
    // set it apart.
    const int16_t job = addName(QStringLiteral("Kitchen"), 0, [&](Name& n) {
        n.parent = parent;
        n.subLevel = 1;
    });
    const int16_t vendor = addName(QStringLiteral("Dealer"), 1);
    ASSERT_TRUE(plain > 0 && parent > 0 && job > 0 && vendor > 0);

    struct Case {
        int16_t rec;
        // A new copy and a customer without jobs count as both. Carver has the job Kitchen, so it
        // is a customer but no longer its own job, and Kitchen itself is neither.
        bool customer, customerAndJob;
    } cases[] = {{0, true, true}, {plain, true, true}, {parent, true, false}, {job, false, false}};
    for (const Case& c : cases) {
        Customer* e = copyOf<Customer>(c.rec, 1);
        ASSERT_NE(e, nullptr) << c.rec;
        EXPECT_EQ(e->getIsCustomer(), c.customer) << c.rec;
        EXPECT_EQ(e->getIsCustomerAndJob(), c.customerAndJob) << c.rec;
    }

    // A job may share its name with a job of another customer; a customer not with a vendor.
    Customer* other = copyOf<Customer>(0, 1);
    // Kitchen already exists under Carver. Under Baker, which is found although typed in lower
    // case, the same name raises no code.
    other->name_()->name = QStringLiteral("Kitchen");
    other->setParentName(QStringLiteral("baker"));
    EXPECT_EQ(other->name_()->parent, plain);
    EXPECT_EQ(other->name_()->subLevel, 1);
    EXPECT_TRUE(codes(other).isEmpty());
    other->name_()->name = QStringLiteral("Dealer");
    // An unknown parent leaves the copy at the top level with parent 0. It is then checked as a
    // customer named Dealer and meets the vendor of that name.
    other->setParentName(QStringLiteral("nobody"));
    EXPECT_EQ(other->name_()->parent, 0);
    EXPECT_EQ(other->name_()->subLevel, 0);
    EXPECT_EQ(codes(other), QList<int>{-10978});
    other->setParentName(QString());
    EXPECT_EQ(other->name_()->parent, 0);
}

TEST_F(NameKindsTest, JobChecksRefuseDataOnTheParentDepthAndMovesUnderItself) {
    // The job status sits on the customer's own record. A first job under such a customer is
    // refused with -10485, since the parent still holds job data itself.
    const int16_t busy = addName(QStringLiteral("Busy"), 0, [](Name& n) { n.jobStatus = 2; });
    int16_t level = addName(QStringLiteral("L0"), 0);
    for (int l = 1; l <= 4; ++l)
        level = addName(QStringLiteral("L%1").arg(l), 0, [&](Name& n) {
            // The lambda refers to level itself, which still holds the previous record here: it is
            // assigned only after addName returns. So L1 goes under L0, L2 under L1, and level
            // ends as the record of L4.
            n.parent = level;
            n.subLevel = uint8_t(l);
        });
    // The second argument is the parent to look under: L1 is found as a job of L0, not at the top
    // level.
    const int16_t l1 = findName(QStringLiteral("L1"), findName(QStringLiteral("L0")));
    ASSERT_GT(l1, 0);

    Customer* first = copyOf<Customer>(0, 1);
    first->name_()->name = QStringLiteral("Job A");
    first->setParentName(QStringLiteral("Busy"));
    EXPECT_EQ(codes(first), QList<int>{-10485});
    // With a job there already, a second job is fine.
    addName(QStringLiteral("Job B"), 0, [&](Name& n) {
        n.parent = busy;
        n.subLevel = 1;
    });
    // Nothing on the copy has changed since the refusal. Only the store has, so validation has to
    // look at the parent's jobs anew on each call.
    EXPECT_TRUE(codes(first).isEmpty());

    // A parent is given as its full path from the top, with colons. L4 is at level 4, so a job
    // under it would be at level 5, which is one too deep.
    first->setParentName(QStringLiteral("L0:L1:L2:L3:L4"));
    EXPECT_EQ(first->name_()->parent, level);
    EXPECT_EQ(codes(first), QList<int>{-10489});

    Customer* moved = copyOf<Customer>(l1, 1);
    ASSERT_NE(moved, nullptr);
    // L2 lies under L1, so this move would make L1 its own ancestor.
    moved->setParentName(QStringLiteral("L0:L1:L2"));
    EXPECT_EQ(codes(moved), QList<int>{-10482});
}

TEST_F(NameKindsTest, CustomerFieldsByNameDatesRepAndBalances) {
    const int16_t net = addTerm(QStringLiteral("Net 21"));
    const int16_t rep =
        addName(QStringLiteral("Rhoda Rep"), 2, [](Name& n) { n.initials = QStringLiteral("RR"); });
    const int16_t top = addName(QStringLiteral("Top"), 0, [&](Name& n) {
        n.endingBal = money(100);
        n.rep = rep;
    });
    // A C++17 lambda cannot capture a structured binding, so amount is copied into a capture of
    // its own.
    for (auto [text, amount] : {std::pair{"J1", 20u}, std::pair{"J2", 30u}})
        addName(QString::fromLatin1(text), 0, [&, amount = amount](Name& n) {
            n.parent = top;
            n.subLevel = 1;
            n.endingBal = money(amount);
        });

    Customer* c = copyOf<Customer>(top, 1);
    ASSERT_NE(c, nullptr);
    // The customer's own 100.00 plus 20.00 and 30.00 from its two jobs.
    EXPECT_EQ(Money2NSString(c->endingHierarchicalBalance(), 0), QStringLiteral("150.00"));
    c->setTermsName(QStringLiteral("NET 21"));
    EXPECT_EQ(c->name_()->terms, net);
    // Terms are found whatever their case, but an unknown name clears a customer's terms to 0. A
    // vendor keeps its earlier terms in the same situation.
    c->setTermsName(QStringLiteral("Net 99"));
    EXPECT_EQ(c->name_()->terms, 0);
    EXPECT_EQ(c->getRepInitials(), QStringLiteral("RR"));
    c->setRepInitials(QStringLiteral("rr"));
    EXPECT_EQ(c->name_()->rep, rep);
    // A rep whose employee is gone shows none and the record keeps its field.
    c->name_()->rep = 9999;
    EXPECT_TRUE(c->getRepInitials().isEmpty());
    EXPECT_EQ(c->name_()->rep, 9999);

    // The last argument counts years from 1900, so 124 is 2024, just as 101 reads back as 2001 for
    // the hire date below.
    const DateType june(1, 6, 124);
    // The end date is taken through all its steps: an empty date on an empty field, a real date,
    // and an empty date that clears it again.
    c->setJobEnd(DateType());
    EXPECT_TRUE(c->name_()->jobEnd.IsZero());
    c->setJobEnd(june);
    EXPECT_TRUE(c->name_()->jobEnd == june);
    c->setJobEnd(DateType());
    EXPECT_TRUE(c->name_()->jobEnd.IsZero());

    // Merging a customer that has jobs is refused; a declined zero limit too.
    QVariantMap errors;
    // The two jobs J1 and J2 are the reason for the refusal. The map is read directly because
    // codes() would drop the merge entry.
    EXPECT_FALSE(c->isMergeCandidate(errors));
    EXPECT_EQ(errors.values().front().toInt(), -10379);
    c->name_()->creditLimit = money(0);
    Customer::confirmZeroLimit = [] { return false; };
    // A limit that is present but zero makes validation call the hook. Answering no gives 10201,
    // answering yes gives no code at all, and the rep number 9999 still on the record raises none
    // either.
    EXPECT_EQ(codes(c), QList<int>{10201});
    Customer::confirmZeroLimit = [] { return true; };
    EXPECT_TRUE(codes(c).isEmpty());
}

TEST_F(NameKindsTest, CopyingTheBillToOverAFilledShipToAsksFirst) {
    Customer* c = copyOf<Customer>(0, 1);
    ASSERT_NE(c, nullptr);
    c->name_()->addr = {QStringLiteral("Bill"), QStringLiteral("1 Main St"), {}, {}, {}};
    c->name_()->shipTo = {QStringLiteral("Dock 4"), {}, {}, {}, {}};
    int asked = 0;
    // The comma expression counts the question and then gives the answer: false leaves the ship-to
    // as it was, true lets the copy go ahead.
    EXPECT_FALSE(c->copyBillToToShipTo([&] { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c->name_()->shipTo[0], QStringLiteral("Dock 4"));
    EXPECT_TRUE(c->copyBillToToShipTo([&] { return ++asked, true; }));
    EXPECT_EQ(c->name_()->shipTo[1], QStringLiteral("1 Main St"));
}

TEST_F(NameKindsTest, VendorChecks) {
    const int16_t net = addTerm(QStringLiteral("Net 10"));
    Vendor* v = copyOf<Vendor>(0, 2);
    ASSERT_NE(v, nullptr);
    v->name_()->name = QStringLiteral("Supplier");
    // A vendor's opening balance is stored with its sign turned: 100.00 is kept as -100.00, and
    // the getter turns it back. Code reading the stored value must expect the negative amount.
    v->setOpeningBalance(BalCreate(kBalPositive, 100, 0));
    EXPECT_EQ(Money2NSString(v->storedOpeningBalance(), 0), QStringLiteral("-100.00"));
    EXPECT_EQ(Money2NSString(v->getOpeningBalance(), 0), QStringLiteral("100.00"));
    v->setTermsName(QStringLiteral("net 10"));
    // An unknown terms name leaves the vendor's terms as they were, while an unknown vendor type
    // below resets the type to 0.
    v->setTermsName(QStringLiteral("Net 77"));
    EXPECT_EQ(v->name_()->terms, net);
    v->name_()->nameType = 3;
    v->setVendorTypeName(QStringLiteral("No Such Type"));
    EXPECT_EQ(v->name_()->nameType, 0);

    // A zero limit is asked about; declined it is refused; an empty limit is fine.
    v->setCreditLimit(BalCreate(kBalPositive, 0, 0));
    Vendor::confirmZeroLimit = [] { return false; };
    EXPECT_EQ(codes(v), QList<int>{10101});
    Vendor::confirmZeroLimit = [] { return true; };
    EXPECT_TRUE(codes(v).isEmpty());
    // No value removes the limit altogether, so the getter returns an empty optional and not a
    // zero amount.
    v->setCreditLimit(std::nullopt);
    EXPECT_FALSE(v->getCreditLimit());

    // Taxpayer IDs and 1099 addresses.
    struct Case {
        const char* id;
        bool is1099;
        // An address that is wholly blank passes even for a 1099 vendor. Once it is partly filled,
        // a missing state gives -10598, a three-letter state -10597 and a street of 44 characters
        // -10595. The ID with nine equal digits is refused without the 1099 mark too.
        const char *city, *state, *zip, *street;
        QList<int> codes;
    } cases[] = {
        {"", false, "", "", "", "", {}},
        {"111-11-1111", false, "", "", "", "", {-10695}},
        {"12-3456789", true, "", "", "", "", {}},
        {"12-3456789", true, "Salem", "", "97301", "1 Main St", {-10598}},
        {"12-3456789", true, "Salem", "ORE", "97301", "1 Main St", {-10597}},
        {"12-3456789", true, "Salem", "OR", "97301", "1 Main St", {}},
        {"12-3456789",
         true,
         "Salem",
         "OR",
         "97301",
         "12345 Long Industrial Parkway Building Seven",
         {-10595}},
    };
    for (const Case& c : cases) {
        // One vendor copy serves all rows, so every field a row names is written each time; a
        // value left from the row before would change the codes. Only the first of the vendor's
        // addresses, index 0, is used.
        Name* n = v->name_();
        n->taxID = QString::fromLatin1(c.id);
        n->is1099Vendor = c.is1099;
        n->city[0] = QString::fromLatin1(c.city);
        n->region[0] = QString::fromLatin1(c.state);
        n->postalCode[0] = QString::fromLatin1(c.zip);
        n->street1[0] = QString::fromLatin1(c.street);
        EXPECT_EQ(codes(v), c.codes) << c.id << " / " << c.state << " / " << c.street;
    }
}

TEST_F(NameKindsTest, EmployeeNamesInitialsAndDates) {
    struct Join {
        // An empty part leaves no double space, and a middle name without a first name is dropped.
        // The period form cuts the middle name to its first letter, so Quincy becomes "Q."
        const char *first, *middle, *last, *plain, *period;
    } joins[] = {{"J", "", "Smith", "J Smith", "J Smith"},
                 {"", "Q", "Smith", "Smith", "Smith"},
                 {"John", "Quincy", "Smith", "John Quincy Smith", "John Q. Smith"}};
    for (const Join& j : joins) {
        const QString f = QString::fromLatin1(j.first), m = QString::fromLatin1(j.middle),
                      l = QString::fromLatin1(j.last);
        EXPECT_EQ(TFEmployee::joinFirst(f, m, l), QString::fromLatin1(j.plain));
        EXPECT_EQ(TFEmployee::joinFirstWithPeriod(f, m, l), QString::fromLatin1(j.period));
    }
    struct Unique {
        // Free initials come back unchanged. Taken ones lose their middle letter, JQS to JS, and
        // if that is taken too a number from 2 upward is added until one is free: with JS2 and JS3
        // gone the result is JS4. Case is ignored in the comparison but kept in the result.
        QSet<QString> taken;
        const char* initials;
        const char* expected;
    } unique[] = {{{"JQS"}, "JQS", "JS"},
                  {{"JQS"}, "jqs", "js"},
                  {{"JQS", "JS"}, "JQS", "JS2"},
                  {{"JQS", "JS", "JS2", "JS3"}, "JQS", "JS4"},
                  {{"AB"}, "CD", "CD"}};
    for (const Unique& u : unique)
        EXPECT_EQ(UniqueInitials(QString::fromLatin1(u.initials), u.taken), QString::fromLatin1(u.expected));

    TFEmployee* e = copyOf<TFEmployee>(0, 3);
    ASSERT_NE(e, nullptr);
    e->setHireDate(DateType(1, 1, 25)); // 1925 on an empty field: ignored
    EXPECT_TRUE(e->hireDate().IsZero());
    e->setHireDate(DateType(1, 3, 101));
    EXPECT_EQ(e->hireDate().GetFullYear(), 2001);
    e->setHireDate(DateType(1, 1, 25)); // clears a real date
    EXPECT_TRUE(e->hireDate().IsZero());

    // Initials are needed, fit their field and must be free among the employees.
    addName(QStringLiteral("Ann Other"), 2, [](Name& n) { n.initials = QStringLiteral("AO"); });
    // First, last and full name are all filled in, so the initials are the only thing left for
    // validation to refuse.
    Name* n = e->name_();
    n->first = QStringLiteral("Al");
    n->last = QStringLiteral("Orr");
    n->name = QStringLiteral("Al Orr");
    EXPECT_EQ(codes(e), QList<int>{-10890});
    // Ann Other already has AO, and the comparison ignores case.
    n->initials = QStringLiteral("ao");
    EXPECT_EQ(codes(e), QList<int>{-10880});
    n->initials = QStringLiteral("AORX"); // longer than Verify Data allows
    EXPECT_EQ(codes(e), QList<int>{-10891});
    n->initials = QStringLiteral("AOR");
    EXPECT_TRUE(codes(e).isEmpty());
}

TEST_F(NameKindsTest, RowsWithoutItemAmountOrLimitAreDroppedBeforeTheyAreStored) {
    TFPEmpType payroll;
    // The count says how many rows are in use, blank ones included. Here the second hourly row is
    // blank, so the count has to fall to 1.
    payroll.numHourlyPayItems = 2;
    payroll.hourlyPayItems[0].payItem = 5;
    payroll.hourlyPayItems[0].amount = DollarType(20, 0, true);
    payroll.numCustomPayItems = 3;
    payroll.customPayItems[1].payItem = 3;
    payroll.customPayItems[1].amount = DollarType(50, 0, true);
    payroll.customPayItems[2].limit = DollarType(100, 0, true); // a limit alone is kept
    DropBlankPayItemRows(payroll);
    EXPECT_EQ(payroll.numHourlyPayItems, 1);
    EXPECT_EQ(payroll.hourlyPayItems[0].payItem, 5);
    ASSERT_EQ(payroll.numCustomPayItems, 2);
    // Kept rows move up in their order: the row with item 3 goes from index 1 to 0 and the
    // limit-only row, whose item is 0, from 2 to 1.
    EXPECT_EQ(payroll.customPayItems[0].payItem, 3);
    EXPECT_EQ(payroll.customPayItems[1].payItem, 0);
    // The slot freed at the end is emptied as well, so no second copy of the limit stays behind
    // the count.
    EXPECT_EQ(payroll.customPayItems[2], TFEmpPayItem());
}

TEST_F(NameKindsTest, APaidEmployeeCannotBeMerged) {
    const int16_t checking = addAccount("Checking", 0);
    const int16_t wages = addAccount("Wages", 13);
    const int16_t paid =
        addName(QStringLiteral("Paid Person"), 2, [](Name& n) { n.initials = QStringLiteral("PP"); });
    addName(QStringLiteral("Unpaid Person"), 2, [](Name& n) { n.initials = QStringLiteral("UP"); });
    // A paycheck: its wage line carries a payroll item.
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    auto paycheck = NewTEditType();
    paycheck->view = paycheck->oldView = 20;
    TransType& t = *paycheck->newT;
    t.date = TransServices().newTransDate();
    // The count leaves out targs[0], the side of the account paid from. One target therefore gives
    // the two entries filled below, whose amounts of -500.00 and 500.00 cancel out.
    ASSERT_TRUE(t.SetTotTargets(1));
    t.targs[0].accnt = checking;
    t.targs[0].amount = BalCreate(kBalNegative, 500, 0);
    t.targs[0].name = paid;
    t.targs[0].memo = QStringLiteral("pay");
    t.targs[1].accnt = wages;
    t.targs[1].amount = BalCreate(kBalPositive, 500, 0);
    t.targs[1].payItem = 1;
    t.numAccntTargs = 1;
    paycheck->connection = c;
    ASSERT_GT(RecordTrans(*c, *paycheck, false), 0);
    TFEmployee* e = copyOf<TFEmployee>(paid, 3);
    ASSERT_NE(e, nullptr);
    // Taking the name of another employee is what would turn this edit into a merge.
    e->name_()->name = QStringLiteral("Unpaid Person");
    EXPECT_FALSE(e->isNameMergeable());
    QVariantMap errors;
    EXPECT_FALSE(e->isMergeCandidate(errors));
    EXPECT_EQ(errors.values().front().toInt(), -10378);

    // The same question for an employee without a paycheck is answered yes, so it is the pay that
    // blocks a merge and not the kind of name.
    TFEmployee* other = copyOf<TFEmployee>(findName(QStringLiteral("Unpaid Person")), 3);
    ASSERT_NE(other, nullptr);
    errors.clear();
    EXPECT_TRUE(other->isMergeCandidate(errors));
}

TEST_F(NameKindsTest, AnOtherNameMadeAnEmployeeIsSplitGivenInitialsAndAPayrollRecord) {
    // This employee takes JQS beforehand. Jane Quinn Smith would have the same initials, so she
    // gets JS.
    addName(QStringLiteral("Jo Q Smith"), 2, [](Name& n) { n.initials = QStringLiteral("JQS"); });
    const int16_t rec = addName(QStringLiteral("Jane Quinn Smith"), 3);
    TFPayee* p = copyOf<TFPayee>(rec, 4);
    ASSERT_NE(p, nullptr);
    p->setNameType(2);
    // The window is fetched again after the change of type, and the save goes through its
    // controller as it would for a user.
    NameEditWindow* w = windows().back();
    ASSERT_TRUE(w->controller()->save());
    const std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->type, 2);
    EXPECT_EQ(n->first, QStringLiteral("Jane"));
    EXPECT_EQ(n->mi, QStringLiteral("Q"));
    EXPECT_EQ(n->last, QStringLiteral("Smith"));
    EXPECT_EQ(n->initials, QStringLiteral("JS"));
    // A new connection sees only what was committed, so the payroll record is proved to be in the
    // store under the name's unchanged record number.
    std::unique_ptr<EdListConnection> fresh = EdListCurrentStore()->newEditConnection();
    TFPEmpType payroll;
    EXPECT_EQ(NameReadPayroll(fresh.get(), rec, payroll), kEmpDataFound);
}

// A name must have a value, no colon, and be unique across the four kinds (the code names the kind).
TEST_F(NameKindsTest, NameRulesRefuseBlankColonAndNamesOfAnotherKind) {
    ASSERT_GT(addName(QStringLiteral("Pat Worker"), 2, [](Name& n) { n.initials = QStringLiteral("PW"); }),
              0);
    ASSERT_GT(addName(QStringLiteral("Odd Jobs"), 3), 0);
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"", -10990}, {"   ", -10990}, {"Acme:East", -10995}, {"Pat Worker", -10977}, {"odd jobs", -10976}};
    // The checks run on a new vendor, so the employee and the other name are found across kinds:
    // -10977 stands for an employee and -10976 for an other name, next to -10978 for a vendor.
    // "odd jobs" also shows that case does not matter.
    Vendor* v = copyOf<Vendor>(0, 2);
    ASSERT_NE(v, nullptr);
    for (const auto& c : cases) {
        v->name_()->name = QString::fromLatin1(c.name);
        EXPECT_EQ(codes(v), QList<int>{c.code}) << c.name;
    }
    // The same words with a space in place of the colon pass, so the colon alone caused the
    // refusal.
    v->name_()->name = QStringLiteral("Acme East");
    EXPECT_TRUE(codes(v).isEmpty());
}

// A names list that uses record number 14500 takes no new name; its names are still edited.
TEST_F(NameKindsTest, AFullNamesListRefusesNewNamesOnly) {
    const int16_t existing = addName(QStringLiteral("Early Co"), 0);
    {
        // The row is put straight into the store, which allows the record number to be chosen;
        // addName only reports the number a name was given.
        store::Context& c = *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext();
        store::ObjectPtr o = c.insert(cNamesTableID);
        o->setValue(u"recNum", 14500);
        o->setValue(u"name", QStringLiteral("Last Slot"));
        o->setValue(u"type", 1);
        ASSERT_TRUE(c.save());
    }
    // The company is opened again so that the lists are read with the new row in them. The earlier
    // name is kept as a record number, which stays valid across this.
    ASSERT_TRUE(reopenWithDesktop());
    Customer* fresh = copyOf<Customer>(0, 1);
    ASSERT_NE(fresh, nullptr);
    fresh->name_()->name = QStringLiteral("New Co");
    EXPECT_TRUE(codes(fresh).contains(-11001));
    Customer* old = copyOf<Customer>(existing, 1);
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(codes(old).contains(-11001));
}

TEST_F(NameKindsTest, AnOtherNameMadeAVendorKeepsItsRecordNumberInTheVendorsView) {
    const int16_t rec = addName(QStringLiteral("Pat Hauler"), 3);
    TFPayee* p = copyOf<TFPayee>(rec, 4);
    ASSERT_NE(p, nullptr);
    p->setNameType(1);
    // The view follows the type at once, before anything is saved.
    EXPECT_EQ(p->getView(), 2);
    NameEditWindow* w = windows().back();
    ASSERT_TRUE(w->controller()->save());
    const std::optional<Name> n = stored(rec);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->type, 1);
    EXPECT_EQ(n->name, QStringLiteral("Pat Hauler"));
}

} // namespace

// Rules and values of the other entities: lines, time activities, vehicle trips, cards, users, templates
// and the preferences object with per-user values.

#include "RecordStoreFixture.h"

#include "core/base/UserDefaults.h"
#include "records/ListEntities.h"
#include "records/OtherEntities.h"
#include "store/StoreEnvironment.h"
#include "users/UsersMgr.h"

#include <functional>

using namespace recordtest;
using store::ObjectPtr;

namespace {

// Switches validation on for this suite. The unnamed namespace matters: another test source
// defines a class of the same name, and the two must not clash when linked together.
class ValidatingEnvironment : public store::StoreEnvironment {
public:
    store::TFCoreDataAccess* documentConnection() override { return nullptr; }
    bool userDefaultBool(const QString& key) override {
        return key == store::kShouldDoCoreDataValidationDefault;
    }
};

class OtherEntitiesTest : public RecordStoreTest {
protected:
    // Both sets of classes are registered before the connection is opened, because the tests cast
    // objects to the registered classes and also need accounts, items and names.
    void SetUp() override {
        RecordStoreTest::SetUp();
        OtherEntities::RegisterOtherEntityClasses();
        ListEntities::RegisterListEntityClasses();
        store::setStoreEnvironment(&env);
        conn = connection();
    }
    void TearDown() override {
        // Clears the registered address before the `env` member it points to is destroyed.
        store::setStoreEnvironment(nullptr);
        RecordStoreTest::TearDown();
    }
    // Leaves the object pending; nothing reaches the store until the next `saveCode`.
    ObjectPtr add(const QString& entity, int32_t recNum,
                  std::initializer_list<std::pair<const char16_t*, QVariant>> values) {
        ObjectPtr o = ctx().insert(entity);
        o->setValue(u"recNum", recNum);
        for (const auto& [k, v] : values)
            o->setValue(k, v);
        return o;
    }
    // Commits and returns 0 or the error's code. After a refusal it rolls back, since the rejected
    // object would otherwise stay pending and fail the next save too. Only the outer code is
    // returned, so refuse one object at a time to see the code of its rule.
    int saveCode() {
        const store::Error e = CommitPendingChanges(*conn);
        if (!e.isSet())
            return 0;
        ctx().rollback();
        return e.code;
    }
    ValidatingEnvironment env;
};

// Takes cents: 500 becomes 5.00.
QVariant money(qint64 cents) {
    return QVariant::fromValue(store::Decimal(cents, 2));
}

} // namespace

TEST_F(OtherEntitiesTest, TransactionLineRules) {
    ObjectPtr ar = add(cAccountsTableID, 1, {{u"name", QStringLiteral("AR")}, {u"type", 1}});
    ObjectPtr bank = add(cAccountsTableID, 2, {{u"name", QStringLiteral("Bank")}, {u"type", 0}});
    ObjectPtr part = add(cItemsTableID, 3, {{u"name", QStringLiteral("Part")}, {u"type", 3}});
    ObjectPtr kit =
        add(cItemsTableID, 4, {{u"name", QStringLiteral("Kit")}, {u"type", 7}, {u"isGroup", true}});
    ObjectPtr spare = add(cAccountsTableID, 8, {{u"name", QStringLiteral("Spare")}, {u"type", 0}});
    // The accounts and items are stored first, so the lines below refer to saved records and a
    // refusal can only come from the line itself.
    ASSERT_EQ(saveCode(), 0);
    struct Case {
        const char* what;
        std::function<void(store::Object&)> fill;
        int code;
    } cases[] = {
        {"no account, an amount and a plain item",
         [&](auto& l) {
             // A line with an amount needs an account unless its item is a group. The same 5.00 is
             // refused with the part and accepted with the kit.
             l.setValue(u"amount", money(500));
             l.setValue(u"itemMO", QVariant::fromValue(part));
         },
         6},
        {"no account, an amount and a group item",
         [&](auto& l) {
             l.setValue(u"amount", money(500));
             l.setValue(u"itemMO", QVariant::fromValue(kit));
         },
         0},
        {"no account and no amount", [&](auto&) {}, 0},
        {"a receivable line without a name, amount zero",
         [&](auto& l) {
             // A receivable account requires a name even when the amount is zero, while a bank
             // account does not.
             l.setValue(u"accntMO", QVariant::fromValue(ar));
             l.setValue(u"amount", money(0));
         },
         6},
        {"a bank line without a name",
         [&](auto& l) {
             l.setValue(u"accntMO", QVariant::fromValue(bank));
             l.setValue(u"amount", money(100));
         },
         0},
    };
    // Accepted lines stay stored, so each case takes a fresh record number.
    int n = 10;
    for (const Case& c : cases) {
        ObjectPtr line = add(cTargsTableID, n++, {});
        c.fill(*line);
        EXPECT_EQ(saveCode(), c.code) << c.what;
    }
    // A line whose account another connection deleted: 14 for the source line, 6 for any other.
    auto other = connection();
    // No line uses account 8 yet, so this delete is allowed. The first connection still holds
    // `spare`, and the lines added next point to a row that is gone.
    other->managedObjectContext()->deleteObject(byRecNum(*other, cAccountsTableID, 8));
    ASSERT_FALSE(CommitPendingChanges(*other).isSet());
    add(cTargsTableID, 30, {{u"accntMO", QVariant::fromValue(spare)}, {u"isSource", true}});
    EXPECT_EQ(saveCode(), 14);
    add(cTargsTableID, 31, {{u"accntMO", QVariant::fromValue(spare)}});
    EXPECT_EQ(saveCode(), 6);
    EXPECT_EQ(OtherEntities::ViewAsString(4), QStringLiteral("Invoice"));
    EXPECT_EQ(OtherEntities::ViewAsString(-1), QStringLiteral("RANGE_EXTENDER"));
    EXPECT_EQ(OtherEntities::ViewAsString(99), QStringLiteral("Unknown"));
}

TEST_F(OtherEntitiesTest, ActivitiesAndTripsNeedTheirReferences) {
    add(cNamesTableID, 5, {{u"name", QStringLiteral("Emp")}, {u"type", 2}});
    add(cVehiclesTableID, 1, {{u"vehicleName", QStringLiteral("Van")}});
    ASSERT_EQ(saveCode(), 0);
    add(cActivitiesTableID, 1, {{u"employee", 5}, {u"bits", 0}});
    EXPECT_EQ(saveCode(), 0); // not billable: the employee is enough
    // The value 2 in `bits` marks the activity billable, which makes the item and the job required
    // as well as the employee.
    add(cActivitiesTableID, 2, {{u"employee", 5}, {u"bits", 2}});
    EXPECT_EQ(saveCode(), 6); // billable without item and job
    // No name has number 9. A reference that is filled in but finds no record is refused like an
    // empty one.
    add(cActivitiesTableID, 3, {{u"employee", 9}});
    EXPECT_EQ(saveCode(), 6);
    add(cVehicleTripsTableID, 1, {{u"vehicle", 1}, {u"billingStatus", 1}});
    EXPECT_EQ(saveCode(), 0);
    // Status 2 asks for more than the vehicle; with status 1 the vehicle alone was enough.
    add(cVehicleTripsTableID, 2, {{u"vehicle", 1}, {u"billingStatus", 2}});
    EXPECT_EQ(saveCode(), 6);
}

TEST_F(OtherEntitiesTest, CardsKeepNoFullNumber) {
    ObjectPtr card = ctx().insert(QStringLiteral("TFCCInfo"));
    auto* cc = dynamic_cast<OtherEntities::TFCCInfoMO*>(card.get());
    ASSERT_TRUE(cc);
    // The setter keeps the last four digits and the card type and masks the rest, so the type has
    // to be worked out from the leading digits before they are dropped.
    cc->setCcNumber(QStringLiteral("4111 1111 1111 4242"));
    EXPECT_EQ(cc->ccNumber(), QStringLiteral("xxxx xxxx xxxx 4242"));
    EXPECT_EQ(cc->cardTypeAsString(), QStringLiteral("Visa"));
    // Goes through each property of the entity, so a property added later that holds the full
    // number would fail here too.
    for (const store::PropertyDesc& p : card->entity().properties)
        EXPECT_FALSE(card->value(p.name).toString().contains(QStringLiteral("1111"))) << p.name.toStdString();
    cc->setCcNumber(QStringLiteral("378"));
    // Three digits are too few for a last four, so that value stays unset, yet the leading digits
    // still give the type.
    EXPECT_FALSE(card->value(u"lastFour").isValid());
    EXPECT_EQ(cc->cardTypeAsString(), QStringLiteral("American Express"));
    EXPECT_EQ(OtherEntities::TypeOfCreditCard(QStringLiteral("5500 0000")), 2);
    EXPECT_EQ(OtherEntities::TypeOfCreditCard(QStringLiteral("6011")), 3);
    EXPECT_EQ(OtherEntities::TypeOfCreditCard(QStringLiteral("9")), 0);
}

TEST_F(OtherEntitiesTest, UsersTemplatesAndPreferences) {
    ObjectPtr u1 = ctx().insert(cUsersTableID);
    u1->setValue(u"userID", QStringLiteral("Ada"));
    // The identifier is already there on insert, before any save.
    EXPECT_FALSE(u1->value(u"userUUID").toString().isEmpty());
    ASSERT_EQ(saveCode(), 0);
    ObjectPtr u2 = ctx().insert(cUsersTableID);
    u2->setValue(u"userID", QStringLiteral("ADA"));
    // Commits directly because `saveCode` would drop the domain, and code 3 means something else
    // in the multi-user domain. The rollback therefore has to be done by hand. "ADA" collides with
    // "Ada" because case is ignored.
    const store::Error e = CommitPendingChanges(*conn);
    EXPECT_EQ(e.domain, store::kUserValidationDomain);
    EXPECT_EQ(e.code, 3);
    ctx().rollback();
    auto* user = dynamic_cast<OtherEntities::TFUserStoreMO*>(u1.get());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->currentRoleName(), QStringLiteral("Unassigned"));

    ObjectPtr t = ctx().insert(cFormTemplateTableID);
    t->setValue(u"templateType", 3);
    auto* tmpl = dynamic_cast<OtherEntities::FormTemplateMO*>(t.get());
    ASSERT_TRUE(tmpl);
    // The name comes from the number passed in, not from the template's own type: type 3 gives the
    // Sales Receipt folder below, while 5 and 54 name estimates.
    EXPECT_EQ(tmpl->templateNameForRecNum(5), QStringLiteral("Traditional Estimate"));
    EXPECT_EQ(tmpl->templateNameForRecNum(54), QStringLiteral("Color Estimate"));
    EXPECT_EQ(tmpl->subDirectoryName(), QStringLiteral("Formwright/Sales Receipt"));
    // Drops the unsaved template so that it can't take part in the next save.
    ctx().rollback();

    // Per-user values win for their user only and leave the object unchanged.
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    ObjectPtr p = ctx().insert(QStringLiteral("Preferences"));
    p->setValue(u"prLabelJobs", 1);
    p->setValue(u"prLabelInactive", 1);
    ASSERT_EQ(saveCode(), 0);
    auto* prefs = dynamic_cast<OtherEntities::PreferencesMO*>(p.get());
    ASSERT_TRUE(prefs);
    auto ada = std::make_shared<TFUserMO>();
    ada->userUUID = QStringLiteral("A-1");
    auto bob = std::make_shared<TFUserMO>();
    bob->userUUID = QStringLiteral("B-2");
    auto saved = UsersMgr::sharedInstance().currentUser();
    UsersMgr::sharedInstance().setCurrentUser(ada);
    // With no value of her own yet, the user sees the shared 1 from the object. After the override
    // she reads 0, while the second user still reads 1.
    EXPECT_EQ(prefs->valueForPreferencePropertyName(QStringLiteral("prLabelJobs")).toInt(), 1);
    prefs->setValueForPreferencePropertyName(0, QStringLiteral("prLabelJobs"));
    EXPECT_EQ(prefs->valueForPreferencePropertyName(QStringLiteral("prLabelJobs")).toInt(), 0);
    EXPECT_EQ(prefs->valueForPreferencePropertyName(QStringLiteral("prLabelInactive")).toInt(), 1);
    // The override is kept outside the object, so nothing is pending and no other user is
    // affected.
    EXPECT_FALSE(p->hasChanges());
    UsersMgr::sharedInstance().setCurrentUser(bob);
    EXPECT_EQ(prefs->valueForPreferencePropertyName(QStringLiteral("prLabelJobs")).toInt(), 1);
    UsersMgr::sharedInstance().setCurrentUser(saved);

    QImage logo(3, 3, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before it is used for comparison.
    logo.fill(Qt::blue);
    prefs->setCompanyLogo(logo);
    ASSERT_EQ(saveCode(), 0);
    // A second connection has to load the logo from the store and can't return the object still
    // held in memory.
    auto fresh = connection();
    auto found = fresh->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("Preferences")));
    ASSERT_EQ(found.size(), 1u);
    auto* back = dynamic_cast<OtherEntities::PreferencesMO*>(found.front().get());
    ASSERT_TRUE(back);
    // QImage equality also compares the pixel format, and the loaded picture may come back in
    // another one, so it is converted first.
    EXPECT_EQ(back->companyLogo().convertToFormat(QImage::Format_ARGB32), logo);
}

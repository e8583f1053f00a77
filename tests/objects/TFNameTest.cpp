/*
 * Checks how a TFName reads and rewrites the Name record inside the list entry it wraps. Most
 * tests fill a record, wrap it through the customer() helper, call one operation, then compare the
 * record's fields or the keys announced to an observer. The address tests cover two forms of the
 * same data, a block of five lines and separate street, city, region and postal code fields, and
 * which form wins when they disagree. The rest cover keyed access, composing and splitting names,
 * and static helpers that work on plain values and need no entry.
 */
#include "objects/TFName.h"

#include "records/AccountRecords.h"

#include <gtest/gtest.h>

using namespace objects;

namespace {

// The entry owns a heap copy of the record, so changing the caller's Name afterwards has no effect
// on it. Tests therefore read results, and make later changes, through nameItemPtr().
TFName customer(Name n = Name()) {
    return TFName(
        EdListItem::initWithEdListWithItem(ProxyClass::Customer, nullptr, std::make_unique<Name>(n)));
}

} // namespace

TEST(TFName, AddressesGoInAndOutAsFiveLines) {
    TFName name = customer();
    ASSERT_TRUE(name);
    QStringList seen;
    // The callback keeps only the Did phase, so each change is listed once. An empty first
    // argument lets keys of both address sets reach the same callback.
    auto token = name.entry()->observe({}, [&](Observable&, const QString& key, ChangePhase phase) {
        if (phase == ChangePhase::Did)
            seen << key;
    });
    const std::array<QString, 5> lines{"Acme", QString(45, u'x'), "Springfield, IL 62704", "", ""};
    name.setAddress(true, &lines);
    name.setAddress(false, &lines);
    std::array<QString, 5> out;
    name.getAddress(true, &out);
    EXPECT_EQ(out[0], "Acme");
    EXPECT_EQ(out[1], QString(41, u'x')); // a block line holds 41 bytes
    // A null array is the way to clear a block: all five lines come back empty.
    name.setAddress(false, nullptr);
    name.getAddress(false, &out);
    EXPECT_EQ(out, (std::array<QString, 5>{"", "", "", "", ""}));
    // The whole list is compared, so order and count matter: one key per setAddress call, with
    // clearing announced like any other write, and nothing added by getAddress.
    EXPECT_EQ(seen, (QStringList{"addressBlob", "shipToAddressBlob", "shipToAddressBlob"}));
}

// The block is split by what its lines hold: the line equal to the name is not taken as a street,
// "Austin, TX 78701" yields city, region and postal code, and the telephone line goes to the first
// empty one of tel1 and tel2. With tel1 "111" and tel2 empty, the number lands in tel2 and "111"
// stays.
TEST(TFName, AddressDetailsFillTheFieldsAndAFreeTelephone) {
    const struct {
        const char* tel1;
        const char* tel2;
        const char* wantTel1;
        const char* wantTel2;
    } cases[] = {
        {"", "", "555-123-4567", ""},
        {"111", "", "111", "555-123-4567"},
        {"111", "222", "111", "222"}, // no free field: the number is dropped
    };
    for (const auto& c : cases) {
        Name n;
        n.name = "Bob Jones";
        n.first = "Bob";
        n.last = "Jones";
        n.tel1 = c.tel1;
        n.tel2 = c.tel2;
        n.shipTo = {"Bob Jones", "1 Elm Rd", "Austin, TX 78701", "555-123-4567", ""};
        TFName name = customer(n);
        ASSERT_TRUE(name.processAddressDetail(false, false));
        // In the paired fields, index 0 belongs to the main address and index 1 to ship-to. The
        // first false passed above selects ship-to, hence the checks on index 1.
        const Name& r = *name.nameItemPtr();
        EXPECT_EQ(r.street1[1], "1 Elm Rd");
        EXPECT_EQ(r.street2[1], "");
        EXPECT_EQ(r.city[1], "Austin");
        EXPECT_EQ(r.region[1], "TX");
        EXPECT_EQ(r.postalCode[1], "78701");
        EXPECT_EQ(r.city[0], ""); // the other set is left alone
        EXPECT_EQ(r.tel1, c.wantTel1);
        EXPECT_EQ(r.tel2, c.wantTel2);
    }
}

// The mark decides the direction of copying for one address set. Marked, the fields are written
// into the block and the mark is cleared; unmarked, the block is parsed over the fields. Code that
// edits single fields must set the mark before makeAddressesConsistent(), or the edit is lost.
TEST(TFName, AMarkedSetIsComposedFromItsFieldsAndAnUnmarkedOneParsed) {
    Name n;
    n.name = "Acme";
    n.companyName = "Acme";
    n.addr = {"Acme", "1 Elm Rd", "Austin, TX 78701", "", ""};
    n.shipTo = {"Acme", "5 Pine Ave", "Reno, NV 89501", "", ""};
    // Fields written one by one after the block was parsed.
    n.street1[0] = "9 Oak St";
    n.city[0] = "Denver";
    n.region[0] = "CO";
    n.postalCode[0] = "80202";
    TFName name = customer(n);
    name.entry()->setRecomposeAddrBlobOnNextSave(true);
    name.makeAddressesConsistent();
    std::array<QString, 5> main;
    name.getAddress(true, &main);
    EXPECT_EQ(main, (std::array<QString, 5>{"Acme", "9 Oak St", "Denver, CO 80202", "", ""}));
    EXPECT_FALSE(name.entry()->recomposeAddrBlobOnNextSave()) << "composing clears the mark";
    EXPECT_EQ(name.nameItemPtr()->city[1], "Reno") << "the unmarked ship-to block is parsed";

    // Unmarked now, the next time the block wins over a field written since.
    name.nameItemPtr()->city[0] = "Boulder";
    // The block still holds "Denver, CO 80202" from the earlier compose, so parsing it replaces
    // "Boulder".
    name.makeAddressesConsistent();
    EXPECT_EQ(name.nameItemPtr()->city[0], "Denver");
    // A customer's ship-to mark is its own.
    name.nameItemPtr()->city[1] = "Sparks";
    name.entry()->setRecomposeShipToBlobOnNextSave(true);
    name.makeAddressesConsistent();
    name.getAddress(false, &main);
    // Only the city was edited; "NV 89501" comes from the fields that the first call parsed out of
    // the ship-to block.
    EXPECT_EQ(main[2], "Sparks, NV 89501");
    EXPECT_FALSE(name.entry()->recomposeShipToBlobOnNextSave());
}

TEST(TFName, BlocksSplitAtNewLinesOrReturnsAndJoinBySet) {
    const struct {
        const char* text;
        bool main;
        std::array<const char*, 5> stored;
    } cases[] = {
        // The main block closes up empty lines and drops a sixth filled one; ship-to keeps them in place.
        {"A\n\nB\nC\nD\nE\nF", true, {"A", "B", "C", "D", "E"}},
        {"A\n\nB\nC\nD\nE\nF", false, {"A", "", "B", "C", "D"}},
        {"A\rB\rC", true, {"A", "B", "C", "", ""}},
        // Both separators: the split with more parts wins.
        {"A\rB\rC\nD", true, {"A", "B", "C\nD", "", ""}},
        {"A\nB\nC\rD", false, {"A", "B", "C\rD", "", ""}},
        {"", true, {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        Name n;
        // Every line starts filled, so a short text also proves that the lines it doesn't reach
        // are emptied.
        n.addr = {"x", "x", "x", "x", "x"};
        n.shipTo = n.addr;
        // Only one separator is used per text. "A\rB\rC\nD" gives three parts at returns and two
        // at newlines, so returns win and the newline stays inside the third line.
        TFName::setAddressBlobOf(n, c.main, QString::fromUtf8(c.text));
        const std::array<QString, 5>& block = c.main ? n.addr : n.shipTo;
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(block[i], QString::fromUtf8(c.stored[i])) << c.text << " line " << i;
    }
    Name n;
    n.addr = {"A", "", "C", "", ""};
    n.shipTo = n.addr;
    // Joining treats empty lines the other way round from splitting: main keeps the inner gap and
    // drops only the trailing empties, while ship-to skips every empty line. A ship-to block with
    // a gap therefore loses it when its joined text is written back.
    EXPECT_EQ(TFName::addressBlobOf(n, true), "A\n\nC");
    EXPECT_EQ(TFName::addressBlobOf(n, false), "A\nC");
    EXPECT_EQ(TFName::keyValue(n, "shipToAddressBlob"), QVariant("A\nC"));
}

TEST(TFName, StreetKeepsTheLastFourLinesAndTellsTheSingleLines) {
    Name n;
    // Six lines go into four fields, so "1" and "2" are dropped and street1 starts at "3".
    TFName::setStreetOf(n, true, "1\n2\n3\n4\n5\n6");
    EXPECT_EQ((QStringList{n.street1[0], n.street2[0], n.street3[0], n.street4[0]}),
              (QStringList{"3", "4", "5", "6"}));
    EXPECT_EQ(TFName::streetOf(n, true), "3\n4\n5\n6");
    // An invalid variant and one holding a null string must both clear all four street fields.
    for (const QVariant& none : {QVariant(), QVariant(QString())}) {
        TFName name = customer(n);
        QStringList seen;
        auto token = name.entry()->observe({}, [&](Observable&, const QString& key, ChangePhase phase) {
            if (phase == ChangePhase::Did)
                seen << key;
        });
        ASSERT_TRUE(name.setValueForKey("street", none));
        const Name& r = *name.nameItemPtr();
        EXPECT_EQ((QStringList{r.street1[0], r.street2[0], r.street3[0], r.street4[0]}),
                  (QStringList{"", "", "", ""}));
        // "street" is derived from the four fields, so a write has to announce the combined key as
        // well as the single ones.
        EXPECT_TRUE(seen.contains("street4") && seen.contains("street"));
    }
}

// Text keys store "" for none, the notes what they get; identifiers read none while empty; the manager's
// stored values answer the same keys.
TEST(TFName, KeysReadAndWriteTheRecord) {
    TFName name = customer();
    ASSERT_TRUE(name.setValueForKey("firstName", QVariant()));
    EXPECT_TRUE(name.nameItemPtr()->first.isEmpty());
    // isEmpty() is true for a null string too, so this second check is what shows that "" was
    // stored.
    EXPECT_FALSE(name.nameItemPtr()->first.isNull());
    EXPECT_TRUE(name.setValueForKey("shipToCity", "Austin"));
    EXPECT_EQ(name.nameItemPtr()->city[1], "Austin");
    EXPECT_TRUE(name.setValueForKey("note", QVariant()));
    EXPECT_TRUE(name.nameItemPtr()->notes.isNull());
    EXPECT_FALSE(name.setValueForKey("noSuchKey", "x"));
    EXPECT_FALSE(name.entry()->valueForKey("nameUUID").isValid());
    // Written straight to the field, without a key setter; the entry still sees it because it
    // reads the record at the time of the call.
    name.nameItemPtr()->nameUUID = "N-1";
    EXPECT_EQ(name.entry()->valueForKey("nameUUID"), QVariant("N-1"));
    EXPECT_EQ(name.entry()->valueForKey("shipToCity"), QVariant("Austin"));

    // This entry has stored values under their own names instead of a Name record. Reading must
    // translate the key, as "telephone1" to "tel1", and "street" must skip the empty first line,
    // giving "Suite 2" with no leading newline.
    EdListItemPtr stored = EdListItem::initWithAnItemID(ProxyClass::Vendor, 4);
    stored->setFEdListItemPtr(
        EdListItemRecord{0, {{"tel1", "555"}, {"street20", "Suite 2"}, {"addressUUID0", ""}}});
    EXPECT_EQ(stored->valueForKey("telephone1"), QVariant("555"));
    EXPECT_EQ(stored->valueForKey("street"), QVariant("Suite 2"));
    EXPECT_FALSE(stored->valueForKey("address1UUID").isValid());
}

TEST(TFName, NamePartsComposeNameAndInitials) {
    Name n;
    n.first = "John";
    n.last = "Smith";
    TFName name = customer(n);
    QStringList seen;
    auto token = name.entry()->observe({}, [&](Observable&, const QString& key, ChangePhase phase) {
        if (phase == ChangePhase::Did)
            seen << key;
    });
    name.recomposeNameAndInitials();
    EXPECT_EQ(name.nameItemPtr()->name, "John Smith");
    EXPECT_EQ(name.nameItemPtr()->initials, "JS");
    EXPECT_TRUE(seen.contains("fullNameForDisplay") && seen.contains("initials"));
    QString initials;
    // An empty part leaves no stray space in the name and no gap in the initials.
    EXPECT_EQ(TFName::composedName("", "Q", "Smith", &initials), "Q Smith");
    EXPECT_EQ(initials, "QS");
    name.nameItemPtr()->name = "Mary Ann Jones";
    name.adaptName();
    EXPECT_EQ(name.nameItemPtr()->first, "Mary");
    EXPECT_EQ(name.nameItemPtr()->last, "Jones");
    // The expected name is built from whatever middle part adaptName() stored, so this checks that
    // name and parts agree, not how "Ann" is kept.
    EXPECT_EQ(name.nameItemPtr()->name, TFName::composedName("Mary", name.nameItemPtr()->mi, "Jones"));

    // A taken "ABC" first loses its middle letter; if that is no help, or there is none, a number
    // from 2 is added. With "AC" and "AC2" to "AC8" all taken, plain "AC" comes back, so callers
    // can't assume the result is unused.
    const struct {
        const char* initials;
        QSet<QString> taken;
        const char* unique;
    } cases[] = {
        {"ABC", {}, "ABC"},
        {"ABC", {"ABC"}, "AC"},
        {"AB", {"AB"}, "AB2"},
        {"ABC", {"ABC", "AC", "AC2", "AC3", "AC4", "AC5", "AC6", "AC7", "AC8"}, "AC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFName::uniqueInitialsFor(c.initials, c.taken), c.unique) << c.initials;
}

TEST(TFName, KindsViewsAndWords) {
    // The result depends on both inputs: view 4 becomes 2 for type 1 but 3 for type 2.
    const struct { int16_t view, type, want; } views[] = {{4, 1, 2}, {1, 3, 1}, {4, 2, 3}, {2, 0, 1}};
    for (const auto& v : views)
        EXPECT_EQ(TFName::viewAfterTypeChange(v.view, v.type), v.want) << v.view << "->" << v.type;

    Name n;
    // The name matches the company despite different case and an extra word. An empty company must
    // be handled separately, since an empty string is a prefix of any name.
    n.name = "acme supply";
    n.companyName = "Acme";
    EXPECT_TRUE(customer(n).nameDisplayedAsCompany());
    n.companyName = "";
    EXPECT_FALSE(customer(n).nameDisplayedAsCompany());
    n.companyName = "Acme";
    // The same record gives a different answer here, so the entry's class counts as well as the
    // fields.
    TFName employee(
        EdListItem::initWithEdListWithItem(ProxyClass::TFEmployee, nullptr, std::make_unique<Name>(n)));
    EXPECT_FALSE(employee.nameDisplayedAsCompany());
    EXPECT_EQ(employee.nameTypeString(), "Employee");
    n.parent = 3;
    EXPECT_EQ(customer(n).nameTypeString(), "Job");

    EXPECT_FALSE(TFName::hasTheNewString(std::nullopt, std::nullopt));
    EXPECT_TRUE(TFName::hasTheNewString(QString("a"), std::nullopt));
    // A difference in case alone does not count as a new string.
    EXPECT_FALSE(TFName::hasTheNewString(QString("Main St"), QString("MAIN ST")));
    EXPECT_TRUE(TFName::hasTheNewString(QString("Main St"), QString("Elm St")));
}

TEST(TFName, DroppedCardNamesAndSyncKeys) {
    QSet<QString> names;
    // Captures the set by reference, so each name added below is seen by the next call; that is
    // what moves the suffix from none to 2 and then 3.
    auto taken = [&](const QString& t) { return names.contains(t); };
    EXPECT_EQ(TFName::synthesizedDisplayedName("John", "Smith", "", kPersonLastNameFirst, taken),
              "Smith, John");
    names << "Smith, John";
    EXPECT_EQ(TFName::synthesizedDisplayedName("John", "Smith", "", kPersonLastNameFirst, taken),
              "Smith, John 2");
    names << "Smith, John 2";
    EXPECT_EQ(TFName::synthesizedDisplayedName("John", "Smith", "", kPersonLastNameFirst, taken),
              "Smith, John 3");
    EXPECT_EQ(TFName::synthesizedDisplayedName("John", "Smith", "", 0, taken), "John Smith");
    EXPECT_EQ(TFName::synthesizedDisplayedName("", "Smith", "", kPersonLastNameFirst, taken), "Smith");
    EXPECT_EQ(TFName::synthesizedDisplayedName("John", "Smith", "Acme", kPersonShowAsCompany, taken), "Acme");
    // With no personal name, the company is used even without the company flag.
    EXPECT_EQ(TFName::synthesizedDisplayedName("", "", "Acme", 0, taken), "Acme");

    EXPECT_EQ(TFName::contactSyncKeyForLocalKey("middleInitial"), "middle name");
    EXPECT_EQ(TFName::localKeyForContactSyncKey("title"), "salutation");
    EXPECT_EQ(TFName::addressSyncKeyForLocalKey("zip"), "postal code");
    // The same sync key leads to a different local key per address set: "postal code" is "zip" for
    // main and "shipToZip" for ship-to. A key outside the table asked for gives an empty string.
    EXPECT_EQ(TFName::localKeyForShipToAddressSyncKey("postal code"), "shipToZip");
    EXPECT_EQ(TFName::localKeyForAddressSyncKey("street"), "street");
    EXPECT_TRUE(TFName::shipToAddressSyncKeyForLocalKey("zip").isEmpty());
    EXPECT_TRUE(TFName::contactSyncKeyForLocalKey("city").isEmpty());
}

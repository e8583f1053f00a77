#include "objects/TFName.h"

#include "records/AccountRecords.h"

#include <gtest/gtest.h>

using namespace objects;

namespace {

TFName customer(Name n = Name()) {
    return TFName(
        EdListItem::initWithEdListWithItem(ProxyClass::Customer, nullptr, std::make_unique<Name>(n)));
}

} // namespace

TEST(TFName, AddressesGoInAndOutAsFiveLines) {
    TFName name = customer();
    ASSERT_TRUE(name);
    QStringList seen;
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
    name.setAddress(false, nullptr);
    name.getAddress(false, &out);
    EXPECT_EQ(out, (std::array<QString, 5>{"", "", "", "", ""}));
    EXPECT_EQ(seen, (QStringList{"addressBlob", "shipToAddressBlob", "shipToAddressBlob"}));
}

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

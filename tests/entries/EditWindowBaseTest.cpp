// The parts of the address details record as its window sets them (bounded at character boundaries,
// the first empty line ends the address, every set marks a change), and the order in which save errors
// are listed.

#include "entries/EdListItemEditWindow.h"
#include "entries/EditAddressDetail.h"
#include "records/AccountRecords.h"

#include <gtest/gtest.h>

using namespace entries;

namespace {

TEST(EditAddressDetailTest, AddressLinesRoundTrip) {
    struct Case {
        const char* what;
        QString set;
        QString back;
    };
    const Case cases[] = {
        {"two lines", QStringLiteral("12 Main St\nSuite 4"), QStringLiteral("12 Main St\nSuite 4")},
        {"seven lines keep five", QStringLiteral("1\n2\n3\n4\n5\n6\n7"), QStringLiteral("1\n2\n3\n4\n5")},
        {"an empty line 2 ends the text", QStringLiteral("1\n\n3"), QStringLiteral("1")},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        objects::AddressDetailType d;
        d.Clear();
        EditAddressDetail edit(&d);
        edit.setAddress(c.set);
        EXPECT_EQ(edit.getAddress(), c.back) << c.what;
        EXPECT_TRUE(edit.changed()) << c.what;
    }
}

TEST(EditAddressDetailTest, PartsAreCutToTheirBuffersAtCharacterBoundaries) {
    objects::AddressDetailType d;
    d.Clear();
    EditAddressDetail edit(&d);
    edit.setCity(QString(60, u'a'));
    EXPECT_EQ(edit.getCity(), QString(50, u'a'));
    // 49 one-byte letters and a two-byte one: the last does not fit into the 50 bytes left.
    edit.setCity(QString(49, u'a') + QStringLiteral("é"));
    EXPECT_EQ(edit.getCity(), QString(49, u'a'));
    edit.setZip(QStringLiteral("123456789012345678901234"));
    EXPECT_EQ(edit.getZip(), QStringLiteral("12345678901234567890"));
    edit.setAddress(QString(40, u'b') + QStringLiteral("éé"));
    EXPECT_EQ(edit.getAddress(), QString(40, u'b'));
}

// The details applied to a name write its block again; a state the table does not know keeps its text.
TEST(EditAddressDetailTest, AppliedDetailsRecomposeTheBlockWithATypedState) {
    Name record;
    objects::AddressDetailType d;
    d.Clear();
    EditAddressDetail edit(&d);
    edit.setAddress(QStringLiteral("1 Castle Way"));
    edit.setCity(QStringLiteral("Strelsau"));
    edit.setState(QStringLiteral("Ruritania"));
    edit.setZip(QStringLiteral("4410"));
    ApplyNameAddressDetail(record, 0, d);
    EXPECT_EQ(record.addr[0], QStringLiteral("1 Castle Way"));
    EXPECT_EQ(record.addr[1], QStringLiteral("Strelsau, Ruritania 4410"));
    EXPECT_EQ(record.region[0], QStringLiteral("Ruritania"));
}

TEST(EditAddressDetailTest, EverySetMarksTheRecordChangedEvenWithTheSameValue) {
    objects::AddressDetailType d;
    d.Clear();
    EditAddressDetail edit(&d);
    edit.setCountry(QStringLiteral("US"));
    d.changed = 0;
    edit.setCountry(QStringLiteral("US"));
    EXPECT_TRUE(edit.changed());
    d.changed = 0;
    edit.setShowDetails(false);
    EXPECT_TRUE(edit.changed());
    d.changed = 0;
    edit.setNote(QString());
    EXPECT_TRUE(edit.changed());
}

TEST(EditWindowBaseTest, ErrorsAreListedByCodeLowestFirst) {
    QVariantMap errors;
    errors.insert(QStringLiteral("ten"), -10);
    errors.insert(QStringLiteral("twenty"), -20);
    errors.insert(kMergeCandidateKey, 7);
    EXPECT_EQ(JoinErrorsByCode(errors), QStringLiteral("twenty\nten"));
}

} // namespace

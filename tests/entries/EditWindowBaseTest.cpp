// The parts of the address details record as its window sets them (bounded at character boundaries,
// the first empty line ends the address, every set marks a change), and the order in which save errors
// are listed; the custom-field definitions' limits and questions.

#include "core/base/UserDefaults.h"
#include "entries/DefineCustomFields.h"
#include "entries/EdListItemEditWindow.h"
#include "entries/EditAddressDetail.h"
#include "records/AccountRecords.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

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

TEST(DefineCustomFieldsTest, AllFullShutsEmptyLabelsAndRenamingAFieldInUseAsksFirst) {
    QTemporaryDir dir;
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    CustNameFieldMap loaded;
    for (int i = 0; i < kCustomFieldsPerKind; ++i)
        loaded[size_t(i)] = {QStringLiteral("F%1").arg(i), 1, 1, 1};
    loaded[7].label = QStringLiteral("Spare"); // no kind uses it
    std::vector<CustomFieldMessage> asked;
    int answer = 2;
    DefineCustomFieldsModel m(loaded, [&](const CustomFieldMessage& message) {
        asked.push_back(message);
        return CustomFieldAnswer{answer, false};
    });
    // Every kind full: only the labelled rows keep an open label.
    EXPECT_FALSE(m.rows()[8].labelEnabled);
    EXPECT_TRUE(m.rows()[7].labelEnabled);
    EXPECT_TRUE(m.rows()[0].labelEnabled);
    EXPECT_FALSE(m.rows()[8].kindEnabled[0]);
    EXPECT_TRUE(asked.empty());

    // A field in use: Cancel keeps its label, OK renames it.
    m.setLabel(0, QStringLiteral("Region"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].context, QStringLiteral("ChangingAlert"));
    EXPECT_EQ(m.rows()[0].label, QStringLiteral("F0"));
    EXPECT_FALSE(m.changed());
    answer = 1;
    m.setLabel(0, QStringLiteral("Region"));
    EXPECT_EQ(m.rows()[0].label, QStringLiteral("Region"));
    EXPECT_TRUE(m.changed());
    // A field no kind uses is renamed without a word.
    asked.clear();
    m.setLabel(7, QStringLiteral("Other"));
    EXPECT_TRUE(asked.empty());
    // A freed slot opens the empty labels again.
    m.setKind(0, 0, false);
    EXPECT_TRUE(m.rows()[8].labelEnabled);
    EXPECT_TRUE(m.rows()[8].kindEnabled[0]);
    EXPECT_FALSE(m.rows()[8].kindEnabled[1]);
    UserDefaults::standardUserDefaults().setStorageFile(QString());
}

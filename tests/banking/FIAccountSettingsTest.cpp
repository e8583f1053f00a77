// The online-banking settings records: new and copied settings, and the next free record number in a
// company file.

#include "banking/FIAccountSettingsStore.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/CoreDataSimpleDocument.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Null and empty strings mean different things in these records. The user fields of new settings
// are empty but not null, while bankBID stays null until an institution is set.
TEST(FIAccountSettingsTest, NewAndCopiedSettings) {
    const FIAccountSettings fresh = banking::NewFIAccountSettings();
    EXPECT_TRUE(!fresh.accountUserID.isNull() && fresh.accountUserID.isEmpty());
    EXPECT_TRUE(!fresh.clientUID.isNull() && !fresh.myLastUUID.isNull() && !fresh.accountUserPass.isNull());
    EXPECT_TRUE(fresh.bankBID.isNull());
    EXPECT_EQ(fresh.recNum, 0);

    FIAccountSettings settings = fresh;
    settings.accountUserID = QStringLiteral("jdoe");
    settings.accountUserPass = QStringLiteral("secret");
    settings.bankBID = QStringLiteral("10100");
    settings.bankOrg = QStringLiteral("Harbor & Pine");
    settings.recNum = 4;
    settings.requestTRNUID = QStringLiteral("REQ-1");
    // The copy takes the sign-on data and even the record number, but not requestTRNUID, which
    // comes back null.
    const FIAccountSettings copy = banking::CopyFIAccountSettings(&settings);
    EXPECT_EQ(copy.accountUserID, QStringLiteral("jdoe"));
    EXPECT_EQ(copy.accountUserPass, QStringLiteral("secret"));
    EXPECT_EQ(copy.bankOrg, QStringLiteral("Harbor & Pine"));
    EXPECT_EQ(copy.recNum, 4);
    EXPECT_TRUE(copy.requestTRNUID.isNull());
    // A null source is allowed and gives a record without an institution.
    EXPECT_TRUE(banking::CopyFIAccountSettings(nullptr).bankBID.isNull());
}

// The next number is the highest plus one. After 1, 7 and 2 it is 8: neither the count plus one
// (4), nor the last plus one (3), nor the first gap (3).
TEST(FIAccountSettingsTest, TheNextRecordNumberFollowsTheHighest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    store::Error error;
    auto s = store::Store::open(dir.filePath(QStringLiteral("settings.tf")),
                                store::CoreDataSimpleDocument::currentModel(), {}, &error);
    ASSERT_TRUE(s);
    store::TFCoreDataAccessHelper connection(std::make_unique<store::Context>(s), true, true);
    // With no settings stored the numbering starts at 1; 0 is what new settings carry before they
    // get a number.
    EXPECT_EQ(banking::NextAvailFIAccountRecNum(connection), 1);
    for (const int32_t recNum : {1, 7, 2}) {
        FIAccountSettings settings = banking::NewFIAccountSettings();
        settings.recNum = recNum;
        settings.bankBID = QStringLiteral("10100");
        // The write must report one record; otherwise the number checked at the end would rest on
        // missing rows.
        ASSERT_EQ(DBWriteRecordObject(connection, cFiAccountSettingsTableID, uint32_t(recNum), settings,
                                      QStringLiteral("recNum")),
                  1);
    }
    EXPECT_EQ(banking::NextAvailFIAccountRecNum(connection), 8);
}

} // namespace

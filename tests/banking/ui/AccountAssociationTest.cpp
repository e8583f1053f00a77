// A company account paired with an online account through the download session, in the program as it
// runs: the account takes the institution, number, type, method and settings record, the accounts list
// follows the commit, and the session then finds the account for its statements.

#include "../../support/ProgramCompany.h"

#include "banking/TFDownloadSession.h"
#include "records/RecordEntity.h"
#include "store/Context.h"

namespace {

using programtest::turn;

class AccountAssociationTest : public programtest::ProgramCompanyBase {};

TEST_F(AccountAssociationTest, TheAccountOfThatNameIsSetUpThroughTheList) {
    const int16_t checking = addAccount("Checking", kAccntBank);
    const int16_t other = addAccount("Checking 2", kAccntBank);
    ASSERT_GT(checking, 0);
    ASSERT_GT(other, 0);
    std::unique_ptr<TFDownloadSession> session =
        TFDownloadSession::downloadSessionWithBID(QStringLiteral("30300"), QStringLiteral("jdoe"));
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->associateAccountByName(QStringLiteral("checking"), QStringLiteral("555"),
                                                 QStringLiteral("CHECKING"), QStringLiteral("30300"),
                                                 QStringLiteral("Granite"), 2, 4, QStringLiteral("USD"),
                                                 QStringLiteral("jdoe"), QStringLiteral("011000015")))
        << "names are compared exactly";
    ASSERT_TRUE(session->associateAccountByName(QStringLiteral("Checking"), QStringLiteral("555"),
                                                QStringLiteral("CHECKING"), QStringLiteral("30300"),
                                                QStringLiteral("Granite"), 2, 4, QStringLiteral("USD"),
                                                QStringLiteral("jdoe"), QStringLiteral("011000015")));
    turn();

    auto fresh = std::make_shared<store::TFCoreDataAccessHelper>(
        std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store()), false, true);
    store::ObjectPtr account = store::TFCoreDataAccessHelper::moForTableID(cAccountsTableID, checking,
                                                                           *fresh->managedObjectContext());
    ASSERT_TRUE(account);
    EXPECT_EQ(account->value(u"fiBID").toString(), QStringLiteral("30300"));
    EXPECT_EQ(account->value(u"fiAccountNumber").toString(), QStringLiteral("555"));
    EXPECT_EQ(account->value(u"fiAccountType").toString(), QStringLiteral("CHECKING"));
    EXPECT_EQ(account->value(u"fiDownloadMethod").toInt(), 2);
    EXPECT_EQ(account->value(u"fiSettingsRecNum").toInt(), 4);
    EXPECT_TRUE(account->value(u"fiRoutingNumber").toString().isEmpty())
        << "the routing number is not stored";
    store::ObjectPtr untouched =
        store::TFCoreDataAccessHelper::moForTableID(cAccountsTableID, other, *fresh->managedObjectContext());
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->value(u"fiDownloadMethod").toInt(), 0);

    // The list took the change in, and the session finds the account for a checking statement.
    const Accnt* listed = gpAccntList()->Account(checking);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->fiBID, QStringLiteral("30300"));
    EXPECT_EQ(
        session->tfAccountName(QStringLiteral("30300"), QStringLiteral("CHECKING"), QStringLiteral("555")),
        QStringLiteral("Checking"));
    failShown();
}

} // namespace

// A report window's favourite: kept per user and company file in display-name order, and announced.

#include "reports/center/ReportFavorites.h"
#include "app/document/ReportMenus.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Shapes one report description. The overrideName is the display name that decides a favourite's
// place in the list, and reportID holds a name constant, not a number.
QVariantMap Description(const char* reportID, const char* name) {
    return {{QStringLiteral("reportID"), QString::fromLatin1(reportID)},
            {QStringLiteral("overrideName"), QString::fromLatin1(name)}};
}

class ReportFavoritesTest : public ::testing::Test {
protected:
    // Gives the test its own defaults file in a temporary directory, so stored favourites from
    // elsewhere cannot influence it. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    }
    // Runs before the members are destroyed, so the shared defaults stop using the file while its
    // directory still exists.
    void TearDown() override { UserDefaults::standardUserDefaults().setStorageFile(QString()); }
    FavoritesSource source() {
        FavoritesSource s;
        s.descriptions = [] {
            return QVariantMap{
                {QStringLiteral("DESC_ARAGING_SMRY"),
                 Description("STDREP_ARAGING_SMRY", "Accounts Receivable Aging")},
                {QStringLiteral("DESC_BS_STD"), Description("STDREP_BS_STD", "Balance Sheet")},
                {QStringLiteral("DESC_PNL_STD"), Description("STDREP_PANDL_STD", "Profit and Loss")},
            };
        };
        // This lambda and the next read the fixture's members at the time of the call. A test can
        // therefore switch company or user under an existing ReportFavorites, which must not
        // outlive the fixture.
        s.companyUUID = [this] { return company; };
        s.storeKey = [this] { return QStringLiteral("ReportFavoritesKey+") + user; };
        return s;
    }
    static int32_t number(const char* id) { return ReportIDOfDescription(QString::fromLatin1(id)); }

    QTemporaryDir dir;
    QString company = QStringLiteral("company-1"), user = QStringLiteral("user-1");
};

TEST_F(ReportFavoritesTest, FavouritesAreKeptInNameOrderPerUserAndCompanyFile) {
    ReportFavorites f(source());
    const int32_t aging = number("STDREP_ARAGING_SMRY"), sheet = number("STDREP_BS_STD"),
                  pnl = number("STDREP_PANDL_STD");
    // An unknown name would give -1. The same check would not suit pnl, whose number is 0.
    ASSERT_GT(aging, 0);
    // The three are added out of name order, so a list kept in order of insertion would fail the
    // comparison below.
    ASSERT_TRUE(f.setFavorite(pnl, true, nullptr));
    ASSERT_TRUE(f.setFavorite(aging, true, nullptr));
    ASSERT_TRUE(f.setFavorite(sheet, true, nullptr));
    EXPECT_EQ(f.favorites(),
              (QStringList{"FAVORITE:DESC_ARAGING_SMRY", "FAVORITE:DESC_BS_STD", "FAVORITE:DESC_PNL_STD"}));
    EXPECT_TRUE(f.isFavorite(sheet));

    // Another company file of the same user, and another user of the same file, see none of them.
    company = QStringLiteral("company-2");
    EXPECT_FALSE(f.isFavorite(sheet));
    company = QStringLiteral("company-1");
    user = QStringLiteral("user-2");
    EXPECT_FALSE(f.isFavorite(sheet));
    user = QStringLiteral("user-1");

    // Removing announces itself with the poster and the identifier.
    QString seen;
    const void* poster = nullptr;
    // The observer writes to locals through references, so it has to be removed before they go out
    // of scope.
    const auto token = NotificationCenter::defaultCenter().addObserver(NOTIFY_REPORT_REMOVE_FAVORITE,
                                                                       [&](const TFNotice& n) {
                                                                           FavoriteNotice(n, &seen, nullptr);
                                                                           poster = n.object.pointerValue();
                                                                       });
    // The fixture's address serves as the poster just so that it can be recognised in the notice.
    ASSERT_TRUE(f.setFavorite(sheet, false, this));
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(seen, QStringLiteral("FAVORITE:DESC_BS_STD"));
    EXPECT_EQ(poster, this);
    EXPECT_FALSE(f.isFavorite(sheet));
    // An identifier is FAVORITE: followed by the key of a description, and through that
    // description it leads back to the report number.
    EXPECT_EQ(f.reportNumberOf(QStringLiteral("FAVORITE:DESC_PNL_STD")), pnl);

    // A report without a description cannot be one; nothing changes.
    EXPECT_FALSE(f.setFavorite(9999, true, nullptr));
    EXPECT_EQ(f.favorites().size(), 2);
}

} // namespace

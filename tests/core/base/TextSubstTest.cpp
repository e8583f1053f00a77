/*
 * Checks numbered placeholder substitution and what goes with it: product and version texts, web
 * addresses and currency words. Patterns arrive through a localizer that AppServices holds, and
 * addresses leave through an opener set with SetURLOpener. Both are replaceable hooks that outlast
 * a test, so a test that installs one clears it before it ends. Failures to open a page are seen
 * as warning numbers gathered by WarningRecorder.
 */
#include "core/base/TextSubst.h"

#include <gtest/gtest.h>

#include "../TextFormsTestSupport.h"
#include "core/base/AppServices.h"

namespace {

TEST(TextSubstTest, Placeholders) {
    EXPECT_EQ(ParamString(QStringLiteral("Pay %1 to %2"), "10.00", "Smith"), "Pay 10.00 to Smith");
    EXPECT_EQ(ParamString(QStringLiteral("%2 before %1"), "a", "b"), "b before a");
    EXPECT_EQ(ParamString(QStringLiteral("100%% sure"), "x"), "100% sure");
    // A percent sign that starts no placeholder vanishes, while the space after it stays; %% is
    // the way to print one.
    EXPECT_EQ(ParamString(QStringLiteral("50% off"), "x"), "50 off");
    EXPECT_EQ(ParamString(QStringLiteral("Total: %3"), "x"), "Total: ");
    EXPECT_EQ(ParamString(QString(), "x", "y"), "");
    // %0 names no argument and gives nothing; %12 is read as %1 followed by a plain 2, since
    // placeholder numbers have one digit.
    EXPECT_EQ(ParamString(QStringLiteral("%0a%12"), "one", "two"), "aone2");
    EXPECT_EQ(ParamString(QStringLiteral("end %"), "x"), "end ");
    EXPECT_EQ(ParamString(QStringLiteral("%1"), static_cast<const char*>(nullptr)), "");
    // An inserted argument is not expanded again; UTF-8 passes through.
    EXPECT_EQ(ParamString(QStringLiteral("<%1>"), "%1 caf\xC3\xA9"), QString::fromUtf8("<%1 caf\xC3\xA9>"));
    EXPECT_EQ(ParamString(QStringLiteral("%9%1"), "1", "2", "3", "4", "5", "6", "7", "8", "9"), "91");
}

TEST(TextSubstTest, ProductTexts) {
    EXPECT_EQ(Util::GetApplicationVersionString(), "V13.0.3 R4");
    EXPECT_EQ(ComposeProductNameString(QStringLiteral("%1 %2 (%6)%7")), "Tallyfold 2012 (f7502)");
    EXPECT_EQ(versionStr(), "Version 13.0.3");
    EXPECT_EQ(releaseStr(), "Release R4");
    EXPECT_EQ(versionAndReleaseStr(), "V13.0.3 R4");
    EXPECT_STREQ(GetProductMarketingName(), "Tallyfold for Linux");
    EXPECT_EQ(UtilGetProdName(false, false), "Tallyfold 2012");
    // The swapped pattern for PLATFORM shows which argument goes where: the system name is %2 and
    // the product name %1.
    AppServices::setLocalizer([](const QString& key) {
        return key == "VERSION"    ? QStringLiteral("%1 / %2")
               : key == "PLATFORM" ? QStringLiteral("%2: %1")
                                   : key;
    });
    EXPECT_EQ(UtilGetProdName(false, true), "Tallyfold 2012 13.0.3 / Version 13.0.3");
    EXPECT_EQ(UtilGetProdName(true, false), "Macintosh: Tallyfold 2012");
    AppServices::setLocalizer({});
}

TEST(TextSubstTest, WebPageAddressesCarryEncodedParameters) {
    QList<QUrl> opened;
    bool answer = true;
    // The lambda refers to the locals opened and answer, so it must be uninstalled before they go
    // out of scope.
    SetURLOpener([&](const QUrl& url) {
        opened << url;
        return answer;
    });
    AppServices::setLocalizer([](const QString& key) {
        if (key == "helpPage")
            return QStringLiteral("https://help.example.com/find?q=%1&v=%2&x=%3");
        if (key == "plainPage")
            return QStringLiteral("https://example.com/a%20b");
        return key;
    });
    WarningRecorder warnings;
    EXPECT_TRUE(DoResourceBasedURL(QStringLiteral("plainPage")));
    EXPECT_TRUE(
        DoResourceBasedURL(QStringLiteral("helpPage"), QStringLiteral("a&b=c #1"), QStringLiteral("13.0")));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), "https://example.com/a%20b");
    // Encoding &, = and # keeps them from ending the value early. %3 has no argument here, so it
    // stays and its percent sign is encoded as %25.
    EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded).toStdString(),
              "https://help.example.com/find?q=a%26b%3Dc%20%231&v=13.0&x=%253");
    EXPECT_TRUE(warnings.take().empty());

    answer = false;
    EXPECT_FALSE(DoResourceBasedURL(QStringLiteral("helpPage")));
    EXPECT_FALSE(DoResourceBasedURL(QStringLiteral("no such page")));
    EXPECT_EQ(warnings.take(), (std::vector<int>{683, 683}));
    AppServices::setLocalizer({});
    SetURLOpener({});
}

TEST(TextSubstTest, CurrencyWordsAndClearedStates) {
    char buffer[64] = "junk";
    GetCurrencyString("$", false, 1, buffer, sizeof buffer);
    const QString dollar = QString::fromUtf8(buffer);
    EXPECT_EQ(dollar, GetIndNSString(10300, 7));
    GetCurrencyString("$", true, 1, buffer, sizeof buffer);
    EXPECT_EQ(QString::fromUtf8(buffer), GetIndNSString(10300, 8));
    GetCurrencyString("\xC2\xA3", true, 0, buffer, sizeof buffer);
    EXPECT_EQ(QString::fromUtf8(buffer), GetIndNSString(10300, 5));
    GetCurrencyString("\xC2\xA3", true, 1, buffer, sizeof buffer);
    EXPECT_EQ(QString::fromUtf8(buffer), GetIndNSString(10300, 2));
    GetSubCurrencyString("\xC2\xA3", false, 1, buffer, sizeof buffer);
    EXPECT_EQ(QString::fromUtf8(buffer), GetIndNSString(10300, 4));
    GetSubCurrencyString("$", true, 0, buffer, sizeof buffer);
    EXPECT_EQ(QString::fromUtf8(buffer), GetIndNSString(10300, 10));
    // The euro sign yields no words; the buffer still holds the previous ones, so the empty result
    // shows that it is cleared.
    GetCurrencyString("\xE2\x82\xAC", true, 0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    // Without this, two failed lookups that both give empty text would pass the first comparison
    // above.
    EXPECT_FALSE(dollar.isEmpty());

    const char* expected[] = {" ", "*", "X", " ", " "};
    for (int state = 0; state < 5; ++state) {
        // Room for one character and the terminator; the question marks would show a byte left
        // unwritten.
        char text[2] = {'?', '?'};
        FormatClearedString(text, state);
        EXPECT_STREQ(text, expected[state]);
    }
}

} // namespace

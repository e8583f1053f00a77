/*
 * Drives errors through the app delegate and the alert code, and checks the texts, buttons and
 * recovery that come out. A fixture swaps in a reader for help addresses, a hook that collects
 * opened pages and a scripted alert presenter, so no real alert or browser is involved. Tests
 * either ask the delegate for the altered error directly, or present it and look at what the
 * scripted alert showed and which option was carried out. The presenter, the defaults reader and
 * the flag for a presented error are global to the process, so set-up installs or clears them and
 * tear-down takes the first two out again.
 */
#include "app/document/ErrorPresentation.h"

#include "app/document/AppDelegate.h"
#include "core/base/AppServices.h"
#include "core/base/CollectionExt.h"
#include "core/base/MultiUserErrors.h"
#include "users/MultiUser.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Turns a char constant into a QString, so that error keys can index a QVariantMap and the table's
// plain literals can be compared with localized texts.
QString key(const char* k) {
    return QString::fromLatin1(k);
}

// Records what it was asked and answers a set value.
class RecordingAttempter : public ErrorRecoveryAttempter {
public:
    bool attemptRecoveryFromError(const TFError&, int optionIndex) override {
        // The index recorded here counts from 0, while the scripted alert's answers count buttons
        // from 1.
        asked.push_back(optionIndex);
        return answer;
    }
    std::vector<int> asked;
    bool answer = false;
};

class ErrorPresentation : public ::testing::Test {
protected:
    void SetUp() override {
        // Only two help pages have an address; every text key shows as itself.
        AppServices::setUserDefaultsReader([](const QString& k) -> QVariant {
            if (k == QLatin1String("tsHeldTooLongErrorMoreInfoURL"))
                return QStringLiteral("https://help.test/held");
            if (k == QLatin1String("tsCouldNotConnectErrorMoreInfoURL"))
                return QStringLiteral("https://help.test/connect");
            return {};
        });
        // The hook captures the fixture and stores the address instead of opening it. Returning
        // true reports the page as opened.
        delegate.hooks().openURL = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        // Reads the flag on each call, so a test can switch between shared and unshared without
        // installing the hook again.
        delegate.hooks().companyIsShared = [this] { return shared; };
        // The fixture's own presenter is a member, so the one it replaces is remembered and put
        // back before the member is destroyed.
        previous = SetAlertPresenter(&alerts);
        // The flag is static and would carry over from an earlier test, which would make the check
        // for a presented error pass without reason.
        TFDocumentController::clearErrorIsPresented();
    }
    void TearDown() override {
        SetAlertPresenter(previous);
        AppServices::setUserDefaultsReader({});
    }
    // Each error passes through localErrorForRemoteError before it is used. The map is moved, so
    // callers that reuse theirs hand in a copy through the by-value parameter.
    TFError error(const QString& domain, int64_t code, QVariantMap info = {}) {
        return TFError{ErrorDomain(domain), code, std::move(info)}.localErrorForRemoteError();
    }

    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    AlertPresenter* previous = nullptr;
    std::vector<QUrl> opened;
    bool shared = false;
};

TEST_F(ErrorPresentation, HeldTooLongOffersMoreInfoThatOpensItsPage) {
    const TFError shown = delegate.willPresentError(error(VeravorAvidaErrorDomain, 7));
    EXPECT_EQ(shown.localizedDescription(), QStringLiteral("tsServerDown"));
    EXPECT_EQ(shown.localizedRecoverySuggestion(), QStringLiteral("tsCloseFile"));
    EXPECT_EQ(shown.recoveryOptions(), QStringList({"OK", "More Info"}));

    // Answers are button numbers from 1, so 2 chooses More Info in the list OK, More Info.
    alerts.answer(2);
    EXPECT_TRUE(PresentError(error(VeravorAvidaErrorDomain, 7)));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].buttons, QStringList({"OK", "More Info"}));
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("tsServerDown"));
    EXPECT_EQ(alerts.shown[0].informativeText, QStringLiteral("tsCloseFile"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://help.test/held")));
    EXPECT_TRUE(TFDocumentController::errorIsPresented());

    // OK opens nothing.
    EXPECT_TRUE(PresentError(error(VeravorAvidaErrorDomain, 7)));
    // The count is still 1 from the first alert, so choosing OK counted as a recovery without
    // opening a second page.
    EXPECT_EQ(opened.size(), 1u);
}

// Codes 1 and 4 end on different pages although the same two addresses are available, so the
// fallback order depends on the code.
TEST_F(ErrorPresentation, HelpPagesFallBackInTheirOrderAndVersionErrorsHaveNone) {
    // A code whose page has no address takes the next page of the order that has one.
    EXPECT_EQ(delegate.willPresentError(error(VeravorAvidaErrorDomain, 1))
                  .userInfo.value(VeravorAvidaMoreInfoURLKey),
              QUrl(QStringLiteral("https://help.test/held")));
    EXPECT_EQ(delegate.willPresentError(error(VeravorAvidaErrorDomain, 4))
                  .userInfo.value(VeravorAvidaMoreInfoURLKey),
              QUrl(QStringLiteral("https://help.test/connect")));
    // These codes must get neither options nor an attempter, since an option without an attempter
    // would be a button that nothing handles.
    for (int code : {8, 9, 11, 12}) {
        const TFError shown = delegate.willPresentError(error(VeravorAvidaErrorDomain, code));
        EXPECT_TRUE(shown.recoveryOptions().isEmpty()) << code;
        EXPECT_FALSE(shown.recoveryAttempter()) << code;
    }
    EXPECT_EQ(delegate.willPresentError(error(VeravorAvidaErrorDomain, 8)).localizedRecoverySuggestion(),
              QStringLiteral("tsClientLowerVersionTxt"));
    alerts.answer(1);
    // With no recovery options the alert falls back to a single OK, and the result is false
    // because nothing was recovered.
    EXPECT_FALSE(PresentError(error(VeravorAvidaErrorDomain, 8)));
    EXPECT_EQ(alerts.shown.back().buttons, QStringList({"OK"}));
}

TEST_F(ErrorPresentation, EarlierOptionsAndAttempterAreKept) {
    auto earlier = std::make_shared<RecordingAttempter>();
    earlier->answer = true;
    QVariantMap info{
        {key(kNSLocalizedRecoveryOptionsErrorKey), QStringList({"Retry", "Close"})},
        {key(kNSRecoveryAttempterErrorKey), QVariant::fromValue(ErrorRecoveryAttempterPtr(earlier))}};
    const TFError shown = delegate.willPresentError(error(VeravorAvidaErrorDomain, 7, info));
    // More Info goes after the error's own options. Retry and Close therefore keep indexes 0 and
    // 1, the ones their attempter knows.
    EXPECT_EQ(shown.recoveryOptions(), QStringList({"Retry", "Close", "More Info"}));

    alerts.answer(2); // Close
    EXPECT_TRUE(PresentError(error(VeravorAvidaErrorDomain, 7, info)));
    EXPECT_EQ(alerts.shown.back().buttons, QStringList({"Retry", "Close", "More Info"}));
    // Button 2 became option index 1, which is handed to the earlier attempter unchanged. Its
    // answer of true is also what PresentError returned.
    EXPECT_EQ(earlier->asked, std::vector<int>({1}));
    EXPECT_TRUE(opened.empty());
    alerts.answer(3); // More Info goes to the page, not to the old attempter
    PresentError(error(VeravorAvidaErrorDomain, 7, info));
    // Button 3 is option index 2, one past the two earlier options, so the delegate handles it and
    // the earlier attempter's list stays at one entry.
    EXPECT_EQ(earlier->asked.size(), 1u);
    EXPECT_EQ(opened.size(), 1u);
    // Errors of other domains are not the delegate's to recover.
    EXPECT_FALSE(delegate.attemptRecoveryFromError(error(GeneralMUErrorDomain, 1), 0));
}

TEST_F(ErrorPresentation, TextsByDomainAndCode) {
    // The two conflicts differ in the second flag and the last map: the first has true and a
    // changed name, the second false and an empty map. That difference alone turns the conflict
    // texts into the delete texts for code 133020.
    MergeConflict changed{QStringLiteral("Customer"), false, true, {{"name", "A"}}, {{"name", "B"}}};
    MergeConflict gone{QStringLiteral("Customer"), false, false, {{"name", "A"}}, {}};
    const QString conflicts = key(kConflictListKey);
    struct Case {
        QString domain;
        int64_t code;
        QVariantMap info;
        bool shared;
        const char* description;
        const char* suggestion;
    };
    // Several codes appear twice with only the shared flag changed. Code 2, for example, gives the
    // name conflict texts when shared and the general error texts when not.
    const Case cases[] = {
        {VeravorAvidaMultiUserErrorDomain, 2, {}, true, "muNameConflictTitle", "muNameConflictText"},
        {VeravorAvidaMultiUserErrorDomain,
         14,
         {},
         true,
         "muSourceAccountDeletedTitle",
         "muSourceAccountDeletedText"},
        {VeravorAvidaMultiUserErrorDomain, 40, {}, true, "muConflictTitle", "muConflictText"},
        {VeravorAvidaMultiUserErrorDomain, 2, {}, false, "suGeneralErrorTitle", "suGeneralErrorText"},
        // Records deleted by another user: the delete texts, shared or not.
        {VeravorAvidaMultiUserErrorDomain, 8, {}, true, "muConflictDeleteTitle", "muConflictDeleteText"},
        {QStringLiteral("NSCocoaErrorDomain"), 1550, {}, true, "muConflictTitle", "muConflictText"},
        {QStringLiteral("NSCocoaErrorDomain"), 1570, {}, true, "muConflictTitle", "muConflictText"},
        {QStringLiteral("NSCocoaErrorDomain"), 1570, {}, false, "suGeneralErrorTitle", "suGeneralErrorText"},
        {QStringLiteral("NSCocoaErrorDomain"),
         133020,
         {{conflicts, QVariant::fromValue(MergeConflictList{changed})}},
         true,
         "muConflictTitle",
         "muConflictText"},
        {QStringLiteral("NSCocoaErrorDomain"),
         133020,
         {{conflicts, QVariant::fromValue(MergeConflictList{gone})}},
         true,
         "muConflictDeleteTitle",
         "muConflictDeleteText"},
        {QStringLiteral("NSCocoaErrorDomain"),
         133020,
         {{conflicts, QVariant::fromValue(MergeConflictList{gone})}},
         false,
         "suGeneralErrorTitle",
         "suGeneralErrorText"},
        {QStringLiteral("NSCocoaErrorDomain"),
         134100,
         {},
         false,
         "storeIncompatibleTitle",
         "storeIncompatibleText"},
        {UserValidationErrorDomain, 3, {}, false, "userNameInUseTitle", "userNameInUseText"},
        {UserValidationErrorDomain, 2, {}, false, "noAccessInMUTitle", "noAccessInMUText"},
        {UserValidationErrorDomain,
         1,
         {},
         false,
         "noAccessForCurrentUserTitle",
         "noAccessForCurrentUserText"},
        {GeneralMUErrorDomain, 77, {}, false, "noAccessInMUTitle", "noAccessInMUText"},
    };
    for (const Case& c : cases) {
        // Must be set before the delegate is asked, because the hook reads it during that call.
        shared = c.shared;
        const TFError shown = delegate.willPresentError(error(c.domain, c.code, c.info));
        // Only the texts may change. Domain and code have to survive, since callers can still tell
        // errors apart by them.
        EXPECT_EQ(shown.domain.text(), c.domain);
        EXPECT_EQ(shown.code, c.code);
        EXPECT_EQ(shown.localizedDescription(), key(c.description))
            << c.domain.toStdString() << " " << c.code;
        EXPECT_EQ(shown.localizedRecoverySuggestion(), key(c.suggestion))
            << c.domain.toStdString() << " " << c.code;
    }

    // Other errors are shown as they are; a code whose suggestion is unchanged keeps the error's own.
    const TFError plain =
        TFError::errorWithDescription(QStringLiteral("Disk full"), QStringLiteral("Free space."));
    EXPECT_EQ(delegate.willPresentError(plain).localizedDescription(), QStringLiteral("Disk full"));
    shared = true;
    const TFError payment = delegate.willPresentError(
        error(VeravorAvidaMultiUserErrorDomain, 11,
              {{key(kNSLocalizedRecoverySuggestionErrorKey), QStringLiteral("own")}}));
    // Code 11 replaces the title only, so the suggestion passed in the map comes through as it
    // was.
    EXPECT_EQ(payment.localizedDescription(), QStringLiteral("muPaymentDeletedTitle"));
    EXPECT_EQ(payment.localizedRecoverySuggestion(), QStringLiteral("own"));
}

TEST_F(ErrorPresentation, DocumentControllerRoutesThroughThePresentation) {
    // Enters through the document controller rather than the delegate. The replaced title in the
    // alert shows that the delegate's texts were applied on the way.
    TFDocumentController::presentError(error(QStringLiteral("NSCocoaErrorDomain"), 134100));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("storeIncompatibleTitle"));
    EXPECT_EQ(alerts.shown[0].buttons, QStringList({"OK"}));
}

} // namespace

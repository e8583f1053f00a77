/*
 * Turns an error into an alert and hands the user's choice to the error's recovery attempter.
 * PresentError passes the error through the document controller, the app delegate and, given a
 * window, its controller, each working on the result of the one before. The delegate chooses texts
 * by domain and code; for write-token errors with a help page it also adds an option and puts
 * itself in as attempter, keeping the earlier attempter under a key of its own. The answer then
 * comes back to the delegate, which opens the help page or passes the choice on to that earlier
 * attempter.
 */
#include "app/document/ErrorPresentation.h"

#include "app/document/AppDelegate.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/CollectionExt.h"
#include "core/base/Messages.h"
#include "core/base/MultiUserErrors.h"
#include "core/base/TextSubst.h"
#include "users/MultiUser.h"

#include <QUrl>

#include <array>

namespace {

QString loc(const QString& key) {
    return AppServices::localizedString(key);
}

struct TextKeys {
    const char* description;
    const char* suggestion; // nullptr: unchanged
};

// Codes 1 to 11 of the write token: texts and the key of the help page (nullptr: none).
struct TalkingStickRow {
    TextKeys texts;
    const char* moreInfo;
};
// The row index is the code minus one: code 4 reads row 3 and shows tsNoConnectFile. Rows must
// therefore stay in code order, and the range checks in willPresentError and
// updateVeravorAvidaErrorWithMoreInfo must stay within the table's length.
constexpr std::array<TalkingStickRow, 11> kTalkingStick = {{
    {{"tsServerDown", "tsCloseFile"}, "tsTimeOutErrorMoreInfoURL"},
    {{"tsServerDown", "tsCloseFile"}, "tsServerDownErrorMoreInfoURL"},
    {{"tsCommitError", "tsCommitErrorCloseFile"}, "tsCommitErrorMoreInfoURL"},
    {{"tsNoConnectFile", "tsTryConnectingAgain"}, "tsFileSyncErrorMoreInfoURL"},
    {{"tsClientProtocol", "tsClientProtocolCloseFile"}, "tsClientProtocolErrorMoreInfoURL"},
    {{"tsCommitError", "tsCommitErrorCloseFile"}, "tsOutOfDateErrorMoreInfoURL"},
    {{"tsServerDown", "tsCloseFile"}, "tsHeldTooLongErrorMoreInfoURL"},
    {{"tsClientWrongVersionTitle", "tsClientLowerVersionTxt"}, nullptr},
    {{"tsClientWrongVersionTitle", "tsClientHigherVersionTxt"}, nullptr},
    {{"tsNoConnectFile", "tsTryConnectingAgain"}, "tsCouldNotConnectErrorMoreInfoURL"},
    {{"muNoUsersTitle", "muNoUsersText"}, nullptr},
}};

// When a code's help page has no address, the next one of this order that has one is used.
constexpr std::array<const char*, 8> kMoreInfoFallBack = {
    "tsServerDownErrorMoreInfoURL", "tsTimeOutErrorMoreInfoURL",         "tsHeldTooLongErrorMoreInfoURL",
    "tsFileSyncErrorMoreInfoURL",   "tsCouldNotConnectErrorMoreInfoURL", "tsOutOfDateErrorMoreInfoURL",
    "tsCommitErrorMoreInfoURL",     "tsClientProtocolErrorMoreInfoURL",
};

// Codes without a case of their own, such as 1, 8 and 9, get the general conflict texts.
TextKeys mergeConflictKeys(int64_t code) {
    switch (code) {
    case 2:
        return {"muNameConflictTitle", "muNameConflictText"};
    case 3:
        return {"muInitialsConflictTitle", "muInitialsConflictText"};
    case 4:
        return {"muHasChildrenConflictTitle", "muHasChildrenConflictText"};
    case 5:
        return {"muDeleteObjInUseTitle", "muDeleteObjInUseText"};
    case 6:
        return {"muPropertyDeletedTitle", "muPropertyDeletedText"};
    case 7:
        return {"muNoParentConflictTitle", "muNoParentConflictText"};
    case 10:
        return {"muNoTemplateConflictTitle", "muNoTemplateConflictText"};
    case 11:
        return {"muPaymentDeletedTitle", nullptr};
    case 12:
        return {"muPoDeletedTitle", nullptr};
    case 13:
        return {"muAccountNumberConflictTitle", "muAccountNumberConflictText"};
    case 14:
        return {"muSourceAccountDeletedTitle", "muSourceAccountDeletedText"};
    default:
        return {"muConflictTitle", "muConflictText"};
    }
}

// The error with the texts of the keys; a rebuilt error keeps its domain and code.
TFError withTexts(const TFError& error, TextKeys keys) {
    TFError out = error;
    out.userInfo.insert(QString::fromLatin1(kNSLocalizedDescriptionKey),
                        loc(QString::fromLatin1(keys.description)));
    // Without a suggestion key the entry is left alone, so a suggestion the error already carries
    // stays beside the new description.
    if (keys.suggestion)
        out.userInfo.insert(QString::fromLatin1(kNSLocalizedRecoverySuggestionErrorKey),
                            loc(QString::fromLatin1(keys.suggestion)));
    return out;
}

// The codes that get the general texts when the company isn't shared. The incompatible-version
// code is not among them, so its storeIncompatibleTitle stays in both modes.
bool isStoreConflictCode(int64_t code) {
    return code == kMergeConflictErrorCode || code == kManagedObjectValidationErrorCode ||
           code == kValidationMissingMandatoryPropertyError;
}

// Help addresses are settings, with no built-in values.
QString helpAddress(const char* key) {
    // A setting made only of spaces is trimmed to empty and so counts as no address in the
    // fallback search.
    return AppServices::userDefault(QString::fromLatin1(key)).toString().trimmed();
}

// Lets the delegate act as the recovery attempter of an error. Errors share ownership of this
// object, but it holds the delegate by plain pointer, so the delegate must outlive the errors that
// carry it.
class DelegateAttempter : public ErrorRecoveryAttempter {
public:
    explicit DelegateAttempter(TFAppDelegate* delegate) : delegate_(delegate) {}
    bool attemptRecoveryFromError(const TFError& error, int optionIndex) override {
        return delegate_->attemptRecoveryFromError(error, optionIndex);
    }

private:
    TFAppDelegate* delegate_;
};

} // namespace

// Picks the texts in two passes: first by domain and code, then again for conflicts when no shared
// company is open. The branches are tried in order, so a delete error outside the write token's
// domain gets the delete texts before its own domain is looked at. An error that matches no branch
// comes back unchanged.
TFError TFAppDelegate::willPresentError(const TFError& error) {
    TFError out = error;
    if (error.domain.text() == VeravorAvidaErrorDomain) {
        // The check guards the table index: a code such as 0 or 12 keeps the texts it came with.
        if (error.code >= 1 && error.code <= 11)
            out = withTexts(error, kTalkingStick[std::size_t(error.code - 1)].texts);
        out = updateVeravorAvidaErrorWithMoreInfo(out);
    } else if (error.isMultiUserDeleteError()) {
        out = withTexts(error, {"muConflictDeleteTitle", "muConflictDeleteText"});
    } else if (error.domain == ErrorDomains::cocoa()) {
        if (error.code == kManagedObjectValidationErrorCode ||
            error.code == kValidationMissingMandatoryPropertyError)
            out = withTexts(error, {"muConflictTitle", "muConflictText"});
        else if (error.code == kMergeConflictErrorCode)
            out = error.hasDeletedTransactionConflict() || error.hasOnlyDeleteConflicts()
                      ? withTexts(error, {"muConflictDeleteTitle", "muConflictDeleteText"})
                      : withTexts(error, {"muConflictTitle", "muConflictText"});
        else if (error.code == kPersistentStoreIncompatibleVersionHashError)
            out = withTexts(error, {"storeIncompatibleTitle", "storeIncompatibleText"});
    } else if (error.domain.text() == VeravorAvidaMultiUserErrorDomain) {
        out = withTexts(error, mergeConflictKeys(error.code));
    } else if (error.domain.text() == UserValidationErrorDomain) {
        // Two codes have texts of their own; the rest of this domain falls to the last pair.
        out = error.code == kUserNameInUseError
                  ? withTexts(error, {"userNameInUseTitle", "userNameInUseText"})
              : error.code == kUserNotAllowedWhenSharedError
                  ? withTexts(error, {"noAccessInMUTitle", "noAccessInMUText"})
                  : withTexts(error, {"noAccessForCurrentUserTitle", "noAccessForCurrentUserText"});
    } else if (error.domain.text() == GeneralMUErrorDomain) {
        out = withTexts(error, {"noAccessInMUTitle", "noAccessInMUText"});
    }

    // The hook, when set, decides alone. Otherwise the current document does, and with neither the
    // company counts as not shared.
    bool shared = false;
    if (hooks_.companyIsShared)
        shared = hooks_.companyIsShared();
    else if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc())
        shared = doc->isMultiUser();
    // Must come after the choice above because it overwrites those texts: code 1570 first gets
    // muConflictTitle and ends with suGeneralErrorTitle when nothing is shared.
    if (!shared && (out.domain.text() == VeravorAvidaMultiUserErrorDomain ||
                    (out.domain == ErrorDomains::cocoa() && isStoreConflictCode(out.code))))
        out = withTexts(out, {"suGeneralErrorTitle", "suGeneralErrorText"});
    return out;
}

TFError TFAppDelegate::updateVeravorAvidaErrorWithMoreInfo(const TFError& error) {
    // Codes 8 and 9 have no help page in their rows and return here, as does code 11.
    if (error.code < 1 || error.code > 10 || !kTalkingStick[std::size_t(error.code - 1)].moreInfo)
        return error;
    const char* own = kTalkingStick[std::size_t(error.code - 1)].moreInfo;
    QString address = helpAddress(own);
    if (address.isEmpty()) {
        // The search starts behind the error's own key and doesn't wrap round. Code 1 without an
        // address tries tsHeldTooLongErrorMoreInfoURL next, not the server-down page that stands
        // before it; code 5 has the last key and so no fallback. Keys are compared by content,
        // since equal literals need not share an address.
        std::size_t start = 0;
        while (start < kMoreInfoFallBack.size() && qstrcmp(kMoreInfoFallBack[start], own) != 0)
            ++start;
        for (std::size_t i = start + 1; i < kMoreInfoFallBack.size() && address.isEmpty(); ++i)
            address = helpAddress(kMoreInfoFallBack[i]);
    }

    TFError out = error;
    // An attempter already on the error has to be saved before the insert below replaces it;
    // attemptRecoveryFromError needs it for the other options.
    const QString attempterKey = QString::fromLatin1(kNSRecoveryAttempterErrorKey);
    if (out.userInfo.contains(attempterKey))
        out.userInfo.insert(VeravorAvidaInitialRecoveryAttempterKey, out.userInfo.value(attempterKey));
    if (!recoveryAttempter_)
        recoveryAttempter_ = std::make_shared<DelegateAttempter>(this);
    out.userInfo.insert(attempterKey, QVariant::fromValue(ErrorRecoveryAttempterPtr(recoveryAttempter_)));
    QStringList options = error.recoveryOptions();
    // OK has to be added here, or More Info would become the first button. With it the list is OK,
    // More Info and the stored index is 1.
    if (options.isEmpty())
        options << loc(QStringLiteral("OK"));
    options << loc(QStringLiteral("More Info"));
    out.userInfo.insert(QString::fromLatin1(kNSLocalizedRecoveryOptionsErrorKey), options);
    out.userInfo.insert(VeravorAvidaMoreInfoURLRecoveryIndexKey, int(options.size() - 1));
    // Help addresses are settings: without one the option is there but opens nothing.
    if (!address.isEmpty())
        out.userInfo.insert(VeravorAvidaMoreInfoURLKey, QUrl(address));
    return out;
}

bool TFAppDelegate::attemptRecoveryFromError(const TFError& error, int optionIndex) {
    if (error.domain.text() != VeravorAvidaErrorDomain)
        return false;
    // The validity check matters because a missing index would convert to 0 and match the first
    // option.
    const QVariant moreInfo = error.userInfo.value(VeravorAvidaMoreInfoURLRecoveryIndexKey);
    if (moreInfo.isValid() && moreInfo.toInt() == optionIndex) {
        const QUrl url = error.userInfo.value(VeravorAvidaMoreInfoURLKey).toUrl();
        if (url.isValid() && !url.isEmpty())
            openURL(url);
        // Counts as dealt with even when there was no address to open.
        return true;
    }
    const auto earlier =
        error.userInfo.value(VeravorAvidaInitialRecoveryAttempterKey).value<ErrorRecoveryAttempterPtr>();
    if (earlier)
        return earlier->attemptRecoveryFromError(error, optionIndex);
    // With no earlier attempter, an option such as OK needs no further action.
    return true;
}

bool TFAppDelegate::openURL(const QUrl& url) {
    return hooks_.openURL ? hooks_.openURL(url) : OpenURL(url);
}

void TFAppDelegate::beep() {
    if (hooks_.beep)
        hooks_.beep();
}

bool PresentError(const TFError& error, TFWindowRef window) {
    TFError shown = TFDocumentController::willPresentError(error);
    if (TFAppDelegate* delegate = TFAppDelegate::getAppDelegate())
        shown = delegate->willPresentError(shown);
    if (window) {
        if (GlueWindowing* windowing = glueWindowing())
            if (WindowControllerInfo* controller = windowing->controllerOf(window))
                shown = controller->willPresentError(shown);
    }

    // Read from the changed error, as the options and the attempter may have been added on the way
    // here.
    QStringList options = shown.recoveryOptions();
    if (options.isEmpty())
        options << loc(QStringLiteral("OK"));
    TFStandardAlert alert(TFStandardAlert::kStop, shown.localizedDescription(),
                          shown.localizedRecoverySuggestion());
    alert.SetOKButtonString(options.value(0));
    if (options.size() > 1)
        alert.SetCancelButtonString(options.value(1));
    if (options.size() > 2)
        alert.SetOtherButtonString(options.value(2));
    alert.SetDefaultButton(1);
    if (window && AlertHandler::canBeSheeted(window))
        alert.SetSheetParent(window);
    const int button = alert.DoDialog();
    const ErrorRecoveryAttempterPtr attempter = shown.recoveryAttempter();
    // Without an attempter the choice has no effect, and a button below 1 would give a negative
    // option index.
    if (!attempter || button < 1)
        return false;
    // Buttons count from 1 and options from 0: button 2 is option 1, which is More Info when the
    // error came without options.
    return attempter->attemptRecoveryFromError(shown, button - 1);
}

TFError ErrorFromStoreError(const QString& domain, int code, const QVariantMap& userInfo) {
    return TFError{ErrorDomain(domain), code, userInfo}.localErrorForRemoteError();
}

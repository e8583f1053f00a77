/*
 * Routes the set-up assistant from pane to pane and supplies the checks, account choices and texts
 * its panes use. BankingSignupFlow keeps the current pane, the institution's ID and the connection
 * type; advance pushes the current pane, asks nextTabNumber for the following one and moves there,
 * and back pops the stack. The routing looks up currentBID in the directory, so a pane's choice
 * has to be saved before advance is called. The free functions hold no state, and those that ask
 * about pairing go through AccountPairing.
 */
#include "banking/BankingSignupFlow.h"

#include "banking/AccountPairing.h"
#include "banking/FidirModel.h"
#include "core/base/AppServices.h"
#include "lists/kinds/EdListAccnt.h"

#include <algorithm>

namespace banking {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

} // namespace

// ---- The stack

void SignupPaneStack::push(int pane) {
    // The index rises before the write, so slot 0 is never written and keeps its initial 0, the
    // institution pane. Pushing 0 and then 2 fills slots 1 and 2; once the index is 7, a further
    // push replaces slot 7.
    m_index = std::min(m_index + 1, int(m_steps.size()) - 1);
    m_steps[size_t(m_index)] = pane;
}

int SignupPaneStack::pop() {
    // Reads the slot at the index before lowering it. After pushes of 0 and 2 the pops give 2,
    // then 0, and from then on 0 again, because an empty stack reads slot 0.
    const int pane = m_steps[size_t(m_index)];
    m_index = std::max(m_index - 1, 0);
    return pane;
}

// ---- Routing

int BankingSignupFlow::startingPane(const QVariant& bankSetupState) {
    bool ok = false;
    // A missing key or a text that is no number leaves ok false, and a number outside 0 to 11 is
    // refused as well: "5" starts on pane 5, "12" on pane 0.
    const int pane = bankSetupState.toMap().value(QStringLiteral("currentTabNumber")).toString().toInt(&ok);
    return ok && pane >= 0 && pane < kSignupPaneCount ? pane : int(kSignupInstitution);
}

void BankingSignupFlow::saveConnection(bool webConnect) {
    currentConnectionType = webConnect ? 0 : 1;
    // The ID is replaced by the one the directory gives for the chosen method, so later lookups
    // with currentBID use that one.
    currentBID = webConnect ? m_directory->BIDforWC(currentBID) : m_directory->BIDforDC(currentBID);
}

bool BankingSignupFlow::needsSpecialLogin(const QString& bid) const {
    const FIBluePrint* bluePrint = m_directory->bluePrintForBid(bid);
    return bluePrint && bluePrint->clientLoginSameAsWeb == QLatin1String("N");
}

int BankingSignupFlow::tabAfterBankPicked(bool rowSelected) {
    if (currentTab == kSignupInstitution) {
        if (!rowSelected)
            return kSignupConnection;
        // A single location replaces currentBID; with none the institution's own ID stays. The
        // method checks below must come after this, since they have to ask about the ID finally
        // chosen.
        const std::vector<const FiDirRecord*> locations = m_directory->children(currentBID);
        if (locations.size() >= 2)
            return kSignupLocations;
        if (locations.size() == 1)
            currentBID = locations.front()->bid;
    } else if (currentTab != kSignupLocations) {
        return kSignupConnection;
    }
    const bool dc = m_directory->hasDC(currentBID);
    if (dc && m_directory->hasWC(currentBID))
        return kSignupConnection;
    // Web Connect is the fallback: it is also taken when the directory reports neither method.
    if (!dc)
        return kSignupWebConnect;
    return needsSpecialLogin(currentBID) ? kSignupPIN : kSignupContacted;
}

int BankingSignupFlow::nextTabNumber(const SignupChoices& choices) {
    const bool accountInfo = m_directory->hasAccountInfo(currentBID);
    switch (currentTab) {
    case kSignupInstitution:
    case kSignupLocations:
        return tabAfterBankPicked(choices.institutionRowSelected);
    case kSignupConnection:
        if (choices.webConnectChosen)
            return kSignupWebConnect;
        return needsSpecialLogin(currentBID) ? kSignupPIN : kSignupContacted;
    case kSignupSignIn:
        return accountInfo ? kSignupAccounts : kSignupDone;
    case kSignupAccounts:
        return kSignupDone;
    case kSignupManual:
        return kSignupSignIn;
    case kSignupContacted:
        if (choices.contactedTag != 0)
            return kSignupContact;
        return accountInfo ? kSignupSignIn : kSignupManual;
    case kSignupContact:
        // A nonzero PIN tag ends the set-up here only for an institution with a special login;
        // otherwise the contacted tag decides, and 0 leads back to picking an institution.
        if (needsSpecialLogin(currentBID) && choices.pinTag != 0)
            return kSignupFinish;
        return choices.contactedTag == 0 ? kSignupInstitution : kSignupFinish;
    case kSignupDone:
        return kSignupFinish;
    case kSignupWebConnect:
        return kSignupWebConnect;
    case kSignupError:
        return kSignupPIN;
    case kSignupPIN:
        if (choices.pinTag != 0)
            return kSignupContact;
        return accountInfo ? kSignupSignIn : kSignupManual;
    case kSignupFinish:
        return kSignupInstitution;
    default:
        return currentTab + 1;
    }
}

int BankingSignupFlow::advance(const SignupChoices& choices) {
    // Pushed even when the flow then finishes, so a later back returns to this same pane. The
    // stack holds pane numbers only: back restores neither currentBID nor the connection type.
    stack.push(currentTab);
    const int next = nextTabNumber(choices);
    if (next != kSignupFinish)
        currentTab = next;
    return next;
}

int BankingSignupFlow::back() {
    currentTab = stack.pop();
    return currentTab;
}

// ---- Checks and Next

std::optional<SignupCheckFailure> SignupCheckPasswords(const QString& password, const QString& confirmation) {
    // Two empty texts pass as equal; SignupSignInComplete is what demands that they are filled.
    if (password == confirmation)
        return std::nullopt;
    return SignupCheckFailure{loc("Password mismatch"),
                              loc("The passwords you entered do not match. Please reenter them.")};
}

std::optional<SignupCheckFailure> SignupCheckAccountPicks(const QStringList& picks) {
    // One real pick is enough, and "New..." counts as one, since only empty text and the "Select
    // an Account" placeholder are passed over.
    for (const QString& pick : picks)
        if (!pick.isEmpty() && pick != kSelectAnAccount)
            return std::nullopt;
    return SignupCheckFailure{loc("Please select a Tallyfold account"),
                              loc("Please select a Tallyfold account to set up before proceeding.")};
}

std::optional<SignupCheckFailure> SignupCheckManualAccount(const QString& number, const QString& bid,
                                                           const QString& ofxType) {
    if (!AccountPairing::isAccountAssociated(number, bid, ofxType))
        return std::nullopt;
    return SignupCheckFailure{
        loc("This Financial Institution account is already used by another Tallyfold account"),
        loc("Please set up a different financial institution account, or click Cancel to discontinue "
            "setup.")};
}

bool SignupSignInComplete(const QString& userID, const QString& password, const QString& confirmation) {
    return !userID.isEmpty() && !password.isEmpty() && !confirmation.isEmpty() && password == confirmation;
}

bool SignupManualComplete(const QString& accountNumber, const QString& routingNumber, int typeTag,
                          const QString& companyAccount) {
    // Only the lengths of the two numbers are tested. A card (tag 2) needs no routing number,
    // while a credit line (tag 3) does, and neither pop-up placeholder counts as a company
    // account.
    return accountNumber.size() >= 3 && (routingNumber.size() == 9 || typeTag == 2) &&
           !companyAccount.isEmpty() && companyAccount != kSelectAnAccount &&
           companyAccount != kNewAccountItem;
}

// ---- Accounts

QString SignupStringForAcctType(int tag) {
    switch (tag) {
    case 1:
        return QStringLiteral("SAVINGS");
    case 2:
        return QStringLiteral("CREDITCARD");
    case 3:
        return QStringLiteral("CREDITLINE");
    case 4:
        return QStringLiteral("MONEYMRKT");
    default:
        return QStringLiteral("CHECKING");
    }
}

std::optional<int16_t> SignupCompanyTypeForTag(int tag) {
    switch (tag) {
    case 0:
    case 1:
    case 4:
        return int16_t(kAccntBank);
    case 2:
        return int16_t(kAccntCreditCard);
    case 3:
        return int16_t(kAccntOtherCurrentLiab);
    // Unlike SignupStringForAcctType, which turns an unknown tag into CHECKING, this gives no
    // type, so the caller can tell.
    default:
        return std::nullopt;
    }
}

std::vector<OFXAccountsPtr> SignupAccountsToOffer(const std::vector<OFXAccountsPtr>& accounts,
                                                  const QString& bid) {
    std::vector<OFXAccountsPtr> kept;
    for (const OFXAccountsPtr& account : accounts) {
        if (!account)
            continue;
        const QString type = account->getAcctType();
        const QString number = account->accountNumber();
        if (AccountPairing::isAccountAssociated(number, bid, type))
            continue;
        // Compares with the accounts already kept, so the first of several with the same type and
        // number stays and the order of the list is preserved.
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const OFXAccountsPtr& other) {
            return other->getAcctType() == type && other->accountNumber() == number;
        });
        if (!repeated)
            kept.push_back(account);
    }
    return kept;
}

QString SignupDownloadAccountNumber(const OFXAccounts& account) {
    if (account.getAcctType().compare(QLatin1String("CREDITLINE"), Qt::CaseInsensitive) == 0)
        return account.bpAccountID.isEmpty() ? account.bankAccountID : account.bpAccountID;
    if (account.isCreditCardAccount())
        return account.ccAccountID;
    return account.bankAccountID;
}

// ---- Texts

QString SignupErrorPaneText(int code) {
    const QString first = loc("An error occurred when we tried to download your account transactions from "
                              "your financial institution to Tallyfold.");
    const QString again = loc("Click Back to try again now, or click Cancel to try downloading your "
                              "statement from the Downloaded Transaction window later.");
    if (code == 0)
        return first + QStringLiteral("\n\n") + again;
    return QStringList{first, loc("Important: Your account has been set up for online services."), again,
                       loc("If the problem persists, call Tallyfold support and provide the error message "
                           "number %1")
                           .arg(code)}
        .join(QStringLiteral("\n\n"));
}

QString SignupConnectionErrorTitle(int step) {
    return step == 500 || step == 600 ? loc("Tallyfold was unable to connect to the server")
                                      : loc("Connection Error");
}

QString SignupConnectionErrorText(int step, const std::optional<DCError>& error) {
    QString text;
    if (error && error->code != 0)
        text += AppServices::localizedString(QString::number(error->code)) + QStringLiteral("\r\n");
    if (error && error->message && !error->message->isEmpty())
        text += loc("The message from your bank was: ") + QStringLiteral("\r\n") + *error->message;
    // The step's general text is used only when the error gave neither a code nor a message; a
    // message with code 0 is still shown.
    if (!text.isEmpty())
        return text;
    switch (step) {
    case 100:
        return loc("We were unable to connect to Norvane to get information about your bank. Is your "
                   "internet connection working?");
    case 200:
        return loc("There was a problem contacting your bank. Is your internet connection working?");
    case 300:
        return loc("We could not log into your bank to get information on your accounts. Are you sure your "
                   "name and password are correct?");
    case 500:
    case 600:
        return loc("Please try and connect again later.");
    default:
        return {};
    }
}

} // namespace banking

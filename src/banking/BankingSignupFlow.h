#pragma once

// The online-banking set-up assistant without its window: which pane follows which for the institution
// and the choices made, the stack of panes visited that Back walks down, the checks before a pane is left,
// when Next may be pressed, the accounts of an institution's list still to offer, and the texts of the
// error pane and of the connection alerts.

#include "banking/DirectConnectController.h"
#include "banking/OFXModel.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

class FidirModel;

namespace banking {

// The panes, by number.
enum SignupPane : int {
    kSignupFinish = -1,
    kSignupInstitution = 0,
    kSignupLocations = 1,
    kSignupConnection = 2,
    kSignupSignIn = 3,
    kSignupAccounts = 4,
    kSignupManual = 5,
    kSignupContacted = 6,
    kSignupContact = 7,
    kSignupDone = 8,
    kSignupWebConnect = 9,
    kSignupError = 10,
    kSignupPIN = 11,
    kSignupPaneCount = 12
};

inline const QString kSelectAnAccount = QStringLiteral("Select an Account");
inline const QString kNewAccountItem = QStringLiteral("New...");

// The choices of the panes that the next pane depends on. The tags are the cells': 0 for "yes" (pane 6)
// and for "I have my PIN" (pane 11), anything else for the other cell.
struct SignupChoices {
    bool institutionRowSelected = false;
    bool webConnectChosen = false;
    int contactedTag = 0;
    int pinTag = 0;
};

// The panes visited: at most seven are kept; more overwrite the top one, and the bottom gives pane 0.
class SignupPaneStack {
public:
    void push(int pane);
    int pop();
    int depth() const { return m_index; }

private:
    std::array<int, 8> m_steps{};
    int m_index = 0;
};

// A check that failed before leaving a pane.
struct SignupCheckFailure {
    QString message;
    QString informativeText;
};

class BankingSignupFlow {
public:
    explicit BankingSignupFlow(const FidirModel& directory) : m_directory(&directory) {}
    // The directory read again after a refresh.
    void setDirectory(const FidirModel& directory) { m_directory = &directory; }

    // The pane a stored "BankSetupState" starts on: its "currentTabNumber" when that is a pane number.
    static int startingPane(const QVariant& bankSetupState);

    int currentTab = kSignupInstitution;
    QString currentBID;
    // 0 Web Connect, other Direct Connect.
    int currentConnectionType = 0;
    SignupPaneStack stack;

    // ---- Saving panes 0 to 2
    void saveInstitution(const QString& bid) { currentBID = bid; }
    void saveLocation(int tag) { currentBID = QString::number(tag); }
    void saveConnection(bool webConnect);

    // The pane after the current one, or -1 to finish. From panes 0 and 1 the chosen institution may be
    // replaced by its only location.
    int nextTabNumber(const SignupChoices& choices);
    // Pushes the current pane and moves on; the pane shown next, or -1 to finish (the pane then stays).
    int advance(const SignupChoices& choices);
    // Pops the pane to return to and shows it.
    int back();

    // The institution's blueprint says its sign-on differs from its web site's.
    bool needsSpecialLogin(const QString& bid) const;
    const FidirModel& directory() const { return *m_directory; }

private:
    int tabAfterBankPicked(bool rowSelected);
    const FidirModel* m_directory;
};

// ---- Checks and Next

// Pane 3: the password and its confirmation are equal.
std::optional<SignupCheckFailure> SignupCheckPasswords(const QString& password, const QString& confirmation);
// Pane 4: some row has a company account chosen.
std::optional<SignupCheckFailure> SignupCheckAccountPicks(const QStringList& picks);
// Pane 5: the account typed is not yet paired with a company account.
std::optional<SignupCheckFailure> SignupCheckManualAccount(const QString& number, const QString& bid,
                                                           const QString& ofxType);
bool SignupSignInComplete(const QString& userID, const QString& password, const QString& confirmation);
bool SignupManualComplete(const QString& accountNumber, const QString& routingNumber, int typeTag,
                          const QString& companyAccount);

// ---- Accounts

// The OFX type of a tag of the manual pane's type pop-up.
QString SignupStringForAcctType(int tag);
// The company account type the manual pane offers for a type tag; none for an unknown tag.
std::optional<int16_t> SignupCompanyTypeForTag(int tag);
// The institution's accounts not yet paired, each once (type and number).
std::vector<OFXAccountsPtr> SignupAccountsToOffer(const std::vector<OFXAccountsPtr>& accounts,
                                                  const QString& bid);
// The number an account is downloaded under.
QString SignupDownloadAccountNumber(const OFXAccounts& account);

// ---- Texts

// The error pane's text for an error code (0 for none).
QString SignupErrorPaneText(int code);
// The connection alert of a step (100 branding, 200 profile, 300 accounts, 500 and 600 statements).
QString SignupConnectionErrorTitle(int step);
QString SignupConnectionErrorText(int step, const std::optional<DCError>& error);

} // namespace banking

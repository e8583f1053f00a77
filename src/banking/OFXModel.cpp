/*
 * Maps, converts, checks and stores the parsed content of an OFX document. The key tables let the
 * mapping fill OFXRoot and the objects below it with texts; fixDates then derives dates and
 * amounts, postImportValidate refuses incomplete content with InvalidOFX, and
 * storeStatementUsingOnlineSessionObject hands the statements to a store. Validation needs the
 * converted amounts, so the date pass must come first. Most passes over the document walk
 * statements and not ccStatements, so credit card statements take part only after
 * combineCCandBankingArrays has moved them over. Status codes are read as numbers, with zero or
 * unreadable text meaning no error to statusResult.
 */
#include "banking/OFXModel.h"

#include "banking/FIProfile.h"
#include "banking/OFXInvestment.h"
#include "banking/OfxConvert.h"
#include "core/base/DebugLog.h"
#include "core/base/StringExt.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <mutex>

namespace OFXText {

// Reads a leading number and ignores what follows: " -12abc" gives -12, while null, empty or
// non-numeric text gives 0. No space is allowed between sign and digits.
int intValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Checked after each digit, so the long long never comes near its own limit. The result is
        // clamped: "99999999999" gives INT_MAX, and with a minus sign INT_MIN.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

// The length used for the size limits in this file, in place of the plain size().
qsizetype length(const QString& text) {
    return StringExt::lengthWithoutFakeAmpersandEntries(text);
}

} // namespace OFXText

namespace {

QString restored(const QString& text) {
    return OfxConvert::restoreStandardXMLEntities(text);
}

// Every refusal in this file goes through here, so a caller has one exception type to catch. Since
// it never returns, the code after a check can rely on the check having held.
[[noreturn]] void refuse(const char* reason) {
    throw InvalidOFX(QString::fromLatin1(reason));
}

template <class T>
using Keys = std::vector<KeyField<T>>;

} // namespace

// ---- Transactions ----

const std::vector<KeyField<OFXTransaction>>& OFXTransaction::keyTable() {
    using T = OFXTransaction;
    // The key "name" goes to name_, because name() is already the static class name. The dates and
    // the amount appear only as texts; their converted forms are set by fixDates.
    static const Keys<T> keys{TextKey("statusCode", &T::statusCode),
                              TextKey("severity", &T::severity),
                              TextKey("statusMessage", &T::statusMessage),
                              TextKey("type", &T::type),
                              TextKey("datePostedString", &T::datePostedString),
                              TextKey("dateUserString", &T::dateUserString),
                              TextKey("amountString", &T::amountString),
                              TextKey("fitid", &T::fitid),
                              TextKey("checkNum", &T::checkNum),
                              TextKey("reference", &T::reference),
                              TextKey("name", &T::name_),
                              TextKey("memo", &T::memo),
                              TextKey("bankID", &T::bankID),
                              TextKey("balance", &T::balance)};
    return keys;
}

std::optional<TFDecimal64> OFXTransaction::amountFromText(const QString& text) {
    // Digits are required on both sides of an optional point or comma, and only one such mark is
    // allowed. "12.50" and "-3,75" match; ".5", "12." and "1,234.50" do not and give no amount.
    static const QRegularExpression number(QStringLiteral("\\A[+-]?[0-9]+([.,][0-9]+)?\\z"));
    const QString trimmed = text.trimmed();
    if (text.isNull() || !number.match(trimmed).hasMatch())
        return std::nullopt;
    QString plain = trimmed;
    // A lone comma is read as the decimal mark, so "+12,50" becomes "12.50" once the plus sign is
    // gone too. The pattern let only ASCII through, so the Latin-1 conversion loses nothing.
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    if (plain.startsWith(QLatin1Char('+')))
        plain.remove(0, 1);
    return TFDecimal64(plain.toLatin1().constData());
}

void OFXTransaction::removeFakeXMLEntities() {
    // The fields are changed in place. The amount text is not in the list, as amountFromText
    // accepts only a sign, digits and one mark.
    for (QString* field :
         {&type, &datePostedString, &dateUserString, &checkNum, &fitid, &name_, &memo, &bankID, &reference})
        *field = restored(*field);
}

void OFXTransaction::fixDates() {
    datePosted = OFXRoot::ofxDateTypeToCalendarDate(datePostedString);
    // The user date falls back to the posted date when its text is null or empty, so both dates
    // are then equal.
    dateUser =
        OFXRoot::ofxDateTypeToCalendarDate(dateUserString.isEmpty() ? datePostedString : dateUserString);
    // Unreadable amount text does not throw here; it leaves the amount empty, and
    // postImportValidate refuses the line later.
    amount = amountFromText(amountString);
}

// Must run after fixDates, because it tests the converted amount; before that, each line would
// count as missing data. A null text is missing, an empty one is not, and an amount of zero is
// accepted. The size limits are inclusive: a check number of 12 characters passes, one of 13 is
// refused.
void OFXTransaction::postImportValidate() const {
    if (type.isNull() || datePostedString.isNull() || !amount || fitid.isNull())
        refuse("Missing transaction data");
    if (OFXText::length(checkNum) > 12 || OFXText::length(fitid) > 255 || OFXText::length(name_) > 36 ||
        OFXText::length(memo) > 255)
        refuse("Transaction data element size error");
}

std::optional<TFDecimal64> OFXTransaction::payment() const {
    TFDecimal64::Status status;
    if (amount && amount->GetInt64Value(status) < 0)
        return amount;
    return std::nullopt;
}

std::optional<TFDecimal64> OFXTransaction::deposit() const {
    TFDecimal64::Status status;
    if (amount && amount->GetInt64Value(status) > 0)
        return amount;
    return std::nullopt;
}

// ---- Statements ----

int OFXStatementBase::statusResult() const {
    // The statement's own code wins; after that the first line with a non-zero code decides. With
    // "0" on the statement and codes 0, 2000 and 2001 on its lines, the result is 2000.
    if (const int own = OFXText::intValue(statusCode))
        return own;
    for (const OFXTransactionPtr& line : transactions)
        if (const int code = line->statusResult())
            return code;
    return 0;
}

void OFXStatementBase::removeFakeXMLEntities() {
    for (const OFXTransactionPtr& line : transactions)
        line->removeFakeXMLEntities();
}

const std::vector<KeyField<OFXStatement>>& OFXStatement::keyTable() {
    // Built once, on the first call. The shared statement keys are all it needs, so none are added
    // here.
    static const Keys<OFXStatement> keys = [] {
        Keys<OFXStatement> k;
        addStatementKeys(k);
        return k;
    }();
    return keys;
}

// The lines convert their amounts in the same call, which the validation relies on.
void OFXStatement::fixDates() {
    ledgerDate = OFXRoot::ofxDateTypeToCalendarDate(ledgerDateString);
    for (const OFXTransactionPtr& line : transactions)
        line->fixDates();
}

void OFXStatement::postImportValidate() {
    // An error reply need not carry an account or a balance, so the checks below are skipped,
    // those of the lines included.
    if (OFXText::isError(statusCode))
        return;
    // Only null is refused; texts that were set but are empty get past this test.
    if (acctID.isNull() || ledgerDateString.isNull() || ledgerBalance.isNull())
        refuse("Missing account ID, ledger date string, or ledger balance");
    if (OFXText::length(bankID) > 9 || OFXText::length(acctID) > 22)
        refuse("Statement data element size error");
    static const QStringList types{QStringLiteral("CHECKING"), QStringLiteral("SAVINGS"),
                                   QStringLiteral("MONEYMRKT"), QStringLiteral("CREDITCARD"),
                                   QStringLiteral("CREDITLINE")};
    // The comparison is exact, so "checking" in small letters is refused. A null type passes here
    // and gets the default below; an empty one is not in the list and is refused.
    if (!acctTypeField.isNull() && !types.contains(acctTypeField))
        refuse("Invalid Account Type");
    DebugPrint(QStringLiteral("Number of transactions imported = %1\n").arg(transactions.size()));
    // Comes after the type check, so the default itself is not tested against the list. It is
    // virtual, which lets each statement class name its own.
    if (acctTypeField.isNull())
        acctTypeField = defaultAcctType();
    // One bad line throws out of the loop, and with it out of the validation of the whole
    // document.
    for (const OFXTransactionPtr& line : transactions)
        line->postImportValidate();
}

// ---- Accounts, balances, challenges ----

const std::vector<KeyField<OFXAccounts>>& OFXAccounts::keyTable() {
    using T = OFXAccounts;
    // The key "description" is stored in description_.
    static const Keys<T> keys{TextKey("bankID", &T::bankID),
                              TextKey("bankAccountID", &T::bankAccountID),
                              TextKey("ccAccountID", &T::ccAccountID),
                              TextKey("bpAccountID", &T::bpAccountID),
                              TextKey("invAccountID", &T::invAccountID),
                              TextKey("acctType", &T::acctType),
                              TextKey("status", &T::status),
                              TextKey("supportXDL", &T::supportXDL),
                              TextKey("xferSrc", &T::xferSrc),
                              TextKey("xferDest", &T::xferDest),
                              TextKey("description", &T::description_)};
    return keys;
}

// Ignores case, so "ira" and "IRA" both count. The list includes "NORMAL", the type an investment
// statement takes by default.
bool OFXAccounts::isInvestmentAccount(const QString& type) {
    static const QStringList types{QStringLiteral("NORMAL"), QStringLiteral("401K"), QStringLiteral("403B"),
                                   QStringLiteral("529"),    QStringLiteral("IRA"),  QStringLiteral("KEOGH"),
                                   QStringLiteral("OTHER"),  QStringLiteral("SEP"),  QStringLiteral("SIMPLE"),
                                   QStringLiteral("TRUST"),  QStringLiteral("UGMA")};
    return types.contains(type, Qt::CaseInsensitive);
}

// A card account reports "CREDITCARD" whatever its acctType holds.
QString OFXAccounts::getAcctType() const {
    return isCreditCardAccount() ? QStringLiteral("CREDITCARD") : acctType;
}

// Asked for "CREDITCARD", it tells whether this is a card account. Asked for another type, it
// tells whether this account is one of the three bank kinds: a CHECKING account asked for
// "SAVINGS" gives true.
bool OFXAccounts::isInSameGroup(const QString& type) const {
    if (type.compare(QLatin1String("CREDITCARD"), Qt::CaseInsensitive) == 0)
        return isCreditCardAccount();
    for (const char* bank : {"CHECKING", "SAVINGS", "MONEYMRKT"})
        if (acctType.compare(QLatin1String(bank), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The tests run in this order and the first that holds decides which number is returned. The bank
// account number is the fallback, so it may be null for an account that has none of these IDs.
QString OFXAccounts::accountNumber() const {
    if (isInvestmentAccount())
        return invAccountID;
    if (isBillPayAccount())
        return bpAccountID;
    if (isCreditCardAccount())
        return ccAccountID;
    return bankAccountID;
}

const std::vector<KeyField<OFXBalance>>& OFXBalance::keyTable() {
    using T = OFXBalance;
    // The first two keys name a setter as third argument, so their texts are restored as they
    // arrive and no later pass is needed for them.
    static const Keys<T> keys{
        TextKey("name", &T::balanceName, &T::setRestoredName),
        TextKey("balanceDescription", &T::balanceDescription, &T::setRestoredDescription),
        TextKey("balanceType", &T::balanceType),
        TextKey("value", &T::value),
        TextKey("dateAsOfString", &T::dateAsOfString),
        TextKey("currencyRate", &T::currencyRate),
        TextKey("currencySymbol", &T::currencySymbol)};
    return keys;
}

void OFXBalance::setRestoredName(const QString& text) {
    balanceName = restored(text);
}

void OFXBalance::setRestoredDescription(const QString& text) {
    balanceDescription = restored(text);
}

// A malformed date throws; a short or empty one leaves the date null.
void OFXBalance::fixDates() {
    dateAsOf = OFXRoot::ofxDateTypeToCalendarDate(dateAsOfString);
}

const std::vector<KeyField<MFAChallenge>>& MFAChallenge::keyTable() {
    using T = MFAChallenge;
    static const Keys<T> keys{TextKey("challengeID", &T::challengeID), TextKey("prompt", &T::prompt),
                              TextKey("answer", &T::answer)};
    return keys;
}

// ---- The document ----

const std::vector<KeyField<OFXRoot>>& OFXRoot::keyTable() {
    using T = OFXRoot;
    static const Keys<T> keys = [] {
        // The search below is dereferenced without a test, so it depends on the key
        // "invStatements" being in this list. Whoever renames the key must change both places.
        Keys<T> k{TextKey("statusCode", &T::statusCode),
                  TextKey("severity", &T::severity),
                  TextKey("statusMessage", &T::statusMessage),
                  TextKey("org", &T::org),
                  TextKey("fid", &T::fid),
                  TextKey("bid", &T::bid),
                  TextKey("userID", &T::userID),
                  TextKey("accessKey", &T::accessKey),
                  TextKey("pinChangeStatusCode", &T::pinChangeStatusCode),
                  TextKey("pinChangeSeverity", &T::pinChangeSeverity),
                  TextKey("pinChangeMessage", &T::pinChangeMessage),
                  ListKey("statements", &T::statements),
                  ListKey("ccStatements", &T::ccStatements),
                  ListKey("invStatements", &T::invStatements),
                  ListKey("securities", &T::securities),
                  ListKey("accounts", &T::accounts),
                  ListKey("brands", &T::brands),
                  ListKey("challenges", &T::challenges),
                  ObjectKey("FIProfileData", &T::FIProfileData)};
        // An empty list of investment statements is no investment content: only a statement marks it.
        KeyField<T>& investments = *std::find_if(
            k.begin(), k.end(), [](const KeyField<T>& f) { return f.key == QLatin1String("invStatements"); });
        // The original handler is copied into the lambda before the member is overwritten, so the
        // call to append reaches the old handler and not the lambda itself. The flag is only ever
        // raised: one real statement sets it, and a null value afterwards does not clear it.
        // postImportValidate reads it to decide whether sign-on data is required.
        investments.object = [append = investments.object](T& root, const XKMObjectPtr& value) {
            append(root, value);
            root.investmentOFX = root.investmentOFX || bool(value);
        };
        return k;
    }();
    return keys;
}

// Investment statements are not counted, and card statements only once they have been combined
// into statements.
int OFXRoot::totalNumberOfTransactions() const {
    int total = 0;
    for (const OFXStatementPtr& statement : statements)
        total += numberOfTransactionsInStatement(*statement);
    return total;
}

// An index outside the list, negative ones included, gives 0 and no error.
int OFXRoot::numberOfTransactionsInStatementIndex(int index) const {
    return index >= 0 && index < statementCount()
               ? numberOfTransactionsInStatement(*statements[size_t(index)])
               : 0;
}

// The document's own code comes first, then the first non-zero one among the statements and their
// lines. Investment statements are not asked; their errors can reach statusCode through
// bubbleUpErrors.
int OFXRoot::statusResult() const {
    if (const int own = OFXText::intValue(statusCode))
        return own;
    for (const OFXStatementPtr& statement : statements)
        if (const int code = statement->statusResult())
            return code;
    return 0;
}

// The first statement that has the text decides, even if it is empty; a null result means that
// none has it.
QString OFXRoot::statementEndDateString() const {
    for (const OFXStatementPtr& statement : statements)
        if (!statement->statementEndDateString.isNull())
            return statement->statementEndDateString;
    return QString();
}

// Uses only the first eight characters, so time and zone are dropped: "20240315120000" gives 15
// March 2024. Fewer than eight characters, empty text included, give a null date and no error.
// Eight or more must begin with a real day: "2024031X" and "20240230" both throw.
QDate OFXRoot::ofxDateTypeToCalendarDate(const QString& text) {
    const QString trimmed = StringExt::stringByTrimmingWhitespace(text);
    if (OFXText::length(trimmed) < 8)
        return QDate();
    const QString day = trimmed.left(8);
    // Tested digit by digit because toInt would accept a sign, so that a part such as "+1" would
    // pass as a month.
    for (const QChar c : day)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            refuse("Bad date");
    // A calendar day, the same in every time zone.
    const QDate date(day.left(4).toInt(), day.mid(4, 2).toInt(), day.mid(6, 2).toInt());
    if (!date.isValid())
        refuse("Bad date");
    return date;
}

bool OFXRoot::isXMLOFX(const QString& text) {
    return OfxConvert::isXMLOFX(text);
}

long long OFXRoot::OFXVersion(const QString& text) {
    return OfxConvert::OFXVersion(text);
}

// Appends the card statements after the bank ones, so existing indexes keep their meaning.
// Clearing the source makes a second call harmless; without it the same statements would be
// counted and stored twice.
void OFXRoot::combineCCandBankingArrays() {
    statements.insert(statements.end(), ccStatements.begin(), ccStatements.end());
    ccStatements.clear();
}

void OFXRoot::removeFakeXMLEntities() {
    for (const OFXStatementPtr& statement : statements)
        statement->removeFakeXMLEntities();
}

void OFXRoot::fixDates() {
    // The profile is optional, unlike the lists, which are simply empty when there is nothing to
    // convert.
    if (FIProfileData)
        FIProfileData->fixDates();
    for (const OFXStatementPtr& statement : statements)
        statement->fixDates();
    for (const auto& statement : invStatements)
        statement->fixDates();
    for (const auto& security : securities)
        security->fixDates();
}

// Copies a statement's error to the document unless the document already has one, so the first
// error stays. Code, severity and message move together, which keeps the message matched to its
// code.
void OFXRoot::bubbleUpErrors(const OFXStatementBase& statement) {
    if (OFXText::isError(statusCode) || statement.statusCode.isNull())
        return;
    if (OFXText::intValue(statement.statusCode) != 0) {
        statusCode = statement.statusCode;
        severity = statement.severity;
        statusMessage = statement.statusMessage;
    }
}

void OFXRoot::postImportValidate() {
    // Reduces the ID to its plain number: "03000" becomes "3000", and text without a leading
    // number becomes "0". Null is left alone, because the sign-on test below takes it to mean that
    // no ID was given.
    if (!bid.isNull())
        bid = QString::number(OFXText::intValue(bid));
    // Noted before the loops, because bubbleUpErrors may write a statement's error into
    // statusCode. Read afterwards, a failed statement would look like a refused sign-on.
    const bool signOnRefused = OFXText::isError(statusCode);
    for (const OFXStatementPtr& statement : statements) {
        bubbleUpErrors(*statement);
        statement->postImportValidate();
    }
    for (const auto& statement : invStatements) {
        bubbleUpErrors(*statement);
        statement->postImportValidate();
    }
    // A statement file without our institution tag is known by the sign-on's ORG and FID; the window
    // finds the institution or asks for the accounts. One whose sign-on was refused holds nothing to read.
    if (bid.isNull() && !directConnect && !investmentOFX) {
        // By now statusCode may also have come from a statement, so this refuses only when neither
        // the sign-on nor a failed statement supplied one.
        if (statusCode.isNull())
            refuse("Missing sign-on data");
        if (signOnRefused)
            refuse("Sign-on refused");
    }
    if (OFXText::length(org) > 32 || OFXText::length(fid) > 32)
        refuse("Org data element size error");
}

std::vector<OFXStatementBasePtr> OFXRoot::allStatements() const {
    // Copies the pointers, not the statements, so changes made through this list show in the
    // document. Bank statements come first, then the investment ones.
    std::vector<OFXStatementBasePtr> all(statements.begin(), statements.end());
    all.insert(all.end(), invStatements.begin(), invStatements.end());
    return all;
}

int OFXRoot::storeStatementUsingOnlineSessionObject(OFXStatementStore& session) const {
    const std::vector<OFXStatementBasePtr> all = allStatements();
    // The store sees all statements, investment ones included, before the first is stored.
    session.preProcessStatements(all, bid, org, userID, directConnect);
    int stored = 0;
    bool failed = false;
    // A statement the store could not take stops the storing; those stored before it stay stored.
    for (const OFXStatementPtr& statement : statements) {
        const int count = session.storeStatement(*statement, *this);
        // A negative count marks a failure. If three statements give 5, 3 and -1, stored stays at
        // 8, the institution is still updated for those 8, and the method returns -1.
        if (count < 0) {
            failed = true;
            break;
        }
        stored += count;
    }
    // Skipped entirely after a failed bank statement. A negative count from an investment
    // statement adds nothing and does not set failed, so the next one is still tried.
    for (size_t i = 0; !failed && i < invStatements.size(); ++i)
        stored += std::max(0, session.storeInvStatement(*invStatements[i], *this));
    if (stored > 0)
        session.updateFinancialInstitutionInDB(bid, org);
    // Runs after a failure too, and when nothing was stored, so each preProcessStatements call
    // gets its counterpart.
    session.postProcessStatements(all, bid, directConnect);
    return failed ? -1 : stored;
}

void OFXRegisterModelClasses() {
    // Callers may call this as often as they like; the registration runs once, and a call from
    // another thread waits until it is done. The investment and profile classes are registered
    // under the same guard, so they become available together with the model classes.
    static std::once_flag once;
    std::call_once(once, [] {
        XKMRegisterClass(OFXRoot::name(), [] { return std::make_shared<OFXRoot>(); });
        XKMRegisterClass(OFXStatement::name(), [] { return std::make_shared<OFXStatement>(); });
        XKMRegisterClass(OFXTransaction::name(), [] { return std::make_shared<OFXTransaction>(); });
        XKMRegisterClass(OFXAccounts::name(), [] { return std::make_shared<OFXAccounts>(); });
        XKMRegisterClass(OFXBalance::name(), [] { return std::make_shared<OFXBalance>(); });
        XKMRegisterClass(MFAChallenge::name(), [] { return std::make_shared<MFAChallenge>(); });
        OFXRegisterInvestmentClasses();
        OFXRegisterProfileClasses();
    });
}

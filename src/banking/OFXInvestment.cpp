/*
 * Builds the key tables that tie the text keys of investment statements, positions and securities
 * to their members, converts their date texts and checks a statement's account data. Each table is
 * a function-local static, made on the first keyTable call and shared from then on. Template
 * helpers add the keys a family has in common, and two macros generate keyTable for each kind with
 * its own keys at the end. After the texts are set, fixDates fills the QDate members beside them;
 * a malformed date there, or missing account data in postImportValidate, raises InvalidOFX. The
 * kinds can be created by name once OFXRegisterInvestmentClasses has run.
 */
#include "banking/OFXInvestment.h"

#include "banking/OfxConvert.h"

namespace {

template <class T>
using Keys = std::vector<KeyField<T>>;

QString restored(const QString& text) {
    return OfxConvert::restoreStandardXMLEntities(text);
}

template <class T, class B>
void addTexts(Keys<T>& keys, std::initializer_list<std::pair<const char*, QString B::*>> fields) {
    // The members are declared in B while the table is for T, so each pointer is cast to the
    // derived type. T must therefore be B itself or a class derived from it.
    for (auto [key, member] : fields)
        keys.push_back(TextKey<T>(key, static_cast<QString T::*>(member)));
}

// A text whose placeholders are turned back when it is set.
template <class T, class B>
KeyField<T> RestoredKey(const char* key, QString B::*member) {
    // Starts as an ordinary text key and then swaps only the setter, so the rest of the entry
    // stays as TextKey made it.
    KeyField<T> f = TextKey<T>(key, static_cast<QString T::*>(member));
    f.text = [member](T& o, const QString& v) { o.*member = restored(v); };
    return f;
}

// ---- Positions ----

template <class T>
Keys<T> positionKeys(std::initializer_list<std::pair<const char*, QString OFXInvPosition::*>> own) {
    using P = OFXInvPosition;
    // Takes pointers to OFXInvPosition members even for a kind's own keys, because those fields
    // are declared in the base class.
    Keys<T> k;
    addTexts<T, P>(k, {{"uniqueID", &P::uniqueID},
                       {"uniqueIDType", &P::uniqueIDType},
                       {"heldInAccount", &P::heldInAccount},
                       {"posType", &P::posType},
                       {"units", &P::units},
                       {"unitPrice", &P::unitPrice},
                       {"marketValue", &P::marketValue},
                       {"datePriceAsOfString", &P::datePriceAsOfString},
                       {"currencyRate", &P::currencyRate},
                       {"currencySymbol", &P::currencySymbol},
                       {"inv401KSource", &P::inv401KSource}});
    // Kept out of the list above because it needs the restoring setter, which addTexts does not
    // give.
    k.push_back(RestoredKey<T>("memo", &P::memo));
    addTexts<T, P>(k, own);
    return k;
}

} // namespace

// The variable arguments become the braced list of the kind's own keys. They are expanded inside
// the function body, which is why they can use the alias P. A kind without own keys passes
// nothing, leaving P unused and the list empty; hence the maybe_unused mark.
#define TF_OFX_POSITION(Class, ...)                                                                          \
    const std::vector<KeyField<Class>>& Class::keyTable() {                                                  \
        using P [[maybe_unused]] = OFXInvPosition;                                                           \
        static const Keys<Class> keys = positionKeys<Class>({__VA_ARGS__});                                  \
        return keys;                                                                                         \
    }

// All these fields exist in every position object, but a kind only gets a key for those listed
// here: "reinvCG", for example, is a key of OFXMFPos and not of OFXStockPos. A new field needs
// both a member in OFXInvPosition and an entry here.
TF_OFX_POSITION(OFXStockPos, {"unitsStreet", &P::unitsStreet}, {"unitsUser", &P::unitsUser},
                {"reinvDiv", &P::reinvDiv})
TF_OFX_POSITION(OFXMFPos, {"unitsStreet", &P::unitsStreet}, {"unitsUser", &P::unitsUser},
                {"reinvDiv", &P::reinvDiv}, {"reinvCG", &P::reinvCG})
TF_OFX_POSITION(OFXOptionPos, {"secured", &P::secured})
TF_OFX_POSITION(OFXDebtPos)
TF_OFX_POSITION(OFXOtherPos)
#undef TF_OFX_POSITION

namespace {

// ---- Securities ----

// The keys every security has, then the kind's own.
template <class T>
Keys<T> securityKeys(std::initializer_list<std::pair<const char*, QString T::*>> own) {
    using S = OFXSecurity;
    // Unlike positionKeys, this takes pointers to members of T, since each security kind declares
    // its own fields. That is why the shared keys are added with base S and the last ones with
    // base T.
    Keys<T> k;
    addTexts<T, S>(k, {{"uniqueID", &S::uniqueID},
                       {"uniqueIDType", &S::uniqueIDType},
                       {"ticker", &S::ticker},
                       {"fiid", &S::fiid},
                       {"rating", &S::rating},
                       {"unitPrice", &S::unitPrice},
                       {"dateAsOfString", &S::dateAsOfString},
                       {"currencyRate", &S::currencyRate},
                       {"currencySymbol", &S::currencySymbol}});
    k.push_back(RestoredKey<T>("secName", &S::secName));
    k.push_back(RestoredKey<T>("memo", &S::memo));
    addTexts<T, T>(k, own);
    return k;
}

// The security's own date, then each of the kind's dates from its text.
template <class T>
void fixSecurityDates(T& security, std::initializer_list<std::pair<QString T::*, QDate T::*>> dates) {
    // The qualified name calls the base version directly. A plain fixDates() would dispatch to the
    // kind's override, which calls this helper again, without end.
    security.OFXSecurity::fixDates();
    // A text shorter than eight characters leaves a null date. A malformed one throws, so the
    // pairs after it are not converted.
    for (auto [text, date] : dates)
        security.*date = OFXRoot::ofxDateTypeToCalendarDate(security.*text);
}

} // namespace

// Here the alias T is the class itself, so the arguments name the kind's own members.
#define TF_OFX_SECURITY(Class, ...)                                                                          \
    const std::vector<KeyField<Class>>& Class::keyTable() {                                                  \
        using T [[maybe_unused]] = Class;                                                                    \
        static const Keys<Class> keys = securityKeys<Class>({__VA_ARGS__});                                  \
        return keys;                                                                                         \
    }

// The date texts are ordinary text keys. Their QDate partners have no key and get a value only in
// fixDates, so a new date needs a text member, a key here and a pair in the kind's fixDates.
TF_OFX_SECURITY(OFXStockSecurity, {"stockType", &T::stockType}, {"yield", &T::yield},
                {"assetClass", &T::assetClass}, {"fiAssetClass", &T::fiAssetClass},
                {"yieldDateString", &T::yieldDateString})
TF_OFX_SECURITY(OFXMutualFundSecurity, {"MFType", &T::MFType}, {"yield", &T::yield},
                {"assetClass", &T::assetClass}, {"fiAssetClass", &T::fiAssetClass},
                {"yieldDateString", &T::yieldDateString})
TF_OFX_SECURITY(OFXDebtSecurity, {"parValue", &T::parValue}, {"debtType", &T::debtType},
                {"debtClass", &T::debtClass}, {"couponRate", &T::couponRate}, {"frequency", &T::frequency},
                {"callPrice", &T::callPrice}, {"yieldToCall", &T::yieldToCall}, {"callType", &T::callType},
                {"yieldToMaturity", &T::yieldToMaturity}, {"assetClass", &T::assetClass},
                {"fiAssetClass", &T::fiAssetClass}, {"callDateString", &T::callDateString},
                {"couponMaturityDateString", &T::couponMaturityDateString},
                {"debtMaturityDateString", &T::debtMaturityDateString})
TF_OFX_SECURITY(OFXOptionSecurity, {"optType", &T::optType}, {"strikePrice", &T::strikePrice},
                {"sharesPerContract", &T::sharesPerContract}, {"securityUniqueID", &T::securityUniqueID},
                {"securityUniqueIDType", &T::securityUniqueIDType}, {"assetClass", &T::assetClass},
                {"fiAssetClass", &T::fiAssetClass}, {"expireDateString", &T::expireDateString})
TF_OFX_SECURITY(OFXOtherSecurity, {"typeDesc", &T::typeDesc}, {"assetClass", &T::assetClass},
                {"fiAssetClass", &T::fiAssetClass})
#undef TF_OFX_SECURITY

void OFXStockSecurity::fixDates() {
    using T = OFXStockSecurity;
    // With yieldDateString "20240315", yieldDate becomes 15 March 2024.
    fixSecurityDates<T>(*this, {{&T::yieldDateString, &T::yieldDate}});
}

void OFXMutualFundSecurity::fixDates() {
    using T = OFXMutualFundSecurity;
    fixSecurityDates<T>(*this, {{&T::yieldDateString, &T::yieldDate}});
}

void OFXDebtSecurity::fixDates() {
    using T = OFXDebtSecurity;
    // The three dates are independent: a bond without a call date keeps callDate null and still
    // gets its maturity dates.
    fixSecurityDates<T>(*this, {{&T::callDateString, &T::callDate},
                                {&T::couponMaturityDateString, &T::couponMaturityDate},
                                {&T::debtMaturityDateString, &T::debtMaturityDate}});
}

void OFXOptionSecurity::fixDates() {
    using T = OFXOptionSecurity;
    fixSecurityDates<T>(*this, {{&T::expireDateString, &T::expireDate}});
}

const std::vector<KeyField<mutualFundPortion>>& mutualFundPortion::keyTable() {
    using T = mutualFundPortion;
    static const Keys<T> keys{TextKey("assetClass", &T::assetClass), TextKey("percent", &T::percent)};
    return keys;
}

// ---- Investment statements ----

const std::vector<KeyField<OFXInvStatement>>& OFXInvStatement::keyTable() {
    using T = OFXInvStatement;
    // The lambda runs once, when the static is initialised, because the table needs several steps
    // and cannot be written as one list.
    static const Keys<T> keys = [] {
        Keys<T> k;
        addStatementKeys(k, false);
        addTexts<T, T>(k, {{"dateAsOfString", &T::dateAsOfString},
                           {"defaultCurrency", &T::defaultCurrency},
                           {"availCash", &T::availCash},
                           {"marginBalance", &T::marginBalance},
                           {"shortBalance", &T::shortBalance},
                           {"buyPower", &T::buyPower},
                           {"inv401KBalTotal", &T::inv401KBalTotal},
                           {"invListStartDateString", &T::invListStartDateString},
                           {"invListEndDateString", &T::invListEndDateString}});
        k.push_back(ListKey("invBankingTransactions", &T::invBankingTransactions));
        // These entries are kept as plain texts, while the lists around them hold objects. That is
        // why fixDates has nothing to do for them.
        k.push_back(TextListKey("invTransactions", &T::invTransactions));
        k.push_back(ListKey("invPosList", &T::invPosList));
        k.push_back(ListKey("balList", &T::balList));
        k.push_back(ListKey("balList401K", &T::balList401K));
        return k;
    }();
    return keys;
}

// Walks the statement and all it holds in one pass. The first malformed date throws InvalidOFX and
// leaves the later parts unconverted. For the banking lines the same call also turns the amount
// text into a number.
void OFXInvStatement::fixDates() {
    dateAsOf = OFXRoot::ofxDateTypeToCalendarDate(dateAsOfString);
    for (const OFXBalancePtr& balance : balList)
        balance->fixDates();
    for (const OFXBalancePtr& balance : balList401K)
        balance->fixDates();
    for (const auto& position : invPosList)
        position->fixDates();
    for (const OFXTransactionPtr& line : invBankingTransactions)
        line->fixDates();
}

void OFXInvStatement::postImportValidate() {
    // A statement that reports an error is accepted as it is, without asking for account data.
    if (OFXText::isError(statusCode))
        return;
    // Only a null text counts as missing; an account ID that was set to an empty text passes. Both
    // IDs may have up to 22 characters, so 23 is refused.
    if (acctID.isNull())
        throw InvalidOFX(QStringLiteral("Missing account ID"));
    // Plain lengths here: placeholder words count with all their letters.
    if (bankID.size() > 22 || acctID.size() > 22)
        throw InvalidOFX(QStringLiteral("Statement data element size error"));
}

// Ties each class name to a factory that makes a fresh object per call. The bases OFXInvPosition
// and OFXSecurity are left out, as they have no name or key table. There is no guard against a
// second run here; OFXRegisterModelClasses calls it inside its once-only block.
void OFXRegisterInvestmentClasses() {
    XKMRegisterClass(OFXInvStatement::name(), [] { return std::make_shared<OFXInvStatement>(); });
    XKMRegisterClass(OFXStockPos::name(), [] { return std::make_shared<OFXStockPos>(); });
    XKMRegisterClass(OFXMFPos::name(), [] { return std::make_shared<OFXMFPos>(); });
    XKMRegisterClass(OFXOptionPos::name(), [] { return std::make_shared<OFXOptionPos>(); });
    XKMRegisterClass(OFXDebtPos::name(), [] { return std::make_shared<OFXDebtPos>(); });
    XKMRegisterClass(OFXOtherPos::name(), [] { return std::make_shared<OFXOtherPos>(); });
    XKMRegisterClass(OFXStockSecurity::name(), [] { return std::make_shared<OFXStockSecurity>(); });
    XKMRegisterClass(OFXMutualFundSecurity::name(), [] { return std::make_shared<OFXMutualFundSecurity>(); });
    XKMRegisterClass(OFXDebtSecurity::name(), [] { return std::make_shared<OFXDebtSecurity>(); });
    XKMRegisterClass(OFXOptionSecurity::name(), [] { return std::make_shared<OFXOptionSecurity>(); });
    XKMRegisterClass(OFXOtherSecurity::name(), [] { return std::make_shared<OFXOtherSecurity>(); });
    XKMRegisterClass(mutualFundPortion::name(), [] { return std::make_shared<mutualFundPortion>(); });
}

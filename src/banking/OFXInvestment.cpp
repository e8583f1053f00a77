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
    for (auto [key, member] : fields)
        keys.push_back(TextKey<T>(key, static_cast<QString T::*>(member)));
}

// A text whose placeholders are turned back when it is set.
template <class T, class B>
KeyField<T> RestoredKey(const char* key, QString B::*member) {
    KeyField<T> f = TextKey<T>(key, static_cast<QString T::*>(member));
    f.text = [member](T& o, const QString& v) { o.*member = restored(v); };
    return f;
}

// ---- Positions ----

template <class T>
Keys<T> positionKeys(std::initializer_list<std::pair<const char*, QString OFXInvPosition::*>> own) {
    using P = OFXInvPosition;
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
    k.push_back(RestoredKey<T>("memo", &P::memo));
    addTexts<T, P>(k, own);
    return k;
}

} // namespace

#define TF_OFX_POSITION(Class, ...)                                                                          \
    const std::vector<KeyField<Class>>& Class::keyTable() {                                                  \
        using P [[maybe_unused]] = OFXInvPosition;                                                           \
        static const Keys<Class> keys = positionKeys<Class>({__VA_ARGS__});                                  \
        return keys;                                                                                         \
    }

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

template <class T>
Keys<T> securityKeys() {
    using S = OFXSecurity;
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
    return k;
}

} // namespace

const std::vector<KeyField<OFXStockSecurity>>& OFXStockSecurity::keyTable() {
    using T = OFXStockSecurity;
    static const Keys<T> keys = [] {
        Keys<T> k = securityKeys<T>();
        addTexts<T, T>(k, {{"stockType", &T::stockType},
                           {"yield", &T::yield},
                           {"assetClass", &T::assetClass},
                           {"fiAssetClass", &T::fiAssetClass},
                           {"yieldDateString", &T::yieldDateString}});
        return k;
    }();
    return keys;
}

void OFXStockSecurity::fixDates() {
    OFXSecurity::fixDates();
    yieldDate = OFXRoot::ofxDateTypeToCalendarDate(yieldDateString);
}

const std::vector<KeyField<OFXMutualFundSecurity>>& OFXMutualFundSecurity::keyTable() {
    using T = OFXMutualFundSecurity;
    static const Keys<T> keys = [] {
        Keys<T> k = securityKeys<T>();
        addTexts<T, T>(k, {{"MFType", &T::MFType},
                           {"yield", &T::yield},
                           {"assetClass", &T::assetClass},
                           {"fiAssetClass", &T::fiAssetClass},
                           {"yieldDateString", &T::yieldDateString}});
        return k;
    }();
    return keys;
}

void OFXMutualFundSecurity::fixDates() {
    OFXSecurity::fixDates();
    yieldDate = OFXRoot::ofxDateTypeToCalendarDate(yieldDateString);
}

const std::vector<KeyField<OFXDebtSecurity>>& OFXDebtSecurity::keyTable() {
    using T = OFXDebtSecurity;
    static const Keys<T> keys = [] {
        Keys<T> k = securityKeys<T>();
        addTexts<T, T>(k, {{"parValue", &T::parValue},
                           {"debtType", &T::debtType},
                           {"debtClass", &T::debtClass},
                           {"couponRate", &T::couponRate},
                           {"frequency", &T::frequency},
                           {"callPrice", &T::callPrice},
                           {"yieldToCall", &T::yieldToCall},
                           {"callType", &T::callType},
                           {"yieldToMaturity", &T::yieldToMaturity},
                           {"assetClass", &T::assetClass},
                           {"fiAssetClass", &T::fiAssetClass},
                           {"callDateString", &T::callDateString},
                           {"couponMaturityDateString", &T::couponMaturityDateString},
                           {"debtMaturityDateString", &T::debtMaturityDateString}});
        return k;
    }();
    return keys;
}

void OFXDebtSecurity::fixDates() {
    OFXSecurity::fixDates();
    callDate = OFXRoot::ofxDateTypeToCalendarDate(callDateString);
    couponMaturityDate = OFXRoot::ofxDateTypeToCalendarDate(couponMaturityDateString);
    debtMaturityDate = OFXRoot::ofxDateTypeToCalendarDate(debtMaturityDateString);
}

const std::vector<KeyField<OFXOptionSecurity>>& OFXOptionSecurity::keyTable() {
    using T = OFXOptionSecurity;
    static const Keys<T> keys = [] {
        Keys<T> k = securityKeys<T>();
        addTexts<T, T>(k, {{"optType", &T::optType},
                           {"strikePrice", &T::strikePrice},
                           {"sharesPerContract", &T::sharesPerContract},
                           {"securityUniqueID", &T::securityUniqueID},
                           {"securityUniqueIDType", &T::securityUniqueIDType},
                           {"assetClass", &T::assetClass},
                           {"fiAssetClass", &T::fiAssetClass},
                           {"expireDateString", &T::expireDateString}});
        return k;
    }();
    return keys;
}

void OFXOptionSecurity::fixDates() {
    OFXSecurity::fixDates();
    expireDate = OFXRoot::ofxDateTypeToCalendarDate(expireDateString);
}

const std::vector<KeyField<OFXOtherSecurity>>& OFXOtherSecurity::keyTable() {
    using T = OFXOtherSecurity;
    static const Keys<T> keys = [] {
        Keys<T> k = securityKeys<T>();
        addTexts<T, T>(
            k,
            {{"typeDesc", &T::typeDesc}, {"assetClass", &T::assetClass}, {"fiAssetClass", &T::fiAssetClass}});
        return k;
    }();
    return keys;
}

const std::vector<KeyField<mutualFundPortion>>& mutualFundPortion::keyTable() {
    using T = mutualFundPortion;
    static const Keys<T> keys{TextKey("assetClass", &T::assetClass), TextKey("percent", &T::percent)};
    return keys;
}

// ---- Investment statements ----

const std::vector<KeyField<OFXInvStatement>>& OFXInvStatement::keyTable() {
    using T = OFXInvStatement;
    static const Keys<T> keys = [] {
        Keys<T> k;
        using B = OFXStatementBase;
        addTexts<T, B>(k, {{"statusCode", &B::statusCode},
                           {"severity", &B::severity},
                           {"statusMessage", &B::statusMessage},
                           {"bankID", &B::bankID},
                           {"acctID", &B::acctID},
                           {"acctType", &B::acctTypeField},
                           {"ledgerBalance", &B::ledgerBalance},
                           {"ledgerDateString", &B::ledgerDateString},
                           {"currency", &B::currency},
                           {"transactionUniqueID", &B::transactionUniqueID}});
        k.push_back(ListKey<T, OFXTransaction>(
            "transactions", static_cast<std::vector<OFXTransactionPtr> T::*>(&B::transactions)));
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
        k.push_back(TextListKey("invTransactions", &T::invTransactions));
        k.push_back(ListKey("invPosList", &T::invPosList));
        k.push_back(ListKey("balList", &T::balList));
        k.push_back(ListKey("balList401K", &T::balList401K));
        return k;
    }();
    return keys;
}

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
    if (OFXText::isError(statusCode))
        return;
    if (acctID.isNull())
        throw InvalidOFX(QStringLiteral("Missing account ID"));
    // Plain lengths here: placeholder words count with all their letters.
    if (bankID.size() > 22 || acctID.size() > 22)
        throw InvalidOFX(QStringLiteral("Statement data element size error"));
}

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

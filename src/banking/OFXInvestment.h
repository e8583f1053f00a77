/*
 * Declares data holders that are filled by key and then finished by a date pass. Each concrete
 * class passes itself and its base to KeyedObject and supplies name, label and keyTable, which
 * describe it to the mapping. Dates come in pairs, a text member that has a key and a QDate that
 * stays null until fixDates converts the text. A statement reaches its positions through the base
 * class, so the kinds can be mixed in one list, while securities are not part of a statement and
 * get their dates from OFXRoot::fixDates.
 */
#pragma once

// The investment part of an OFX document: investment statements with their balances, positions and
// banking lines, and the securities of the document's security list. Values stay text but for the dates
// the date pass converts. Nothing of it is stored in the company file.

#include "banking/OFXModel.h"

class OFXInvStatement : public KeyedObject<OFXInvStatement, OFXStatementBase> {
public:
    // The name under which the class is registered, so it has to stay in step with the text that
    // asks for the class.
    static QString name() { return QStringLiteral("OFXInvStatement"); }
    static QString label() { return QStringLiteral("OFXInvStatement"); }
    static const std::vector<KeyField<OFXInvStatement>>& keyTable();

    QString dateAsOfString;
    QDate dateAsOf;
    // Amounts are kept as the text received; nothing here parses or checks them.
    QString defaultCurrency, availCash, marginBalance, shortBalance, buyPower, inv401KBalTotal;
    // Cash movements of the investment account, held as the same transaction objects that bank
    // statements use, but apart from the inherited transactions list.
    std::vector<OFXTransactionPtr> invBankingTransactions;
    QStringList invTransactions;
    // The class is only declared at this point and defined further down; a shared_ptr member
    // accepts that.
    std::vector<std::shared_ptr<class OFXInvPosition>> invPosList;
    std::vector<OFXBalancePtr> balList;
    std::vector<OFXBalancePtr> balList401K;
    // Has no QDate partner: fixDates leaves both ends of the period as text.
    QString invListStartDateString, invListEndDateString;

    QString acctType() const override { return acctTypeField; }
    // "NORMAL" is among the types that OFXAccounts::isInvestmentAccount accepts.
    QString defaultAcctType() const override { return QStringLiteral("NORMAL"); }
    void fixDates() override;
    // Throws InvalidOFX for a missing or overlong account ID, unless the statement itself reports
    // an error.
    void postImportValidate() override;
};

// One position; the kinds add their own fields.
class OFXInvPosition : public XKMObject {
public:
    QString uniqueID, uniqueIDType, heldInAccount, posType, units, unitPrice, marketValue;
    QString datePriceAsOfString;
    QDate datePriceAsOf;
    QString currencyRate, currencySymbol, memo, inv401KSource;
    // The kinds' own fields.
    QString unitsStreet, unitsUser, reinvDiv, reinvCG, secured;
    // Not virtual, and need not be: the price date is the only date a position has, and it lives
    // in this base, so a call through a base pointer does the whole work for each kind.
    void fixDates() { datePriceAsOf = OFXRoot::ofxDateTypeToCalendarDate(datePriceAsOfString); }
};

// One security; the kinds add their own fields and dates.
class OFXSecurity : public XKMObject {
public:
    QString uniqueID, uniqueIDType, secName, ticker, fiid, rating, unitPrice;
    QString dateAsOfString;
    QDate dateAsOf;
    QString currencyRate, currencySymbol, memo;
    // Virtual because some kinds have further dates. Their overrides convert this one first,
    // through the base version, and then their own. A kind that adds a date must override it, or
    // the new QDate stays null.
    virtual void fixDates() { dateAsOf = OFXRoot::ofxDateTypeToCalendarDate(dateAsOfString); }
};

// The position kinds (their own fields live in OFXInvPosition).
class OFXStockPos : public KeyedObject<OFXStockPos, OFXInvPosition> {
public:
    static QString name() { return QStringLiteral("OFXStockPos"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXStockPos>>& keyTable();
};
class OFXMFPos : public KeyedObject<OFXMFPos, OFXInvPosition> {
public:
    static QString name() { return QStringLiteral("OFXMFPos"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXMFPos>>& keyTable();
};
class OFXOptionPos : public KeyedObject<OFXOptionPos, OFXInvPosition> {
public:
    static QString name() { return QStringLiteral("OFXOptionPos"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXOptionPos>>& keyTable();
};
class OFXDebtPos : public KeyedObject<OFXDebtPos, OFXInvPosition> {
public:
    static QString name() { return QStringLiteral("OFXDebtPos"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXDebtPos>>& keyTable();
};
class OFXOtherPos : public KeyedObject<OFXOtherPos, OFXInvPosition> {
public:
    static QString name() { return QStringLiteral("OFXOtherPos"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXOtherPos>>& keyTable();
};

// The security kinds.
class OFXStockSecurity : public KeyedObject<OFXStockSecurity, OFXSecurity> {
public:
    static QString name() { return QStringLiteral("OFXStockSecurity"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXStockSecurity>>& keyTable();
    // The yield date text is the source for yieldDate below; the others have no converted form.
    QString stockType, yield, assetClass, fiAssetClass, yieldDateString;
    QDate yieldDate;
    void fixDates() override;
};
class OFXMutualFundSecurity : public KeyedObject<OFXMutualFundSecurity, OFXSecurity> {
public:
    static QString name() { return QStringLiteral("OFXMutualFundSecurity"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXMutualFundSecurity>>& keyTable();
    QString MFType, yield, assetClass, fiAssetClass, yieldDateString;
    QDate yieldDate;
    void fixDates() override;
};
class OFXDebtSecurity : public KeyedObject<OFXDebtSecurity, OFXSecurity> {
public:
    static QString name() { return QStringLiteral("OFXDebtSecurity"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXDebtSecurity>>& keyTable();
    QString parValue, debtType, debtClass, couponRate, frequency, callPrice, yieldToCall, callType,
        yieldToMaturity, assetClass, fiAssetClass, callDateString, couponMaturityDateString,
        debtMaturityDateString;
    // Filled from the three texts of the same names ending in String; each stays null when its
    // text is empty.
    QDate callDate, couponMaturityDate, debtMaturityDate;
    void fixDates() override;
};
class OFXOptionSecurity : public KeyedObject<OFXOptionSecurity, OFXSecurity> {
public:
    static QString name() { return QStringLiteral("OFXOptionSecurity"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXOptionSecurity>>& keyTable();
    // securityUniqueID and securityUniqueIDType are separate from the inherited uniqueID and
    // uniqueIDType and have keys of their own.
    QString optType, strikePrice, sharesPerContract, securityUniqueID, securityUniqueIDType, assetClass,
        fiAssetClass, expireDateString;
    QDate expireDate;
    void fixDates() override;
};
class OFXOtherSecurity : public KeyedObject<OFXOtherSecurity, OFXSecurity> {
public:
    static QString name() { return QStringLiteral("OFXOtherSecurity"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<OFXOtherSecurity>>& keyTable();
    // No date among these, so the inherited fixDates is enough.
    QString typeDesc, assetClass, fiAssetClass;
};

// One asset class of a fund (no security holds a list of them).
class mutualFundPortion : public KeyedObject<mutualFundPortion, XKMObject> {
public:
    static QString name() { return QStringLiteral("mutualFundPortion"); }
    static QString label() { return name(); }
    static const std::vector<KeyField<mutualFundPortion>>& keyTable();
    // The percentage is kept as text, like the other figures of these classes.
    QString assetClass, percent;
};

// Registers the investment classes with the mapping library.
void OFXRegisterInvestmentClasses();

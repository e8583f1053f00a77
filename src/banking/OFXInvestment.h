#pragma once

// The investment part of an OFX document: investment statements with their balances, positions and
// banking lines, and the securities of the document's security list. Values stay text but for the dates
// the date pass converts. Nothing of it is stored in the company file.

#include "banking/OFXModel.h"

class OFXInvStatement : public KeyedObject<OFXInvStatement, OFXStatementBase> {
public:
    static QString name() { return QStringLiteral("OFXInvStatement"); }
    static QString label() { return QStringLiteral("OFXInvStatement"); }
    static const std::vector<KeyField<OFXInvStatement>>& keyTable();

    QString dateAsOfString;
    QDate dateAsOf;
    QString defaultCurrency, availCash, marginBalance, shortBalance, buyPower, inv401KBalTotal;
    std::vector<OFXTransactionPtr> invBankingTransactions;
    QStringList invTransactions;
    std::vector<std::shared_ptr<class OFXInvPosition>> invPosList;
    std::vector<OFXBalancePtr> balList;
    std::vector<OFXBalancePtr> balList401K;
    QString invListStartDateString, invListEndDateString;

    QString acctType() const override { return acctTypeField; }
    QString defaultAcctType() const override { return QStringLiteral("NORMAL"); }
    void fixDates() override;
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
    void fixDates() { datePriceAsOf = OFXRoot::ofxDateTypeToCalendarDate(datePriceAsOfString); }
};

// One security; the kinds add their own fields and dates.
class OFXSecurity : public XKMObject {
public:
    QString uniqueID, uniqueIDType, secName, ticker, fiid, rating, unitPrice;
    QString dateAsOfString;
    QDate dateAsOf;
    QString currencyRate, currencySymbol, memo;
    virtual void fixDates() { dateAsOf = OFXRoot::ofxDateTypeToCalendarDate(dateAsOfString); }
};

// Registers the investment classes with the mapping library.
void OFXRegisterInvestmentClasses();

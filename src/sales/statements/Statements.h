#pragma once

// The choices of "Create Statements": the statement record the dialog fills (A/R account, template,
// dates, whose statements, options), the proposed period after the last statements, the A/R account the
// dialog starts with, storing the choices as the company's statement preferences, and the statement job
// the record is handed to. Main thread only.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "lists/engine/EdListCrit.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;
using TFConnection = store::TFCoreDataAccess;

inline const QString kLastSelectedARAccount = QStringLiteral("TFLastSelectedARAccount");
inline const QString kMostRecentStatementTemplate = QStringLiteral("TFMostRecentlyUsedStatementTemplate");

struct StmtEdit {
    int16_t arAccount = 0;
    int32_t templateRecNum = -1;
    DateType statementDate;
    DateType from;
    DateType to;
    // The customers chosen with Select; grows with the names list.
    EdListSelType selection;
    uint8_t whoseStatements = 0; // 0 all, 1 selected, 2 one customer, 3 one customer type
    int16_t oneCustomer = 0;
    int16_t customerType = 0;
    uint8_t onePer = 0; // 0 customer, 1 job
    int16_t kind = 0;   // 0 statement period, 1 open transactions as of the statement date
    bool suppressZero = false;
    bool pastDueOnly = false;
    int16_t daysPastDue = 0;
    bool showDetail = false;
    bool byZip = false;
    bool dueDates = false;
    bool suppressLessThan = false;
    BalType minimum = DollarType();
    bool suppressNoActivity = false;
    bool suppressInactive = false;
};

struct StatementDates {
    DateType statement;
    DateType from;
    DateType to;
};
// The period after the last statements (`last` not a legal date: the month ending today).
StatementDates ProposeStatementDates(DateType last, DateType today);

// The A/R account to start with: the stored one while it exists, has a name and is still of type 1,
// else the first A/R account in list order; 0 when the company has none.
int16_t StatementARAccount(TFConnection& connection);

// The record from the company's statement preferences, for the account, with the proposed dates.
StmtEdit LoadStatementChoices(int16_t arAccount);
// Writes the record's choices as the company's statement preferences.
bool StoreStatementChoices(const StmtEdit& edit);
// The minimum-amount entry as whole units; false for text that is no amount or is negative.
bool ParseStatementMinimum(const QString& text, BalType* amount);

// The statement job (the statement style fills it): chooses the customers (false: none match), prints
// them through the print view, or e-mails them one mail each. Without it statements cannot be made.
struct StatementJob {
    std::function<bool(StmtEdit& edit)> prepare;
    // Destination 0 printer, 1 e-mail; answers whether the statements went out (a spooled print, or
    // every mail handed on).
    std::function<bool(StmtEdit& edit, uint32_t destination, QObject* window)> print;
};
StatementJob& statementJob();

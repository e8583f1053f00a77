/*
 * Moves the statement choices between the stored preferences and a StmtEdit record, and works out
 * the values that are not simply read back. LoadStatementChoices takes the account from its
 * caller, normally found by StatementARAccount, and gets its dates from ProposeStatementDates.
 * StoreStatementChoices writes the options back but not the dates, the template or the account;
 * the last two are kept in UserDefaults rather than in the company's preferences. The one shared
 * StatementJob starts with empty functions, so test a function before calling it.
 */
#include "sales/statements/Statements.h"

#include "core/base/UserDefaults.h"
#include "core/values/AmountText.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "transactions/engine/TransLists.h"

#include <QRegularExpression>

namespace {

constexpr int16_t kARType = 1;

DateType monthLater(DateType d) {
    SameDayNextMonth(d);
    return d;
}

DateType monthEarlier(DateType d) {
    SameDayPrevMonth(d);
    return d;
}

} // namespace

StatementJob& statementJob() {
    static StatementJob job;
    return job;
}

StatementDates ProposeStatementDates(DateType last, DateType today) {
    StatementDates d;
    if (!LegalDate(last, false)) {
        d.from = DateAdd(monthEarlier(today), 1);
        d.statement = d.to = today;
        return d;
    }
    d.from = DateAdd(last, 1);
    // With last on 15 March and today 20 May, candidate moves from 15 April to 15 May and stops,
    // because 15 June is not before today. The period is then 16 March to 15 May, so skipped
    // months fall into one statement.
    DateType candidate = monthLater(last);
    if (candidate < today) {
        for (DateType next = monthLater(candidate); next < today && next != candidate;
             next = monthLater(candidate))
            candidate = next;
        d.statement = d.to = candidate;
    } else if (today < candidate) {
        // Not a month since the last statements: the same period again.
        d.statement = d.to = last;
        // With last on 15 March and today 1 April, this gives 16 February to 15 March.
        d.from = DateAdd(monthEarlier(last), 1);
    } else {
        d.statement = d.to = today;
    }
    return d;
}

int16_t StatementARAccount(TFConnection& connection) {
    int16_t first = 0;
    for (const Accnt& a : GetSpecialListAccess().accountsInListOrder(connection))
        if (a.type == kARType && !TransAccntDeleted(connection, int16_t(a.recNum))) {
            first = int16_t(a.recNum);
            break;
        }
    const int16_t stored =
        int16_t(UserDefaults::standardUserDefaults().objectForKey(kLastSelectedARAccount).toInt());
    // A stored number equal to first needs no second look, since the loop has already checked its
    // type and deletion.
    if (stored > 0 && stored != first) {
        const Accnt* a = TransAccnt(connection, stored);
        if (a && !a->name.trimmed().isEmpty() && a->type == kARType && !TransAccntDeleted(connection, stored))
            first = stored;
    }
    // Writing the result back replaces a stored account that no longer qualifies. With no A/R
    // account at all, the stored number stays as it was.
    if (first > 0)
        UserDefaults::standardUserDefaults().setObject(kLastSelectedARAccount, int(first));
    return first;
}

StmtEdit LoadStatementChoices(int16_t arAccount) {
    const Prefs& p = *PrefGetPref();
    StmtEdit e;
    e.arAccount = arAccount;
    e.templateRecNum =
        UserDefaults::standardUserDefaults().objectForKey(kMostRecentStatementTemplate).toInt();
    const StatementDates dates = ProposeStatementDates(p.lastStmtDate(), GetSystemDate());
    e.statementDate = dates.statement;
    e.from = dates.from;
    e.to = dates.to;
    // A stored value above 3 has no meaning here and falls back to 0, all customers.
    e.whoseStatements = p.stmtForCustomers() <= 3 ? p.stmtForCustomers() : 0;
    e.onePer = p.stmtPrintOne() ? 1 : 0;
    e.kind = p.stmtBalForwardOrOpenTxn() == 1 ? 1 : 0;
    e.suppressZero = p.stmtSuppressZeroBals();
    e.pastDueOnly = p.stmtIncludeTxnPastDue();
    e.daysPastDue = p.stmtDaysPastDue();
    e.showDetail = p.stmtShowInvoiceDetail();
    e.byZip = p.stmtPrintInOrderByZip();
    e.dueDates = p.stmtPrintDueDate();
    e.suppressLessThan = p.stmtSuppressBalLessThan();
    e.minimum = p.stmtBalLessThan().isEmpty() ? BalType(DollarType()) : p.stmtBalLessThan().bal();
    e.suppressNoActivity = p.stmtSuppressNoAcctActivity();
    e.suppressInactive = p.stmtSuppressInactiveCusts();
    return e;
}

bool StoreStatementChoices(const StmtEdit& e) {
    Prefs& p = *PrefGetPref();
    p.setStmtForCustomers(e.whoseStatements);
    p.setStmtPrintOne(e.onePer == 1);
    p.setStmtBalForwardOrOpenTxn(e.kind);
    p.setStmtSuppressZeroBals(e.suppressZero);
    p.setStmtIncludeTxnPastDue(e.pastDueOnly);
    p.setStmtDaysPastDue(e.daysPastDue);
    p.setStmtShowInvoiceDetail(e.showDetail);
    p.setStmtPrintInOrderByZip(e.byZip);
    p.setStmtPrintDueDate(e.dueDates);
    p.setStmtSuppressBalLessThan(e.suppressLessThan);
    p.setStmtBalLessThan(TFBalType(e.minimum));
    p.setStmtSuppressNoAcctActivity(e.suppressNoActivity);
    p.setStmtSuppressInactiveCusts(e.suppressInactive);
    return PrefsWriteAll(0);
}

bool ParseStatementMinimum(const QString& text, BalType* amount) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *amount = DollarType();
        return true;
    }
    // A digit must come first, after an optional dollar sign, so "-5" and ".50" are refused.
    // "$1,250.75" captures "1,250" and gives 1250.
    static const QRegularExpression number(QStringLiteral(R"(^[$]?\s*([0-9][0-9,]*)(\.[0-9]*)?$)"));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const qint64 whole = QString(m.captured(1)).remove(QLatin1Char(',')).toLongLong(&ok);
    // ok is false when the digits overflow 64 bits. On any refusal *amount keeps its old value.
    if (!ok || whole > 99999999)
        return false;
    // Whole units only: the cents are dropped.
    *amount = DollarType(uint32_t(whole), 0, true);
    return true;
}

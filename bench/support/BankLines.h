#pragma once
// The bank account the register and reconciliation benchmarks work on: account 1 a bank, 5 an expense
// (or the type asked for) and 3 income, names alternating customers and vendors; its lines are checks
// to account 5 (two in three, numbered from 1000) and deposits from account 3, written straight to the
// store in one transaction.

#include "support/BenchCompany.h"

#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"

#include <functional>

namespace benchsupport {

inline void SeedBankCompany(store::Context& c, int expenseType, int names) {
    for (auto [recNum, type] : {std::pair{1, 0}, {5, expenseType}, {3, 10}}) {
        store::ObjectPtr a = c.insert(QStringLiteral("accounts"));
        a->setValue(u"recNum", recNum);
        a->setValue(u"type", type);
        a->setValue(u"name", QStringLiteral("Account %1").arg(recNum));
    }
    for (int n = 1; n <= names; ++n) {
        store::ObjectPtr o = c.insert(QStringLiteral("names"));
        o->setValue(u"recNum", n);
        o->setValue(u"type", n % 2);
        o->setValue(u"name", QStringLiteral("Name %1").arg(n));
    }
    c.save();
}

struct BankLines {
    int count = 0;
    std::function<DateType(int n)> date; // of line pair n
    int names = 0;                       // 0: lines without names
    int reconciledBefore = 0;            // the bank lines of the first pairs are reconciled
    bool checksPayTheLineBefore = false; // each check is linked (as a bill payment) to the line before it
};

// A check's bill-payment link to another transaction's line, both halves of the pair.
inline void LinkCheckTo(TFConnection& connection, uint32_t check, uint32_t checkLine, uint32_t bill,
                        uint32_t billLine, const BalType& amount, const DateType& date) {
    const uint32_t first = TransNextRecNum(), second = TransNextRecNum();
    Link l;
    l.type = kLinkBillToCheck;
    l.amount = RecordAmounts::make(amount);
    l.date = date.ToNormalizedNSDate();
    l.mOne = check;
    l.mTwo = bill;
    l.tOne = checkLine;
    l.tTwo = billLine;
    l.sibling = second;
    l.tOneIsSource = true;
    LinkWrite(connection, first, l);
    l.mOne = bill;
    l.mTwo = check;
    l.tOne = billLine;
    l.tTwo = checkLine;
    l.sibling = first;
    l.tOneIsSource = false;
    LinkWrite(connection, second, l);
}

inline void FillBankLines(TFConnection& connection, const BankLines& lines) {
    store::BeginTransaction(connection);
    uint32_t before = 0, beforeLine = 0;
    for (int n = 0; n < lines.count; ++n) {
        const bool check = n % 3 != 0;
        const DateType date = lines.date(n);
        const uint32_t master = TransNextRecNum();
        const uint32_t first = TransNextRecNum(), second = TransNextRecNum();
        if (check && lines.checksPayTheLineBefore && before != 0)
            LinkCheckTo(connection, master, first, before, beforeLine, money(-(1500 + n % 9000)), date);
        before = master;
        beforeLine = second;
        for (int i = 0; i < 2; ++i) {
            Target line;
            line.view = check ? 3 : 2;
            line.date = date;
            line.isSource = i == 0;
            line.accnt = i == 0 ? 1 : (check ? 5 : 3);
            line.siblingAccnt = i == 0 ? (check ? 5 : 3) : 1;
            if (lines.names > 0)
                line.name = int16_t(1 + n % lines.names);
            const int64_t cents = check ? -(1500 + n % 9000) : 25000 + n % 5000;
            line.amount = money(i == 0 ? cents : -cents);
            line.document = check && i == 0 ? QString::number(1000 + n) : QString();
            line.cleared = uint8_t(i == 0 && n < lines.reconciledBefore ? 2 : 0);
            line.master = int32_t(master);
            line.nextTarg = i == 0 ? int32_t(second) : 0;
            TargWrite(connection, i == 0 ? first : second, line, false);
        }
        Master m;
        m.date = date;
        m.firstTarg = int32_t(first);
        MasterWrite(connection, master, m);
    }
    store::EndTransaction(connection, true);
}

} // namespace benchsupport

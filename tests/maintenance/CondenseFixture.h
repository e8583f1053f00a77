#pragma once

// A company made by the program's own start-up, with a bank, receivables, income and expense accounts, a
// customer and a vendor, and the transactions a user would have recorded; the company file read back
// with sqlite3 as an outside program reads it.

#include "support/ProgramCompany.h"

#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "store/StoreValues.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransType.h"

#include <QProcess>

namespace condensetest {

using programtest::turn;

class CondenseFixture : public programtest::ProgramCompanyBase {
protected:
    CondenseFixture() { clockStart = programtest::booksYearNow(); }
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        bank = addAccount("Checking", 0);
        receivables = addAccount("Accounts Receivable", 1);
        income = addAccount("Consulting Income", 10);
        expense = addAccount("Office Supplies", 12);
        ASSERT_TRUE(bank > 0 && receivables > 0 && income > 0 && expense > 0);
        customer = addName(0, "Greenway Dental PC");
        vendor = addName(1, "Acme Paper Supply");
        ASSERT_TRUE(customer > 0 && vendor > 0);
    }

    int16_t addName(int16_t kind, const char* name) {
        Name n(kind);
        n.type = kind;
        n.name = QString::fromLatin1(name);
        return write(gpNameList(), 0, n);
    }
    static BalType money(int64_t cents) {
        const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
        return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                         unsigned(magnitude % 100));
    }
    struct Line {
        int16_t account = 0, name = 0, item = 0;
        int64_t cents = 0;
        QString memo = {};
    };
    // A transaction of the view on the date whose source line on `source` balances the lines; its header's
    // record number (0 when refused).
    uint32_t record(int16_t view, DateType date, int16_t source, int16_t name, const std::vector<Line>& lines,
                    uint8_t cleared = 0) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = view;
        TransType& t = *e->newT;
        t.date = date;
        EXPECT_TRUE(t.SetTotTargets(int16_t(lines.size())));
        int64_t sum = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            Target& l = t.targs[k + 1];
            l.accnt = lines[k].account;
            l.name = lines[k].name;
            l.item = lines[k].item;
            l.memo = lines[k].memo;
            l.amount = money(lines[k].cents);
            sum += lines[k].cents;
        }
        t.targs[0].accnt = source;
        t.targs[0].name = name;
        t.targs[0].amount = money(-sum);
        t.targs[0].cleared = cleared;
        t.numAccntTargs = int16_t(lines.size());
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        const int32_t master = RecordTrans(*connection, *e, false);
        turn();
        return master > 0 ? uint32_t(master) : 0;
    }
    // The stored transaction changed as a window changes it, and recorded; what the recording answered.
    int32_t change(uint32_t master, const std::function<void(TransType&)>& how) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        if (!FillTEditBuffer(*connection, master, *e, 1, false))
            return -1;
        how(*e->newT);
        const int32_t answer = RecordTrans(*connection, *e, false);
        turn();
        return answer;
    }
    // Deletes the stored transaction; asked (with the scripted answers) unless quiet.
    bool remove(uint32_t master, bool quiet = true) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        std::unique_ptr<TEditType> e = NewTEditType();
        if (!FillTEditBuffer(*connection, master, *e, 1, false))
            return false;
        const bool removed = DeleteTrans(*connection, *e, quiet, nullptr);
        turn();
        return removed;
    }
    void setAudit(bool on) {
        PrefGetPref()->setAuditEnabled(on);
        ASSERT_TRUE(PrefsWriteAll(0));
    }
    // One query's output from sqlite3 on the company file ("|" between columns, a line per row).
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    qint64 count(const QString& query) { return sqlite(query).toLongLong(); }
    // The store's figure for the end of the day.
    static qint64 storeDayEnd(DateType day) {
        return DateToStore(day).toSecsSinceEpoch() - 978307200 + 86400;
    }

    // Changes the closed company file with sqlite3, as a hand would, and opens it again.
    void damageClosed(const QString& sql) {
        ASSERT_TRUE(QueryCloseSystem(false, false, false));
        turn();
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), sql});
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        program.delegate().applicationOpenFile(companyFile());
        for (int i = 0; i < 4; ++i)
            turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    }
    int16_t bank = 0, receivables = 0, income = 0, expense = 0, customer = 0, vendor = 0;
};

} // namespace condensetest

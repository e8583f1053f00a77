// Reconcile Now on copies of one company file, on one taking the lines its connection holds, reading the
// fields its report shows and writing the fields of its attribute records, on the other fetching every
// line and reading and writing whole lines and records: the files end equal row for row and the stored
// reports read back the same.

#include "ReconTestSupport.h"

#include "registers/Recon.h"
#include "registers/ReconReport.h"
#include "transactions/FileRows.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using recontest::ReconTest;
using txntest::ExpectSameRows;
using txntest::FileRows;
using txntest::Money;

// The creation and modification stamps: the time of each run.
bool isStamp(QByteArrayView column) {
    return column.contains("MODDATE") || column.contains("TIMESTAMP") || column == "ZMODTIME" ||
           column == "ZCREATIONDATE";
}

class ReconFinishTest : public ReconTest {
protected:
    // The line of the transaction on the bank account.
    uint32_t bankLineOf(const TransType& t) {
        for (size_t i = 0; i < t.targs.size(); ++i)
            if (t.targs[i].accnt == 1)
                return own(t, int(i));
        return 0;
    }
    uint32_t record(int16_t view, const std::vector<LineSpec>& lines, int day) {
        TransType t;
        store(view, lines, &t, DateType(day, 4, 124));
        return bankLineOf(t);
    }
};

// A reconciliation with lines of both sides (a zero amount on both), a bank line that is not its
// transaction's source and takes its name from it, documents and memos, lines after the report's date,
// lines left unmarked, a service charge, interest and an adjustment; then a second reconciliation whose
// report is stored over the first one's.
TEST_F(ReconFinishTest, ReconcileNowStoresRowForRowWhatWholeLinesAndRecordsStore) {
    const uint32_t check = record(3, {{1, -2500, 1}, {5, 2500}}, 5);
    const uint32_t deposit = record(2, {{1, 4000}, {3, -4000, 2}}, 6);
    const uint32_t split = record(3, {{5, 700, 2}, {1, -700}}, 7);
    const uint32_t zero = record(2, {{1, 0}, {3, 0}}, 8);
    const uint32_t unmarked = record(3, {{1, -300, 1}, {5, 300}}, 9);
    const uint32_t later = record(2, {{1, 900, 2}, {3, -900}}, 25);
    record(3, {{1, -450}, {5, 450}}, 26);
    store::Error error;
    ASSERT_TRUE(doc->store()->exec(QStringLiteral("UPDATE ZTARGS SET ZDOCUMENT = '1001', ZMEMO = 'rent' "
                                                  "WHERE ZRECNUM = %1;")
                                       .arg(check)
                                       .toUtf8(),
                                   &error));
    ASSERT_TRUE(
        doc->store()->exec(QStringLiteral("UPDATE ZTARGS SET ZMEMO = 'split', ZSIBLINGNAMEMO = (SELECT "
                                          "Z_PK FROM ZNAMES WHERE ZRECNUM = 2) WHERE ZRECNUM = %1;")
                               .arg(split)
                               .toUtf8(),
                           &error));
    const QString original = path;
    const QString files[] = {dir.filePath(QStringLiteral("Whole.tf2012")),
                             dir.filePath(QStringLiteral("Lean.tf2012"))};
    closeAll();
    for (const QString& file : files)
        ASSERT_TRUE(QFile::copy(original, file));
    std::vector<std::vector<ReconWalkedLine>> reports;
    // Each run numbers its new transactions from the same number.
    const uint32_t transNum = PrefGetPref()->transNum();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const bool whole = &file == &files[0];
        reopen(file);
        PrefGetPref()->setTransNum(transNum);
        ReconFinishReadsWhole() = whole;
        auto d = ReconNew(1);
        ASSERT_TRUE(d);
        for (uint32_t line : {check, deposit, split, zero, later})
            mark(*d, line);
        d->sCharge = Money(-700);
        d->scAccnt = 5;
        d->scDate = DateType(30, 4, 124);
        ReconUpdateSCharge(*d);
        d->interest = Money(125);
        d->intAccnt = 3;
        d->intDate = DateType(30, 4, 124);
        ReconUpdateInterest(*d);
        ReconSetEndBal(*d, d->cleared - Money(55));
        host.reportType = 3;
        host.reportDate = DateType(20, 4, 124);
        ASSERT_EQ(ReconFinish(*d), 0);
        const auto first = ReconReadLastReport(1);
        ASSERT_TRUE(first);
        reports.push_back(*first);
        // A second reconciliation stores its shorter report over the first one's records.
        auto next = ReconNew(1);
        ASSERT_TRUE(next);
        mark(*next, unmarked);
        ReconSetEndBal(*next, next->cleared);
        host.reportDate = DateType(29, 4, 124);
        const int again = ReconFinish(*next);
        ReconFinishReadsWhole() = false;
        ASSERT_EQ(again, 0);
        const auto second = ReconReadLastReport(1);
        ASSERT_TRUE(second);
        reports.push_back(*second);
    }
    ASSERT_EQ(reports.size(), 4u);
    // The report shows the rows: the split line under the name of its source line.
    QStringList shown;
    for (const ReconWalkedLine& l : reports[2])
        if (l.text && l.formatRef == kRptDetailRow)
            shown << PListSplit(*l.text).join(QLatin1Char('|'));
    EXPECT_EQ(shown.size(), 11) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.filter(QStringLiteral("|1001|N1|rent|")).size() == 1)
        << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.filter(QStringLiteral("|N2|split|")).size() == 1) << shown.join(u'\n').toStdString();
    for (size_t r = 0; r < 2; ++r) {
        const std::vector<ReconWalkedLine>&a = reports[r], &b = reports[r + 2];
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].text, b[i].text) << "report " << r << " line " << i;
            EXPECT_EQ(a[i].formatRef, b[i].formatRef) << "report " << r << " line " << i;
            EXPECT_EQ(a[i].style, b[i].style) << "report " << r << " line " << i;
            EXPECT_EQ(a[i].special, b[i].special) << "report " << r << " line " << i;
        }
    }
    EXPECT_LT(reports[3].size(), reports[2].size());
    reopen(original);
    const auto whole = FileRows(files[0], isStamp);
    const auto lean = FileRows(files[1], isStamp);
    ExpectSameRows(whole, lean);
    EXPECT_FALSE(whole.at(QStringLiteral("ZRECONBLOBS")).isEmpty());
}

} // namespace

// The report XML destination over a company the program made: the profit and loss as a summary response,
// rows matched to the company's accounts (by number when account numbers are on), the account list's
// records with the file's own identifiers, and the tfXML text of a response.

#include "reports/output/ReportXml.h"
#include "ExportBooks.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/RunLoop.h"
#include "prefs/Prefs.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportDef.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ProgramCompany.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QDate>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using exporttest::turn;

// Gives each test a company with two bank accounts and an income account, numbered 1000, 1010 and
// 4000, and one deposit against Sales. The destination tests feed a TFReportXML by hand through
// Summary and read its tree, while the profit and loss test has CreateReportForXMLExport make the
// report from the deposit.
class ReportXmlTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure in the base set-up merely returns from that function, so without this
        // check the accounts would be added to a company that did not come up.
        if (HasFatalFailure())
            return;
        checking = addAccount("Checking", 0, "1000");
        savings = addAccount("Savings", 0, "1010");
        sales = addAccount("Sales", 10, "4000");
        FindSpecialAccnt(TFCompanyFileDoc::currentCompanyDoc()->connection(), 8, true);
        deposit(sales, 123456);
    }
    void TearDown() override {
        // TearDown also runs after an ASSERT has left a test early, so account numbers switched on
        // in the middle of a case loop do not stay on for the next test.
        PrefGetPref()->setUseANumbers(false);
        ProgramCompanyBase::TearDown();
    }
    // The amount is in cents: 123456 is 1234.56, the figure the profit and loss test looks for.
    void deposit(int16_t other, int64_t cents) {
        exporttest::RecordBankTransaction(2, checking, other, cents);
    }
    // A summary destination with one data column, as the drivers leave it before the rows.
    struct Summary {
        // The destination is given the addresses of def and r. Members are destroyed in reverse
        // order, so d has to stay declared after both of them.
        ReportDefType def;
        Report r;
        std::unique_ptr<TFReportXML> d;
        Summary(int16_t id) {
            // The report kind is set before the destination is made. In these tests 0 leads to a
            // summary response and 225 to an account query response.
            def.reportDefType = id;
            d = std::make_unique<TFReportXML>(&r, &def);
            d->GetColRange(0, 2, 2);
            d->FinishColumnTitles(1);
        }
        // Builds the tree anew at each call and keeps it in a static that all Summary objects
        // share, so a returned pointer holds only until the next call. An index past the end, or
        // an entry that is not a DataRow, gives null.
        const tfxml::DataRow* row(size_t i) const {
            static std::optional<tfxml::ReportXMLTree> tree;
            tree = d->theReportXMLTree();
            const auto& s = std::get<tfxml::GeneralSummaryReportQueryRs>(*tree);
            return i < s.reportData.size() ? std::get_if<tfxml::DataRow>(&s.reportData[i]) : nullptr;
        }
    };
    int16_t checking = 0, savings = 0, sales = 0;
};

// "Total Checking" is matched to the account without its first word and becomes a SubtotalRow.
// "Net Income" matches no account, so its type and value stay empty. In the last case 1010 is the
// number of Savings: the row still counts as an account row, and its value is the label as
// written.
TEST_F(ReportXmlTest, SummaryRowsFindTheirAccounts) {
    Summary s(0);
    const struct {
        const char* label;
        bool numbers;
        const char* rowType;
        const char* rowValue;
        const char* objectType;
    } cases[] = {
        {"Total Checking", false, "account", "Checking", "SubtotalRow"},
        {"Checking", false, "account", "Checking", "DataRow"},
        {"Net Income", false, "", "", "SubtotalRow"},
        {"1000 \u2014 Checking", true, "account", "1000 \u2014 Checking", "DataRow"},
        {"1010 \u2014 Checking", true, "account", "1010 \u2014 Checking", "DataRow"}, // found by its number
    };
    size_t row = 0;
    for (const auto& c : cases) {
        // The preference is set before the title and cell are put, and the row is read back before
        // the next case changes it, so each row is checked under its own setting.
        PrefGetPref()->setUseANumbers(c.numbers);
        s.d->PutRowTitle(QString::fromUtf8(c.label), 0, 0, 0, int32_t(row), false);
        s.d->PutDataCell(QStringLiteral("12.50"), 0, 0, kCellAmount, 1, int32_t(row));
        const tfxml::DataRow* d = s.row(row);
        ASSERT_TRUE(d) << c.label;
        EXPECT_EQ(d->rowType, QString::fromUtf8(c.rowType)) << c.label;
        EXPECT_EQ(d->rowValue, QString::fromUtf8(c.rowValue)) << c.label;
        EXPECT_EQ(d->rowObjectType, QString::fromUtf8(c.objectType)) << c.label;
        // The title takes column 0 and the one data column follows it, hence two entries.
        ASSERT_EQ(d->columnData.size(), 2u);
        EXPECT_EQ(d->columnData[0].value, QString::fromUtf8(c.label));
        EXPECT_EQ(d->columnData[1].value, "12.50");
        ++row;
    }
    // Row 2 is "Net Income", which the loop read as a SubtotalRow. The grand total underline
    // changes the type of that earlier row although two more rows have been put since.
    s.d->UnderlineCellGrandTotal(1, 2);
    EXPECT_EQ(s.row(2)->rowObjectType, "TotalRow");
}

// A row title holding a lone surrogate (not valid UTF-16) is written with U+FFFD: the text reads back whole.
TEST_F(ReportXmlTest, TextThatIsNotValidUtf16ReadsBackWithAReplacementCharacter) {
    Summary s(0);
    QString label = QStringLiteral("Sales x");
    // Index 6 is the x. 0xD800 is a high surrogate, and as the string ends there no low one can
    // follow to complete the pair.
    label[6] = QChar(char16_t(0xD800));
    s.d->PutRowTitle(label, 0, 0, 0, 0, false);
    s.d->PutDataCell(QStringLiteral("12.50"), 0, 0, kCellAmount, 1, 0);
    const auto tree = s.d->theReportXMLTree();
    ASSERT_TRUE(tree);
    const auto back = tfxml::ReadTFXML(tfxml::WriteTFXML(*tree));
    ASSERT_TRUE(back);
    const auto& rows = std::get<tfxml::GeneralSummaryReportQueryRs>(*back).reportData;
    ASSERT_FALSE(rows.empty());
    const auto* d = std::get_if<tfxml::DataRow>(&rows[0]);
    ASSERT_TRUE(d && !d->columnData.empty());
    EXPECT_EQ(d->columnData[0].value, QStringLiteral("Sales \uFFFD"));
}

TEST_F(ReportXmlTest, AccountRecordsCarryTheFilesOwnIdentifiers) {
    Summary s(225);
    const std::pair<const char*, const char*> accounts[] = {{"Checking", "1000"}, {"Savings", "1010"}};
    for (int32_t row = 0; row < 2; ++row) {
        // Columns 3, 8 and 10 supply the name, the number and the tax line. No cell carries an
        // identifier, so the listID values checked below have to come from the company's own
        // accounts.
        s.d->PutDataCell(QString::fromLatin1(accounts[row].first), 0, 0, kCellText, 3, row);
        s.d->PutDataCell(QString::fromLatin1(accounts[row].second), 0, 0, kCellText, 8, row);
        s.d->PutDataCell(row == 0 ? QStringLiteral("<Unassigned>")
                                  : QStringLiteral("Schedule C: Gross receipts"),
                         0, 0, kCellText, 10, row);
        // Each record is closed before the cells of the next one are put, and the report is
        // finished after the last.
        s.d->AfterTxRow(0, row);
    }
    s.d->FinishMainReport();
    const auto tree = s.d->theReportXMLTree();
    const auto& a = std::get<tfxml::AccountQueryRs>(*tree);
    ASSERT_EQ(a.accountRet.size(), 2u);
    EXPECT_EQ(a.accountRet[0].listID, QString::number(checking));
    EXPECT_EQ(a.accountRet[1].listID, QString::number(savings));
    EXPECT_EQ(a.accountRet[0].accName, "Checking");
    // "<Unassigned>" in the tax line column yields no tax line record at all, not a record with
    // that name.
    EXPECT_FALSE(a.accountRet[0].taxLineInfoRet);
    ASSERT_TRUE(a.accountRet[1].taxLineInfoRet);
    EXPECT_EQ(a.accountRet[1].taxLineInfoRet->taxLineName, "Schedule C: Gross receipts");
    EXPECT_TRUE(a.accountRet[0].timeCreated.isEmpty());
    EXPECT_EQ(a.queryRs.statusMessage, "Status OK");

    // The written text is well-formed and reads back into the same tree.
    const QByteArray xml = tfxml::WriteTFXML(*tree);
    QProcess lint;
    // The xmllint program must be installed, or the start fails. The "-" makes it read standard
    // input, so the write channel has to be closed: without an end of input it would keep waiting
    // until the 30 seconds ran out.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    ASSERT_TRUE(lint.waitForStarted());
    lint.write(xml);
    lint.closeWriteChannel();
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0);
    const auto back = tfxml::ReadTFXML(xml);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *tree);
}

TEST_F(ReportXmlTest, TheProfitAndLossAsASummaryResponse) {
    // Kind 7 gives no tree, while kind 0 gives the profit and loss.
    EXPECT_FALSE(CreateReportForXMLExport(7));
    const auto tree = CreateReportForXMLExport(0);
    ASSERT_TRUE(tree);
    const auto& s = std::get<tfxml::GeneralSummaryReportQueryRs>(*tree);
    EXPECT_TRUE(s.reportTitle.contains(QLatin1String("Profit"))) << s.reportTitle.toStdString();
    EXPECT_EQ(s.reportBasis, "Accrual");
    EXPECT_EQ(s.queryRs.statusCode, "0");
    // The checks inside the loop run only on rows that are found, so these flags make the test
    // fail when a row is absent.
    bool salesRow = false, netIncome = false;
    for (const tfxml::ReportData& row : s.reportData) {
        const auto* d = std::get_if<tfxml::DataRow>(&row);
        // Entries of another kind, and rows without an amount column, are passed over before
        // columnData[1] is read.
        if (!d || d->columnData.size() < 2)
            continue;
        if (d->rowType == QLatin1String("account") && d->rowValue == QLatin1String("Sales")) {
            salesRow = true;
            EXPECT_EQ(d->columnData[1].value, "1234.56");
        }
        if (d->columnData[0].value.contains(QLatin1String("Net Income"))) {
            netIncome = true;
            EXPECT_TRUE(d->rowType.isEmpty());
        }
    }
    EXPECT_TRUE(salesRow) << tfxml::Description(*tree).toStdString();
    EXPECT_TRUE(netIncome);
    const auto back = tfxml::ReadTFXML(tfxml::WriteTFXML(*tree));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *tree);
}

} // namespace

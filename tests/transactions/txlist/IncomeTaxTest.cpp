// Income-tax lines on a company file: reading the tax-line file (good, damaged and missing), the line codes
// of accounts, compatibility and display texts, and changing the company's form.

#include "../../support/WorkingWindows.h"
#include "../RecordingFixture.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "setup/IncomeTaxForm.h"
#include "transactions/txlist/IncomeTax.h"
#include "transactions/txlist/LineTest.h"

using namespace txntest;

namespace {

// Form 3 with two schedules (line 1010 in both, 850 never kept), form 1000 with one.
const char* kGoodFile = "TaxLines 1.0\n"
                        ". comment\n"
                        "\n"
                        "3 F Form 1040\n"
                        "101 S Sch C: Income\n"
                        "1001 L..P Gross receipts\n"
                        "1010 L..P Other income\n"
                        "850 L..P Never kept\n"
                        "\n"
                        "102 S Sch C: Expenses\n"
                        "1004 L..PD Advertising\n"
                        "1010\tL..P\tOther income, again\n"
                        "1030 L..B Cash on hand\n"
                        "\n"
                        "9999 F end\n"
                        "1000 F Form 1120\n"
                        "103 S Income\n"
                        "2001 L..P Gross receipts or sales of a corporation that is long\n"
                        "\n"
                        "9999 F end\n"
                        "End of tax lines\n";

// Feeds the tax-line list from text in memory and records alerts so that tests can read them. Form
// 3 is the company's form unless a test changes it. The preferences are program-wide, so they are
// copied whole at the start and put back at the end.
class IncomeTaxTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        scope = std::make_unique<ScopedAlertPresenter>(&alerts);
        saved = *PrefGetPref();
        PrefGetPref()->setIncomeTaxForm(3);
        IncomeTaxInitMod();
        useFile(kGoodFile);
    }
    void TearDown() override {
        // The list is closed first, so that lines read from a test's text do not live on after
        // their reader is gone.
        GetTaxIDPtr()->Close();
        SetTaxLineFileReader(nullptr);
        // Cleared here as well, since a test that stops early could otherwise leave later form
        // changes failing.
        SetUpIncomeTaxFormFailForTesting() = nullptr;
        *PrefGetPref() = saved;
        scope.reset();
        RecordingTest::TearDown();
    }
    // nullopt plays a missing file, while an empty QByteArray is a file with nothing in it. The
    // list keeps what it has read, so it is closed to make the next use read the new text.
    void useFile(std::optional<QByteArray> text) {
        SetTaxLineFileReader([text] { return text; });
        GetTaxIDPtr()->Close();
    }
    // Sets the code in both places that hold it: the store, which storedLine() reads, and the
    // account object in the accounts list. The notice goes out last, so that listeners find the
    // new value already in the list.
    void setLine(int16_t accnt, int16_t line) {
        store::BeginTransaction(*edit);
        RecNumToObject(QStringLiteral("accounts"), *edit->managedObjectContext(), accnt)
            ->setValue(u"taxLineID", line);
        ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
        // The list follows the store as the program's object layer makes it, with its notice.
        auto* a = dynamic_cast<Accnt*>(EdListTypeToList(kAccntsListID)->GetElement(accnt));
        ASSERT_TRUE(a);
        a->taxLineID = line;
        NotifyAll(true, NOTIFY_EDLISTCHANGED, {}, NoticeValue(EdListNoticeValue(accnt, kAccntsListID)));
    }
    int storedLine(int16_t accnt) {
        // A second connection sees what was committed, not values held in edit's context, so it
        // tells a stored change from one that exists only in memory.
        auto fresh = freshConnection();
        return RecNumToObject(QStringLiteral("accounts"), *fresh->managedObjectContext(), accnt)
            ->value(u"taxLineID")
            .toInt();
    }
    QStringList warnings() const {
        QStringList out;
        for (const AlertRequest& r : alerts.shown)
            out << (r.informativeText.isEmpty() ? r.message : r.informativeText);
        return out;
    }

    ScriptedAlertPresenter alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
    Prefs saved;
};

TEST_F(IncomeTaxTest, ReadsTheChosenFormsSchedulesAndLines) {
    TaxIDList& list = *GetTaxIDPtr();
    ASSERT_TRUE(list.SetUp());
    EXPECT_TRUE(warnings().isEmpty());
    // The later schedule names a line that stands in two; the 800s never appear.
    EXPECT_EQ(list.GetTaxString(1010), QStringLiteral("Sch C: Expenses: Other income, again"));
    EXPECT_EQ(list.GetTaxString(1001), QStringLiteral("Sch C: Income: Gross receipts"));
    EXPECT_EQ(list.GetTaxString(850), GetIndNSString(11700, 7));
    EXPECT_EQ(list.GetTaxString(2001), GetIndNSString(11700, 7)) << "a line of another form";
    EXPECT_EQ(list.GetTaxString(0), GetIndNSString(11700, 3));
    EXPECT_EQ(list.GetTaxString(9920), GetIndNSString(11700, 11));
    std::vector<int16_t> ids;
    for (const auto& [id, text] : list.Lines())
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int16_t>{1001, 1010, 1004, 1030}));
    const TaxIDNode* line = nullptr;
    ASSERT_TRUE(list.GetTaxIDNode(1004, nullptr, &line));
    EXPECT_EQ(line->d, 'D');
    std::vector<int16_t> forms;
    for (const auto& [id, text] : list.Forms())
        forms.push_back(id);
    // Both forms are offered although only the lines of form 3 were loaded.
    EXPECT_EQ(forms, (std::vector<int16_t>{3, 1000}));
    // Texts are cut to 38 characters.
    ASSERT_TRUE(list.SetUp(1000));
    EXPECT_EQ(list.GetTaxString(2001), QStringLiteral("Income: Gross receipts or sales of a corporati"));
}

TEST_F(IncomeTaxTest, ACompanyWithoutAFormGetsTheDefaultForm) {
    PrefGetPref()->setIncomeTaxForm(0);
    ASSERT_TRUE(GetTaxIDPtr()->SetUp());
    // The default is written to the preferences, not just used for this load.
    EXPECT_EQ(PrefGetPref()->incomeTaxForm(), 3);
    EXPECT_TRUE(GetTaxIDPtr()->IsTaxLineIDValid(1001));
}

TEST_F(IncomeTaxTest, DamagedOrMissingFilesWarnAndLeaveNoLines) {
    // Ten characters of code and kind plus 150 of text make a line of 160.
    const QString longLine = QStringLiteral("1001 L..P ") + QString(150, QLatin1Char('x'));
    struct Case {
        const char* what;
        std::optional<QByteArray> file;
        int warning;
    };
    // Only a file that cannot be had gives warning 482; an empty one counts as damaged and gives
    // 487. The code 99999 is all digits but does not fit the int16_t that holds line codes. The
    // last case lacks nothing but the closing "End of tax lines".
    const Case cases[] = {
        {"missing", std::nullopt, 482},
        {"version 2", QByteArray("TaxLines 2.0\n3 F Form\n9999 F end\nEnd of tax lines\n"), 487},
        {"no version", QByteArray("TaxLines\n3 F Form\n9999 F end\nEnd of tax lines\n"), 487},
        {"empty", QByteArray(), 487},
        {"long line",
         ("TaxLines 1\n3 F Form\n101 S H\n" + longLine + "\n\n9999 F end\nEnd of tax lines\n").toUtf8(), 487},
        {"bad id",
         QByteArray("TaxLines 1\n3 F Form\n101 S H\nx1001 L..P Line\n\n9999 F end\nEnd of tax lines\n"), 487},
        {"id out of range",
         QByteArray("TaxLines 1\n3 F Form\n101 S H\n99999 L..P Line\n\n9999 F end\nEnd of tax lines\n"), 487},
        {"bad kind",
         QByteArray("TaxLines 1\n3 F Form\n101 S H\n1001 Q Line\n\n9999 F end\nEnd of tax lines\n"), 487},
        {"no end line", QByteArray("TaxLines 1\n3 F Form\n101 S H\n1001 L..P Line\n\n9999 F end\n"), 487},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check below reads the first recorded alert, so those of the case before must go. If
        // none was recorded, value(0) gives an empty string and the comparison fails without a
        // crash.
        alerts.shown.clear();
        useFile(c.file);
        TaxIDList& list = *GetTaxIDPtr();
        EXPECT_FALSE(list.SetUp());
        EXPECT_EQ(warnings().value(0), GetIndNSString(2000, uint16_t(c.warning)));
        // Questions get the answers of a list that is not set up.
        EXPECT_TRUE(list.Compatible(1001, 0));
        EXPECT_EQ(list.GetTaxString(1001), GetIndNSString(11700, 12));
        EXPECT_TRUE(list.Lines().empty());
        EXPECT_EQ(list.GetDetailTaxID(7), std::nullopt);
    }
}

TEST_F(IncomeTaxTest, AccountsReportUnderTheirLineCodes) {
    // Accounts: 1 bank, 3 income, 6 other current asset, 7 expense, 9 cost of goods sold.
    setLine(3, 1001);
    setLine(6, 9920);
    setLine(9, 2001);
    setLine(1, 2001);
    setLine(7, 9920);
    TaxIDList& list = *GetTaxIDPtr();
    ASSERT_TRUE(list.SetUp());
    struct Case {
        int16_t accnt;
        int16_t code;
    } const cases[] = {{3, 1001}, {5, 9902}, {1, 9911}, {9, 9912}, {6, 9921}, {7, 9922}, {2, 9901}};
    for (const Case& c : cases) {
        EXPECT_EQ(list.GetDetailTaxID(c.accnt), std::optional<int16_t>(c.code)) << c.accnt;
        // The hook used by the line tests must give the same answer as the list itself.
        EXPECT_EQ(LineTestHooks().detailTaxLine(c.accnt), std::optional<int16_t>(c.code)) << c.accnt;
    }
    // A change of an account's line reaches the table through the list's notice.
    setLine(5, 0);
    setLine(2, 1030);
    // Account 2 gave 9901 above. The list was not set up again in between, so the new code can
    // only have come with the notice.
    EXPECT_EQ(list.GetDetailTaxID(2), std::optional<int16_t>(1030));
    EXPECT_EQ(list.GetDetailTaxID(99), std::nullopt) << "no such account";
}

TEST_F(IncomeTaxTest, LinesFitIncomeStatementOrBalanceSheetAccounts) {
    // There is no SetUp call because Compatible loads the closed list itself. Without loaded
    // lines, 1001 with type 0 would come out as true, as it does for the damaged files.
    TaxIDList& list = *GetTaxIDPtr();
    struct Case {
        int16_t line, type;
        bool fits;
    } const cases[] = {{1001, 10, true},  {1001, 0, false}, {1004, 14, true}, {1030, 0, true},
                       {1030, 12, false}, {0, 12, true},    {9920, 0, true},  {4444, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(list.Compatible(c.line, c.type), c.fits) << c.line << " " << c.type;
}

TEST_F(IncomeTaxTest, IncomeTaxIsOnForUSCompaniesWithAForm) {
    // Both settings have to agree: form 9990 turns income tax off even for country 0, and country
    // 1 turns it off even with form 3.
    struct Case {
        int16_t country, form;
        bool on;
    } const cases[] = {{0, 3, true}, {0, 9990, false}, {1, 3, false}};
    for (const Case& c : cases) {
        PrefGetPref()->setCountry(c.country);
        PrefGetPref()->setIncomeTaxForm(c.form);
        EXPECT_EQ(IsIncomeTaxOn(), c.on) << c.country << " " << c.form;
    }
}

TEST_F(IncomeTaxTest, ChangingTheFormClearsEveryLineThenLoadsTheNewForm) {
    setLine(3, 1001);
    setLine(7, 1004);
    // Makes the write of the accounts fail, so that the stored codes can be checked for having
    // survived.
    SetUpIncomeTaxFormFailForTesting() = [] { return true; };
    EXPECT_FALSE(SetUpIncomeTaxForm(*edit, 1000));
    EXPECT_EQ(storedLine(3), 1001) << "a failed write changes nothing";
    EXPECT_EQ(storedLine(7), 1004);
    SetUpIncomeTaxFormFailForTesting() = nullptr;
    {
        // The recorder lives only for this block, so it holds the titles shown during the form
        // change.
        testsupport::WorkingWindows working;
        ASSERT_TRUE(SetUpIncomeTaxForm(*edit, 1000));
        EXPECT_TRUE(working.titles().contains(AppServices::localizedString(QStringLiteral("WS_UPDATING"))))
            << working.titles().join(QLatin1Char('|')).toStdString();
    }
    // A line code has meaning only within its form, and 1001 is not in form 1000, so both accounts
    // go back to 0 in the store.
    EXPECT_EQ(storedLine(3), 0);
    EXPECT_EQ(storedLine(7), 0);
    EXPECT_TRUE(GetTaxIDPtr()->IsTaxLineIDValid(2001));
    EXPECT_FALSE(GetTaxIDPtr()->IsTaxLineIDValid(1001));
    EXPECT_EQ(GetTaxIDPtr()->GetDetailTaxID(5), std::optional<int16_t>(9902));
}

} // namespace

// The forms selection base and the print confirmation on a company made by the program: invoices marked
// to be printed listed with their count and total, a credit memo of the same account left out, and the
// confirmation's OK and Cancel read back from the file with sqlite3.

#include "printing/layouts/FormsSelection.h"
#include "app/document/FormwrightServer.h"
#include "printing/ui/FormsSelectionWindow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

BalType Money(int64_t cents) {
    const uint64_t magnitude = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(magnitude / 100),
                     unsigned(magnitude % 100));
}

// The forms of one kind queued for printing, as the batch print windows list them.
class QueuedForms : public FormsSelection {
public:
    QueuedForms(store::TFCoreDataAccess& c, int32_t view) : FormsSelection(c), view_(view) {}
    void setFormsView() override { formsView_ = view_; }

private:
    int32_t view_;
};

class FormsSelectionTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        receivable = addAccount("Accounts Receivable", 1);
        sales = addAccount("Sales", 10);
        ASSERT_GT(receivable, 0);
        ASSERT_GT(sales, 0);
        connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(connection);
    }
    void TearDown() override {
        connection.reset();
        ProgramCompanyBase::TearDown();
    }
    // A sales form of the view with its source line on receivables, marked to print or not.
    int32_t record(int16_t view, int64_t cents, bool toPrint, const char* number, int32_t templ = 0) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = view;
        TransType& t = *e->newT;
        t.date = DateType(3, 12, 126);
        t.template_ = templ;
        EXPECT_TRUE(t.SetTotTargets(1));
        const int64_t source = view == 6 ? -cents : cents;
        t.targs[0].accnt = receivable;
        t.targs[0].amount = Money(source);
        t.targs[0].toPrint = toPrint;
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[1].accnt = sales;
        t.targs[1].amount = Money(-source);
        t.numAccntTargs = 1;
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        const int32_t rec = RecordTrans(*c, *e, false);
        EXPECT_GT(rec, 0) << number;
        programtest::turn();
        return rec;
    }
    // Document number -> to-print mark of the stored source lines, from the sqlite3 program.
    std::map<QString, int> marks() {
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-readonly"), companyFile(),
                 QStringLiteral("SELECT ZDOCUMENT, ZTOPRINT FROM ZTARGS WHERE ZDOCUMENT <> '' AND ZACCNTMO = "
                                "(SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = %1);")
                     .arg(receivable)});
        EXPECT_TRUE(p.waitForFinished(30000));
        std::map<QString, int> out;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('|');
            if (f.size() == 2)
                out[QString::fromUtf8(f[0])] = f[1].toInt();
        }
        return out;
    }
    std::vector<uint32_t> sourceLines(QueuedForms& forms) {
        std::vector<uint32_t> lines;
        for (const FormRow& r : forms.rows())
            lines.push_back(r.targRecNum);
        return lines;
    }

    int16_t receivable = 0, sales = 0;
    store::TFCoreDataAccessHelper::Ptr connection;
};

TEST_F(FormsSelectionTest, AFormOnATemplateShowsTheTemplatesName) {
    TFFormwrightServer* link = TFCompanyFileDoc::currentCompanyDoc()->formwrightServer();
    ASSERT_TRUE(link);
    const QString name = link->templateNameForRecNum(21);
    ASSERT_FALSE(name.isEmpty()) << "a built-in invoice template of the new company";
    record(4, 1000, true, "2001", 21);
    record(4, 500, true, "2002", 21);
    record(4, 250, true, "2003");
    QueuedForms forms(*connection, 4);
    forms.prepare();
    std::map<QString, QString> shown;
    for (const FormRow& r : forms.rows())
        shown[r.num] = r.templateName;
    EXPECT_EQ(shown, (std::map<QString, QString>{{"2001", name}, {"2002", name}, {"2003", QString()}}));
}

TEST_F(FormsSelectionTest, QueuedFormsShowTheirCountAndTotalAndTheConfirmationWritesTheMarks) {
    record(4, 1000, true, "1001");
    record(4, 550, true, "1002");
    record(4, 700, false, "1003");
    record(6, 300, true, "CM1");
    QueuedForms forms(*connection, 4);
    FormsSelectionWindow window(forms, QStringLiteral("Select Invoices to Print"), QStringLiteral("Print"));
    ASSERT_EQ(forms.rows().size(), 2u); // not the unmarked one, not the credit memo
    for (const FormRow& r : forms.rows())
        EXPECT_TRUE(r.templateName.isEmpty()) << "no template named";
    EXPECT_EQ(window.table()->rowCount(), 2);
    EXPECT_EQ(window.formsText()->text(), QStringLiteral("The 2 forms total $15.50."));
    EXPECT_TRUE(window.okButton()->isEnabled());
    window.table()->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(window.formsText()->text(), QString());
    EXPECT_TRUE(window.okButton()->isEnabled());
    window.selectNoneButton()->click();
    EXPECT_FALSE(window.okButton()->isEnabled());
    window.selectAllButton()->click();
    EXPECT_EQ(window.formsText()->text(), QStringLiteral("The 2 forms total $15.50."));
    window.show();
    programtest::turn();
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);

    // A click on a column's header sorts by its values (5.50 before 10.00, not as texts), again the other
    // way; a box ticked after sorting is its own row's form.
    QHeaderView* header = window.table()->horizontalHeader();
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
        programtest::turn();
    };
    const auto shown = [&] {
        QStringList numbers;
        for (int r = 0; r < window.table()->rowCount(); ++r)
            numbers << window.table()->item(r, 3)->text();
        return numbers;
    };
    clickHeader(6);
    EXPECT_EQ(shown(), (QStringList{"1002", "1001"}));
    clickHeader(6);
    EXPECT_EQ(shown(), (QStringList{"1001", "1002"}));
    testsupport::SaveScreenshot(&window, {}, folder + QStringLiteral("/forms_selection.png"), true);
    window.table()->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(forms.rows()[1].num, QStringLiteral("1002"));
    EXPECT_FALSE(forms.rows()[1].mark);
    EXPECT_TRUE(forms.rows()[0].mark);
    // The close box lets the rows go as Cancel does.
    window.table()->item(1, 0)->setCheckState(Qt::Checked);
    const std::vector<uint32_t> printed = sourceLines(forms);
    window.close();
    EXPECT_TRUE(forms.rows().empty());

    // The confirmation of the two printed: Cancel changes nothing; OK with none ticked unmarks both;
    // OK with all ticked keeps them.
    const std::map<QString, int> before = marks();
    EXPECT_EQ(before.at(QStringLiteral("1001")), 1);
    EXPECT_EQ(before.at(QStringLiteral("1003")), 0);
    struct Case {
        bool ok;
        bool tickAll;
        int expected;
    };
    for (const Case c : {Case{false, false, 1}, Case{true, true, 1}, Case{true, false, 0}}) {
        PrintConfirmation confirmation(*connection);
        confirmation.setAccount(0, 0);
        confirmation.setOrderedForms(printed);
        PrintConfirmationWindow confirm(confirmation);
        ASSERT_EQ(confirm.table()->rowCount(), 2);
        EXPECT_EQ(confirm.table()->item(0, 2)->text(), QStringLiteral("Invoice"));
        EXPECT_TRUE(confirm.okButton()->isEnabled());
        if (c.tickAll)
            confirm.selectAllButton()->click();
        (c.ok ? confirm.okButton() : confirm.cancelButton())->click();
        programtest::turn();
        const std::map<QString, int> after = marks();
        EXPECT_EQ(after.at(QStringLiteral("1001")), c.expected) << c.ok << c.tickAll;
        EXPECT_EQ(after.at(QStringLiteral("1002")), c.expected) << c.ok << c.tickAll;
        EXPECT_EQ(after.at(QStringLiteral("1003")), 0);
        EXPECT_EQ(after.at(QStringLiteral("CM1")), 1);
    }
}

} // namespace

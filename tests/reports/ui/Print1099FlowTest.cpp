// The form-engine 1099 flow after the program's start-up, over a 1099 summary and printers that stand in
// for the reports' and printing's: the date dialog opens on last calendar year and a typed date makes the
// range custom; the vendor dialog lists the summary's vendors with their count and total, Select None and
// a ticked row recount, and Print 1099s prints the marked vendor and closes the dialog. Cancel makes no
// summary; a summary without vendors warns and opens nothing.

#include "../../support/PdfPanel.h"
#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/DateType.h"
#include "forms/FormObj.h"
#include "lists/EdListDocument.h"
#include "lists/EdListWrite.h"
#include "purchases/Print1099.h"
#include "reports/Print1099Flow.h"

#include <QComboBox>
#include <QDir>
#include <QTimer>

namespace {

using programtest::turn;

// The summary that the maker hook hands to the flow. It keeps its own copy of the vendor ids and
// works each amount out from the vendor's position, so emptying `listed` later leaves a summary
// already made unchanged.
class Figures : public Report1099Figures {
public:
    explicit Figures(std::vector<int16_t> vendors) : vendors_(std::move(vendors)) {}
    int vendorsToPrint() const override { return int(vendors_.size()); }
    // Only the first category counts: 700.00 for the first vendor, 1,400.00 for the second.
    std::optional<std::pair<int16_t, BalType>> vendorInfo(int n, int16_t category) const override {
        // Categories other than the manager's first get zero; with the same amount in several, a
        // total summed over the categories would no longer come to 2,100.00.
        const bool first = category == Ensure1099Manager()->m_GetCategory(0)->id;
        // The index counts from zero: 0 gives 700 * 1 = 700 and 1 gives 700 * 2 = 1,400. at()
        // throws for an index past the list.
        return std::pair{vendors_.at(size_t(n)), DollarType(first ? uint32_t(700 * (n + 1)) : 0, 0, true)};
    }

private:
    std::vector<int16_t> vendors_;
};

class Print1099FlowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a company that may not be open.
        if (HasFatalFailure())
            return;
        for (const char* name : {"Zephyr Consulting", "Alder Legal"}) {
            Name n(1);
            n.type = 1;
            n.name = QString::fromLatin1(name);
            std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
            c->beginTransaction();
            // The record number is the vendor's id from here on: vendors[0] is Zephyr Consulting
            // and vendors[1] is Alder Legal.
            vendors.push_back(int16_t(EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 2, 0, n)));
            ASSERT_TRUE(c->endTransaction(true));
        }
        turn();
        // Reads `listed` at the moment the flow asks for its summary, so a test can change the
        // list before run(). A call adds one range, so ranges.size() counts the summaries made.
        Report1099MakerHook() = [this](DateType from, DateType to) {
            ranges.emplace_back(from, to);
            return std::make_unique<Figures>(listed);
        };
        listed = vendors;
        // Records the marked vendors in the order the request holds them and prints nothing;
        // clearing first leaves those of the latest print.
        Printers1099Hooks().print1099s = [this](const Print1099Fancy& r) {
            printedFor.clear();
            for (const Vendor1099& v : r.vendors)
                if (v.selected)
                    printedFor.push_back(v.vendor);
            return true;
        };
        Printers1099Hooks().print1096 = [](const Print1099Fancy&) { return true; };
        panel.path = dir.filePath(QStringLiteral("1099s.pdf"));
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        // The hooks capture this fixture and the panel is one of its members, so all of them are
        // taken out before the fixture goes away.
        SetPrintPanel(nullptr);
        Report1099MakerHook() = nullptr;
        Printers1099Hooks() = {};
        ProgramCompanyBase::TearDown();
    }
    // Runs the flow, answering each modal form as it comes up with the next answer; how many were answered.
    int run(std::vector<std::function<void(FormWinType*)>> answers) {
        size_t next = 0;
        FormWinType* last = nullptr;
        // Print1099s runs its dialogs before it returns, so the answers have to come from a timer
        // that fires inside the dialogs' event loop.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            FormWinType* form = modalForm();
            if (!form || form == last || next >= answers.size())
                return;
            // Remembered and counted before the answer runs: a form still up at the next tick is
            // not answered twice, and an answer cut short by a failed ASSERT counts too.
            last = form;
            answers[next++](form);
        });
        poll.start();
        Print1099s(nullptr);
        poll.stop();
        turn();
        return int(next);
    }
    static PeloraTable* table(FormWinType* form) {
        auto* t = dynamic_cast<FOTable*>(FormWinGetObj(form, kPrint1099TableObj));
        return t ? t->peloraTable() : nullptr;
    }
    static QString cell(FormWinType* form, int row, int16_t column) {
        PeloraTable* g = table(form);
        TableRowBuffer* shown = g ? TableShownRecord(g, row, nullptr) : nullptr;
        // A missing table, record or text reads as an empty string, so the caller's comparison
        // fails instead of the test crashing.
        return shown ? TableCellShownText(g, row, size_t(column), shown).value_or(QString()) : QString();
    }
    static void tick(FormWinType* form, int32_t row) {
        PeloraTable* g = table(form);
        ASSERT_TRUE(g);
        std::optional<QPointF> at;
        // Tries points two apart, line by line, until one lies in the mark column of the wanted
        // row, then aims 3 further in both directions, off the cell's edge. A first hit at (1, 1)
        // clicks at (4, 4).
        for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
            for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
                if (TablePoint2Column(g, {x, y}) == kPrint1099ColMark && ListPointToItem(*g, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        ASSERT_TRUE(at) << "row " << row;
        FormEvent click;
        click.location = *at;
        ASSERT_TRUE(TableClick(g, &click));
        turn();
    }
    static QString text(FormWinType* form, int16_t id) {
        QLineEdit* line = field(form, id);
        return line ? line->text() : QString();
    }

    std::vector<int16_t> vendors, listed, printedFor;
    std::vector<std::pair<DateType, DateType>> ranges;
    testsupport::PdfPanel panel;
};

TEST_F(Print1099FlowTest, TheDatesThenTheVendorsToPrintAndPrint1099s) {
    const DateType today = GetSystemDate();
    const int lastYear = today.GetYear() - 1;
    const auto dates = [&](FormWinType* form) {
        auto* pop = qobject_cast<QComboBox*>(FormWinGetObj(form, kPrint1099MacroObj)->viewer());
        ASSERT_TRUE(pop);
        EXPECT_EQ(pop->currentText(), QStringLiteral("Last Calendar Year"));
        EXPECT_EQ(text(form, kPrint1099FromObj), DateToNSString(DateType(1, 1, lastYear)));
        EXPECT_EQ(text(form, kPrint1099ToObj), DateToNSString(DateType(31, 12, lastYear)));
        // Changing the end alone keeps 1 January as the start, which the recorded range confirms
        // after the run.
        type(form, kPrint1099ToObj, DateToNSString(DateType(30, 11, lastYear)));
        EXPECT_EQ(pop->currentText(), QStringLiteral("Custom")) << "a typed date makes the range custom";
        click(form, kOKButtonID);
    };
    const auto chooseVendors = [&](FormWinType* form) {
        ASSERT_TRUE(table(form));
        EXPECT_EQ(TableGetTotRows(table(form)), 2);
        // The rows keep the summary's order, not the alphabet's: Zephyr comes before Alder.
        EXPECT_EQ(cell(form, 0, kPrint1099ColVendor), QStringLiteral("Zephyr Consulting"));
        EXPECT_EQ(cell(form, 1, kPrint1099ColTotal), QStringLiteral("1,400.00"));
        EXPECT_EQ(text(form, kPrint1099CountObj), QStringLiteral("2"));
        EXPECT_EQ(text(form, kPrint1099TotalObj), QStringLiteral("2,100.00"));
        const QString shots = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            EXPECT_TRUE(testsupport::SaveScreenshot(qobject_cast<QWidget*>(FormWinGetWindow(form)), {},
                                                    shots + QStringLiteral("/print-1099s-vendors.png"),
                                                    true));
        }
        click(form, kPrint1099SelectNoneObj);
        EXPECT_EQ(text(form, kPrint1099CountObj), QStringLiteral("0"));
        EXPECT_EQ(text(form, kPrint1099TotalObj), QStringLiteral("0.00"));
        tick(form, 1);
        EXPECT_EQ(text(form, kPrint1099CountObj), QStringLiteral("1"));
        EXPECT_EQ(text(form, kPrint1099TotalObj), QStringLiteral("1,400.00"));
        click(form, kPrint1099FormsObj);
    };
    EXPECT_EQ(run({dates, chooseVendors}), 2);
    failShown();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].first, DateType(1, 1, lastYear));
    EXPECT_EQ(ranges[0].second, DateType(30, 11, lastYear));
    // Neither print hook touches the panel, so this run comes from the flow itself.
    EXPECT_EQ(panel.runs, 1);
    EXPECT_EQ(printedFor, std::vector<int16_t>{vendors[1]}) << "only the ticked vendor";
    EXPECT_EQ(modalForm(), nullptr) << "printing closes the dialog";
}

TEST_F(Print1099FlowTest, CancelMakesNoSummaryAndNoVendorsWarnsAndOpensNothing) {
    EXPECT_EQ(run({[](FormWinType* form) { click(form, kCancelButtonID); }}), 1);
    EXPECT_TRUE(ranges.empty());

    listed.clear();
    // The second answer is there to fail the test if the vendor dialog opens; the expected count
    // of 1 is the date dialog alone.
    EXPECT_EQ(run({[](FormWinType* form) { click(form, kOKButtonID); },
                   [](FormWinType*) { ADD_FAILURE() << "the vendor dialog opened"; }}),
              1);
    // The cancelled run added no range and this one added one: the flow makes the summary first
    // and learns from it that there is no vendor.
    EXPECT_EQ(ranges.size(), 1u);
    ASSERT_EQ(alerts.shown.size(), 1u);
    const AlertRequest& warned = alerts.shown[0];
    EXPECT_TRUE(warned.informativeText.startsWith(QStringLiteral("No vendors have 1099")))
        << warned.informativeText.toStdString();
    alerts.shown.clear();
}

} // namespace

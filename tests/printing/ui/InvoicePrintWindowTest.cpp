// An invoice printed from Customers > Create Invoices on the service layout: the program's start-up and a
// new company, a customer and a line typed into the window, Print with the print panel answering "saved
// as PDF"; the PDF's words are read back at their places.

#include "../../support/ProgramCompany.h"

#include "PrintRunner.h"

#include "app/document/FormwrightServer.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "records/RecordObjects.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/SalesGrid.h"
#include "support/TestPaths.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

namespace {

using namespace centers;
using programtest::turn;

class PdfPanel : public PrintPanel {
public:
    PrintDisposition run(PrintEngineView& view, QObject*) override {
        ++runs;
        title = view.printJobTitle();
        mode = view.mode();
        return view.writePdf(path) ? PrintDisposition::SavedPdf : PrintDisposition::Failed;
    }
    QString path;
    QString title;
    int32_t mode = 0;
    int runs = 0;
};

class InvoicePrintWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        const int16_t income = addAccount("Design Income", 10);
        Name cafe(0);
        cafe.name = QStringLiteral("Harbour Cafe");
        cafe.addr = {QStringLiteral("Harbour Cafe"), QStringLiteral("1 Quay Street"), QString(), QString(),
                     QString()};
        Item design;
        design.name = QStringLiteral("Design");
        design.desc = QStringLiteral("Logo sketches");
        design.type = kItemTypeService;
        design.salesPrice = RecordAmounts::make(NSString2Bal(QStringLiteral("50.00")));
        design.postAccnt = income;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_GT(EdListWriteElement(c.get(), gpNameList(), 0, 0, cafe), 0);
        ASSERT_GT(EdListWriteElement(c.get(), gpItemList(), 0, 0, design), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
        PrefGetPref()->setInvType(1); // the service layout
        panel.path = dir.filePath(QStringLiteral("invoice.pdf"));
        SetPrintPanel(&panel);
    }
    void TearDown() override {
        SetPrintPanel(nullptr);
        ProgramCompanyBase::TearDown();
    }
    static QLineEdit* lineOf(FormObj* object) {
        if (!object || !object->viewer())
            return nullptr;
        if (auto* l = qobject_cast<QLineEdit*>(object->viewer()))
            return l;
        return object->viewer()->findChild<QLineEdit*>();
    }
    static void typeInto(QLineEdit* l, const QString& text) {
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, l->height() / 2));
        l->selectAll();
        QTest::keyClicks(l, text);
        QTest::keyClick(l, Qt::Key_Tab);
        turn();
    }
    PdfPanel panel;
};

TEST_F(InvoicePrintWindowTest, PrintPutsTheInvoiceOnTheServiceLayout) {
    ASSERT_TRUE(DoMenuCommand(132, nullptr));
    turn();
    TransWindowController* w =
        TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), TransKind::Invoice);
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
    FormWinType* form = w->formWin();
    typeInto(lineOf(FormWinGetObj(form, 603)), QStringLiteral("Harbour Cafe"));
    // Into the first row from the last header field, then the item.
    QLineEdit* last = lineOf(FormWinGetObj(form, 637));
    ASSERT_NE(last, nullptr);
    QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(4, last->height() / 2));
    QTest::keyClick(last, Qt::Key_Tab);
    turn();
    auto* table = dynamic_cast<FOTable*>(FormWinGetObj(form, kInvoiceGridID));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->peloraTable()->textRow, 0);
    QLineEdit* item =
        lineOf(TableGetObj(table->peloraTable(), GetFieldIndex(table->peloraTable(), InvoiceColumn::kItem)));
    ASSERT_NE(item, nullptr);
    item->setFocus();
    QTest::keyClicks(item, QStringLiteral("Design"));
    QTest::keyClick(item, Qt::Key_Tab);
    turn();
    alerts.shown.clear();
    // On an older built-in template the preference's fixed layout prints (from 16 on the form style does).
    auto* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    edit->newT->template_ = TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(1, true);

    FormObj* print = FormWinGetObj(form, 650);
    auto* button = print ? qobject_cast<QAbstractButton*>(print->viewer()) : nullptr;
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    failShown();
    ASSERT_EQ(panel.runs, 1);
    EXPECT_TRUE(panel.title.endsWith(QStringLiteral(" - Invoice 1"))) << panel.title.toStdString();
    EXPECT_EQ(panel.mode, 2) << "the form without a style";
    const std::vector<PdfWord> words = PdfWords(panel.path);
    const PdfWord* sketches = FindWord(words, QStringLiteral("sketches"));
    ASSERT_NE(sketches, nullptr) << "the line's description";
    EXPECT_NEAR(FindWord(words, QStringLiteral("Logo"))->xMin, (8000 + 39600) / 500.0 + 12000 / 500.0, 30)
        << "in the service layout's description column";
    EXPECT_NE(FindWord(words, QStringLiteral("Quay")), nullptr) << "the bill-to address";
    EXPECT_NE(FindWord(words, QStringLiteral("50.00")), nullptr);
    const QString png = testsupport::TestFolder() + QStringLiteral("/create-invoices-printed");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), panel.path, png});
}

} // namespace

// An invoice printed from Customers > Create Invoices on the service layout: the program's start-up and a
// new company, a customer and a line typed into the window, Print with the print panel answering "saved
// as PDF"; the PDF's words are read back at their places.

#include "../../support/ProgramCompany.h"

#include "PrintRunner.h"

#include "app/document/CompanyFiles.h"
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
#include "printing/ui/PrintPanelUI.h"
#include "records/RecordObjects.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/SalesGrid.h"
#include "support/ModalRun.h"
#include "support/TestPaths.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QScopeGuard>

namespace {

using namespace centers;
using programtest::turn;

// Takes the place of the print panel: it asks nothing, writes the view to the given path at once
// and keeps what it was handed. The path must be set before printing, and a PDF that cannot be
// written is answered as a failure.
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
    // Lets a test tell that one click printed exactly once, and that the file was really asked
    // for.
    int runs = 0;
};

// Gives the company one customer and one service item, chooses the service layout and installs the
// panel above, so a test only has to fill in an invoice and click Print.
class InvoicePrintWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        // The account is made first because the item below needs its number to post to.
        const int16_t income = addAccount("Design Income", 10);
        // The 0 makes this a customer; the tax agency in the second test is built with 1, as a
        // vendor.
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
        // Customer and item are written in one transaction. Each write must return a record number
        // above 0 before the transaction is ended.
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
        // The installed panel is a member of this fixture, so the pointer to it is taken back
        // before the fixture goes away.
        SetPrintPanel(nullptr);
        ProgramCompanyBase::TearDown();
    }
    // The line edit behind a form object, which is either its viewer itself or a child of the
    // viewer. An object that is missing or has no viewer gives null, so callers can pass on a
    // lookup unchecked.
    static QLineEdit* lineOf(FormObj* object) {
        if (!object || !object->viewer())
            return nullptr;
        if (auto* l = qobject_cast<QLineEdit*>(object->viewer()))
            return l;
        return object->viewer()->findChild<QLineEdit*>();
    }
    // Enters text as a user would: a click for the focus, the old content selected so that typing
    // replaces it, and Tab to leave the field. A null field fails the test, but only this helper
    // returns; the caller goes on.
    static void typeInto(QLineEdit* l, const QString& text) {
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, l->height() / 2));
        l->selectAll();
        QTest::keyClicks(l, text);
        QTest::keyClick(l, Qt::Key_Tab);
        turn();
    }
    // Customers > Create Invoices: the customer typed, then from the last header field into the first row
    // and the item typed there. The invoice's form.
    FormWinType* invoiceFor(const QString& customer, const QString& itemName) {
        // Every step that fails returns null, since a fatal assertion is not possible in a
        // function with a result. The tests assert the returned form instead.
        if (!DoMenuCommand(132, nullptr))
            return nullptr;
        turn();
        // The menu command does not hand back its window, so it is looked up by document and kind
        // once events have been processed.
        TransWindowController* w =
            TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), TransKind::Invoice);
        if (!w || !QTest::qWaitForWindowExposed(w->widget()))
            return nullptr;
        FormWinType* form = w->formWin();
        typeInto(lineOf(FormWinGetObj(form, 603)), customer);
        QLineEdit* last = lineOf(FormWinGetObj(form, 637));
        auto* table = dynamic_cast<FOTable*>(FormWinGetObj(form, kInvoiceGridID));
        if (!last || !table)
            return nullptr;
        // Tab out of the last header field is what leads into the table. The check that row 0 is
        // current confirms this before anything is typed there.
        QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(4, last->height() / 2));
        QTest::keyClick(last, Qt::Key_Tab);
        turn();
        EXPECT_EQ(table->peloraTable()->textRow, 0);
        // Looked up only now that the first row has been entered, because the item is to be typed
        // into that row.
        QLineEdit* item = lineOf(
            TableGetObj(table->peloraTable(), GetFieldIndex(table->peloraTable(), InvoiceColumn::kItem)));
        if (!item)
            return nullptr;
        item->setFocus();
        QTest::keyClicks(item, itemName);
        // Leaving the item field brings in the item's own data: the test types only the name
        // Design, yet later finds the description and the price on paper.
        QTest::keyClick(item, Qt::Key_Tab);
        turn();
        return form;
    }
    // Null if the form has no such object or its viewer is no button, so a test can assert it
    // before clicking.
    static QAbstractButton* printButton(FormWinType* form) {
        FormObj* print = FormWinGetObj(form, 650);
        return print ? qobject_cast<QAbstractButton*>(print->viewer()) : nullptr;
    }

    PdfPanel panel;
};

TEST_F(InvoicePrintWindowTest, PrintPutsTheInvoiceOnTheServiceLayout) {
    FormWinType* form = invoiceFor(QStringLiteral("Harbour Cafe"), QStringLiteral("Design"));
    ASSERT_TRUE(form);
    // Forgets the alerts from filling in the invoice, so any listed after the click belong to
    // printing.
    alerts.shown.clear();
    // On an older built-in template the preference's fixed layout prints (from 16 on the form style does).
    auto* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    // Set on the transaction that is open in the window, so it has to be done before Print is
    // clicked.
    edit->newT->template_ = TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(1, true);

    QAbstractButton* button = printButton(form);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    failShown();
    // Fatal, because the checks below read the file which that single run wrote.
    ASSERT_EQ(panel.runs, 1);
    // The company is new, so its first invoice has the number 1.
    EXPECT_TRUE(panel.title.endsWith(QStringLiteral(" - Invoice 1"))) << panel.title.toStdString();
    EXPECT_EQ(panel.mode, 2) << "the form without a style";
    const std::vector<PdfWord> words = PdfWords(panel.path);
    const PdfWord* sketches = FindWord(words, QStringLiteral("sketches"));
    ASSERT_NE(sketches, nullptr) << "the line's description";
    // The expected left edge is 47600 / 500 + 12000 / 500 = 95.2 + 24 = 119.2 points; with the
    // tolerance of 30, anything from 89.2 to 149.2 is accepted.
    EXPECT_NEAR(FindWord(words, QStringLiteral("Logo"))->xMin, (8000 + 39600) / 500.0 + 12000 / 500.0, 30)
        << "in the service layout's description column";
    EXPECT_NE(FindWord(words, QStringLiteral("Quay")), nullptr) << "the bill-to address";
    EXPECT_NE(FindWord(words, QStringLiteral("50.00")), nullptr);
    // At 72 dots per inch one pixel of the picture is one point of the PDF, so the positions above
    // can be compared by eye. No check depends on the picture.
    const QString png = testsupport::TestFolder() + QStringLiteral("/create-invoices-printed");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), panel.path, png});
}

// A product invoice with a taxable line printed on the product layout through the print dialog answered
// with its own proposal: the PDF lands in the program's PDF folder under the invoice's name, the taxable
// mark stands apart from the amount, and the header boxes keep out of the Ship To box.
TEST_F(InvoicePrintWindowTest, ATaxableProductInvoicePrintsToThePdfFolder) {
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    TFCompanyFiles::setDocumentsFolder(documents);
    // The folder is a program-wide setting. The guard resets it on every way out, including the
    // early return of a failed assertion.
    const auto standardDocuments = qScopeGuard([] { TFCompanyFiles::setDocumentsFolder(QString()); });
    const QString pdfFolder = QDir(documents).filePath(QStringLiteral("Tallyfold/PDF Files"));
    const int16_t income = addAccount("Nursery Sales", 10);
    Name fern(0);
    fern.name = QStringLiteral("Fern Nursery");
    fern.addr = {QStringLiteral("Fern Nursery"), QStringLiteral("9 Mill Lane"), QStringLiteral("Oakdale"),
                 QString(), QString()};
    // Wharf occurs in this address and not in the billing one, so finding the word on paper finds
    // the Ship To box.
    fern.shipTo = {QStringLiteral("Fern Nursery"), QStringLiteral("Dock 4"), QStringLiteral("22 Wharf Road"),
                   QStringLiteral("Oakdale"), QString()};
    fern.taxable = true;
    Item planters;
    planters.name = QStringLiteral("Planters");
    planters.desc = QStringLiteral("Cedar planters");
    planters.type = kItemTypeNonInventory;
    planters.salesPrice = RecordAmounts::make(NSString2Bal(QStringLiteral("216.00")));
    planters.postAccnt = income;
    planters.taxable = true;
    Name revenue(1);
    revenue.name = QStringLiteral("State Revenue");
    Item stateTax;
    stateTax.name = QStringLiteral("State Tax");
    stateTax.type = kItemTypeSalesTax;
    // A sales tax item keeps its rate where other items keep their price.
    stateTax.salesPrice = RecordAmounts::make(QntyCreate(kBalPositive, 4, 0, true)); // 4%
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // The order of the writes matters: the tax item needs the agency's record number, and the
        // customer needs the tax item's. Written the other way round, they would be stored without
        // these links.
        stateTax.taxAgency = EdListWriteElement(c.get(), gpNameList(), 0, 0, revenue);
        fern.taxItem = EdListWriteElement(c.get(), gpItemList(), 0, 0, stateTax);
        ASSERT_GT(fern.taxItem, 0);
        ASSERT_GT(EdListWriteElement(c.get(), gpNameList(), 0, 0, fern), 0);
        ASSERT_GT(EdListWriteElement(c.get(), gpItemList(), 0, 0, planters), 0);
        ASSERT_TRUE(c->endTransaction(true));
    }
    turn();
    PrefGetPref()->setInvType(2); // the product layout
    PrefGetPref()->setSalesTaxEnabled(true);
    PrefGetPref()->setPrintTaxIndicator(true);
    // Replaces the fixture's panel with the program's own, so that a real print dialog opens;
    // TearDown takes this one out as well.
    InstallPrintPanel();

    FormWinType* form = invoiceFor(QStringLiteral("Fern Nursery"), QStringLiteral("Planters"));
    ASSERT_TRUE(form);
    alerts.shown.clear();
    // The product invoice's built-in template, as the form's template pop-up picks it.
    auto* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    edit->newT->template_ = TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(1, false);
    QString proposed;
    // Has to be arranged before the click, because the dialog runs its own event loop inside the
    // click and the test's next line is not reached until it is closed.
    testsupport::whenModalRuns<QPrintDialog>([](QWidget* w) { return qobject_cast<QPrintDialog*>(w); },
                                             [&](QPrintDialog& dialog) {
                                                 // If the dialog has no such field, the placeholder
                                                 // text takes its place. Its folder cannot match, so
                                                 // the dialog is rejected and the assertion after the
                                                 // click shows the text.
                                                 auto* file =
                                                     dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
                                                 proposed =
                                                     file ? file->text() : QStringLiteral("(no file field)");
                                                 // Anywhere else the test does not write.
                                                 if (QFileInfo(proposed).absolutePath() == pdfFolder)
                                                     dialog.accept();
                                                 else
                                                     dialog.reject();
                                             });
    QAbstractButton* button = printButton(form);
    ASSERT_TRUE(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    turn();
    // Checked before the file is looked for, since in any other folder the dialog was rejected and
    // nothing was printed.
    ASSERT_EQ(QFileInfo(proposed).absolutePath(), pdfFolder) << proposed.toStdString();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(" - Invoice 1.pdf"))) << proposed.toStdString();
    ASSERT_TRUE(QFileInfo::exists(proposed)) << "the PDF is written where the dialog said";
    failShown();

    const std::vector<PdfWord> words = PdfWords(proposed);
    // The figure can appear twice on the line, as price and as amount, so the rightmost one is
    // taken. Matching only the start also finds a figure with the mark stuck to it, such as
    // 216.00T, which the comparison below then rejects.
    const PdfWord* amount = nullptr;
    for (const PdfWord& w : words)
        if (w.text.startsWith(QStringLiteral("216.00")) && (!amount || w.xMin > amount->xMin))
            amount = &w;
    ASSERT_NE(amount, nullptr) << "the line's amount";
    EXPECT_EQ(amount->text, QStringLiteral("216.00")) << "the taxable mark apart from the figure";
    // The mark must be a word of its own, less than 2 points off the amount's top edge and
    // starting to the right of where the amount ends.
    const PdfWord* mark = nullptr;
    for (const PdfWord& w : words)
        if (w.text == QStringLiteral("T") && std::abs(w.yMin - amount->yMin) < 2 && w.xMin > amount->xMax)
            mark = &w;
    EXPECT_NE(mark, nullptr) << "the taxable mark on the line, after the amount";
    // The Ship To box: from its label down to its last line; Rep, Ship, Via and F.O.B. stay out of it.
    const PdfWord* shipTo = nullptr;
    // Ship is also a header label by itself, so only Ship directly followed by To counts.
    // Comparing i + 1 with the size keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].text == QStringLiteral("Ship") && words[i + 1].text == QStringLiteral("To"))
            shipTo = &words[i];
    const PdfWord* wharf = FindWord(words, QStringLiteral("Wharf"));
    ASSERT_TRUE(shipTo && wharf) << "the Ship To box and its address";
    // Runs from the label's top left corner 240 points to the right and down to the foot of the
    // Wharf line. A header label that overlaps it even in part fails.
    const QRectF box(QPointF(shipTo->xMin, shipTo->yMin), QPointF(shipTo->xMin + 240, wharf->yMax));
    // Ship is not looked up here, as that word also begins the Ship To label and the search goes
    // by a single word.
    for (const char* label : {"Rep", "Via", "F.O.B."}) {
        const PdfWord* w = FindWord(words, QString::fromLatin1(label));
        ASSERT_NE(w, nullptr) << label;
        EXPECT_FALSE(box.intersects(QRectF(QPointF(w->xMin, w->yMin), QPointF(w->xMax, w->yMax)))) << label;
    }
    // Leaves a picture of the page in the test folder; its result is not checked.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), proposed,
             testsupport::TestFolder() + QStringLiteral("/invoice-taxable-product")});
}

} // namespace

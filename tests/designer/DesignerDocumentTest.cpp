/*
 * Exercises the template document away from any window: its title, its list of graphics, its
 * palette of data fields, and saving, renaming and printing. Changes to the list and to labels go
 * through the document's undo manager, and the list checks also tie the edited state to it. The
 * company's custom fields, preferences and store answers come from a fake main program, which must
 * exist before the documents that are to use it. Handlers and observers set up by a test capture
 * its local variables, so they are taken down before it ends.
 */
#include "DesignerTestSupport.h"

#include "core/base/NotificationBus.h"
#include "designer/PrintedField.h"
#include "designer/SKTDrawDocument.h"
#include "designer/SKTTextArea.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

// The lookup gives null for a number the document doesn't offer, so tests ask this before they
// dereference a field.
bool Has(const SKTDrawDocument& doc, int32_t n) {
    return doc.fieldWithNumber(n) != nullptr;
}

} // namespace

TEST(DesignerDocument, NewTemplatesAreNamedAfterTheOpenOnes) {
    // nextAvailableTitle only proposes a title; it counts as taken once it is set as the form
    // name.
    auto named = [](SKTDrawDocument& d) {
        d.setFormName(d.nextAvailableTitle());
        return d.formName();
    };
    // Held by pointer so that it can be closed in mid-test, which frees the plain title for the
    // third document although "Untitled Invoice 2" is still open.
    auto first = std::make_unique<SKTDrawDocument>(kInvoice);
    EXPECT_EQ(named(*first), QStringLiteral("Untitled Invoice"));
    SKTDrawDocument second(kInvoice);
    EXPECT_EQ(named(second), QStringLiteral("Untitled Invoice 2"));
    first.reset();
    SKTDrawDocument third(kInvoice);
    EXPECT_EQ(named(third), QStringLiteral("Untitled Invoice"));
    // With the plain title taken, the next number is one past the highest in use: 7 leads to 8,
    // and the free 2 is not reused.
    second.setFormName(QStringLiteral("Untitled Invoice 7"));
    SKTDrawDocument fourth(kInvoice);
    EXPECT_EQ(named(fourth), QStringLiteral("Untitled Invoice 8"));
    SKTDrawDocument estimate(kEstimate);
    EXPECT_EQ(named(estimate), QStringLiteral("Untitled Estimate"));
    // A number that is no form type gives a readable name instead of failing.
    EXPECT_EQ(StringWithFormType(9), QStringLiteral("Unknown Form Type"));
}

TEST(DesignerDocument, TheGraphicsListMovesSwapsAndLocksWithUndo) {
    SKTDrawDocument doc(kInvoice);
    auto a = std::make_shared<SKTGraphic>(), b = std::make_shared<SKTGraphic>(),
         c = std::make_shared<SKTGraphic>();
    doc.insertGraphic(a, 0);
    doc.insertGraphic(b, 1);
    doc.insertGraphic(c, 2);
    EXPECT_EQ(a->document(), &doc);
    // The inserts are undo steps themselves, so the count is compared with this value and not with
    // zero.
    const int steps = doc.undoManager().count();
    doc.moveGraphic(b.get(), 1); // its own place
    EXPECT_EQ(doc.undoManager().count(), steps);
    // A move takes the graphic out and puts it in at the new index, so the others shift along and
    // keep their order.
    doc.moveGraphic(c.get(), 0);
    EXPECT_EQ(doc.graphics(), (std::vector<GraphicPtr>{c, a, b}));
    doc.undoManager().undo();
    EXPECT_EQ(doc.graphics(), (std::vector<GraphicPtr>{a, b, c}));
    // A swap exchanges two places and leaves the one between alone: a and c change ends, b stays
    // at 1.
    doc.swapGraphic(a.get(), 2);
    EXPECT_EQ(doc.graphics(), (std::vector<GraphicPtr>{c, b, a}));
    // The order has to be a, b, c again before the removal, or index 1 would not be tested against
    // a known list.
    doc.undoManager().undo();
    doc.removeGraphicAtIndex(1);
    EXPECT_EQ(doc.graphics(), (std::vector<GraphicPtr>{a, c}));
    doc.undoManager().undo();
    EXPECT_EQ(doc.graphics(), (std::vector<GraphicPtr>{a, b, c}));

    // While locked, the list ignores inserts, removals and moves without an error, so callers get
    // no sign that nothing happened.
    doc.setGraphicsLocked(true);
    doc.insertGraphic(std::make_shared<SKTGraphic>(), 0);
    doc.removeGraphicAtIndex(0);
    doc.moveGraphic(a.get(), 2);
    EXPECT_EQ(doc.graphics(), (std::vector<GraphicPtr>{a, b, c}));
    doc.setGraphicsLocked(false);
    EXPECT_TRUE(doc.isDocumentEdited());
    // This replaces the whole list the way reading a template does, not as an edit that can be
    // undone.
    doc.setGraphics({c});
    EXPECT_FALSE(doc.isDocumentEdited()); // reading starts the undo afresh
    EXPECT_EQ(doc.undoManager().count(), 0);
}

TEST(DesignerDocument, CustomAndCompanyFieldsComeFromTheMainProgram) {
    {
        // The inner block ends this document's life before the fake main program appears. Built-in
        // fields such as sales tax are there without one.
        SKTDrawDocument alone(kInvoice);
        EXPECT_FALSE(Has(alone, 25)); // no main program: no custom fields
        EXPECT_TRUE(Has(alone, kSalesTaxField));
    }
    // Custom fields are present as soon as a document is constructed, so the program has to be in
    // place first.
    designertest::FakeMainProgram program;
    SKTDrawDocument invoice(kInvoice);
    ASSERT_TRUE(Has(invoice, 25));
    ASSERT_TRUE(Has(invoice, 46));
    const DataField& region = *invoice.fieldWithNumber(25);
    EXPECT_EQ(region.label(), QStringLiteral("Region"));
    EXPECT_EQ(region.sectionNumber(), 1);
    EXPECT_EQ(region.screenEntryTag(), QStringLiteral("boxField1"));
    EXPECT_EQ(region.labelWidth(), 80);
    EXPECT_EQ(invoice.fieldWithNumber(46)->sectionNumber(), 2);
    EXPECT_EQ(invoice.fieldWithNumber(kCompanyNameField)->getSampleText(),
              QStringLiteral("Birchwood Joinery"));
    EXPECT_EQ(invoice.fieldWithNumber(kCompanyPhoneField)->getSampleText(), QStringLiteral("(802) 555-0199"));
    // No e-mail from the company: the list's own sample stays.
    EXPECT_EQ(invoice.fieldWithNumber(kCompanyEmailField)->getSampleText(),
              invoice.defaultSampleTextForFieldID(kCompanyEmailField));

    // Requests made for the invoice are cleared away, so what is recorded next belongs to the
    // purchase order alone: a single request, with false.
    program.askedCustomers.clear();
    SKTDrawDocument order(kPurchaseOrder);
    EXPECT_EQ(program.askedCustomers, std::vector<bool>{false});
    EXPECT_TRUE(Has(order, 27));
    SKTDrawDocument statement(kStatement);
    EXPECT_FALSE(Has(statement, 25));
    EXPECT_FALSE(Has(statement, 46));

    // Each document looks at the preferences when it builds its fields, so the change shows in one
    // constructed afterwards.
    program.salesTax = false;
    program.classTracking = false;
    SKTDrawDocument plain(kInvoice);
    EXPECT_FALSE(Has(plain, kSalesTaxField));
    EXPECT_FALSE(Has(plain, kClassField));
}

TEST(DesignerDocument, ReloadingTheFieldsKeepsLabelsAndFlagsAndBindsTheEstimateTwins) {
    designertest::FakeMainProgram program;
    SKTDrawDocument estimate(kEstimate);
    // The binding checks below dereference both fields, so the test stops here if either is
    // absent.
    ASSERT_TRUE(Has(estimate, kEstimateLeadField) && Has(estimate, kEstimateTwinField));
    estimate.fieldWithNumber(1)->setLabel(QStringLiteral("Quote date"));
    // Setting the flag by its dictionary key is equivalent to ticking the field: print() reports
    // it after the reload.
    estimate.fieldWithNumber(1)->setDictBool(true, QStringLiteral("doPrint"));
    estimate.fieldWithNumber(3)->setShowScreenEntry(true);
    estimate.fieldWithNumber(25)->setLabel(QStringLiteral("Renamed here"));
    // The company now calls field 25 "District". A reload carries over the template's own label
    // for a built-in field such as 1, but takes a custom field's label from the company, so
    // "Renamed here" is lost.
    program.customerFields = QVariantList{QVariantList{"District", 25, "boxField1"}};
    estimate.reloadFieldsPalette();
    EXPECT_EQ(estimate.fieldWithNumber(1)->label(), QStringLiteral("Quote date"));
    EXPECT_TRUE(estimate.fieldWithNumber(1)->print());
    EXPECT_TRUE(estimate.fieldWithNumber(3)->showScreenEntry());
    EXPECT_FALSE(estimate.fieldWithNumber(5)->print());
    EXPECT_EQ(estimate.fieldWithNumber(25)->label(), QStringLiteral("District")); // custom: the company's

    // These references are taken after the reload because it replaces the field objects; ones
    // taken earlier could not be relied on.
    DataField& lead = *estimate.fieldWithNumber(kEstimateLeadField);
    DataField& twin = *estimate.fieldWithNumber(kEstimateTwinField);
    lead.setPrint(true);
    lead.setShowScreenEntry(true);
    EXPECT_TRUE(twin.print());
    EXPECT_TRUE(twin.showScreenEntry());
    twin.setPrint(false);
    EXPECT_TRUE(lead.print()); // not the reverse

    // A printed field on the page follows the reload to the new field of its number, and saves with it.
    SKTDrawDocument invoice(kInvoice);
    // Ticking a field also puts its graphic on the page, which the loop below looks for.
    invoice.fieldWithNumber(9)->setPrint(true);
    invoice.reloadFieldsPalette();
    PrintedField* onPage = nullptr;
    for (const GraphicPtr& g : invoice.graphics())
        if (g->fieldNumber() == 9)
            onPage = dynamic_cast<PrintedField*>(g.get());
    ASSERT_TRUE(onPage);
    // Comparing addresses matters here: a graphic still tied to the old field could show the same
    // values and yet miss later changes.
    EXPECT_EQ(onPage->data(), invoice.fieldWithNumber(9));
    SKTDrawDocument read(kInvoice);
    ASSERT_TRUE(read.readFromData(invoice.documentDataForSaving()));
    EXPECT_TRUE(read.fieldWithNumber(9)->print());
}

TEST(DesignerDocument, DataFieldsDefaultsLabelsAndCopies) {
    SKTDrawDocument doc(kInvoice);
    DataFieldPtr made = DataField::WithLabel(QStringLiteral("Region"), 1, &doc);
    EXPECT_FALSE(made->print());
    EXPECT_FALSE(made->showScreenEntry());
    EXPECT_EQ(made->getDataType(), QStringLiteral("DT_STRING"));
    EXPECT_EQ(made->getSampleText(), QStringLiteral("Sample"));
    EXPECT_EQ(made->vertAlignment(), 1);
    EXPECT_EQ(made->labelVertAlignment(), 1);
    const QVariantMap dict = made->dataDict();
    // Data type, sample text and alignments are answered from defaults and are not stored, so five
    // keys remain. The map sorts its keys, capitals first, which makes the order fixed.
    EXPECT_EQ(QStringList(dict.keys()),
              (QStringList{"PrintFieldNum", "disablePrint", "disableScreen", "label", "sectionNum"}));

    QStringList rowTexts;
    made->setRowTextSink([&rowTexts](const QString& t) { rowTexts << t; });
    // The field was made with this document, so its label changes land in this undo manager;
    // clearing it lets the count start at zero.
    doc.undoManager().clear();
    // Setting the same label again adds no undo step but still sends the text to the row.
    made->setLabel(QStringLiteral("Region"));
    EXPECT_EQ(doc.undoManager().count(), 0);
    EXPECT_EQ(rowTexts, QStringList{"Region"});
    made->setLabel(QStringLiteral("Area"));
    EXPECT_EQ(doc.undoManager().undoText(), QStringLiteral("Change Field Label"));
    doc.undoManager().undo();
    EXPECT_EQ(made->label(), QStringLiteral("Region"));

    QObject row;
    made->setView(&row);
    // A copy keeps the row's view but belongs to no document, and changing its sample text leaves
    // the source field as it was.
    const DataFieldPtr copy = made->copy();
    EXPECT_EQ(copy->getView(), &row);
    EXPECT_EQ(copy->document(), nullptr);
    copy->setSampleText(QStringLiteral("changed"));
    EXPECT_EQ(made->getSampleText(), QStringLiteral("Sample"));

    // The archive record and the serialised form.
    const QByteArray data = ArchivedData(ArchiveValue(made->encode()));
    KeyedArchiveReader reader({QStringLiteral("DataField")}, {});
    const DataFieldPtr read = DataField::Decode(ArchiveObjectOf(reader.readRoot(data)), reader);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dataDict(), made->dataDict());
    DataField fromText(QVariantMap{}, nullptr);
    EXPECT_TRUE(fromText.readFromData(made->dataOfType()));
    EXPECT_EQ(fromText.dataDict(), made->dataDict());
    // Text that holds no list still returns true; what shows it is the dictionary, which is
    // emptied of its earlier contents.
    EXPECT_TRUE(fromText.readFromData("not a list"));
    EXPECT_TRUE(fromText.dataDict().isEmpty());
}

TEST(DesignerDocument, ASaveThatTheStoreCannotHoldKeepsTheDocumentEdited) {
    designertest::FakeMainProgram program;
    std::vector<DesignerAlert> alerts;
    // The handler writes into a local vector, which is why it is replaced by an empty one at the
    // end.
    SetDesignerAlertHandler([&alerts](const DesignerAlert& a) { alerts.push_back(a); });
    int savedNotices = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        u"SKTDocumentSavedNotification", [&savedNotices](const TFNotice&) { ++savedNotices; });
    SKTDrawDocument doc(kInvoice);
    doc.insertGraphic(std::make_shared<SKTTextArea>(), 0);
    ASSERT_TRUE(doc.isDocumentEdited());
    // A negative number, zero and no answer at all count as failure; a record number has to be
    // positive.
    const std::optional<int32_t> failures[] = {-1, 0, std::nullopt};
    for (const std::optional<int32_t>& answer : failures) {
        program.saveAnswer = answer;
        EXPECT_FALSE(doc.saveDocumentData());
        EXPECT_TRUE(doc.isDocumentEdited());
        // Zero means the template has no record yet, so a failed save must not leave a number
        // behind.
        EXPECT_EQ(doc.formRecNum(), 0);
    }
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("The template could not be saved."));
    // Observers hear of a save only after it has succeeded; each failure raised an alert instead.
    EXPECT_EQ(savedNotices, 0);
    program.saveAnswer = 1004;
    EXPECT_TRUE(doc.saveDocumentData());
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_EQ(doc.formRecNum(), 1004);
    EXPECT_EQ(savedNotices, 1);
    EXPECT_EQ(program.saved.back().type, QStringLiteral("1"));
    program.renameAnswer = false;
    // The new graphic makes the document edited again, so the refused rename can be seen to leave
    // that state and the old name alone.
    doc.insertGraphic(std::make_shared<SKTTextArea>(), 0);
    EXPECT_FALSE(doc.renameDocument(QStringLiteral("Shop invoice")));
    EXPECT_EQ(doc.formName(), QStringLiteral("Untitled Invoice"));
    EXPECT_TRUE(doc.isDocumentEdited());
    // An edited template prints through a temporary copy.
    program.saveAnswer = 1010;
    EXPECT_TRUE(doc.printDocument());
    // The copy is saved under its own name and gets record 1010, and that number goes to the
    // printer, not the template's own 1004.
    EXPECT_EQ(program.saved.back().name, QStringLiteral("Temporary"));
    EXPECT_EQ(program.printed.back(), (std::pair<int, int32_t>{1, 1010}));
    NotificationCenter::defaultCenter().removeObserver(token);
    SetDesignerAlertHandler({});
}

TEST(DesignerDocument, MenuItemsFollowTheTemplate) {
    SKTDrawDocument estimate(kEstimate);
    using C = SKTDrawDocument::Command;
    // For the form type command the second argument is the type an item stands for; the item for 2
    // is ticked on an estimate.
    EXPECT_TRUE(estimate.validateMenuItem(C::FormType, 2, true).checked);
    EXPECT_FALSE(estimate.validateMenuItem(C::Print, 0, false).enabled);
    EXPECT_FALSE(estimate.validateMenuItem(C::StatusStamp, 0, true).enabled);
    EXPECT_FALSE(estimate.validateMenuItem(C::Rename, 0, true).enabled);
    // Renaming needs a stored record: the item is disabled before the number is set and enabled
    // after it.
    estimate.setFormRecNum(1000);
    EXPECT_TRUE(estimate.validateMenuItem(C::Rename, 0, true).enabled);
    EXPECT_FALSE(estimate.isReadOnlyTemplate());
    EXPECT_FALSE(estimate.validateMenuItem(C::TogglePrintLabels, 0, true).checked);
}

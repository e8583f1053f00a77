// Formwright's template windows driven by their controls, linked to a stand-in main program: the save and
// rename dialogs, the delete and open windows and the template browser in them.

#include "FormwrightTestSupport.h"

#include "../../support/Screenshot.h"
#include "../../support/TestPaths.h"

#include "designer/SKTShapes.h"
#include "designer/ui/DebugMenu.h"
#include "designer/ui/DrawWindow.h"
#include "designer/ui/TemplateBrowser.h"
#include "designer/ui/TemplateDialogs.h"
#include "designer/ui/TemplateWindows.h"
#include "kit/TextFormatterFields.h"
#include "palette/FormatterHost.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

namespace {

using namespace designer;
using namespace formwrighttest;

class FormwrightWindowsTest : public LinkedFormwright {
protected:
    // The delegate owns the document, so the pointer is good only until the delegate closes it.
    // Pass edited when the test needs the questions about unsaved changes.
    SKTDrawDocument* openDoc(int type, int32_t recNum, const QString& name, bool edited = false) {
        SKTDrawDocument* doc = program->delegate().adopt(std::make_unique<SKTDrawDocument>(type));
        doc->setFormRecNum(recNum);
        doc->setFormName(name);
        if (edited)
            doc->markEdited();
        return doc;
    }
    // The arranged row of a template in a browser; -1 when it is not shown.
    static int rowOf(TFTemplateViewController& b, int recNum) {
        // Rows follow the browser's filter and sort order, so templateIndex() maps each one back
        // to its place in templates(). Ask again after a filter, save or delete, as the row may
        // have moved.
        for (int row = 0; row < b.arrangedModel().rowCount(); ++row)
            if (b.templates()
                    .at(b.arrangedModel().templateIndex(row))
                    .value("TemplateRecordNumber")
                    .toInt() == recNum)
                return row;
        return -1;
    }
    // Names come in displayed order, so one comparison checks the filter and the sorting together.
    static QStringList shownNames(TFTemplateViewController& b) {
        QStringList names;
        for (int row = 0; row < b.arrangedModel().rowCount(); ++row)
            names << b.arrangedModel().index(row).data().toString();
        return names;
    }
    // Encodes a plain image in memory, giving the same kind of bytes a stored thumbnail has.
    static QByteArray png(QColor colour) {
        QImage image(60, 80, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

TEST_F(FormwrightWindowsTest, TheSaveDialogRefusesBuiltInNamesAndReplacesUserTemplatesAfterAsking) {
    // Record 20 is treated as built-in and 1001 as the user's own, which is why the first name is
    // refused and the second may be replaced.
    forms = {Entry(20, "Standard Invoice", 1), Entry(1001, "Mine", 1)};
    SKTDrawDocument* doc = openDoc(kInvoice, 0, "Untitled Invoice", true);
    // This has the type and record number about to be overwritten, and unsaved changes, so
    // replacing the template must first settle what happens to it.
    SKTDrawDocument* copy = openDoc(kInvoice, 1001, "Mine", true);
    SKTDrawDocument* otherType = openDoc(kEstimate, 1001, "Mine");
    TFSaveSheetController sheet(program->delegate(), *doc, nullptr);
    sheet.showSaveSheet();
    EXPECT_EQ(sheet.textField()->text(), "Untitled Invoice");
    sheet.textField()->clear();
    EXPECT_FALSE(sheet.okButton()->isEnabled());

    QTest::keyClicks(sheet.textField(), "Standard Invoice");
    EXPECT_TRUE(sheet.okButton()->isEnabled());
    // A refusal has to leave the sheet open with nothing sent, so that another name can be tried.
    clickWhenModal("replaceRefused", "OK");
    sheet.okButton()->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(saves.empty());

    // A user template's name: Replace, then the open copy with changes is asked about; Cancel saves nothing.
    sheet.textField()->setText("Mine");
    // Two questions follow from a single click, so both answers are armed beforehand. Cancelling
    // the second must undo the consent given in the first.
    clickWhenModal("replaceQuestion", "Replace");
    clickWhenModal("closeCopyQuestion", "Cancel");
    sheet.okButton()->click();
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(program->delegate().allDocuments().size(), 3u);

    clickWhenModal("replaceQuestion", "Replace");
    clickWhenModal("closeCopyQuestion", "Close Copy");
    sheet.okButton()->click();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].name, "Mine");
    EXPECT_FALSE(sheet.isVisible());
    // The document started with record number 0 and takes 1001 from the reply, which is
    // saveAnswer's default and also the number of the replaced entry.
    EXPECT_EQ(doc->formRecNum(), 1001);
    // The stale copy of the same template went; the estimate of that number is another template.
    const std::vector<SKTDrawDocument*> left = program->delegate().allDocuments();
    // The closed document may already be destroyed, so its pointer is only compared, not followed.
    EXPECT_EQ(std::count(left.begin(), left.end(), copy), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), otherType), 1);
}

TEST_F(FormwrightWindowsTest, SavedInPlaceABuiltInNameCanBeReplaced) {
    forms = {Entry(20, "Standard Invoice", 1)};
    // This is what turns the refusal of the previous test into a question: the same built-in
    // record 20 may now be overwritten, and the reply gives back 20 as its number.
    inPlace = true;
    saveAnswer = 20;
    SKTDrawDocument* doc = openDoc(kInvoice, 0, "Untitled Invoice", true);
    TFSaveSheetController sheet(program->delegate(), *doc, nullptr);
    sheet.showSaveSheet();
    sheet.textField()->setText("Standard Invoice");
    clickWhenModal("replaceQuestion", "Replace");
    sheet.okButton()->click();
    EXPECT_EQ(saves.size(), 1u);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(FormwrightWindowsTest, RenamingToATakenOrEmptyNameDoesNothing) {
    // Both entries are invoices, so the name of 1001 is taken as far as 1002 is concerned.
    forms = {Entry(1001, "Mine", 1), Entry(1002, "Other", 1)};
    SKTDrawDocument* doc = openDoc(kInvoice, 1002, "Other");
    TFRenameSheetController sheet(program->delegate(), *doc, nullptr);
    sheet.showRenameSheet();
    sheet.textField()->clear();
    EXPECT_FALSE(sheet.renameButton()->isEnabled());
    QTest::keyClicks(sheet.textField(), "Mine");
    // Clicking a disabled button does nothing, so the checks below hold whether the clash disables
    // the button or is refused on the click.
    sheet.renameButton()->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(calls.contains("renameForm:formType:serialObject:withCurrentRecNum:"));
    sheet.textField()->setText("Fresh");
    sheet.renameButton()->click();
    EXPECT_FALSE(sheet.isVisible());
    // The selector was absent after the first attempt, so finding it now shows that the free name
    // alone caused a rename to be sent.
    EXPECT_TRUE(calls.contains("renameForm:formType:serialObject:withCurrentRecNum:"));
    EXPECT_EQ(doc->formName(), "Fresh");
}

TEST_F(FormwrightWindowsTest, DeleteOffersSameTypeReplacementsAndClosesOnlyThatTemplate) {
    forms = {Entry(20, "Standard Invoice", 1), Entry(1001, "Mine", 1), Entry(1002, "Spare", 1),
             Entry(1003, "Mine", 2), Entry(1004, "Lonely Statement", 6)};
    // Being used is what makes a replacement necessary: 1001 has invoices to fall back on, while
    // 1004 is the one statement in the list.
    usedBy = {{1001, 2}, {1004, 1}};
    ASSERT_TRUE(program->perform("deleteTemplate:"));
    TFDeleteTemplateWindowController* w = TFDeleteTemplateWindowController::shared();
    ASSERT_NE(w, nullptr);
    TFTemplateViewController& b = w->browser();
    // Standard Invoice is missing here because a built-in template cannot be deleted, yet it is
    // offered further down as a replacement.
    EXPECT_EQ(shownNames(b), (QStringList{"Lonely Statement", "Mine", "Mine", "Spare"}));
    EXPECT_FALSE(w->deleteButton()->isEnabled());

    // A used template with no other of its type cannot go.
    b.selectRow(rowOf(b, 1004));
    EXPECT_TRUE(w->reassignTemplates().isEmpty());
    EXPECT_FALSE(w->deleteButton()->isEnabled());

    // Double-clicking a card opens nothing here.
    b.selectRow(rowOf(b, 1001));
    // visualRect() is in viewport coordinates, so the double click goes to the viewport and not to
    // the view itself.
    const QRect card = b.collectionView()->visualRect(b.arrangedModel().index(rowOf(b, 1001)));
    QTest::mouseDClick(b.collectionView()->viewport(), Qt::LeftButton, {}, card.center());
    // Opening a template would fetch its text with this call, so its absence shows that nothing
    // was opened.
    EXPECT_FALSE(calls.contains("retrieveFormObjects:"));

    // Only the invoice templates above 15, never the one being deleted.
    b.selectRow(rowOf(b, 1001));
    QStringList offered;
    for (const QVariantMap& e : w->reassignTemplates())
        offered << e.value("TemplateName").toString();
    EXPECT_EQ(offered, (QStringList{"Standard Invoice", "Spare"}));
    // Template 1001 is used by two records, so choosing it is not enough: the button waits for a
    // replacement as well.
    EXPECT_FALSE(w->deleteButton()->isEnabled());
    w->reassignTable()->setFocus();
    // The keys end on row 1, Spare, and take the same path as a user's choice.
    QTest::keyClick(w->reassignTable(), Qt::Key_Down);
    QTest::keyClick(w->reassignTable(), Qt::Key_Down);
    ASSERT_EQ(w->reassignTable()->currentRow(), 1);
    EXPECT_TRUE(w->deleteButton()->isEnabled());
    // Coming to the front again it offers a template saved meanwhile and keeps the choice.
    forms.insert(2, Entry(1005, "Newer", 1));
    // The event is sent by hand because real activation depends on the window system. Newer was
    // put before Spare in the list, so a choice remembered by row alone could end up on the wrong
    // template.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w, &activate);
    ASSERT_EQ(w->reassignTemplates().size(), 3);
    EXPECT_EQ(w->reassignTable()->currentItem()->text(), "Spare");
    forms.removeAt(2);
    QApplication::sendEvent(w, &activate);
    ASSERT_EQ(w->reassignTable()->currentRow(), 1);

    // An edited copy of exactly this template is asked about; Cancel deletes nothing.
    SKTDrawDocument* mine = openDoc(kInvoice, 1001, "Mine", true);
    // Shares its name with the template being deleted but has another type and record number, so
    // it must still be open at the end.
    SKTDrawDocument* sameName = openDoc(kEstimate, 1003, "Mine", true);
    // Pictures are written only when TF_SCREENSHOT is set to something; an empty value counts as
    // unset.
    if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT"))
        testsupport::SaveScreenshot(w, {}, testsupport::BesideTest("formwright-delete-template.png"), true);
    // The alert on the window offers the same replacements, starting at the one chosen in the window.
    QStringList inAlert;
    QString alertText;
    testsupport::whenModalRuns<QWidget>(
        [](QWidget* m) { return m->objectName() == "deleteQuestion" ? m : nullptr; },
        [&](QWidget& alert) {
            auto* popUp = alert.findChild<QComboBox*>("reassignPopUp");
            ASSERT_NE(popUp, nullptr);
            for (int i = 0; i < popUp->count(); ++i)
                inAlert << popUp->itemText(i);
            // The preselected entry is added to the same list, so one comparison checks both what
            // is offered and where the choice starts.
            inAlert << "chosen:" + popUp->currentText();
            alertText = alert.findChild<QLabel*>("informativeText")->text();
            EXPECT_EQ(alert.parentWidget(), w);
            EXPECT_EQ(alert.windowModality(), Qt::WindowModal);
            if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT"))
                testsupport::SaveScreenshot(&alert, {},
                                            testsupport::BesideTest("formwright-delete-alert.png"), true);
            for (QPushButton* b : alert.findChildren<QPushButton*>())
                if (b->text() == "Delete")
                    b->click();
        });
    // The discard question comes after Delete is confirmed in the alert, so cancelling it must
    // still stop the deletion and keep both documents open.
    clickWhenModal("discardQuestion", "Cancel");
    w->deleteButton()->click();
    EXPECT_EQ(inAlert, (QStringList{"Standard Invoice", "Spare", "chosen:Spare"}));
    EXPECT_TRUE(alertText.startsWith("The template you are deleting is being used by transactions."));
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(program->delegate().allDocuments().size(), 2u);

    // A replacement changed in the alert is the one the transactions move to.
    testsupport::whenModalRuns<QWidget>(
        [](QWidget* m) { return m->objectName() == "deleteQuestion" ? m : nullptr; },
        [](QWidget& alert) {
            auto* popUp = alert.findChild<QComboBox*>("reassignPopUp");
            popUp->setFocus();
            // Moves from Spare at index 1 to Standard Invoice at index 0. The table in the window
            // still has Spare selected, so the recorded pair tells which of the two choices was
            // used.
            QTest::keyClick(popUp, Qt::Key_Up);
            for (QPushButton* b : alert.findChildren<QPushButton*>())
                if (b->text() == "Delete")
                    b->click();
        });
    clickWhenModal("discardQuestion", "Discard and Delete");
    w->deleteButton()->click();
    ASSERT_EQ(deleted.size(), 1u);
    // 1001 is the deleted template and 20 the replacement picked in the alert; taking the window's
    // choice would have given 1002.
    EXPECT_EQ(deleted[0], std::make_pair(1001, 20));
    const std::vector<SKTDrawDocument*> left = program->delegate().allDocuments();
    // The edited copy of 1001 was discarded with its template, while the estimate that is also
    // called Mine stays.
    EXPECT_EQ(left, (std::vector<SKTDrawDocument*>{sameName}));
    EXPECT_EQ(rowOf(b, 1001), -1);
    (void)mine;
    w->close();
}

TEST_F(FormwrightWindowsTest, OpenTemplateOpensTheChosenCardAndTheRootsFilter) {
    forms = {Entry(20, "Standard Invoice", 1), Entry(30, "Standard Estimate", 2), Entry(1001, "Mine", 1),
             Entry(1003, "Quote", 2)};
    // Choosing the card fetches this text; without it the reply would be empty and there would be
    // nothing to open.
    texts[1003] = TemplateText(kEstimate);
    // Every entry gets a thumbnail. A user template without one would be opened hidden to draw it,
    // which could upset the document count at the end.
    thumbnails = {{20, png(Qt::blue)}, {30, png(Qt::red)}, {1001, png(Qt::green)}, {1003, png(Qt::yellow)}};
    ASSERT_TRUE(program->validate("openTemplate:", 0).enabled);
    ASSERT_TRUE(program->perform("openTemplate:"));
    TFOpenTemplateWindowController* w = TFOpenTemplateWindowController::shared();
    ASSERT_NE(w, nullptr);
    TFTemplateViewController& b = w->browser();
    QTreeWidget* source = b.sourceList();
    ASSERT_EQ(source->topLevelItemCount(), 2);
    source->setCurrentItem(source->topLevelItem(0));
    // The listing has the invoice first, so this order shows that the browser sorts by name.
    EXPECT_EQ(shownNames(b), (QStringList{"Standard Estimate", "Standard Invoice"}));
    source->setCurrentItem(source->topLevelItem(1));
    EXPECT_EQ(shownNames(b), (QStringList{"Mine", "Quote"}));
    // Loaded directly, so the cards have their pictures before the screenshot is taken.
    b.doLoadImagesForVisibleItems(0, 600, 600);
    if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT"))
        testsupport::SaveScreenshot(w, {}, testsupport::BesideTest("formwright-open-template.png"), true);

    b.selectRow(rowOf(b, 1003));
    EXPECT_TRUE(w->chooseButton()->isEnabled());
    // The window may be destroyed some time after the click. QPointer turns null when that
    // happens, which makes it something to wait for.
    QPointer<TFOpenTemplateWindowController> window(w);
    w->chooseButton()->click();
    EXPECT_TRUE(waitFor([&] { return !window; }));
    ASSERT_EQ(program->delegate().allDocuments().size(), 1u);
    EXPECT_EQ(program->delegate().allDocuments().front()->formRecNum(), 1003);
    EXPECT_EQ(program->delegate().allDocuments().front()->formName(), "Quote");
}

TEST_F(FormwrightWindowsTest, TheBrowserLoadsVisibleThumbnailsOnceAndFollowsSavedTemplates) {
    EXPECT_EQ(ColumnsForWidth(230), 1);
    EXPECT_EQ(ColumnsForWidth(462), 2);
    EXPECT_EQ(VisibleCardRange(0, 462, 296, 100), std::make_pair(0, 5));
    EXPECT_EQ(VisibleCardRange(592, 230, 296, 3), std::make_pair(2, 3));
    // Bytes that are no picture give a null image, which is the case template 21 meets below.
    EXPECT_TRUE(DecodeThumbnail("not a picture").isNull());

    forms = {Entry(20, "Standard Invoice", 1), Entry(21, "Fancy Invoice", 1), Entry(1001, "Mine", 1)};
    texts[1001] = TemplateText(kInvoice);
    // The two built-ins fail in different ways: 20 gets an empty reply and 21 gets bytes that
    // cannot be decoded.
    thumbnails = {{21, "garbage that is no PNG"}};
    TFTemplateViewController b(program->delegate(), false);
    b.filterType(1, 0);
    b.doLoadImagesForVisibleItems(0, 600, 600);
    // Repeats the same request on purpose. Both failures must be remembered, or each scroll would
    // ask again; the counters stay at 1 because each template was asked for in the first pass
    // only.
    b.doLoadImagesForVisibleItems(0, 600, 600);
    EXPECT_EQ(thumbnailAsks.value(20), 1);
    EXPECT_EQ(thumbnailAsks.value(21), 1);

    // A user template without a thumbnail is opened hidden, saved back with one, and closed.
    bool updating = false;
    b.showThumbnailsUpdating = [&](bool on) { updating = on; };
    // Switches from the built-in templates to the user's own, which leaves Mine as the one card
    // without a picture.
    b.filterType(0, 1);
    b.doLoadImagesForVisibleItems(0, 600, 600);
    EXPECT_TRUE(updating);
    // The work goes on after the load call has returned, so events have to be processed until it
    // is finished.
    ASSERT_TRUE(waitFor([&] { return !b.userThumbnailsRunning(); }));
    EXPECT_FALSE(updating);
    // The single save is the one that stores the new thumbnail; the next check shows that the
    // hidden document did not stay open.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].name, "Mine");
    EXPECT_TRUE(program->delegate().allDocuments().empty());
    EXPECT_FALSE(b.arrangedModel().index(0).data(TemplateListModel::ImageRole).value<QImage>().isNull());

    // Saving a listed template replaces its card, the filter kept; a new one adds a card.
    SKTDrawDocument* doc = openDoc(kInvoice, 1001, "Mine Renamed", true);
    // The number in the reply decides between card and card: 1001 is already listed, so its card
    // takes the new name.
    saveAnswer = 1001;
    ASSERT_TRUE(doc->saveDocumentData());
    EXPECT_EQ(shownNames(b), (QStringList{"Mine Renamed"}));
    EXPECT_EQ(b.filterModeValue(), 1);
    // 1002 is not listed yet, so this save adds a card beside the first instead of replacing it.
    saveAnswer = 1002;
    SKTDrawDocument* other = openDoc(kInvoice, 0, "Second", true);
    ASSERT_TRUE(other->saveDocumentData());
    EXPECT_EQ(shownNames(b), (QStringList{"Mine Renamed", "Second"}));
}

TEST_F(FormwrightWindowsTest, EveryWindowCarriesTheMenusAndTheyFollowTheLink) {
    forms = {Entry(1001, "Mine", 1)};
    ASSERT_TRUE(program->perform("openTemplate:"));
    TFOpenTemplateWindowController* w = TFOpenTemplateWindowController::shared();
    auto* bar = w->findChild<QMenuBar*>("formwrightMenuBar");
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    // Debug appears because SetUp() turned the debug menu on.
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Arrange", "Format", "Window", "Help", "Debug"}));
    EXPECT_TRUE(program->validate("deleteTemplate:", 0).enabled);
    // No document is open yet, so commands that act on one are off, while deleting needs just the
    // link.
    EXPECT_FALSE(program->validate("undo:", 0).enabled);
    EXPECT_FALSE(program->validate("renameDocument:", 0).enabled);
    SKTDrawDocument* doc = openDoc(kEstimate, 1001, "Mine");
    EXPECT_TRUE(program->validate("renameDocument:", 0).enabled);
    EXPECT_TRUE(program->validate("setFormType:", kEstimate).checked);
    EXPECT_FALSE(program->validate("setFormType:", kInvoice).checked);
    // Renaming goes by the record number: the same document could be renamed as 1001 and cannot be
    // as 999.
    doc->setFormRecNum(999);
    EXPECT_FALSE(program->validate("renameDocument:", 0).enabled);
    // Without a live link: no open, delete or print.
    running = false;
    // The socket is still connected here. The running check alone now answers false, and that is
    // enough to switch these commands off.
    EXPECT_FALSE(program->validate("openTemplate:", 0).enabled);
    EXPECT_FALSE(program->validate("deleteTemplate:", 0).enabled);
    EXPECT_FALSE(program->validate("printDocument:", 0).enabled);
    running = true;
    ASSERT_TRUE(program->validate("runPageLayout:", 0).enabled);
    testsupport::whenModalRuns<TFPageLayoutDialog>(
        [](QWidget* w) { return qobject_cast<TFPageLayoutDialog*>(w); },
        [](TFPageLayoutDialog& d) {
            // Index 1 is landscape, as the check on printInfo() below confirms.
            d.orientation()->setCurrentIndex(1);
            d.accept();
        });
    ASSERT_TRUE(program->perform("runPageLayout:"));
    EXPECT_TRUE(doc->printInfo().landscape);
    EXPECT_TRUE(doc->isDocumentEdited());
    ASSERT_TRUE(program->perform("openFWHelp:"));
    // The frame arrives through the event loop, so it may not be logged yet when perform()
    // returns.
    EXPECT_TRUE(waitFor([&] { return calls.contains("showFWHelp"); }));
    w->close();
}

TEST_F(FormwrightWindowsTest, TheDebugMenuExportsBuiltInsUnderCleanNamesOnly) {
    QTemporaryDir out;
    // One entry for each outcome: 20 has a name with path separators, 21 will find its file name
    // occupied, and 1001 is a user template that is not exported. That leaves one file written.
    forms = {Entry(20, "../Escape/Plan", 1), Entry(21, "Kept Away", 1), Entry(1001, "Mine", 1)};
    texts[20] = TemplateText(kInvoice);
    texts[21] = TemplateText(kInvoice);
    texts[1001] = TemplateText(kInvoice);
    // An existing link in the way is not written through.
    ASSERT_TRUE(QDir(out.path()).mkpath("Invoice"));
    const QString elsewhere = out.filePath("elsewhere.xml");
    // The link points to a file that does not exist, so writing through it would create
    // elsewhere.xml. Its absence later is the proof.
    ASSERT_TRUE(QFile::link(elsewhere, out.filePath("Invoice/Kept Away.xml")));
    DebugMenuController& debug = program->debugMenu();
    EXPECT_EQ(debug.reExportAllPredefinedForms(out.path()), 1);
    // The slashes became dashes and the leading dots went, so "../Escape/Plan" stays inside the
    // Invoice folder as "-Escape-Plan".
    EXPECT_TRUE(QFile::exists(out.filePath("Invoice/-Escape-Plan.xml")));
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_FALSE(QFile::exists(out.filePath("Invoice/Mine.xml")));
    // The folder is made even though no statement template is listed.
    EXPECT_TRUE(QDir(out.filePath("Statement")).exists());
    EXPECT_TRUE(program->delegate().allDocuments().empty());

    // Asking for the blank invoice now gets an empty reply, and the test page has to come up all
    // the same.
    texts.erase(100 + kInvoice);
    SKTDrawDocument* page = debug.createTestDocument();
    EXPECT_NE(SKTDrawWindowController::windowForDocument(page), nullptr);
    ASSERT_EQ(page->graphics().size(), 3u);
    EXPECT_EQ(page->graphics().back()->bounds(), QRectF(20, 20, 250, 50));
    auto picture = std::make_shared<SKTImage>();
    picture->setImage(DesignerImage::FromImage(QImage(png(Qt::red)).isNull()
                                                   ? QImage(10, 10, QImage::Format_RGB32)
                                                   : QImage::fromData(png(Qt::red))));
    picture->setBounds(QRectF(0, 0, 60, 80));
    page->insertGraphic(picture, 0);
    // saveNSImageToPDF() takes no document, so the page is brought to the front first to be the
    // one it works on.
    program->delegate().raise(page);
    const QString folder = debug.saveNSImageToPDF();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("image-1.pdf")));
    // The exported pictures lie in a folder that neither the group nor others may read.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// Formwright's start-up gives the text formatters its own sound, strings and message place, and their
// line rules are the library's, with no splitter of the main program's.
TEST_F(FormwrightWindowsTest, TheTextFormattersBeepAndSpeakThroughFormwright) {
    int beeps = 0;
    // Counts beeps in place of making a sound.
    SetDesignerBeep([&beeps] { ++beeps; });
    QWidget window;
    auto* field = new QPlainTextEdit(&window);
    // The limit of 8 applies to each line, not to the whole text: the lines below have 7, 6 and 4
    // characters, and together they are well over 8.
    palette::TFAddressFormatter formatter = palette::TFAddressFormatter::initWithMaxLength(8);
    formatter.setMaxLines(3);
    new AddressTextLimit(std::move(formatter), field);
    window.show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("12 Pipe"));
    // Mixes two kinds of line break, CR LF and the Unicode line separator. Both come out as a
    // plain newline, which makes exactly three lines, so nothing is refused yet.
    field->insertPlainText(QStringLiteral("\r\nUnit 4") + QChar(0x2028) + QStringLiteral("Town"));
    EXPECT_EQ(beeps, 0);
    // Return would start a fourth line. The text must stay as it was, with one beep and a message
    // naming the limit of 3.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("12 Pipe\nUnit 4\nTown"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QToolTip::text(), DesignerString(QStringLiteral("The maximum number of lines is %d"))
                                    .replace(QLatin1String("%d"), QLatin1String("3")));
    // The formatter library asks its host for texts, so equal strings show that Formwright's own
    // lookup is the one plugged in.
    EXPECT_EQ(palette::hostLocalized(QStringLiteral("%d characters could not be pasted.")),
              DesignerString(QStringLiteral("%d characters could not be pasted.")));
}

} // namespace

// Formwright's start-up linked over a socket to a stand-in for the main program: the calls the main
// program makes, the designer's answers and questions, the watchdog, imports and the quit.

#include "FormwrightTestSupport.h"

#include "designer/PrintedField.h"
#include "designer/SKTDrawDocument.h"
#include "designer/Table.h"
#include "platform/PropertyList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace designer;
using namespace formwrighttest;

class FormwrightLinkTest : public LinkedFormwright {};

TEST_F(FormwrightLinkTest, LaunchesOnceAndOpensTemplatesWithoutCopies) {
    EXPECT_EQ(calls.count("childAppDidLaunch"), 1);
    // Both records hold the same invoice text, so the different names they open under below come
    // from the record number and the preserveName flag, not from the template.
    texts[1001] = TemplateText(kInvoice);
    texts[12] = TemplateText(kInvoice);
    SKTDrawAppDelegate& d = program->delegate();

    ASSERT_TRUE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {1001, "Mine", 1, false}));
    ASSERT_TRUE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {1001, "Mine", 1, false}));
    ASSERT_EQ(d.allDocuments().size(), 1u);
    EXPECT_EQ(d.allDocuments().front()->formName(), "Mine");

    // Record 0 makes a new template; asked again, the open new one comes to the front.
    ASSERT_TRUE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {0, "", 1, false}));
    SKTDrawDocument* fresh = d.allDocuments().front();
    EXPECT_EQ(fresh->formRecNum(), 0);
    EXPECT_TRUE(fresh->formName().startsWith("Untitled Invoice"));
    // Brings record 1001 in front of the new template first; otherwise the front check below would
    // hold even if the second record 0 request did nothing.
    ASSERT_TRUE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {1001, "Mine", 1, false}));
    ASSERT_TRUE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {0, "", 1, false}));
    EXPECT_EQ(d.allDocuments().size(), 2u);
    EXPECT_EQ(d.allDocuments().front(), fresh);

    // An old built-in opens untitled unless its name is kept.
    ASSERT_TRUE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {12, "Old Style", 1, false}));
    EXPECT_TRUE(d.allDocuments().front()->formName().startsWith("Untitled Invoice"));
    // Closed so that the next call must open record 12 afresh; the name checked afterwards cannot
    // be left over from this untitled document.
    d.closeDocument(d.allDocuments().front());
    ASSERT_TRUE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {12, "Old Style", 1, true}));
    EXPECT_EQ(d.allDocuments().front()->formName(), "Old Style");

    // Wrong arguments and unknown selectors are refused with an error, not served.
    EXPECT_FALSE(callDesigner("editTemplateWithRecNum:name:type:preserveName:", {"12", "x", 1, true}));
    EXPECT_FALSE(callDesigner("formatHardDisk", {}));
    EXPECT_TRUE(designerLinked());
}

TEST_F(FormwrightLinkTest, ReportsEditedTemplatesAndDoSaveStopsAtACancel) {
    SKTDrawAppDelegate& d = program->delegate();
    // With nothing edited the answer is still a list of one value, an empty string, and not an
    // empty list.
    EXPECT_EQ(callDesigner("templatesOpenForEditing", {}), (QVariantList{QString()}));
    SKTDrawDocument* a = d.adopt(std::make_unique<SKTDrawDocument>(kInvoice));
    a->setFormName("A");
    SKTDrawDocument* b = d.adopt(std::make_unique<SKTDrawDocument>(kEstimate));
    b->setFormName("B");
    b->markEdited();
    a->markEdited();
    d.raise(a);
    EXPECT_EQ(callDesigner("templatesOpenForEditing", {}), (QVariantList{QStringLiteral("A, B")}));

    // Two documents are edited but a single click is armed: the cancel must end the whole doSave,
    // with no question about the second one.
    clickWhenModal("QuerySaveDialog", "cancel");
    EXPECT_EQ(callDesigner("doSave", {}), (QVariantList{false}));
    EXPECT_EQ(d.allDocuments().size(), 2u);

    // A save the main program refuses is no save: the answer is NO and the template stays.
    a->setFormRecNum(1001);
    saveAnswer = -1;
    clickWhenModal("QuerySaveDialog", "save");
    clickWhenModal("designerAlert", QStringLiteral("OK"));
    EXPECT_EQ(callDesigner("doSave", {}), (QVariantList{false}));
    EXPECT_EQ(d.allDocuments().size(), 2u);
    EXPECT_TRUE(a->isDocumentEdited());

    // Don't Save: the edited one closes unsaved, the other closes as it is; the answer is YES.
    b->markClean();
    clickWhenModal("QuerySaveDialog", "dontSave");
    EXPECT_EQ(callDesigner("doSave", {}), (QVariantList{true}));
    EXPECT_TRUE(d.allDocuments().empty());
}

TEST_F(FormwrightLinkTest, ADialogHeldOpenKeepsTheCallAliveAndOnlyThat) {
    const int limit = mainCallLimitMs;
    mainCallLimitMs = 1000;
    // The interval is a shared value reached by reference, so it is put back at the end for later
    // tests. At 100 ms some 25 intervals fit into the 2.5 s dialog, and about ten pass before the
    // 1 s limit would end a silent call.
    locallink::KeepAliveMs() = 100;
    SKTDrawAppDelegate& d = program->delegate();
    SKTDrawDocument* a = d.adopt(std::make_unique<SKTDrawDocument>(kInvoice));
    a->markEdited();
    // The user thinks for 2.5 s, well past the 1 s limit.
    testsupport::whenModalRuns<QWidget>(
        [](QWidget* w) { return w->objectName() == "QuerySaveDialog" ? w : nullptr; },
        [](QWidget& w) {
            // The timer fires inside the dialog's own event loop, and having the dialog as its
            // context cancels it if the dialog goes first.
            QTimer::singleShot(2500, &w, [&w] { w.findChild<QPushButton*>("dontSave")->click(); });
        });
    // Starts as true so that the check fails unless callDesigner itself reports the answer as in
    // time.
    bool late = true;
    EXPECT_EQ(callDesigner("doSave", {}, &late), (QVariantList{true}));
    EXPECT_FALSE(late);
    locallink::KeepAliveMs() = 2000;
    mainCallLimitMs = limit;
}

TEST_F(FormwrightLinkTest, RepairsResaveOnlyUserEstimatesAndReportTemplatesThatDoNotOpen) {
    SKTDrawDocument estimate(kEstimate);
    estimate.fieldWithNumber(66)->setPrint(true);
    texts[30] = estimate.documentDataForSaving();
    // All three records share one text that prints field 66, so whether a template is resaved can
    // depend only on its entry: 1005 and 1006 are, 30 is not.
    texts[1005] = texts[30];
    texts[1006] = texts[30];
    forms = {Entry(30, "Standard Estimate", 2), Entry(1005, "Mine", 2), Entry(1006, "Yours", 2)};
    ASSERT_TRUE(callDesigner("fixEstimateTemplates", {}));
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].name, "Mine");
    EXPECT_EQ(saves[1].name, "Yours");
    // Reads the saved text into a fresh document, which shows that the repair reached the data
    // sent: the first table column now holds field 70.
    SKTDrawDocument repaired(kEstimate);
    ASSERT_TRUE(repaired.readFromData(saves[0].text));
    ASSERT_NE(repaired.getTheTable(), nullptr);
    EXPECT_EQ(repaired.getTheTable()->getOneColumnBody(0)->fieldNumber(), 70);
    EXPECT_TRUE(program->delegate().allDocuments().empty());

    texts[1007] = "<plist>broken";
    EXPECT_EQ(callDesigner("fixTemplatesByResaving:", {Entry(1007, "Broken", 1)}), (QVariantList{false}));
    // A good template after the broken one answers YES, so an earlier failure must not carry over
    // into the next call.
    EXPECT_EQ(callDesigner("fixTemplatesByResaving:", {Entry(1005, "Mine", 2)}), (QVariantList{true}));
}

TEST_F(FormwrightLinkTest, TemplatesSavedInPlaceAreAllDeletableAndOpenable) {
    forms = {Entry(5, "Old", 1), Entry(20, "Built-in", 1), Entry(1001, "Mine", 1)};
    TFTallyfoldServer& s = program->delegate().localServer();
    inPlace = false;
    EXPECT_EQ(s.deletableTemplates().size(), 2u);
    EXPECT_EQ(s.openableTemplates().size(), 2u);
    // The same server object must now count all three entries instead of two, so the first result
    // may not be kept.
    inPlace = true;
    EXPECT_EQ(s.deletableTemplates().size(), 3u);
    EXPECT_EQ(s.openableTemplates().size(), 3u);
}

TEST_F(FormwrightLinkTest, DoQuitEndsAtOnceAndAGoneMainProgramAnswersNothing) {
    // Sent one way because the designer ends on it; the test watches exitStatus instead of waiting
    // for a reply.
    main->sendOneWay("doQuit", {});
    ASSERT_TRUE(waitFor([&] { return exitStatus == 0; }));
    EXPECT_FALSE(program->delegate().localServer().connectionIsValid());
    // Nothing answers now: nil, 0 and NO.
    TFTallyfoldServer& s = program->delegate().localServer();
    EXPECT_EQ(s.getCompanyName(), QString());
    EXPECT_FALSE(s.saveFormObjects("x", "1", "text"));
    EXPECT_TRUE(s.getFormsOfType(1).isEmpty());
}

TEST_F(FormwrightLinkTest, ImportsReportTheLastErrorAndOpenTheGoodFiles) {
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its bytes are on disk before openXMLFiles
    // reads it.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    QVariantMap nine = ReadPropertyList(TemplateText(kInvoice)).toMap();
    nine.insert("FormType", "9");
    QVariantMap none = nine;
    none.remove("FormType");
    const QString bad = write("nine.xml", WritePropertyList(nine));
    const QString noType = write("none.formwright", WritePropertyList(none));
    const QString good = write("Fancy Invoice.xml", TemplateText(kInvoice));
    SKTDrawAppDelegate& d = program->delegate();

    QString shown;
    // Takes the place of the error dialog. Each error overwrites the last, so shown holds the
    // latest one.
    d.ui().presentError = [&](const QString& text) { shown = text; };
    d.openXMLFiles({bad});
    EXPECT_EQ(shown, "Unable to open XML file with unknown form type 9.");
    EXPECT_TRUE(d.allDocuments().empty());
    d.openXMLFiles({noType});
    EXPECT_EQ(shown, "Unable to open XML file--not a Formwright file.");
    shown.clear();
    // The bad file comes first: its error must neither stop the good one from opening nor be lost
    // once that succeeds.
    d.openXMLFiles({bad, good});
    ASSERT_EQ(d.allDocuments().size(), 1u);
    EXPECT_EQ(d.allDocuments().front()->formName(), "Fancy Invoice");
    EXPECT_EQ(d.allDocuments().front()->formRecNum(), 0);
    EXPECT_EQ(shown, "Unable to open XML file with unknown form type 9.");
}

TEST_F(FormwrightLinkTest, AQuitRefusedAtTheQuestionKeepsTheDesignerRunning) {
    SKTDrawAppDelegate& d = program->delegate();
    d.adopt(std::make_unique<SKTDrawDocument>(kInvoice))->markEdited();
    clickWhenModal("QuerySaveDialog", "cancel");
    EXPECT_FALSE(d.applicationShouldTerminate());
    // A refused quit must also clear the quitting state, or the designer would go on running while
    // reporting that it is about to end.
    EXPECT_FALSE(d.areWeQuitting());
    // The new template's save dialog cancelled refuses the quit as well.
    clickWhenModal("QuerySaveDialog", "save");
    clickWhenModal("SaveSheet", "cancel");
    EXPECT_FALSE(d.applicationShouldTerminate());
    EXPECT_FALSE(d.areWeQuitting());
    EXPECT_EQ(d.allDocuments().size(), 1u);
}

TEST_F(FormwrightLinkTest, ABadFrameFromTheMainProgramLeavesTheDesignerUnlinked) {
    // Takes the socket from under the link object so that bytes can be sent without its framing.
    auto* raw = main->findChild<QLocalSocket*>();
    ASSERT_NE(raw, nullptr);
    raw->write("TFDL\x01\x09 no frame at all");
    raw->flush();
    ASSERT_TRUE(waitFor([&] { return !designerLinked(); }));
    EXPECT_FALSE(program->validate("openTemplate:", 0).enabled);
    EXPECT_FALSE(program->validate("deleteTemplate:", 0).enabled);
}

TEST(FormwrightStart, AWrongTokenLeavesItRunningUnlinked) {
    QTemporaryDir dir;
    locallink::Listener listener(dir.filePath("link"));
    // The listener and the program each get their own new token, so the two cannot match.
    ASSERT_TRUE(listener.listen("formwright-test", locallink::NewToken()));
    int refused = 0;
    QObject::connect(&listener, &locallink::Listener::refused, [&] { ++refused; });
    // Keeps the watchdog content though no main program runs here. The hook outlives the program,
    // which the inner block destroys before the hook is cleared.
    SKTDrawAppDelegate::tallyfoldIsRunningCheck() = [] { return true; };
    {
        FormwrightProgram program;
        program.start(listener.socketPath(), locallink::NewToken());
        EXPECT_FALSE(program.delegate().localServer().connectionIsValid());
        // The refusal arrives through the event loop, so it has to be waited for.
        EXPECT_TRUE(waitFor([&] { return refused == 1; }));
        EXPECT_FALSE(program.validate("openTemplate:", 0).enabled);
        EXPECT_TRUE(program.validate("newInvoice:", 0).enabled);
    }
    SKTDrawAppDelegate::tallyfoldIsRunningCheck() = nullptr;
}

TEST(FormwrightWatchdog, OnlyAParentNamedTallyfoldCounts) {
    // This test's parent is the test runner or a shell, never the main program.
    SKTDrawAppDelegate delegate;
    // Needs the real check, so tests that replace tallyfoldIsRunningCheck must reset it.
    EXPECT_FALSE(delegate.tallyfoldIsRunning());
}

TEST_F(FormwrightLinkTest, TheWatchdogQuitsWithinTwoSecondsOfTheMainProgramGoing) {
    bool ended = false;
    // Records the end instead of carrying it out, which lets the test go on to check the time and
    // the alert.
    program->delegate().ui().terminate = [&] { ended = true; };
    QString alert;
    testsupport::whenModalRuns<QMessageBox>(
        [](QWidget* w) {
            return w->objectName() == "quittingAlert" ? qobject_cast<QMessageBox*>(w) : nullptr;
        },
        [&](QMessageBox& box) {
            alert = box.text() + "|" + box.informativeText();
            box.button(QMessageBox::Ok)->click();
        });
    QElapsedTimer t;
    t.start();
    running = false;
    // Waits up to 5 s, longer than the 3 s allowed below, so a slow watchdog fails on its measured
    // time. The 3 s leave one second beyond the two in the name for the alert and scheduling.
    ASSERT_TRUE(waitFor([&] { return ended; }, 5000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(alert, "Formwright is quitting because Tallyfold is not running.|To edit Form templates, run "
                     "Tallyfold, display a form, and click the 'Customize' button.");
    // Only the running flag changed and the link is still up, so the designer can report its quit;
    // the message crosses the socket a little later.
    EXPECT_TRUE(waitFor([&] { return calls.count("childAppDidQuit") == 1; }));
}

} // namespace

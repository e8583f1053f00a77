// Customers ▸ Create Invoices asks the template designer for a new template through the designer link,
// started as the program starts: without a designer program the user is told it could not be started and
// the invoice keeps its template; with the fake designer (tests/app/FakeDesigner.cpp, built here under the
// designer's name) the request reaches it.

#include "app/document/CompanyOpenClose.h"
#include "app/document/FormwrightServer.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/transwindows/TransWindowModel.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "program/ui/ProgramStartUp.h"
#include "sales/salesforms/SalesTemplates.h"
#include "sales/ui/StatementsDialog.h"
#include "transactions/engine/TransType.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Handling an event can defer work, and deferred work can post new events, so one pass may leave
// something waiting. Three rounds let such short chains run out.
void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

class DesignerLinkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the program starts, so that its settings are read from and written to the
        // temporary folder and not the user's own.
        UserDefaults::standardUserDefaults().setStorageFile(folder.filePath(QStringLiteral("defaults.ini")));
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
        // Answers the question for the new company's file with a path in the temporary folder, so
        // NewSystem can run without a dialog.
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) {
            return folder.filePath(QStringLiteral("Harbour.tf2012"));
        };
        ASSERT_TRUE(
            TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Harbour"), QStringLiteral("Harbour")));
        turn();
        doc = TFCompanyFileDoc::currentCompanyDoc();
        ASSERT_TRUE(doc && doc->formwrightServer());
        log = folder.filePath(QStringLiteral("designer.log"));
        // A child process inherits the environment of the one that starts it, so both variables
        // have to be set before a test starts the designer.
        qputenv("TF_FAKE_DESIGNER_LOG", log.toUtf8());
        qputenv("TF_FAKE_DESIGNER", "answer");
    }
    void TearDown() override {
        // The first test closes the company itself, so there may be none left to close. The alert
        // presenter stays in place until the program has ended, and alerts raised on the way still
        // reach the script.
        if (TFCompanyFileDoc::currentCompanyDoc())
            QueryCloseSystem(false, false, false);
        turn();
        program.terminate();
        SetAlertPresenter(nullptr);
        UserDefaults::standardUserDefaults().setStorageFile(QString());
        qunsetenv("TF_FAKE_DESIGNER_LOG");
        qunsetenv("TF_FAKE_DESIGNER");
    }
    // Chooses "New Template..." in the window's template list as a user does.
    void chooseNewTemplate(QComboBox* combo) {
        const int last = combo->count() - 1;
        // In an empty list the index is -1 and the text is empty, so the test fails here instead
        // of choosing nothing. The assertion leaves only this function, not the test that called
        // it.
        ASSERT_EQ(combo->itemText(last), QStringLiteral("New Template..."));
        combo->setFocus();
        combo->setCurrentIndex(last);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex,
        // so the test sends it by hand.
        combo->activated(last);
        turn();
    }
    // A log that does not exist yet reads as empty text, so the tests can poll it before the
    // designer has written anything.
    QString designerLog() {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the program
    // that keeps files in it.
    QTemporaryDir folder;
    program::Program program;
    ScriptedAlertPresenter alerts;
    TFCompanyFileDoc* doc = nullptr;
    QString log;
};

TEST_F(DesignerLinkWindowTest, NewTemplateAsksTheDesigner) {
    ASSERT_TRUE(DoMenuCommand(132, nullptr)); // Customers > Create Invoices
    turn();
    auto* w = centers::TransWindowController::windowOfKind(doc, centers::TransKind::Invoice);
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
    FormWinType* form = w->formWin();
    FormObj* pick = FormWinGetObj(form, kTemplatePickObj);
    auto* combo = pick ? qobject_cast<QComboBox*>(pick->viewer()) : nullptr;
    // The viewer can be the combo box itself or a widget that holds it, so both are tried.
    if (!combo && pick)
        combo = pick->viewer()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    auto* edit = static_cast<TEditType*>(FormWinGetRefCon(form));
    ASSERT_TRUE(edit && edit->newT);
    // Remembered so that the failed start and the accepted request can both be shown to leave the
    // invoice's template alone.
    const int32_t before = edit->newT->template_;

    // No designer program: the alert, and nothing changes.
    TFFormwrightServer& link = *doc->formwrightServer();
    link.setDesignerProgram(QStringLiteral("NoSuchDesigner"));
    chooseNewTemplate(combo);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.front().message.contains(QLatin1String("could not be started")) ||
                alerts.shown.front().informativeText.contains(QLatin1String("could not be started")));
    EXPECT_EQ(edit->newT->template_, before);
    EXPECT_FALSE(link.isFormwrightRunning());

    // The fake designer gets the request once it has shown its token.
    alerts.shown.clear();
    link.setDesignerProgram(QStringLiteral("Formwright"));
    chooseNewTemplate(combo);
    QElapsedTimer t;
    t.start();
    // The designer is a separate process and answers in its own time. The loop keeps this
    // program's events moving and ends as soon as the request is logged, or after 60 seconds.
    while (!designerLog().contains(QLatin1String("editTemplateWithRecNum")) && t.elapsed() < 60000)
        turn();
    // The request carries the number of the template the invoice uses now.
    EXPECT_TRUE(designerLog().contains(
        QStringLiteral("editTemplateWithRecNum:name:type:preserveName: %1").arg(before)))
        << designerLog().toStdString();
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(edit->newT->template_, before);
    // The company closes with the designer running: it is asked and quits.
    EXPECT_TRUE(QueryCloseSystem(false, false, false));
    t.restart();
    while (!designerLog().contains(QLatin1String("doQuit")) && t.elapsed() < 60000)
        turn();
    // Matched as one piece, so the three requests must come in this order with nothing between
    // them.
    EXPECT_TRUE(designerLog().contains(QLatin1String("templatesOpenForEditing\ndoSave\ndoQuit")))
        << designerLog().toStdString();
}

TEST_F(DesignerLinkWindowTest, NewTemplateInCreateStatementsAsksForAStatementTemplate) {
    Name customer(0);
    customer.name = QStringLiteral("Harbour Cafe");
    Accnt receivables;
    receivables.name = QStringLiteral("Accounts Receivable");
    receivables.type = 1;
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    // Both records go into one transaction, so the customer and the account are stored together.
    c->beginTransaction();
    ASSERT_GT(EdListWriteElement(c.get(), gpNameList(), 0, 0, customer), 0);
    ASSERT_GT(EdListWriteElement(c.get(), gpAccntList(), 0, 0, receivables), 0);
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    ASSERT_TRUE(DoMenuCommand(160, nullptr)); // Customers > Create Statements
    turn();
    PrintStatementsWindowController* d = PrintStatementsWindowController::openWindow();
    ASSERT_TRUE(d);
    const int32_t before = d->record().templateRecNum;
    doc->formwrightServer()->setDesignerProgram(QStringLiteral("Formwright"));
    chooseNewTemplate(d->templatePopUp());
    QElapsedTimer t;
    t.start();
    while (!designerLog().contains(QLatin1String("newDocumentWithFormType")) && t.elapsed() < 60000)
        turn();
    // This window asks for a new document of form type 6, where the invoice asked to edit an
    // existing template.
    EXPECT_TRUE(designerLog().contains(QStringLiteral("newDocumentWithFormType: 6")))
        << designerLog().toStdString();
    EXPECT_EQ(d->record().templateRecNum, before) << "the template stays until the designer adds one";
    // The entry chosen was "New Template...", so the list must have gone back to the template in
    // use; otherwise it would disagree with the record.
    EXPECT_EQ(d->templatePopUp()->currentData().toInt(), before);
    EXPECT_TRUE(alerts.shown.isEmpty());
    d->close();
    turn();
}

} // namespace

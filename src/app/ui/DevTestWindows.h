#pragma once

// Windows for the program's developers, not its users; no menu command opens them. A dashboard an
// automated test run writes its progress and coloured output into; an empty client-server test window and
// a test window hosting a view with a store context of its own, each one per company document.

#include "app/document/DevTestModels.h"
#include "app/ui/DocumentWindowController.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QDialog;
class QProgressBar;
class QTextEdit;
class TFCompanyFileDoc;

class TFUnitTestWindowController : public QWidget {
    Q_OBJECT
public:
    // The one dashboard, made on first use; a new one once the old one is gone.
    static TFUnitTestWindowController& sharedInstance();
    static bool hasSharedInstance();

    void setProgressBarMax(double max);
    void incrementProgressBarCurrentValue();
    void clearOutputText();
    // Appends the text in the colour and scrolls it into view.
    void addTextToOutput(const QString& text, const QColor& color);

    QProgressBar* progressBar() const { return m_progressBar; }
    QTextEdit* textOutput() const { return m_textOutput; }
    int timesToRunTests() const { return m_timesToRunTests; }
    void setTimesToRunTests(int times) { m_timesToRunTests = times; }

private:
    TFUnitTestWindowController();

    QProgressBar* m_progressBar;
    QTextEdit* m_textOutput;
    int m_timesToRunTests = 1;
};

class ClientServerTestWindowController : public DocumentWindowController {
    Q_OBJECT
public:
    explicit ClientServerTestWindowController(TFCompanyFileDoc& document);
    // The current document's window, brought forward or made; nullptr without a company.
    static ClientServerTestWindowController* showClientServerTest();
};

class TestViewController : public QWidget {
    Q_OBJECT
public:
    explicit TestViewController(QWidget* parent = nullptr);

    // Its own context on the current company's store, made on first use.
    store::Context* managedObjectContext() { return m_following.managedObjectContext(); }
    // Runs the sheet over the view's window; OK ends it.
    void runSheet();
    void handleOK();
    QDialog* aSheet() const { return m_sheet; }
    // Logged when the window that holds the view closes.
    void handleWindowWillClose();

private:
    FollowingStoreContext m_following;
    QDialog* m_sheet;
};

class TestWindowController : public DocumentWindowController {
    Q_OBJECT
public:
    explicit TestWindowController(TFCompanyFileDoc& document);
    static TestWindowController* show();

    TestViewController* vc() const { return m_vc; }
    QWidget* targetView() const { return m_targetView; }

private:
    QWidget* m_targetView;
    QPointer<TestViewController> m_vc;
};

#pragma once

// The in-product message window: a page the message service sent for this user, shown as rich text (no
// scripts, nothing loaded from elsewhere). Its links of the program's own schemes go to the model, which
// decides; a link within the page scrolls; every other link is left alone.

#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QTextBrowser;
class TFAppDelegate;
class UpgraderModel;

class TFUpgraderWindowController : public QWidget {
    Q_OBJECT
public:
    TFUpgraderWindowController(std::shared_ptr<UpgraderModel> model, const QString& pageText);
    ~TFUpgraderWindowController() override;

    // The window made last; it lives as long as its window is open.
    static TFUpgraderWindowController* current();

    QTextBrowser* webView() const { return m_webView; }
    UpgraderModel& model() const { return *m_model; }
    QPushButton* printButton() const { return m_print; }
    // A link the user followed in the page.
    void followLink(const QUrl& url);
    // Prints the page fitted to the width of the paper, after the print panel.
    void printContents();

private:
    std::shared_ptr<UpgraderModel> m_model;
    QTextBrowser* m_webView;
    QPushButton* m_print;
};

// Shows the message page after each launch when it is for this user.
void InstallInProductMessageUI(TFAppDelegate& delegate);

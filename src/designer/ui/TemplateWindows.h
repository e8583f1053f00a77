#pragma once

// The Open Template and Delete Template windows, each at most once, around the template browser.

#include <QList>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace designer {

class SKTDrawAppDelegate;
class TFTemplateViewController;

class TFOpenTemplateWindowController : public QWidget {
    Q_OBJECT
public:
    // Shows the shared window, made when there is none.
    static TFOpenTemplateWindowController* displayOpenTemplateWindow(SKTDrawAppDelegate& delegate);
    static TFOpenTemplateWindowController* shared();
    ~TFOpenTemplateWindowController() override;

    TFTemplateViewController& browser() const { return *m_browser; }
    QPushButton* chooseButton() const { return m_choose; }
    void clickedOpen();
    void showThumbnailsUpdating(bool on);

protected:
    bool event(QEvent* event) override;

private:
    explicit TFOpenTemplateWindowController(SKTDrawAppDelegate& delegate);

    TFTemplateViewController* m_browser;
    QPushButton* m_choose;
    QProgressBar* m_updateGear;
    QLabel* m_updateLabel;
    bool m_shownOnce = false;
};

class TFDeleteTemplateWindowController : public QWidget {
    Q_OBJECT
public:
    // recNum 0: shows the window for any deletable template; otherwise runs it modally for that one.
    static TFDeleteTemplateWindowController* displayDeleteTemplateWindow(SKTDrawAppDelegate& delegate,
                                                                         int32_t recNum);
    static TFDeleteTemplateWindowController* shared();
    ~TFDeleteTemplateWindowController() override;

    TFTemplateViewController& browser() const { return *m_browser; }
    QListWidget* reassignTable() const { return m_reassignTable; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    const QList<QVariantMap>& reassignTemplates() const { return m_reassignTemplates; }
    bool canDelete() const;
    bool isModal() const { return m_forSingleTemplateNum != 0; }
    void clickedDelete();
    // Deletes the selected template, moving its transactions to the chosen one; false when nothing was
    // deleted (the user kept an edited copy, or the main program did not answer).
    bool commitDelete();

protected:
    bool event(QEvent* event) override;

private:
    TFDeleteTemplateWindowController(SKTDrawAppDelegate& delegate, int32_t recNum);
    // Offers the replacements of the selected template afresh; keepChoice keeps the chosen one when it is
    // still offered.
    void selectionChanged(bool keepChoice = false);
    void updateCanDelete();

    SKTDrawAppDelegate& m_delegate;
    TFTemplateViewController* m_browser;
    QLabel* m_reassignLabel;
    QListWidget* m_reassignTable;
    QPushButton* m_deleteButton;
    QList<QVariantMap> m_reassignTemplates;
    int32_t m_forSingleTemplateNum = 0;
    // The selected template is used by transactions.
    bool m_used = false;
};

} // namespace designer

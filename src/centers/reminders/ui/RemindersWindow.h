#pragma once

// The reminders list: the reminder groups of the company as an outline (group rows with their count and
// total, the rows beneath), kept current by the object and target managers' notices, the reminder
// preferences and the day change. A double-click opens what a row stands for, or runs a group's command.
// The list prints (header and footer, long titles on as many lines as they need), saves as text with a
// chosen delimiter and goes by e-mail as a PDF. One window per company.

#include "app/document/PrintHooks.h"
#include "app/document/ToolbarActions.h"
#include "centers/reminders/RemindersModule.h"
#include "centers/reminders/ui/RemindersView.h"
#include "core/base/NotificationBus.h"
#include "kit/TFWindowController.h"

#include <QChar>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <vector>

class QPrinter;
class QStandardItemModel;
class QTreeView;
class TFCompanyFileDoc;
class TFMenuItem;

class WindowZoomer;

namespace centers {

// Hands a file to the mail program as a new message's attachment; false when there is none (the user has
// then been told). Tests may replace it.
using EmailAttachmentHandoff = std::function<bool(const QString& subject, const QString& path)>;
void SetEmailAttachmentHandoff(EmailAttachmentHandoff handoff);
// The folder of this run's mailed files (0700), removed when the program ends.
QString RemindersRunFolder();

class RemindersListWindowController : public TFRegisteredWindowController,
                                      public WindowContentsPrinter,
                                      public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    // The open company's reminders list, made when there is none, and shown.
    static RemindersListWindowController* showRemindersList();
    // The open one; none.
    static RemindersListWindowController* openList();
    // Company > Reminders, the module's host, the stored command and the batch handler.
    static void install();

    explicit RemindersListWindowController(TFCompanyFileDoc* doc);
    ~RemindersListWindowController() override;

    RemindersModel& model() const { return m_view->model(); }
    RemindersViewController* remindersView() const { return m_view; }
    // Zooms to the room the docked company toolbar leaves, or back.
    WindowZoomer* zoomer() const { return m_zoomer; }
    QTreeView* outlineView() const { return m_view->view(); }
    QStandardItemModel* outlineModel() const { return m_view->outlineModel(); }
    // The group shown at the outline's top-level row; the row of a group and its item.
    const ReminderGroup* groupAtRow(int row) const;

    void showAll();
    void hideAll();
    // Opens the item row's object, or runs the group's command (row -1 for a group row).
    void doubleClick(int groupRow, int itemRow);
    // Builds the groups again and shows them (the preferences changed).
    void refresh();
    // Opens the preferences window on the reminders' pane.
    void handlePrefsWindow();

    // The outputs.
    void printTo(QPrinter& printer) const;
    bool saveAsText(const QString& path, QChar delimiter, QString* error = nullptr) const;
    // The PDF written in the run folder and handed to the mail program; the file's path (empty when it
    // could not be written).
    QString emailAsPDF();
    void saveAsTextAsked();

    // ---- WindowContentsPrinter
    void printContents() override;
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

    // ---- The main menu while the window is key: 853 save as text, 852 e-mail as PDF.
    bool respondsToAction(const QString& action) const;
    bool performAction(const QString& action, TFMenuItem* sender);
    int8_t validateItem(TFMenuItem& item);

private:
    void build();
    // While the list is the key window, the main menu's print and output items carry its titles.
    void trackMainMenus();
    void retitleMenus();
    void observe();

    TFCompanyFileDoc* m_doc;
    RemindersViewController* m_view = nullptr;
    bool m_reloadPending = false;
    std::vector<NotificationCenter::Token> m_observers;
    WindowZoomer* m_zoomer = nullptr;
};

} // namespace centers

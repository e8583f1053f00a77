/*
 * Runs the reminders list's window, one open window per company document: the open one is looked
 * up among the document's window controllers, and a new one is made when there is none. The
 * window's widget passes menu actions to its controller, which carries out the text and PDF
 * outputs itself and hands the rest to the document's action target. Printing, the PDF and the
 * text file take their content from the model's filtered groups, and the PDF is drawn by the same
 * code as the printout. install() connects the list to the reminders module and to the stored
 * commands that bring the window back.
 */
#include "centers/reminders/ui/RemindersWindow.h"

#include "app/base/MenuModel.h"
#include "app/document/AppDelegate.h"
#include "app/document/AppObject.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "centers/sources/TransCenterSources.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "entries/EdListEditForm.h"
#include "kit/WindowZoom.h"
#include "lists/engine/EdListDocument.h"
#include "platform/MailHandoff.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "transactions/engine/TransEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCborMap>
#include <QCborValue>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>

namespace centers {

namespace {

const QString kNibName = QStringLiteral("RemindersListWindow");
// Written into each archive and compared again by the factory in install(); if the text changes,
// archives saved under the earlier one are no longer recognised.
const QString kStoredCommandClass = QStringLiteral("RemindersListDisplayWindowStoredCommand");
// Menu tags of the two outputs. They also form the object names that retitleMenus() looks for,
// such as "command853", so both uses change together.
constexpr int kSaveAsText = 853;
constexpr int kEmailAsPDF = 852;

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Carries no state beyond its class name: running it shows the list of whichever company is
// current at that moment, not of the one that was open when it was stored.
class RemindersListDisplayWindowStoredCommand : public StoredCommand {
public:
    void execute() override { RemindersListWindowController::showRemindersList(); }
    QByteArray encodeWithCoder() const override {
        QCborMap archive;
        archive.insert(QStringLiteral("$class"), kStoredCommandClass);
        return archive.toCborValue().toCbor();
    }
};

// The window itself is the key window's target of the main menu's items.
class RemindersWidget : public QWidget, public ActionTarget {
public:
    // Set in the controller's constructor body, because the widget is made first and handed to the
    // base class. Until then the pointer is null and the widget answers false or 0 to every
    // action.
    RemindersListWindowController* controller = nullptr;
    bool respondsToAction(const QString& action) const override {
        return controller && controller->respondsToAction(action);
    }
    bool performAction(const QString& action, TFMenuItem* sender) override {
        return controller && controller->performAction(action, sender);
    }
    int8_t validateItem(TFMenuItem& item) override { return controller ? controller->validateItem(item) : 0; }
};

// The file is already written when this runs, so a failed mail call ends in an alert that names
// the path, and the user can still fetch the file while the program is running.
bool defaultHandoff(const QString& subject, const QString& path) {
    if (!EmailAttachment(QString(), QString(), QString(), subject, QString(), path, false, true)) {
        TFStandardNoteAlert alert(loc("No mail program could be started."),
                                  loc("The file was saved as %1.").arg(path));
        alert.DoDialog();
        return false;
    }
    return true;
}

// A reference to one function-local static, made on first use, so the setter below replaces the
// very function that emailAsPDF() calls.
EmailAttachmentHandoff& handoff() {
    static EmailAttachmentHandoff h = &defaultHandoff;
    return h;
}

// The groups and rows of the outline, as the printout lays them out.
struct PrintLine {
    bool group = false;
    QString title, date, amount;
};

// Flattens the groups to one line for the group, with an empty date, followed by a line for each
// of its rows in PrintOrder. The texts are formatted here, so printTo() only has to measure and
// draw. The group pointers must not be null.
std::vector<PrintLine> printLines(const std::vector<const ReminderGroup*>& groups) {
    std::vector<PrintLine> out;
    for (const ReminderGroup* g : groups) {
        out.push_back({true, g->title, QString(), AmountText(g->amount())});
        for (const ReminderRow& r : PrintOrder(*g))
            out.push_back({false, r.title(), ReminderDateText(r.date()), AmountText(r.amount())});
    }
    return out;
}

} // namespace

void SetEmailAttachmentHandoff(EmailAttachmentHandoff h) {
    // An empty function puts the default back; emailAsPDF() calls the stored function without
    // testing it, so it must never be left empty.
    handoff() = h ? std::move(h) : EmailAttachmentHandoff(&defaultHandoff);
}

QString RemindersRunFolder() {
    // Private to the user, and gone when the program ends: the mail program reads the file later.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tallyfold-mail-XXXXXX"));
    // Creating the folder can fail, and the empty path is how callers learn of it.
    if (!dir.isValid())
        return QString();
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir.path();
}

void RemindersListWindowController::handlePrefsWindow() {
    // The reminders' pane of the preferences window.
    constexpr int kRemindersPane = 15;
    ShowPreferencesInTab(kRemindersPane, 0);
}

RemindersListWindowController* RemindersListWindowController::openList() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    // A closed controller is passed over even if the document still lists it; otherwise
    // showRemindersList() would raise a closed window instead of making a new one.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<RemindersListWindowController*>(c); mine && !mine->isClosed())
            return mine;
    return nullptr;
}

RemindersListWindowController* RemindersListWindowController::showRemindersList() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    if (RemindersListWindowController* open = openList()) {
        open->showWindow();
        return open;
    }
    auto* made = new RemindersListWindowController(doc);
    // No owner is kept here: the life of the new controller is tied to its window's closing, so
    // the returned pointer must not be held past that.
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

void RemindersListWindowController::install() {
    RemindInitMod();
    // The first function may make the window. The second only refreshes a list that is already
    // open, so a change in the module never brings up a window by itself.
    SetRemindersWindowHost({[] { showRemindersList(); },
                            [] {
                                if (RemindersListWindowController* open = openList())
                                    open->refresh();
                            }});
    RegisterStoredCommandClass(kStoredCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   // An archive of another class gives null rather than a command
                                   // that would open the wrong window.
                                   if (StoredArchiveClass(archive) != kStoredCommandClass)
                                       return nullptr;
                                   return std::make_unique<RemindersListDisplayWindowStoredCommand>();
                               });
}

RemindersListWindowController::RemindersListWindowController(TFCompanyFileDoc* doc)
    : TFRegisteredWindowController(std::make_unique<RemindersWidget>(), kNibName), m_doc(doc) {
    // The cast holds because the base class has just been given a RemindersWidget. The pointer is
    // set before build(), so the widget can already answer for its controller while the contents
    // are made.
    static_cast<RemindersWidget*>(widget())->controller = this;
    build();
    // Put off until the event loop runs again, after construction has finished. With this object
    // as the timer's context, the call is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] { trackMainMenus(); });
    observe();
}

RemindersListWindowController::~RemindersListWindowController() {
    // The observers' functions capture this object, so they have to be removed before it goes; a
    // later notice would otherwise call into freed memory.
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
    // The view is a child of the window's widget, which the base class was given, so it still
    // exists in this destructor body. Its hearing test calls isClosed() on this controller, hence
    // it stops listening now.
    m_view->unregisterForChanges();
}

void RemindersListWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(loc("Reminders"));
    window->setMinimumSize(275, 300);
    m_zoomer = new WindowZoomer(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RemindersViewController(window);
    // Notices that arrive between the window's closing and the controller's destruction are not
    // acted on.
    m_view->setHearsChanges([this] { return !isClosed(); });
    layout->addWidget(m_view->view());
    // The bottom edge holds the way to the reminders' preferences.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 4, 8, 6);
    bottom->addStretch(1);
    auto* prefs = new QPushButton(loc("Set Preferences..."), window);
    prefs->setObjectName(QStringLiteral("prefsButton"));
    connect(prefs, &QPushButton::clicked, this, [this] { handlePrefsWindow(); });
    bottom->addWidget(prefs);
    layout->addLayout(bottom);
    window->resize(520, 460);
}

// When the desktop is saved, the open window stores its restore information together with the
// command that shows the list again. A closed window stores nothing, so it does not come back with
// the desktop.
void RemindersListWindowController::observe() {
    m_observers.push_back(
        NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [this](const TFNotice&) {
            if (!isClosed())
                SaveWindowRestoreInfoWithStoredCommand(widget(), RemindersListDisplayWindowStoredCommand());
        }));
}

void RemindersListWindowController::refresh() {
    m_view->refresh();
}

const ReminderGroup* RemindersListWindowController::groupAtRow(int row) const {
    return m_view->groupAtRow(row);
}

void RemindersListWindowController::showAll() {
    m_view->showAll();
}

void RemindersListWindowController::hideAll() {
    m_view->hideAll();
}

void RemindersListWindowController::doubleClick(int groupRow, int itemRow) {
    m_view->doubleClick(groupRow, itemRow);
}

void RemindersListWindowController::trackMainMenus() {
    trackMainMenuBar([this] { retitleMenus(); });
}

void RemindersListWindowController::retitleMenus() {
    // The main menu is shared by all windows, so the titles are changed only while this window is
    // the key one.
    if (isClosed() || KeyGlueWindow() != widget())
        return;
    // The left side is the action's object name, the right side the title to be localized. The
    // command names are built from the tags: 852 gives "command852".
    const std::pair<QString, const char*> titles[] = {
        {QStringLiteral("printTF:"), "Print Reminders List..."},
        {QStringLiteral("command%1").arg(kSaveAsText), "Save Reminders List as Text..."},
        {QStringLiteral("command%1").arg(kEmailAsPDF), "Email Reminders List as PDF..."}};
    for (const QPointer<QMenu>& menu : trackedMenus()) {
        // The tracked menus are guarded pointers, which turn null when a menu is deleted.
        if (!menu)
            continue;
        for (QAction* action : menu->actions())
            for (const auto& [name, title] : titles)
                if (action->objectName() == name) {
                    updateMenuItem(action, loc(title));
                    action->setEnabled(true);
                }
    }
}

// ---- Outputs ---------------------------------------------------------------------------------------------

void RemindersListWindowController::printTo(QPrinter& printer) const {
    QPainter p;
    // Nothing is drawn when the printer cannot start, for example when the PDF's file cannot be
    // opened for writing. There is no result to return, so emailAsPDF() checks for the file
    // instead.
    if (!p.begin(&printer))
        return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Only the size of the printable area is used: the painter's origin already lies at its top
    // left corner, and adding the margins again would shift the page.
    const QRect area(0, 0, page.width(), page.height());
    QFont childFont = QApplication::font();
    childFont.setPointSizeF(10.0);
    QFont rootFont = childFont;
    rootFont.setPointSizeF(11.0);
    rootFont.setBold(true);
    // Measured against the printer, so that sizes are in its pixels and not the screen's. The
    // larger bold font sets the row height and the columns for both kinds of line, which leaves
    // room for the smaller child font.
    const QFontMetrics fm(rootFont, &printer);
    const int rowHeight = fm.height() + fm.height() / 3;
    // The amount and date columns are as wide as a long sample text plus one row height as a gap;
    // the title gets whatever width remains.
    const int amountWidth = fm.horizontalAdvance(QStringLiteral("-9,999,999.99")) + rowHeight;
    const int dateWidth = fm.horizontalAdvance(QStringLiteral("00/00/0000")) + rowHeight;
    const int titleWidth = area.width() - amountWidth - dateWidth;
    const QString heading = loc("Reminders List");
    const QString company = m_doc ? m_doc->displayName() : QString();
    int pageNo = 1;
    int y = 0;
    // Draws the header and footer with the current page number and puts y back at the third row,
    // leaving one row blank under the header. It leaves the painter on the root font.
    const auto header = [&] {
        p.setFont(rootFont);
        p.drawText(QRect(0, 0, area.width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter, company);
        p.drawText(QRect(0, 0, area.width(), rowHeight), Qt::AlignHCenter | Qt::AlignVCenter, heading);
        p.drawText(QRect(0, 0, area.width(), rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                   ReminderDateText(AppServices::now().toUTC()));
        p.drawText(QRect(0, area.height() - rowHeight, area.width(), rowHeight), Qt::AlignCenter,
                   loc("Page %1").arg(pageNo));
        y = 2 * rowHeight;
    };
    header();
    for (const PrintLine& line : printLines(model().filteredGroups())) {
        p.setFont(line.group ? rootFont : childFont);
        // Group and child lines differ in font, so the title's width is measured anew in the font
        // it will be drawn with.
        const QFontMetrics lm(p.font(), &printer);
        const int indent = line.group ? 0 : rowHeight;
        // A long title takes as many rows as its width needs.
        const int width = lm.horizontalAdvance(line.title);
        const int available = titleWidth - indent;
        // With 400 pixels available, a title 1000 wide gives 2.5, rounded up to 3 rows. One that
        // fits takes 1, and so does any title when no width is left, which also avoids dividing by
        // zero.
        const int lines = width > available && available > 0 ? int(std::ceil(double(width) / available)) : 1;
        const int height = rowHeight * lines;
        // A line is never split between pages, and the last row is kept for the footer. With rows
        // of 20 on an area 1000 high the limit is 980: a two-row title at y 960 would end at 1000,
        // so it starts the next page at y 40.
        if (y + height > area.height() - rowHeight) {
            printer.newPage();
            // The number goes up before the header is drawn, since the footer prints it.
            ++pageNo;
            header();
            // The header has changed the painter's font, so the line's own font is set again.
            p.setFont(line.group ? rootFont : childFont);
        }
        p.drawText(QRect(indent, y, available, height), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   line.title);
        p.drawText(QRect(titleWidth, y, dateWidth, rowHeight), Qt::AlignLeft | Qt::AlignTop, line.date);
        p.drawText(QRect(titleWidth + dateWidth, y, amountWidth, rowHeight), Qt::AlignRight | Qt::AlignTop,
                   line.amount);
        y += height;
    }
    p.end();
}

void RemindersListWindowController::printContents() {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), widget());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once, while the dialog holds only a bare pointer to the printer. The
    // shared pointer captured here keeps the printer alive until the user has answered.
    connect(dialog, &QDialog::accepted, this, [this, printer] { printTo(*printer); });
    dialog->open();
}

bool RemindersListWindowController::saveAsText(const QString& path, QChar delimiter, QString* error) const {
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // leaves an earlier file as it was. commit() also fails after a write error, which is why the
    // write's own result is not tested.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(RemindersAsText(model().filteredGroups(), delimiter).toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void RemindersListWindowController::saveAsTextAsked() {
    // The delimiter first, then where to write.
    QDialog ask(widget());
    ask.setWindowTitle(loc("Save Reminders List as Text"));
    auto* layout = new QVBoxLayout(&ask);
    auto* group = new QButtonGroup(&ask);
    // The numbers are button ids and are turned back into delimiters after the dialog closes; a
    // new choice needs an entry in both places. Tab, 222, is checked at first, so there is always
    // a selection.
    const std::pair<const char*, int> choices[] = {{"Comma", 111}, {"Space", 333}, {"Tab", 222}};
    for (const auto& [name, tag] : choices) {
        auto* b = new QRadioButton(loc(name), &ask);
        group->addButton(b, tag);
        layout->addWidget(b);
    }
    group->button(222)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    layout->addWidget(buttons);
    if (ask.exec() != QDialog::Accepted)
        return;
    const int tag = group->checkedId();
    // Any id other than 111 and 333 means a tab.
    const QChar delimiter = tag == 111 ? u',' : tag == 333 ? u' ' : u'\t';
    const QString path = QFileDialog::getSaveFileName(widget(), loc("Save Reminders List as Text"),
                                                      loc("Reminders List") + QStringLiteral(".txt"),
                                                      QStringLiteral("Text (*.txt)"));
    // An empty path means that the user cancelled the file dialog, which is not an error.
    if (path.isEmpty())
        return;
    QString error;
    if (!saveAsText(path, delimiter, &error)) {
        TFStandardStopAlert alert(loc("The reminders list could not be saved."), error);
        alert.SetSheetParent(widget());
        alert.DoDialog();
    }
}

QString RemindersListWindowController::emailAsPDF() {
    const QString folder = RemindersRunFolder();
    if (folder.isEmpty())
        return QString();
    // A fresh unique name for each call keeps a second PDF from overwriting one that the mail
    // program may still have to read.
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1_RemindersList.pdf").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printTo(printer);
    if (!QFile::exists(path))
        return QString();
    // The handoff's answer is not passed on: the returned path says that the PDF was written, not
    // that a message was made from it.
    handoff()(loc("Reminders List"), path);
    return path;
}

std::unique_ptr<StoredCommand> RemindersListWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<RemindersListDisplayWindowStoredCommand>();
}

// Claims the menu command action whatever its tag, as no item is given here. performAction() and
// validateItem() then look at the tag and pass foreign ones to the document's target.
bool RemindersListWindowController::respondsToAction(const QString& action) const {
    return action == QLatin1String(kHandleMenuCommandAction) ||
           (DocumentActionTarget() && DocumentActionTarget()->respondsToAction(action));
}

bool RemindersListWindowController::performAction(const QString& action, TFMenuItem* sender) {
    // Without a sender there is no tag to read, so the action goes on to the document's target.
    if (action == QLatin1String(kHandleMenuCommandAction) && sender) {
        if (sender->tag() == kSaveAsText) {
            saveAsTextAsked();
            return true;
        }
        if (sender->tag() == kEmailAsPDF) {
            emailAsPDF();
            return true;
        }
    }
    ActionTarget* next = DocumentActionTarget();
    return next && next->respondsToAction(action) && next->performAction(action, sender);
}

int8_t RemindersListWindowController::validateItem(TFMenuItem& item) {
    // The two outputs are enabled even when the list has no groups. Other items are judged by the
    // document's target, and get 0 when it is missing or does not know the action.
    if (item.action() == QLatin1String(kHandleMenuCommandAction) &&
        (item.tag() == kSaveAsText || item.tag() == kEmailAsPDF))
        return 1;
    ActionTarget* next = DocumentActionTarget();
    return next && next->respondsToAction(item.action()) ? next->validateItem(item) : 0;
}

} // namespace centers

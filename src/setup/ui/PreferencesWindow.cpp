/*
 * Builds and runs the preferences window of the current company document: a toolbar over a stack
 * of panes whose index is the pane number. Most controls are bound to a preference by its key: a
 * user's change goes into m_prefs, whose observer runs the refreshers kept for that key, while the
 * edit session reports the key to preferenceChanged for its side effects. The checks pane writes
 * to the company connection, the sounds pane to the user defaults, and typed passwords wait in
 * their own model until applied. Moving between panes goes through m_history and ends in showPane.
 * When the window closes, pending passwords are settled first, then the session is closed, and
 * last the observer is removed.
 */
#include "setup/ui/PreferencesWindow.h"
#include "setup/IncomeTaxForm.h"
#include "store/TFCoreDataAccessHelper.h"

#include "app/base/UndoManager.h"
#include "app/base/UndoRouting.h"
#include "app/document/CompanyFiles.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "centers/reminders/RemindersModule.h"
#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateText.h"
#include "entries/EdListEditForm.h"
#include "lists/engine/EdListStore.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/NameParse.h"
#include "maintenance/AutoBackup.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "setup/NewCompanySetup.h"
#include "setup/PasswordPaneModel.h"
#include "setup/ui/PrefsAccountPanes.h"
#include "setup/ui/PrefsPaneSwitcher.h"
#include "users/PermissionItem.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace setup {

// Hands out a reference to one shared function, so a caller installs the action by assigning to
// the result. The accounting pane reads it once to enable its button, so an action assigned after
// the window is built leaves that button disabled until the next window.
std::function<void()>& PreferencesPayrollButtonAction() {
    static std::function<void()> action;
    return action;
}

namespace {

// The tables below keep plain English literals and pass them through here at the moment of use, so
// a table built once does not freeze the text of one language.
QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

const QString kNibName = QStringLiteral("Preferences");

// One overview button. The title stays untranslated because it has two uses: loc() turns it into
// the label and window title, and the search gets it in its plain form.
struct PaneInfo {
    int pane;
    const char* title;
    QStyle::StandardPixmap icon;
};
struct PaneBox {
    const char* title;
    std::vector<PaneInfo> panes;
};

// The overview's boxes and buttons.
const std::vector<PaneBox>& paneBoxes() {
    // The order here is the order on screen: a group box for each entry, its buttons in one row. A
    // pane number left out gets no button, cannot be found by its button title, and makes
    // paneTitle fall back to "Preferences".
    static const std::vector<PaneBox> boxes = {
        {"Company",
         {{prefpane::kCompanyInfo, "Company Information", QStyle::SP_DirHomeIcon},
          {prefpane::kAccounting, "Accounting", QStyle::SP_FileDialogDetailedView},
          {prefpane::kChecks, "Checks", QStyle::SP_DialogApplyButton},
          {prefpane::kReports, "Reports", QStyle::SP_FileDialogContentsView}}},
        {"Users and Safety",
         {{prefpane::kUsers, "Users", QStyle::SP_DirLinkIcon},
          {prefpane::kPasswords, "Passwords", QStyle::SP_VistaShield},
          {prefpane::kBackups, "Backups", QStyle::SP_DriveHDIcon}}},
        {"Sales",
         {{prefpane::kSales, "Sales", QStyle::SP_ArrowUp},
          {prefpane::kSalesTax, "Sales Tax", QStyle::SP_FileDialogInfoView},
          {prefpane::kFinanceCharge, "Finance Charge", QStyle::SP_MessageBoxWarning},
          {prefpane::kEstimates, "Estimates", QStyle::SP_FileDialogListView},
          {prefpane::kProgressInvoicing, "Progress Invoicing", QStyle::SP_MediaSeekForward},
          {prefpane::kJobs, "Jobs", QStyle::SP_DirIcon}}},
        {"Purchases and Time",
         {{prefpane::k1099, "1099", QStyle::SP_FileIcon},
          {prefpane::kPurchaseForms, "Purchase Forms", QStyle::SP_FileDialogNewFolder},
          {prefpane::kTime, "Time Tracking", QStyle::SP_BrowserReload}}},
        {"Program",
         {{prefpane::kGeneral, "General", QStyle::SP_ComputerIcon},
          {prefpane::kReminders, "Reminders", QStyle::SP_MessageBoxInformation},
          {prefpane::kSounds, "Sounds", QStyle::SP_MediaVolume},
          {prefpane::kContactSync, "Contact Sync", QStyle::SP_DriveNetIcon},
          {prefpane::kMerchant, "Merchant Service", QStyle::SP_DialogSaveButton}}},
    };
    return boxes;
}

// The window title for a pane, found by walking the button table, so a button and its window title
// cannot differ. The overview has no button and is answered first; a number missing from the table
// gets the same general title.
QString paneTitle(int pane) {
    if (pane == prefpane::kOverview)
        return loc("Preferences");
    for (const PaneBox& box : paneBoxes())
        for (const PaneInfo& info : box.panes)
            if (info.pane == pane)
                return loc(info.title);
    return loc("Preferences");
}

// The order is part of the stored data: boundMonthCombo saves the position plus one, so moving an
// entry would change the meaning of months already stored.
QStringList monthNames() {
    return {loc("January"),   loc("February"), loc("March"),    loc("April"),
            loc("May"),       loc("June"),     loc("July"),     loc("August"),
            loc("September"), loc("October"),  loc("November"), loc("December")};
}

// Keys whose change closes the company's other windows: what they show depends on them.
bool closesOtherWindows(const QString& key) {
    return key == u"isEstimatingActive" || key == u"inventory" || key == u"isProgressInvoiceActive" ||
           key == u"doNotPrintZero";
}

// The value of the pop-ups' last item, which opens the sounds folder instead of choosing a sound.
constexpr const char* kOpenSoundsFolder = "openSoundsFolder";

// Tells whether a changed key needs the reminders refreshed. The prefix covers keys such as
// "remindDispBills"; "remindOnStart" lacks it and is named on its own, and "remindDispPaychecks"
// is left out although it has the prefix.
bool isReminderKey(const QString& key) {
    return key == u"remindOnStart" || (key.startsWith(u"remindDisp") && key != u"remindDispPaychecks");
}

// An overview button as the users' rights see it: the roles that may open its pane.
class PaneButtonItem : public PermissionItem {
public:
    // Keeps a reference to the button, so the item must not outlive it. validateButtons makes one
    // on the stack for each check and lets it go at once.
    PaneButtonItem(QToolButton& button, int pane) : m_button(button), m_pane(pane) {}
    // Turns the pane's list of role names into the map form of PermissionItem, each role set to
    // true. A pane with no roles gives an empty map.
    QVariantMap tfPermissions() const override {
        QVariantMap roles;
        for (const QString& role : PaneRoleTypes(m_pane))
            roles.insert(role, true);
        return roles;
    }
    QVariantMap tfMultiUser() const override { return {}; }
    QString toolTip() const override { return m_button.toolTip(); }
    void setToolTip(const QString& toolTip) override { m_button.setToolTip(toolTip); }

private:
    QToolButton& m_button;
    int m_pane;
};

} // namespace

// The veil over the overview while a search is shown: dark, with the matching buttons left clear and
// ringed.
class PrefsHighlightLayer : public QWidget {
public:
    explicit PrefsHighlightLayer(QWidget* parent) : QWidget(parent) {
        // The layer lies above the buttons, so mouse events have to pass through it; without this
        // attribute no button could be clicked while a search is shown.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("searchHighlights"));
        hide();
    }
    // The pointers are guarded: a button destroyed later turns null here and paintEvent skips it.
    // An empty list leaves the whole veil dark, which is how a search that matches no button
    // looks.
    void setHalos(std::vector<QPointer<QToolButton>> halos) {
        m_halos = std::move(halos);
        update();
    }
    const std::vector<QPointer<QToolButton>>& halos() const { return m_halos; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath veil;
        veil.addRect(rect());
        std::vector<QRectF> holes;
        for (const auto& b : m_halos)
            if (b) {
                // The position is taken in the parent's coordinates and used in the layer's own.
                // The two agree because the layer is given the overview's full rect and so starts
                // at its origin. A 140 by 64 button at (20, 30) gives an ellipse in the box at
                // (14, 24), 152 by 76.
                const QRect r(b->mapTo(parentWidget(), QPoint(0, 0)), b->size());
                holes.push_back(QRectF(r).adjusted(-6, -6, 6, 6));
                QPainterPath hole;
                hole.addEllipse(holes.back());
                // Each hole is cut from the path left by the one before, so the holes of
                // neighbouring buttons may overlap without being filled again.
                veil = veil.subtracted(hole);
            }
        p.fillPath(veil, QColor(0, 0, 0, 110));
        p.setPen(QPen(QColor(255, 214, 10), 3));
        // The rings are drawn after the veil is filled; in the other order the dark fill would lie
        // over their outer halves.
        for (const QRectF& r : holes)
            p.drawEllipse(r);
    }

private:
    std::vector<QPointer<QToolButton>> m_halos;
};

// ---- Opening

PreferencesWindowController* PreferencesWindowController::openController() {
    // Finds the window among the current document's controllers instead of keeping a global
    // pointer, so each company has its own. A controller that has closed but is still listed is
    // passed over. Gives null without a company or without an open window.
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* mine = dynamic_cast<PreferencesWindowController*>(c); mine && !mine->isClosed())
            return mine;
    return nullptr;
}

// Brings the open window forward or makes one, which keeps it to one open window per document. The
// pointer is good only while the window is open, since a new controller is set to be released on
// close. Gives null when no company is open.
PreferencesWindowController* PreferencesWindowController::showPreferences() {
    if (PreferencesWindowController* open = openController()) {
        // The window stays open while the user works elsewhere, so the session takes its snapshot
        // again each time it is asked for, before the window is shown.
        open->m_session->retakeSnapshot();
        open->showWindow();
        return open;
    }
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    auto* made = new PreferencesWindowController(doc);
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

// Opens the window at a given pane. A pane number out of range still opens the window and leaves
// it on the pane it shows. The meaning of subPane depends on the pane: for users, 1 asks for the
// administrator's password; for reports it is the tab index.
PreferencesWindowController* PreferencesWindowController::showPreferencesInTab(int pane, int subPane) {
    PreferencesWindowController* c = showPreferences();
    if (!c || pane < 0 || pane >= prefpane::kCount)
        return c;
    if (pane == prefpane::kUsers)
        c->handleUsersAndPasswordWithSubTab(subPane);
    c->m_history.show(pane);
    c->showPane(pane);
    // A subPane of 0 does not touch the tabs, so a window that is already open keeps the tab last
    // used. An index past the last tab is ignored too.
    if (pane == prefpane::kReports && subPane > 0 && c->m_reportsTabs && subPane < c->m_reportsTabs->count())
        c->m_reportsTabs->setCurrentIndex(subPane);
    c->updateArrows();
    return c;
}

// Connects the window to the rest of the program through menu handlers, hooks and the window
// service. Each of them looks the window up when it is called, so nothing registered here holds a
// pointer to a controller that may be gone.
void PreferencesWindowController::install() {
    const auto open = [](int32_t) { showPreferences(); };
    // A new income-tax form clears every account's tax line and loads the new form's lines.
    PrefsPaneServicesHooks().setUpIncomeTaxForm = [](int16_t form) {
        // Works on an edit connection of its own that ends with the call. A connection that cannot
        // be had counts as failure, and the company pane then warns the user.
        const auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        return connection && SetUpIncomeTaxForm(*connection, form);
    };
    MenuCommandHandlers::shared().setHandler(QStringLiteral("companySettings:"), open);
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showAppPreferences:"), open);
    SetPreferencesWindowService({[](int pane, int subPane) { showPreferencesInTab(pane, subPane); },
                                 [] {
                                     // Unlike the first function of the pair, this one does not
                                     // make a window: it answers true if an open one was brought
                                     // forward and false if there was none.
                                     if (PreferencesWindowController* c = openController()) {
                                         c->m_session->retakeSnapshot();
                                         c->showWindow();
                                         return true;
                                     }
                                     return false;
                                 }});
    // The glue's look-up keeps the window open through a close of the other windows, and changes nothing.
    glueHooks().preferencesController = []() -> WindowControllerInfo* { return openController(); };
    SetKeyWindowUndoManagerSource(QStringLiteral("preferences"), []() -> UndoManager* {
        PreferencesWindowController* c = openController();
        GlueWindowing* windowing = glueWindowing();
        // The undo manager is offered only while this window is the key window. Otherwise null is
        // returned, so an undo meant for another window does not reach the preferences.
        return c && windowing && windowing->isKeyWindow(c->window()) ? c->m_undo.get() : nullptr;
    });
}

// Works on the shared preferences record, which must exist by now because it is dereferenced at
// once. The order matters: the session comes before the controls, so that a change made through
// them is already watched, and closing() is connected last.
PreferencesWindowController::PreferencesWindowController(TFCompanyFileDoc* doc)
    : TFRegisteredWindowController(std::make_unique<QMainWindow>(), kNibName), m_doc(doc),
      m_prefs(*PrefGetPref()), m_undo(std::make_unique<UndoManager>()),
      m_searchTerms(LoadBundleDictionary(QStringLiteral("prefsFindDictionary.plist"))) {
    // Before the changes are watched: not a change of the user's to undo.
    ResetMissingBackupFolder(m_prefs, GetDefaultAutoBackupURL(true).toLocalFile());
    m_session = std::make_unique<PrefsEditSession>(
        m_prefs, *m_undo, LoadBundleDictionary(QStringLiteral("prefUndoLookup.plist")));
    m_session->changed = [this](const QString& key) { preferenceChanged(key); };
    // Sends each changed key to its refreshers, whatever made the change: a control here, an undo
    // or other code. The controls do not rely on it for their first value, since onKey fills them
    // while the window is built.
    m_prefsToken = m_prefs.addObserver([this](const Prefs&, QStringView key) { refreshKey(key.toString()); });
    build();
    connect(this, &TFWindowController::windowWillClose, this, [this] { closing(); });
}

PreferencesWindowController::~PreferencesWindowController() {
    // closing() sets the token to zero once it has removed the observer, so this acts only for a
    // controller destroyed without having closed. Without it the preferences would go on calling
    // an object that no longer exists.
    if (m_prefsToken)
        m_prefs.removeObserver(m_prefsToken);
}

// The steps depend on each other: the switcher works on the filled stack, updateArrows needs the
// toolbar's two arrows, and validateButtons needs the overview buttons that buildPanes makes.
void PreferencesWindowController::build() {
    auto* window = static_cast<QMainWindow*>(widget());
    window->setObjectName(QStringLiteral("preferencesWindow"));
    window->setWindowTitle(paneTitle(prefpane::kOverview));
    buildToolbar();
    m_stack = new QStackedWidget(window);
    m_stack->setObjectName(QStringLiteral("panes"));
    window->setCentralWidget(m_stack);
    buildPanes();
    m_switcher = new PrefsPaneSwitcher(window, m_stack);
    window->resize(900, 640);
    updateArrows();
    validateButtons();
}

QWidget* PreferencesWindowController::buildToolbar() {
    auto* window = static_cast<QMainWindow*>(widget());
    auto* bar = window->addToolBar(loc("Preferences"));
    bar->setObjectName(QStringLiteral("preferencesToolbar"));
    bar->setMovable(false);
    QStyle* style = window->style();
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
    m_back->setToolTip(loc("Back"));
    m_forward = new QToolButton(bar);
    m_forward->setObjectName(QStringLiteral("forward"));
    m_forward->setIcon(style->standardIcon(QStyle::SP_ArrowForward));
    m_forward->setToolTip(loc("Forward"));
    auto* all = new QToolButton(bar);
    all->setObjectName(QStringLiteral("showAll"));
    all->setText(loc("Show All"));
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(all);
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    m_searchField = new QLineEdit(bar);
    m_searchField->setObjectName(QStringLiteral("search"));
    m_searchField->setPlaceholderText(loc("Search"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setFixedWidth(180);
    m_results = new QMenu(m_searchField);
    m_results->setObjectName(QStringLiteral("searchResults"));
    QAction* menuAction = m_searchField->addAction(style->standardIcon(QStyle::SP_FileDialogContentsView),
                                                   QLineEdit::LeadingPosition);
    // The found terms are not opened while the user types; doSearch fills the menu and this icon
    // opens it, with its corner at the lower left of the field.
    connect(menuAction, &QAction::triggered, this,
            [this] { m_results->popup(m_searchField->mapToGlobal(QPoint(0, m_searchField->height()))); });
    bar->addWidget(m_searchField);
    connect(m_back, &QToolButton::clicked, this, [this] { goBack(); });
    connect(m_forward, &QToolButton::clicked, this, [this] { goForward(); });
    // Show All goes through pickATab and not straight to the overview, so pending passwords and an
    // unfinished finance charge rate are dealt with first.
    connect(all, &QToolButton::clicked, this, [this] { pickATab(prefpane::kOverview); });
    // textChanged also fires when the clear button empties the field, which is how the veil goes
    // away again.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& t) { doSearch(t); });
    return bar;
}

// Makes one group box per table entry and fills two collections on the way: m_paneButtons finds a
// button by its pane number, and m_buttonTitles lists what the search may match.
QWidget* PreferencesWindowController::buildOverview() {
    m_overview = new QWidget;
    m_overview->setObjectName(QStringLiteral("overview"));
    auto* layout = new QVBoxLayout(m_overview);
    QStyle* style = m_overview->style();
    for (const PaneBox& box : paneBoxes()) {
        auto* group = new QGroupBox(loc(box.title), m_overview);
        auto* grid = new QGridLayout(group);
        int column = 0;
        for (const PaneInfo& info : box.panes) {
            auto* button = new QToolButton(group);
            button->setObjectName(QStringLiteral("pane%1").arg(info.pane));
            button->setText(loc(info.title));
            button->setIcon(style->standardIcon(info.icon));
            button->setIconSize(QSize(32, 32));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            button->setFixedSize(140, 64);
            button->setProperty("pane", info.pane);
            button->setProperty("searchTitle", QString::fromUtf8(info.title));
            grid->addWidget(button, 0, column++, Qt::AlignLeft);
            const int pane = info.pane;
            connect(button, &QToolButton::clicked, this, [this, pane] { pickATab(pane); });
            m_paneButtons[pane] = button;
            // The data-sync pane shows on the overview only for users who asked for it.
            if (pane == prefpane::kContactSync &&
                !UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("TFShowNDS"))) {
                button->hide();
                continue;
            }
            // A hidden button has left the loop above this point, so the search cannot ring it. It
            // stays in m_paneButtons, and its pane still has its page in the stack.
            m_buttonTitles.push_back({pane, QString::fromUtf8(info.title)});
        }
        // The empty column after the last button takes the spare width, so the fixed-size buttons
        // keep to the left when the window is widened.
        grid->setColumnStretch(column, 1);
        layout->addWidget(group);
    }
    layout->addStretch(1);
    // The layer is a child of the overview but not part of its layout, so it can cover the groups.
    // That also means nothing sizes it by itself; doSearch and the event filter below do.
    m_highlights = new PrefsHighlightLayer(m_overview);
    m_overview->installEventFilter(this);
    return m_overview;
}

// Collects the panes in an array by pane number and then wraps each in a page of the stack. Most
// builders bind their controls as they go, so after this the panes show the stored values,
// including those the user has not visited.
void PreferencesWindowController::buildPanes() {
    std::vector<QWidget*> panes(prefpane::kCount, nullptr);
    panes[prefpane::kOverview] = buildOverview();
    panes[prefpane::kCompanyInfo] = buildCompanyInfoPane();
    panes[prefpane::kGeneral] = buildGeneralPane();
    panes[prefpane::kAccounting] = buildAccountingPane();
    panes[prefpane::kReports] = buildReportsPane();
    panes[prefpane::kSales] = buildSalesPane();
    panes[prefpane::kSalesTax] = buildSalesTaxPane();
    panes[prefpane::kJobs] = buildJobsPane();
    panes[prefpane::kChecks] = buildChecksPane();
    panes[prefpane::kFinanceCharge] = buildFinanceChargePane();
    panes[prefpane::kReminders] = buildRemindersPane();
    panes[prefpane::kPasswords] = buildPasswordsPane();
    panes[prefpane::kSounds] = buildSoundsPane();
    panes[prefpane::kBackups] = buildBackupsPane();
    // The check box is made here so that it is bound by key like the others, and is then handed to
    // the 1099 view.
    m_1099Pane = new Prefs1099PaneView(
        m_prefs, boundCheck(loc("Track 1099 payments to vendors"), QStringLiteral("tf1099Enabled")));
    panes[prefpane::k1099] = m_1099Pane;
    panes[prefpane::kTime] = buildSwitchPane({{loc("Track time"), QStringLiteral("isTimeTrackingActive")}});
    panes[prefpane::kEstimates] =
        buildSwitchPane({{loc("Create estimates"), QStringLiteral("isEstimatingActive")},
                         {loc("Warn about duplicate estimate numbers"), QStringLiteral("warnDupEstimate")}});
    panes[prefpane::kProgressInvoicing] = buildSwitchPane(
        {{loc("Invoice from estimates in parts"), QStringLiteral("isProgressInvoiceActive")},
         {loc("Do not print items that have zero amounts"), QStringLiteral("doNotPrintZero")}});
    panes[prefpane::kPurchaseForms] = buildSwitchPane(
        {{loc("Inventory and purchase orders are active"), QStringLiteral("inventory")},
         {loc("Warn about duplicate purchase order numbers"), QStringLiteral("warnDupPO")},
         {loc("Warn if there is not enough inventory to sell"), QStringLiteral("warnZeroQOH")}});
    panes[prefpane::kUsers] = buildStubPane(
        loc("Users"), loc("This company file is used by one person: it has no users to set up."));
    panes[prefpane::kUsers]->setObjectName(QStringLiteral("usersAndPasswords"));
    panes[prefpane::kMerchant] =
        buildStubPane(loc("Merchant Service"),
                      loc("No merchant service can be linked to a company file used by one person."));
    // Pages must be added in ascending order without a gap, since showPane uses the pane number as
    // the stack index. A pane without a builder therefore gets a placeholder instead of being
    // skipped; leaving one out would move each later pane by one.
    for (int pane = 0; pane < prefpane::kCount; ++pane) {
        QWidget* content = panes[size_t(pane)];
        if (!content)
            content =
                buildStubPane(paneTitle(pane), loc("These settings are not available in this version."));
        // The cast gives null for panes with another kind of layout, which are left as they are.
        if (auto* form = qobject_cast<QFormLayout*>(content->layout()))
            form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        // The rows keep to the top of a tall window.
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(12, 12, 12, 12);
        // The overview and the reports pane take the full height with a stretch of 1. The others
        // get 0, and the stretch added below them takes the rest.
        column->addWidget(content, pane == prefpane::kOverview || pane == prefpane::kReports ? 1 : 0);
        if (pane != prefpane::kOverview && pane != prefpane::kReports)
            column->addStretch(1);
        page->setProperty("pane", pane);
        m_stack->addWidget(page);
    }
}

// A pane of a heading and a text, for settings that do not apply or have no builder. The heading
// is put into markup, so the title is escaped first; a "&" or "<" in it then shows as typed.
QWidget* PreferencesWindowController::buildStubPane(const QString& title, const QString& text) {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()), pane);
    auto* body = new QLabel(text, pane);
    body->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addStretch(1);
    return pane;
}

// ---- Binding

void PreferencesWindowController::onKey(const QString& key, std::function<void()> refresh) {
    // Runs the refresher once so the control starts with the stored value, then keeps it for later
    // changes. The call must come before the move, which may leave the function empty. One key may
    // have several refreshers, as "defaultTaxItem" has: one for the menu and one for its Edit
    // button.
    refresh();
    m_refreshers.emplace(key, std::move(refresh));
}

// Runs the refreshers of one key; a key without any does nothing. Besides the observer, some edit
// handlers call it directly to replace a refused or cancelled input with the stored value, as the
// tax form and the interest rate do.
void PreferencesWindowController::refreshKey(const QString& key) {
    const auto [first, last] = m_refreshers.equal_range(key);
    for (auto it = first; it != last; ++it)
        it->second();
}

// A check box tied to a true/false preference. It is made without a parent and belongs to the pane
// once a layout there takes it. The key also becomes the object name.
QCheckBox* PreferencesWindowController::boundCheck(const QString& title, const QString& key) {
    auto* box = new QCheckBox(title);
    box->setObjectName(key);
    onKey(key, [this, box, key] {
        // Without the blocker, showing a value changed by an undo would emit toggled and write the
        // preference again as if the user had clicked.
        const QSignalBlocker block(box);
        box->setChecked(m_prefs.value(key).toBool());
    });
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_prefs.setValue(key, on); });
    return box;
}

QComboBox* PreferencesWindowController::boundMonthCombo(const QString& key) {
    auto* combo = new QComboBox;
    combo->setObjectName(key);
    combo->addItems(monthNames());
    onKey(key, [this, combo, key] {
        const QSignalBlocker block(combo);
        // Months are stored as 1 to 12 and rows run from 0, so a stored 4 selects row 3, April. A
        // value never set, 0, would give -1 and is clamped to January for display without being
        // stored.
        combo->setCurrentIndex(std::clamp(m_prefs.value(key).toInt() - 1, 0, 11));
    });
    // activated reports a choice by the user, not a change made by setCurrentIndex. The row goes
    // back to the month number as a 16-bit value: row 3 is stored as 4.
    connect(combo, &QComboBox::activated, this,
            [this, key](int index) { m_prefs.setValue(key, QVariant::fromValue(int16_t(index + 1))); });
    return combo;
}

// ---- Panes

QWidget* PreferencesWindowController::buildCompanyInfoPane() {
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("companyInfoPane"));
    auto* form = new QFormLayout(pane);
    auto* name = new QLineEdit(pane);
    name->setObjectName(QStringLiteral("companyName"));
    // The text is replaced only when it differs, since setText would move the cursor to the end of
    // the field even for the same name.
    onKey(QStringLiteral("companyName"), [this, name] {
        if (name->text() != m_prefs.companyName())
            name->setText(m_prefs.companyName());
    });
    // editingFinished also comes when the field merely loses the focus. The comparison keeps a
    // visit without an edit from becoming a change of the preference.
    connect(name, &QLineEdit::editingFinished, this, [this, name] {
        if (name->text() != m_prefs.companyName())
            m_prefs.setCompanyName(name->text());
    });
    form->addRow(loc("Company name:"), name);
    auto* address = new QPlainTextEdit(pane);
    address->setObjectName(QStringLiteral("companyAddress"));
    address->setFixedHeight(96);
    // Tab moves on to the next field here; by default a plain text edit would put a tab character
    // into the address.
    address->setTabChangesFocus(true);
    const auto showAddress = [this, address] {
        if (!address->hasFocus())
            address->setPlainText(PaneAddressText(m_prefs));
    };
    showAddress();
    // A QPlainTextEdit has no editingFinished signal, so the address is stored by eventFilter when
    // the focus leaves it.
    address->installEventFilter(this);
    address->setProperty("storeOnFocusOut", true);
    form->addRow(loc("Address:"), address);
    // The item whose tag is the country code (the new-company interview offers the same two).
    auto* country = new QComboBox(pane);
    country->setObjectName(QStringLiteral("country"));
    country->addItem(loc("United States"), 0);
    country->addItem(loc("Canada"), int(Prefs::kCountryCanada));
    onKey(QStringLiteral("country"), [this, country] {
        const QSignalBlocker block(country);
        // A country code that is not in the list gives -1 from findData, and max() turns that into
        // the first row, United States.
        country->setCurrentIndex(std::max(0, country->findData(int(m_prefs.country()))));
    });
    connect(country, &QComboBox::activated, this,
            [this, country](int index) { m_prefs.setCountry(int16_t(country->itemData(index).toInt())); });
    form->addRow(loc("Country:"), country);
    m_federalID = new QLineEdit(pane);
    m_federalID->setObjectName(QStringLiteral("federalID"));
    // The field is bound to the key "empID", not to its object name. While it has the focus it is
    // left alone, so a refresh does not overwrite a number that is half typed.
    onKey(QStringLiteral("empID"), [this] {
        if (!m_federalID->hasFocus())
            m_federalID->setText(m_prefs.empID());
    });
    // Leaving the field runs federalIDEdited through the event filter, which checks the format
    // before anything is stored.
    m_federalID->installEventFilter(this);
    form->addRow(loc("Federal tax ID:"), m_federalID);
    form->addRow(loc("First month of fiscal year:"), boundMonthCombo(QStringLiteral("fiscalBegin")));
    form->addRow(loc("First month of income tax year:"), boundMonthCombo(QStringLiteral("taxBegin")));
    auto* taxForm = new QComboBox(pane);
    taxForm->setObjectName(QStringLiteral("incomeTaxForm"));
    // PaneTaxFormIndex and PaneTaxFormCode translate between these rows and the stored codes, so a
    // row added or moved here needs the same change in both.
    taxForm->addItems({loc("Form 1120 (Corporation)"), loc("Form 1120S (S Corporation)"),
                       loc("Form 1065 (Partnership)"), loc("Form 990 (Exempt Organization)"),
                       loc("Form 1040 (Sole Proprietor)"), loc("Form 5500 (Plan)"), loc("No income tax form"),
                       loc("Other / None")});
    onKey(QStringLiteral("incomeTaxForm"), [this, taxForm] {
        const QSignalBlocker block(taxForm);
        taxForm->setCurrentIndex(PaneTaxFormIndex(m_prefs.incomeTaxForm()));
    });
    connect(taxForm, &QComboBox::activated, this, [this](int index) {
        if (index == kPaneTaxFormOther)
            OneTimeMessage(2077, widget());
        const int16_t code = PaneTaxFormCode(index);
        // A row that stands for the stored code asks nothing. Otherwise the user has to confirm,
        // and the new code is stored before the tax lines are set up. If that set-up fails, the
        // user is warned and the new form stays chosen; with no hook installed the step is left
        // out.
        if (code != m_prefs.incomeTaxForm()) {
            TFStandardCautionAlert confirm(loc("TaxFormChangeExplain"), loc("TaxFormChangeMessage"));
            confirm.SetCancelButtonString(loc("Cancel"));
            confirm.SetSheetParent(widget());
            if (confirm.DoDialog() == 1) {
                m_prefs.setIncomeTaxForm(code);
                if (const auto& setUp = PrefsPaneServicesHooks().setUpIncomeTaxForm; setUp && !setUp(code))
                    WarnMsg(loc("The tax lines of the accounts could not be set up for the new form."),
                            widget());
            }
        }
        // Needed after a cancel: the pop-up already shows the row the user picked, and this puts
        // it back on the form that is still stored.
        refreshKey(QStringLiteral("incomeTaxForm"));
    });
    form->addRow(loc("Income tax form:"), taxForm);
    form->addRow(loc("Logo:"), buildLogoWell(pane));
    return pane;
}

// The logo well: a click chooses a picture file, a picture dropped on it is taken as it is.
QToolButton* PreferencesWindowController::buildLogoWell(QWidget* pane) {
    m_logoWell = new QToolButton(pane);
    m_logoWell->setObjectName(QStringLiteral("logoWell"));
    m_logoWell->setFixedSize(96, 96);
    m_logoWell->setIconSize(QSize(88, 88));
    // Without this Qt would not deliver the drag and drop events that eventFilter handles for the
    // well.
    m_logoWell->setAcceptDrops(true);
    m_logoWell->installEventFilter(this);
    showLogo(ReadCompanyLogo(PrefsCurrentConnection()));
    connect(m_logoWell, &QToolButton::clicked, this, [this] { showLogoPicker(); });
    return m_logoWell;
}

// A null image stands for no logo: the button then changes to its text form and reads "No Logo".
// With a picture it shows the icon alone.
void PreferencesWindowController::showLogo(const QImage& image) {
    m_logoWell->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    m_logoWell->setText(image.isNull() ? loc("No Logo") : QString());
    m_logoWell->setToolButtonStyle(image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

// Both the file panel and a drop end here. After the write the logo is read back from the company
// file, so the well shows what is stored, which after a failed write is whatever the file still
// holds.
void PreferencesWindowController::storeLogo(const QImage& image) {
    if (!WriteCompanyLogo(PrefsCurrentConnection(), image))
        WarnMsg(loc("The logo could not be saved in the company file."), widget());
    showLogo(ReadCompanyLogo(PrefsCurrentConnection()));
}

void PreferencesWindowController::showLogoPicker() {
    auto* panel = new QFileDialog(widget(), loc("Company Logo File"));
    panel->setObjectName(QStringLiteral("logoPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setOption(QFileDialog::ReadOnly);
    panel->setLabelText(QFileDialog::LookIn, loc("Please choose the file to use for your company logo:"));
    // A file that is not a picture leaves the well and the stored logo empty.
    connect(panel, &QFileDialog::fileSelected, this,
            [this](const QString& file) { storeLogo(QImage(file)); });
    // open() returns at once. The choice arrives later through fileSelected, and the panel deletes
    // itself when it closes, so a cancel needs no handling.
    panel->open();
}

QWidget* PreferencesWindowController::buildGeneralPane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->addWidget(boundCheck(loc("Return moves between fields"), QStringLiteral("crIsTab")));
    layout->addWidget(boundCheck(loc("Warn before deleting"), QStringLiteral("warnOnDel")));
    layout->addWidget(boundCheck(loc("Warn before changing a transaction"), QStringLiteral("warnOnEdit")));
    layout->addWidget(
        boundCheck(loc("Place the decimal point automatically"), QStringLiteral("autoDecimal")));
    layout->addWidget(boundCheck(loc("Recall the last transaction of a name"), QStringLiteral("autoRecall")));
    layout->addWidget(boundCheck(loc("AutoImportPreference"), QStringLiteral("autoImportFolderOn")));
    // Every silenced one-time message comes back.
    auto* oneTime = new QCheckBox(loc("Show all one-time messages again"), pane);
    oneTime->setObjectName(QStringLiteral("oneTimeMessages"));
    // This box works like a button: a tick restores the messages and the box is cleared again at
    // once. The blocker keeps that clearing from calling this handler a second time.
    connect(oneTime, &QCheckBox::toggled, this, [oneTime](bool on) {
        if (!on)
            return;
        OneTimeMessageSetState();
        const QSignalBlocker block(oneTime);
        oneTime->setChecked(false);
    });
    layout->addWidget(oneTime);
    auto* sort = new QComboBox(pane);
    sort->setObjectName(QStringLiteral("sortEmpByLastName"));
    sort->addItems({loc("Sort employees by first name"), loc("Sort employees by last name")});
    onKey(QStringLiteral("sortEmpByLastName"), [this, sort] {
        const QSignalBlocker block(sort);
        sort->setCurrentIndex(m_prefs.sortEmpByLastName() ? 1 : 0);
    });
    connect(sort, &QComboBox::activated, this, [this](int index) {
        // Choosing the row that is already set must stop here, because storing the preference
        // makes preferenceChanged merge the employees' names again.
        if (m_prefs.sortEmpByLastName() == (index == 1))
            return;
        m_prefs.setSortEmpByLastName(index == 1);
    });
    layout->addWidget(sort);
    layout->addStretch(1);
    return pane;
}

// The employees' names are merged again in the new order.
void PreferencesWindowController::employeeSortChanged() {
    // Reached through preferenceChanged, so an undo that the session reports has the names merged
    // again as well. With no list store or no edit connection nothing is done and nothing is said;
    // the warning is for a merge that was tried and failed.
    EdListDocumentStore* store = EdListCurrentStore();
    const std::unique_ptr<EdListConnection> connection = store ? store->newEditConnection() : nullptr;
    if (connection && !EmpNameRemerge(connection.get()))
        WarnMsg(loc("The employee names could not be sorted again."), widget());
}

QWidget* PreferencesWindowController::buildAccountingPane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->addWidget(boundCheck(loc("Use account numbers"), QStringLiteral("useANumbers")));
    layout->addWidget(boundCheck(loc("Show the lowest subaccount only"), QStringLiteral("showLowestSub")));
    layout->addWidget(boundCheck(loc("Require accounts"), QStringLiteral("requireAccnts")));
    layout->addWidget(boundCheck(loc("Use class tracking"), QStringLiteral("useClasses")));
    layout->addWidget(boundCheck(loc("Use the audit trail"), QStringLiteral("auditEnabled")));
    // The payroll service; its button opens the payroll command of the setting.
    auto* payrollRow = new QHBoxLayout;
    auto* payroll = new QComboBox(pane);
    payroll->setObjectName(QStringLiteral("payrollMenuIndex"));
    payroll->addItems({loc("Online payroll service"), loc("Payroll program")});
    auto* payrollButton = new QPushButton(pane);
    payrollButton->setObjectName(QStringLiteral("payrollButton"));
    payrollButton->setEnabled(static_cast<bool>(PreferencesPayrollButtonAction()));
    // The action is looked up again at the click, because it may have been replaced or emptied
    // since the button was enabled.
    connect(payrollButton, &QPushButton::clicked, this, [] {
        if (PreferencesPayrollButtonAction())
            PreferencesPayrollButtonAction()();
    });
    // The stored setting is not the row number; PayrollMenuIndex and PayrollSettingForMenuIndex
    // translate between them. The button's title is renewed in the same refresher, so it follows
    // both a choice in the pop-up and an undo.
    onKey(QStringLiteral("payrollSetting"), [this, payroll, payrollButton] {
        const QSignalBlocker block(payroll);
        payroll->setCurrentIndex(PayrollMenuIndex(m_prefs.payrollSetting()));
        payrollButton->setText(PayrollButtonTitle(m_prefs.payrollSetting()));
    });
    connect(payroll, &QComboBox::activated, this,
            [this](int index) { m_prefs.setPayrollSetting(PayrollSettingForMenuIndex(index)); });
    payrollRow->addWidget(new QLabel(loc("Payroll service:"), pane));
    payrollRow->addWidget(payroll);
    payrollRow->addWidget(payrollButton);
    payrollRow->addStretch(1);
    layout->addLayout(payrollRow);
    layout->addStretch(1);
    return pane;
}

// Two tabs, and their order is known outside the pane: showPreferencesInTab takes subPane as the
// tab index, so 1 opens "Classify Cash".
QWidget* PreferencesWindowController::buildReportsPane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    m_reportsTabs = new QTabWidget(pane);
    m_reportsTabs->setObjectName(QStringLiteral("reportsTabs"));
    auto* general = new QWidget;
    auto* form = new QFormLayout(general);
    auto* basis = new QComboBox(general);
    basis->setObjectName(QStringLiteral("cashBasis"));
    basis->addItems({loc("Accrual"), loc("Cash")});
    onKey(QStringLiteral("cashBasis"), [this, basis] {
        const QSignalBlocker block(basis);
        basis->setCurrentIndex(m_prefs.cashBasis() ? 1 : 0);
    });
    connect(basis, &QComboBox::activated, this, [this](int index) { m_prefs.setCashBasis(index == 1); });
    form->addRow(loc("Summary reports basis:"), basis);
    // Stored as the day's index, 0 Sunday to 6 Saturday.
    auto* firstDay = new QComboBox(general);
    firstDay->setObjectName(QStringLiteral("firstDayOfWorkWeek"));
    firstDay->addItems({loc("Sunday"), loc("Monday"), loc("Tuesday"), loc("Wednesday"), loc("Thursday"),
                        loc("Friday"), loc("Saturday")});
    onKey(QStringLiteral("firstDayOfWorkWeek"), [this, firstDay] {
        const QSignalBlocker block(firstDay);
        firstDay->setCurrentIndex(std::clamp(int(m_prefs.firstDayOfWorkWeek()), 0, 6));
    });
    connect(firstDay, &QComboBox::activated, this,
            [this](int index) { m_prefs.setFirstDayOfWorkWeek(int16_t(index)); });
    form->addRow(loc("First day of the work week:"), firstDay);
    m_reportsTabs->addTab(general, loc("Reports"));
    m_cashFlowPane = new PrefsCashFlowPaneView;
    m_reportsTabs->addTab(m_cashFlowPane, loc("Classify Cash"));
    layout->addWidget(m_reportsTabs);
    return pane;
}

QWidget* PreferencesWindowController::buildSalesPane() {
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    auto* markup = new QLineEdit(pane);
    markup->setObjectName(QStringLiteral("defaultMarkup"));
    onKey(QStringLiteral("defaultMarkup"),
          [this, markup] { markup->setText(MarkupText(m_prefs.defaultMarkup())); });
    // Handles the end of an edit in the markup field. A text that gives no amount stores nothing.
    // The percent flag is compared beside the amount, so a markup that differs only in being a
    // percentage still counts as a change.
    connect(markup, &QLineEdit::editingFinished, this, [this, markup] {
        if (const auto amount = MarkupFromText(markup->text(), m_prefs.defaultMarkup());
            amount && !(*amount == m_prefs.defaultMarkup() &&
                        amount->isPercent() == m_prefs.defaultMarkup().isPercent()))
            m_prefs.setDefaultMarkup(*amount);
        // Rewritten in each case: an accepted markup takes its standard form, and a refused text
        // gives way to the stored one.
        markup->setText(MarkupText(m_prefs.defaultMarkup()));
    });
    form->addRow(loc("Default markup (%):"), markup);
    auto* ship = new QComboBox(pane);
    ship->setObjectName(QStringLiteral("defaultShipMeth"));
    ship->addItem(QString(), 0);
    // List records count from 1, and 0 stands for the blank row. Rows and record numbers part as
    // soon as a record is deleted: with record 2 gone, records 1 and 3 are in rows 1 and 2. That
    // is why the record is kept as item data and looked up through it.
    for (int32_t rec = 1; rec < gpShipList()->GetElementsSize(); ++rec)
        if (const auto* m = dynamic_cast<const Ship*>(gpShipList()->PeekElement(int16_t(rec)));
            m && !m->deleted)
            ship->addItem(m->name, rec);
    onKey(QStringLiteral("defaultShipMeth"), [this, ship] {
        const QSignalBlocker block(ship);
        ship->setCurrentIndex(std::max(0, ship->findData(int(m_prefs.defaultShipMeth()))));
    });
    connect(ship, &QComboBox::activated, this,
            [this, ship](int index) { m_prefs.setDefaultShipMeth(int16_t(ship->itemData(index).toInt())); });
    form->addRow(loc("Usual shipping method:"), ship);
    auto* fob = new QLineEdit(pane);
    fob->setObjectName(QStringLiteral("defaultFOB"));
    onKey(QStringLiteral("defaultFOB"), [this, fob] {
        if (!fob->hasFocus())
            fob->setText(m_prefs.defaultFOB());
    });
    connect(fob, &QLineEdit::editingFinished, this, [this, fob] {
        if (fob->text() != m_prefs.defaultFOB())
            m_prefs.setDefaultFOB(fob->text());
    });
    form->addRow(loc("Usual FOB:"), fob);
    form->addRow(boundCheck(loc("Warn about duplicate invoice numbers"), QStringLiteral("warnDupInv")));
    form->addRow(boundCheck(loc("Apply payments automatically"), QStringLiteral("autoApply")));
    return pane;
}

QWidget* PreferencesWindowController::buildSalesTaxPane() {
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    form->addRow(boundCheck(loc("Charge sales tax"), QStringLiteral("salesTaxEnabled")));
    auto* owed = new QComboBox(pane);
    owed->setObjectName(QStringLiteral("taxCollected"));
    owed->addItems({loc("As of invoice date (accrual)"), loc("Upon receipt of payment (cash)"),
                    loc("When the return is due")});
    onKey(QStringLiteral("taxCollected"), [this, owed] {
        const QSignalBlocker block(owed);
        owed->setCurrentIndex(TaxPayableIndex(m_prefs.taxCollected()));
    });
    // An index that has no code stores nothing; otherwise the code goes into the preference, and
    // TaxPayableIndex turns it back into a row for display.
    connect(owed, &QComboBox::activated, this, [this](int index) {
        if (const auto code = TaxCollectedForIndex(index))
            m_prefs.setTaxCollected(*code);
    });
    form->addRow(loc("Sales tax is owed:"), owed);
    // Stored one below the pop-up's index.
    auto* accrues = new QComboBox(pane);
    accrues->setObjectName(QStringLiteral("taxAppMeth"));
    accrues->addItems({loc("On the sale, before discounts"), loc("On the sale, after discounts"),
                       loc("On each line separately")});
    onKey(QStringLiteral("taxAppMeth"), [this, accrues] {
        const QSignalBlocker block(accrues);
        // A stored -1, 0 or 1 selects row 0, 1 or 2. Values outside that range are clamped to the
        // nearest row for display, and the handler below takes the one off again when the user
        // chooses.
        accrues->setCurrentIndex(std::clamp(m_prefs.taxAppMeth() + 1, 0, accrues->count() - 1));
    });
    connect(accrues, &QComboBox::activated, this,
            [this](int index) { m_prefs.setTaxAppMeth(int16_t(index - 1)); });
    form->addRow(loc("Sales tax is reckoned:"), accrues);
    auto* taxRow = new QHBoxLayout;
    QComboBox* taxItems = buildTaxItemMenu(pane);
    auto* edit = new QPushButton(loc("Edit..."), pane);
    edit->setObjectName(QStringLiteral("editCurrentTaxItem"));
    // Edit works on the chosen item, so it is disabled while the default is "None". Since it is
    // bound to the same key as the menu, it follows a choice, a new item and an undo.
    onKey(QStringLiteral("defaultTaxItem"), [this, edit] { edit->setEnabled(m_prefs.defaultTaxItem() > 0); });
    // The chosen item in the items' own editor over this window.
    connect(edit, &QPushButton::clicked, this, [this] {
        if (const int16_t rec = m_prefs.defaultTaxItem(); rec > 0)
            EdListDoEdit(gpItemList(), 0, rec, 0, nullptr, window(), false);
    });
    taxRow->addWidget(taxItems, 1);
    taxRow->addWidget(edit);
    form->addRow(loc("Most common sales tax:"), taxRow);
    return pane;
}

// "New...", "None", a line, then the company's sales-tax items and groups.
QComboBox* PreferencesWindowController::buildTaxItemMenu(QWidget* pane) {
    // The item data tells the handler what a row means: -1 makes a new item, 0 is none, and a
    // positive number is the record in the item list. The fill and select steps are kept apart
    // because the list is read again only after a new item may have been made.
    auto* menu = new QComboBox(pane);
    menu->setObjectName(QStringLiteral("defaultTaxItem"));
    const auto fill = [menu] {
        const QSignalBlocker block(menu);
        menu->clear();
        menu->addItem(loc("New..."), -1);
        menu->addItem(loc("None"), 0);
        menu->insertSeparator(2);
        for (int32_t rec = 1; rec < gpItemList()->GetElementsSize(); ++rec)
            if (const auto* item = dynamic_cast<const Item*>(gpItemList()->PeekElement(int16_t(rec)));
                item && !item->deleted && (item->type == kItemSalesTax || item->type == kItemSalesTaxGroup))
                menu->addItem(item->name, rec);
    };
    const auto select = [this, menu] {
        const QSignalBlocker block(menu);
        const int at = menu->findData(int(m_prefs.defaultTaxItem()));
        // Both a missing record (-1) and the "New..." row (0) lead to row 1, "None", so the menu
        // does not come to rest on a command or on an item that has been deleted.
        menu->setCurrentIndex(at > 0 ? at : 1);
    };
    fill();
    onKey(QStringLiteral("defaultTaxItem"), select);
    connect(menu, &QComboBox::activated, this, [this, menu, fill, select](int index) {
        const int rec = menu->itemData(index).toInt();
        if (rec >= 0) {
            m_prefs.setDefaultTaxItem(int16_t(rec));
            select();
            return;
        }
        // A new tax item, made through the items' own editor; a cancel keeps the one chosen before.
        const int16_t made = gpItemList()->SetUpItem(QString(), nullptr, kItemSalesTax + 1, 0);
        // The menu is filled again before the new item becomes the default, because storing the
        // default runs select through the refresher, and select can find only rows that are there.
        fill();
        if (made > 0)
            m_prefs.setDefaultTaxItem(made);
        // After this turn, so that the re-selection is not taken for a choice.
        QTimer::singleShot(0, menu, select);
    });
    return menu;
}

// Makes a pane of bound check boxes, one for each pair of title and preference key. It adds no
// stretch of its own, since buildPanes puts one under the pane.
QWidget* PreferencesWindowController::buildSwitchPane(const std::vector<std::pair<QString, QString>>& boxes) {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    for (const auto& [title, key] : boxes)
        layout->addWidget(boundCheck(title, key));
    return pane;
}

QWidget* PreferencesWindowController::buildChecksPane() {
    auto* pane = new QWidget;
    auto* grid = new QGridLayout(pane);
    // Runs in step with DefaultAccountRows(): titles[row] belongs to the row with the same
    // position, so a row added there needs a title here.
    const char* titles[] = {"Write checks from", "Pay bills from", "Pay sales tax from", "Make deposits to"};
    // These settings are read from and written to the company connection by column name and do not
    // pass through m_prefs, so the controls have no refresher. The connection may be null, in
    // which case the boxes start unticked.
    PrefsCompanyConnection* connection = PrefsCurrentConnection();
    if (connection)
        connection->ensurePreferences();
    int row = 0;
    for (const DefaultAccountRow& r : DefaultAccountRows()) {
        auto* box = new QCheckBox(loc(titles[row]), pane);
        box->setObjectName(QString::fromLatin1(r.box));
        auto* combo = new QComboBox(pane);
        combo->setObjectName(QString::fromLatin1(r.box) + QStringLiteral("Account"));
        combo->addItem(QString(), 0);
        for (int32_t rec = 1; rec < gpAccntList()->GetElementsSize(); ++rec) {
            const auto* a = dynamic_cast<const Accnt*>(gpAccntList()->PeekElement(int16_t(rec)));
            // Each pop-up offers just the account types its row allows, and accounts marked as
            // deleted are left out.
            if (a && !a->deleted && r.types.contains(a->type))
                combo->addItem(a->name, rec);
        }
        const bool on = connection && connection->preferencesValue(QString::fromLatin1(r.flag)).toInt() != 0;
        box->setChecked(on);
        if (on && connection)
            combo->setCurrentIndex(std::max(
                0, combo->findData(connection->preferencesValue(QString::fromLatin1(r.account)).toInt())));
        combo->setEnabled(on);
        const QString flag = QString::fromLatin1(r.flag);
        const QString account = QString::fromLatin1(r.account);
        // Row 3 is "Make deposits to", the one row whose accounts must pass a further check when
        // they are chosen.
        const bool deposits = row == 3;
        connect(box, &QCheckBox::toggled, this, [this, combo, flag](bool checked) {
            combo->setEnabled(checked);
            // The connection is asked for again at the time of the change, not kept from when the
            // pane was built; the same is done for the pop-up.
            if (!WriteCompanyPreference(PrefsCurrentConnection(), flag, checked ? 1 : 0))
                WarnMsg(loc("The preference could not be saved."), widget());
        });
        connect(combo, &QComboBox::activated, this, [this, combo, account, deposits](int index) {
            const int rec = combo->itemData(index).toInt();
            PrefsCompanyConnection* c = PrefsCurrentConnection();
            // The stored account is read before anything is written, so that a refused deposit
            // account can be replaced in the pop-up by the one still in force.
            const int stored = c ? c->preferencesValue(account).toInt() : 0;
            // The blank row is not a choice to store: picking it leaves the stored account as it
            // was.
            if (rec <= 0)
                return;
            const auto* a = dynamic_cast<const Accnt*>(gpAccntList()->PeekElement(int16_t(rec)));
            if (deposits && a) {
                // A result other than 0 refuses the account and is also the number of the message
                // that tells the user why.
                if (const int refusal = DepositAccountRefusal(a->type, a->special)) {
                    WarnMsg(2000, refusal, widget());
                    combo->setCurrentIndex(std::max(0, combo->findData(stored)));
                    return;
                }
            }
            if (!WriteCompanyPreference(c, account, rec))
                WarnMsg(loc("The preference could not be saved."), widget());
        });
        grid->addWidget(box, row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return pane;
}

QWidget* PreferencesWindowController::buildFinanceChargePane() {
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    auto* rate = new QLineEdit(pane);
    // Kept as a member because commitFinanceCharge checks this field when the user is about to
    // leave the pane.
    m_rateField = rate;
    rate->setObjectName(QStringLiteral("percentageRate"));
    onKey(QStringLiteral("percentageRate"), [this, rate] {
        rate->setText(QString::number(FinanceChargeRatePercent(m_prefs.percentageRate()), 'g', 10));
    });
    // With a stored rate of 0, typing "18" stores the rate, writes the finance charge item and
    // then, because charges were off and 18 is above 0, calls turnOnFinanceCharges. Typing "abc"
    // stores nothing, and the refresh at the end puts the old rate back into the field.
    connect(rate, &QLineEdit::editingFinished, this, [this, rate] {
        bool ok = false;
        const double number = rate->text().trimmed().toDouble(&ok);
        const auto amount = ok ? FinanceChargeRateFromNumber(number) : std::nullopt;
        if (amount && !(*amount == m_prefs.percentageRate() && m_prefs.percentageRate().isPercent())) {
            // Must be read before the new rate is stored, since afterwards the old one is gone and
            // the change from off to on could not be told.
            const bool wasOff = FinanceChargeRatePercent(m_prefs.percentageRate()) <= 0;
            m_prefs.setPercentageRate(*amount);
            saveFinanceChargeItem();
            if (wasOff && number > 0)
                turnOnFinanceCharges();
        }
        refreshKey(QStringLiteral("percentageRate"));
    });
    form->addRow(loc("Annual interest rate (%):"), rate);
    auto* account = new QComboBox(pane);
    account->setObjectName(QStringLiteral("finChrgAccnt"));
    account->addItem(QString(), 0);
    for (int32_t rec = 1; rec < gpAccntList()->GetElementsSize(); ++rec)
        if (const auto* a = dynamic_cast<const Accnt*>(gpAccntList()->PeekElement(int16_t(rec)));
            a && !a->deleted)
            account->addItem(a->name, rec);
    onKey(QStringLiteral("finChrgAccnt"), [this, account] {
        const QSignalBlocker block(account);
        account->setCurrentIndex(std::max(0, account->findData(int(m_prefs.finChrgAccnt()))));
    });
    // Storing the account is enough here: preferenceChanged sees the key and writes the finance
    // charge item again.
    connect(account, &QComboBox::activated, this, [this, account](int index) {
        m_prefs.setFinChrgAccnt(int16_t(account->itemData(index).toInt()));
    });
    form->addRow(loc("Finance charge account:"), account);
    auto* minimum = new QLineEdit(pane);
    minimum->setObjectName(QStringLiteral("minFinChrg"));
    onKey(QStringLiteral("minFinChrg"),
          [this, minimum] { minimum->setText(MinimumChargeText(m_prefs.minFinChrg())); });
    // Follows the pattern of the rate: an amount that can be read and differs is stored, and the
    // refresh then shows the stored amount in its usual form, replacing a text that could not be
    // read.
    connect(minimum, &QLineEdit::editingFinished, this, [this, minimum] {
        if (const auto amount = MinimumChargeFromText(minimum->text());
            amount && !(*amount == m_prefs.minFinChrg()))
            m_prefs.setMinFinChrg(*amount);
        refreshKey(QStringLiteral("minFinChrg"));
    });
    form->addRow(loc("Minimum finance charge:"), minimum);
    auto* title = new QLineEdit(pane);
    title->setObjectName(QStringLiteral("finChrgTitle"));
    title->setText(m_prefs.finChrgTitle());
    connect(title, &QLineEdit::editingFinished, this, [this, title] {
        if (title->text() != m_prefs.finChrgTitle())
            m_prefs.setFinChrgTitle(title->text());
    });
    form->addRow(loc("Finance charge title:"), title);
    form->addRow(
        boundCheck(loc("Assess finance charges on finance charges"), QStringLiteral("assessFConFC")));
    form->addRow(boundCheck(loc("Calculate charges from the due date"), QStringLiteral("finChrgAgeFromTx")));
    form->addRow(
        boundCheck(loc("Mark finance charge invoices to be printed"), QStringLiteral("printFinChrg")));
    return pane;
}

// Finance charges start with a rate: a word on what follows, and at once a request for the account when
// none is chosen.
void PreferencesWindowController::turnOnFinanceCharges() {
    DelayedWarnMsg::post(2000, 707);
    if (m_prefs.finChrgAccnt() <= 0)
        WarnMsg(2000, 688, widget());
}

// Leaving the pane with a rate the field cannot take keeps the user there, in the field.
bool PreferencesWindowController::commitFinanceCharge() {
    // Answers whether the user may leave the pane. pickATab asks it before it touches the history,
    // so a false leaves the pane, the title and the arrows as they are.
    if (!m_rateField)
        return true;
    bool ok = false;
    const double number = m_rateField->text().trimmed().toDouble(&ok);
    // A click on a toolbar button does not by default take the focus from the field, so a typed
    // rate may not have been reported yet. Emitting the signal by hand sends it down the same path
    // as a normal edit, with the item written and the first-rate messages shown.
    if (ok && FinanceChargeRatePercent(m_prefs.percentageRate()) != number)
        Q_EMIT m_rateField->editingFinished();
    // Being a number is not enough: FinanceChargeRateFromNumber must accept it as well. A text
    // such as "abc" fails both ways and ends in the warning, with the field selected for typing
    // over.
    if (ok && FinanceChargeRateFromNumber(number))
        return true;
    WarnMsg(loc("Please enter the annual interest rate as a number."), widget());
    m_rateField->setFocus();
    m_rateField->selectAll();
    return false;
}

void PreferencesWindowController::saveFinanceChargeItem() {
    // While the item is written, a change of "finChrgAccnt" must not start another write from
    // preferenceChanged; this flag stops that loop. It has to be cleared on each way out, or later
    // changes of the account would no longer reach the item.
    m_insideSave = true;
    QString error;
    if (!WriteFinanceChargeItem(m_prefs, &error))
        WarnMsg(error, widget());
    m_insideSave = false;
}

QWidget* PreferencesWindowController::buildRemindersPane() {
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    form->addRow(boundCheck(loc("Show reminders when the company opens"), QStringLiteral("remindOnStart")));
    const std::pair<const char*, const char*> rows[] = {
        {"remindDispChecks", "Checks to print"},           {"remindDispBills", "Bills to pay"},
        {"remindDispMemTx", "Memorized transactions due"}, {"remindDispInvoice", "Invoices to print"},
        {"remindDispInvoiceDue", "Overdue invoices"},      {"remindDispCashSale", "Sales receipts to print"},
        {"remindDispReorder", "Inventory to reorder"},     {"remindDispUF", "Money to deposit"},
        {"remindDispPOs", "Purchase orders to print"},     {"remindDispToDo", "To do notes"},
    };
    for (const auto& [keyName, title] : rows) {
        const QString key = QString::fromLatin1(keyName);
        auto* combo = new QComboBox(pane);
        combo->setObjectName(key);
        combo->addItems({loc("Show Summary"), loc("Show List"), loc("Don't Remind Me")});
        // The rows are the stored values: 0 summary, 1 list, 2 no reminder. A value above 2 is
        // shown as 2, and the blocked signal keeps that correction out of the preferences.
        onKey(key, [this, combo, key] {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(std::clamp(m_prefs.value(key).toInt(), 0, 2));
        });
        connect(combo, &QComboBox::activated, this,
                [this, key](int index) { m_prefs.setValue(key, QVariant::fromValue(uint8_t(index))); });
        form->addRow(loc(title) + QLatin1Char(':'), combo);
    }
    return pane;
}

QWidget* PreferencesWindowController::buildPasswordsPane() {
    using P = PasswordPaneModel;
    // The model holds what is typed until an Apply button or commitPasswords takes it over. The
    // fields hand each edit to it, and the buttons ask it whether there is something to apply.
    m_passwords = std::make_unique<PasswordPaneModel>(m_prefs);
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    auto* apply = new QPushButton(loc("Apply"), pane);
    apply->setObjectName(QStringLiteral("applyChanges"));
    auto* applyDate = new QPushButton(loc("Apply"), pane);
    applyDate->setObjectName(QStringLiteral("applyTransactionChanges"));
    m_closingDate = new QDateEdit(pane);
    m_closingDate->setObjectName(QStringLiteral("closingDate"));
    m_closingDate->setCalendarPopup(true);
    m_closingDate->setDisplayFormat(DateEditDisplayFormat());
    m_closingDate->setDate(m_passwords->shownClosingDate(AppServices::now().toLocalTime().date()));
    const auto update = [this, apply, applyDate] {
        apply->setEnabled(m_passwords->applyEnabled());
        applyDate->setEnabled(m_passwords->applyDateEnabled());
    };
    const std::pair<P::Pair, const char*> pairs[] = {{P::Owner, "Owner password"},
                                                     {P::DataEntry, "Data entry password"},
                                                     {P::ClosingDate, "Closing date password"}};
    // Indexed by the value of the pair, so this order must agree with the values of
    // PasswordPaneModel's Owner, DataEntry and ClosingDate.
    const char* names[] = {"ownerPassword", "dataEntryPassword", "transactionDatePassword"};
    for (const auto& [pair, title] : pairs) {
        for (const bool confirmation : {false, true}) {
            auto* field = new QLineEdit(pane);
            field->setEchoMode(QLineEdit::Password);
            field->setObjectName(QString::fromLatin1(names[pair]) +
                                 (confirmation ? QStringLiteral("Confirm") : QString()));
            // Tells the user that a password exists without showing it; the field itself stays
            // empty.
            if (!confirmation && m_passwords->hasStoredPassword(pair))
                field->setPlaceholderText(loc("(set)"));
            // The order of this list, pair by pair with the password before its confirmation, is
            // what clearPasswordFields relies on.
            m_passwordFields.push_back(field);
            const P::Pair which = pair;
            // textEdited reports typing and not setText, so putting text back into a field below
            // or in clearPasswordFields does not come round to the model again.
            connect(field, &QLineEdit::textEdited, this,
                    [this, field, which, confirmation, update](const QString& text) {
                        // The model refuses a text that is too long and keeps its former one; the
                        // field then goes back to that text, so the two stay the same.
                        if (!m_passwords->setText(which, confirmation, text)) {
                            field->setText(m_passwords->text(which, confirmation));
                            WarnMsg(loc("A password has at most 10 characters."), widget());
                        }
                        update();
                    });
            QString label = confirmation ? loc("Confirm:") : loc(title) + QLatin1Char(':');
            form->addRow(label, field);
        }
        // The first Apply stands under the data entry rows because it serves both the owner and
        // the data entry password; the closing date and its password have the second one further
        // down.
        if (pair == P::DataEntry)
            form->addRow(QString(), apply);
    }
    form->addRow(loc("Closing date:"), m_closingDate);
    form->addRow(QString(), applyDate);
    connect(apply, &QPushButton::clicked, this, [this, update] {
        m_passwords->apply();
        clearPasswordFields();
        update();
    });
    connect(applyDate, &QPushButton::clicked, this, [this, update] {
        m_passwords->applyDate(m_closingDate->date());
        clearPasswordFields();
        update();
    });
    update();
    return pane;
}

void PreferencesWindowController::clearPasswordFields() {
    using P = PasswordPaneModel;
    // Sets each field to the text the model now holds, in the order in which the pane added the
    // fields. It does not empty the model itself, so a text the model still keeps after one of the
    // Apply buttons stays in its field.
    size_t i = 0;
    for (const P::Pair pair : {P::Owner, P::DataEntry, P::ClosingDate})
        for (const bool confirmation : {false, true})
            if (i < m_passwordFields.size() && m_passwordFields[i])
                m_passwordFields[i++]->setText(m_passwords->text(pair, confirmation));
}

// Leaving the pane or closing the window with a change not applied asks whether to keep it.
void PreferencesWindowController::commitPasswords() {
    // Called when the passwords pane is left by way of pickATab and when the window closes. It
    // returns at once if the pane was not built or nothing is waiting. It cannot hold the user
    // back: whichever way the question is answered, the typed texts are dropped at the end.
    if (!m_passwords || !m_passwords->hasPendingChanges())
        return;
    if (YesNoMsg(loc("Save the password changes?"), loc("The passwords you typed have not been applied yet."),
                 QString(), true, widget())) {
        m_passwords->applyDate(m_closingDate->date());
        m_passwords->apply();
    }
    m_passwords->clear(false);
    clearPasswordFields();
    // The function that updates the two Apply buttons is local to buildPasswordsPane, so they are
    // found here by the start of their object names, "applyChanges" and "applyTransactionChanges".
    // Renaming them would leave them enabled with nothing to apply.
    for (auto* button : widget()->findChildren<QPushButton*>())
        if (button->objectName().startsWith(u"apply"))
            button->setEnabled(false);
}

QWidget* PreferencesWindowController::buildSoundsPane() {
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    auto* on = new QCheckBox(loc("Play interface sounds"), pane);
    on->setObjectName(QStringLiteral("playSounds"));
    on->setChecked(UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("RecordBeep")) ||
                   TFAlerts::TFBeepIsPlaying());
    form->addRow(on);
    const char* titles[] = {"Recording a transaction", "Small notices", "Deleting", "Announcements"};
    std::vector<QComboBox*> combos;
    // Counts along with kSoundKinds, so the titles above must keep the order of the kinds and
    // there must be one for each.
    int i = 0;
    for (const char* kindName : kSoundKinds) {
        auto* combo = new QComboBox(pane);
        combo->setObjectName(QString::fromLatin1(kindName));
        combos.push_back(combo);
        form->addRow(loc(titles[i++]) + QLatin1Char(':'), combo);
        const QString kind = QString::fromLatin1(kindName);
        connect(combo, &QComboBox::activated, this, [this, combo, kind](int index) {
            const QString value = combo->itemData(index).toString();
            // The last row is a command and its value must not be saved as a sound.
            // openSoundsFolder fills the pop-ups again, which also brings this one back to the
            // stored choice.
            if (value == QLatin1String(kOpenSoundsFolder)) {
                openSoundsFolder();
                return;
            }
            // The choice is stored before it is played, because TFBeep is given the kind of event
            // and not the sound.
            UserDefaults::standardUserDefaults().setObject(kind, value);
            TFAlerts::TFBeep(kind);
        });
    }
    // The volume is tried on the first event that has a sound.
    auto* volume = new QSlider(Qt::Horizontal, pane);
    volume->setObjectName(QStringLiteral("soundsVolume"));
    volume->setRange(0, 100);
    const QVariant level = UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("soundsVolume"));
    // The level is stored as 0 to 1 and shown as 0 to 100, with 0.5 when none is set. Rounding
    // matters: 0.29 times 100 comes out just below 29 in a double, and a plain cast would show 28.
    volume->setValue(int(std::lround(std::clamp(level.isValid() ? level.toDouble() : 0.5, 0.0, 1.0) * 100)));
    form->addRow(loc("Volume:"), volume);
    connect(volume, &QSlider::valueChanged, this, [](int value) {
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("soundsVolume"), value / 100.0);
    });
    // The level is stored while the slider moves, but a sound is played only on release, so
    // dragging does not set off one after another.
    connect(volume, &QSlider::sliderReleased, this, [] {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        for (const char* kindName : kSoundKinds)
            if (defaults.stringForKey(QString::fromLatin1(kindName)) != QLatin1String(kNoSound)) {
                TFAlerts::TFBeep(QString::fromLatin1(kindName));
                return;
            }
    });
    // Everything the main switch enables or disables together: the pop-ups and the slider. The
    // list is copied into the function, which outlives this method.
    std::vector<QWidget*> switched(combos.begin(), combos.end());
    switched.push_back(volume);
    const auto enable = [switched](bool checked) {
        for (QWidget* c : switched)
            c->setEnabled(checked);
    };
    enable(on->isChecked());
    connect(on, &QCheckBox::toggled, this, [enable](bool checked) {
        enable(checked);
        TFAlerts::TFBeepSetDefault(checked);
    });
    // Kept as a member so that the pop-ups can be filled again whenever the folder's contents may
    // have changed: when the pane is shown, when the program becomes active and after the folder
    // was opened. Until the first of these they are empty.
    m_fillSounds = [combos] {
        const QString userSounds = QDir(TFCompanyFiles::tallyfoldDir()).filePath(QStringLiteral("Sounds"));
        // If the folder cannot be made, an empty path is passed on and the pop-ups are filled
        // without it.
        const bool made = QDir().mkpath(userSounds);
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        for (QComboBox* combo : combos) {
            const QString kind = combo->objectName();
            const auto choices =
                SoundChoices(kind, QStringLiteral(":/bundle/SoundsUI"), made ? userSounds : QString());
            const QSignalBlocker block(combo);
            combo->clear();
            combo->addItem(loc("None"), QString::fromLatin1(kNoSound));
            bool userPart = false;
            for (const SoundChoice& c : choices) {
                // One line is put in before the first of the user's own sounds. This counts on
                // SoundChoices giving the built-in ones first.
                if (c.userSound && !userPart) {
                    combo->insertSeparator(combo->count());
                    userPart = true;
                }
                combo->addItem(c.title, c.value);
            }
            combo->insertSeparator(combo->count());
            combo->addItem(loc("Open Sounds Folder..."), QString::fromLatin1(kOpenSoundsFolder));
            bool adopt = false;
            const int index = SoundChoiceIndex(choices, defaults.stringForKey(kind),
                                               defaults.registeredObjectForKey(kind).toString(), &adopt);
            // SoundChoiceIndex sets this when the choice it found should replace the stored one;
            // the index is then used to store that value before the row is selected.
            if (adopt)
                defaults.setObject(kind, choices[size_t(index)].value);
            // An index into choices is not a row: "None" comes first, so choice 0 is row 1, and a
            // line may push the user's sounds down by one more. Looking the value up avoids the
            // sum. A negative index, no choice found, selects "None".
            combo->setCurrentIndex(index < 0 ? 0 : combo->findData(choices[size_t(index)].value));
        }
    };
    // Sounds the user adds to the folder meanwhile show when the program becomes active again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The test of the shown pane spares the work while another pane is up, since showPane
        // fills the pop-ups anyway when the user comes to this one.
        if (state == Qt::ApplicationActive && m_history.shown() == prefpane::kSounds && m_fillSounds)
            m_fillSounds();
    });
    return pane;
}

QWidget* PreferencesWindowController::buildBackupsPane() {
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    form->addRow(boundCheck(loc("Back up automatically when the company closes"),
                            QStringLiteral("autoBackupOnClose")));
    form->addRow(boundCheck(loc("Remind me to back up when the company closes"),
                            QStringLiteral("remindBackupOnClose")));
    const std::pair<const char*, const char*> counts[] = {
        {"autoBackupEveryNTimes", "Back up every (closings):"},
        {"autoBackupSaveNFiles", "Keep this many backups:"}};
    for (const auto& [keyName, title] : counts) {
        const QString key = QString::fromLatin1(keyName);
        auto* spin = new QSpinBox(pane);
        spin->setObjectName(key);
        spin->setRange(1, 99);
        // A stored 0 is shown as 1, the lowest value of the box. With the signal blocked, that
        // correction stays on screen and is not written to the preferences.
        onKey(key, [this, spin, key] {
            const QSignalBlocker block(spin);
            spin->setValue(std::clamp(m_prefs.value(key).toInt(), 1, 99));
        });
        connect(spin, &QSpinBox::valueChanged, this,
                [this, key](int value) { m_prefs.setValue(key, QVariant::fromValue(int16_t(value))); });
        form->addRow(loc(title), spin);
    }
    auto* folderRow = new QHBoxLayout;
    auto* folder = new QLineEdit(pane);
    folder->setObjectName(QStringLiteral("autoBackupFolder"));
    folder->setReadOnly(true);
    // The field is read-only and follows the stored path, so it needs no update in
    // pickNewBackupFolder: both a new folder and the return to the old one reach it through this
    // refresher.
    onKey(QStringLiteral("autoBackupPath"), [this, folder] {
        folder->setText(QDir::toNativeSeparators(m_prefs.autoBackupURL().toLocalFile()));
    });
    auto* choose = new QPushButton(loc("Choose..."), pane);
    choose->setObjectName(QStringLiteral("pickNewBackupFolder"));
    connect(choose, &QPushButton::clicked, this, [this] { pickNewBackupFolder(); });
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(choose);
    form->addRow(loc("Backup folder:"), folderRow);
    return pane;
}

void PreferencesWindowController::pickNewBackupFolder() {
    auto* panel = new QFileDialog(widget(), loc("Automatic Backup Folder"));
    panel->setObjectName(QStringLiteral("backupFolderPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::LookIn, loc("Please choose the location for the backup files:"));
    if (const QUrl shown = m_prefs.autoBackupURL(); shown.isLocalFile())
        panel->setDirectory(shown.toLocalFile());
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
        // The old reference is saved in its stored form, not as a URL, and can be put back
        // exactly. The new folder is tested by storing it and reading it back; comparing as QDir
        // ignores differences of notation such as a slash at the end.
        const MacDDFDiskType before = m_prefs.autoBackupPath();
        m_prefs.setAutoBackupURL(QUrl::fromLocalFile(chosen));
        // A folder whose reference cannot be kept would be lost at the next start: keep the old one.
        if (QDir(m_prefs.autoBackupURL().toLocalFile()) != QDir(chosen)) {
            m_prefs.setAutoBackupPath(before);
            WarnMsg(loc("This folder cannot be kept as the backup folder: its path is too long. Choose a "
                        "folder with a shorter path."),
                    widget());
        }
    });
    panel->open();
}

// The user's sounds folder in the file manager; the pane is filled again for what was added there.
void PreferencesWindowController::openSoundsFolder() {
    const QString folder = QDir(TFCompanyFiles::tallyfoldDir()).filePath(QStringLiteral("Sounds"));
    QDir().mkpath(folder);
    // A missing service counts as a failure just like one that reports that it could not open the
    // folder.
    if (const auto& open = menuCommandServices().openURL; !open || !open(QUrl::fromLocalFile(folder)))
        WarnMsg(loc("The sounds folder could not be opened."), widget());
    if (m_fillSounds)
        m_fillSounds();
}

QWidget* PreferencesWindowController::buildJobsPane() {
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    const std::pair<int, const char*> labels[] = {
        {1, "Pending"}, {2, "Awarded"}, {3, "In progress"}, {4, "Closed"}, {5, "Not awarded"}};
    for (const auto& [status, title] : labels) {
        auto* field = new QLineEdit(pane);
        field->setObjectName(QStringLiteral("jobStatus%1").arg(status));
        field->setText(m_prefs.jobStatusString(status));
        // The status number, 1 to 5, is the key of the stored text, and a copy is captured for the
        // handler because a structured binding may not be captured by every compiler.
        const int s = status;
        connect(field, &QLineEdit::editingFinished, this,
                [this, field, s] { m_prefs.setJobStatusString(s, field->text()); });
        form->addRow(loc(title) + QLatin1Char(':'), field);
    }
    return pane;
}

// ---- Panes, history and search

void PreferencesWindowController::showPane(int pane) {
    // Puts a pane on screen and does not touch the history; callers set m_history first. Entering
    // the sounds pane fills its pop-ups, and leaving it stops a sound that is playing. That test
    // needs the old stack index and so comes before the switch.
    if (pane == prefpane::kSounds && m_fillSounds)
        m_fillSounds();
    else if (m_stack->currentIndex() == prefpane::kSounds)
        TFAlerts::stopUISound();
    // The veil belongs to the overview. It comes back with it as long as the search field still
    // has text.
    m_highlights->setVisible(pane == prefpane::kOverview && !m_searchField->text().isEmpty());
    m_switcher->switchTo(pane);
    widget()->setWindowTitle(paneTitle(pane));
    // A company without users is asked for its first one whenever the users pane shows.
    if (pane == prefpane::kUsers && !UsersMgr::sharedInstance().hasUsers())
        QTimer::singleShot(kUsersPaneRequestDelayMs, this, [] {
            if (const auto& add = UsersPaneRequestHooks().addUser)
                add();
        });
}

void PreferencesWindowController::pickATab(int pane) {
    // The way in for the overview buttons and Show All. The checks come before anything changes:
    // waiting passwords are settled, a rate that cannot be taken refuses the move, and so does a
    // disabled button. Only then are the history, the pane and the arrows changed.
    if (pane < 0 || pane >= prefpane::kCount)
        return;
    if (m_history.shown() == prefpane::kPasswords)
        commitPasswords();
    if (m_history.shown() == prefpane::kFinanceCharge && pane != prefpane::kFinanceCharge &&
        !commitFinanceCharge())
        return;
    // validateButtons disables the buttons of panes the user may not open, and this test applies
    // that answer here too. A pane without a button, such as the overview, passes.
    if (auto it = m_paneButtons.find(pane);
        it != m_paneButtons.end() && it->second && !it->second->isEnabled())
        return;
    if (!MarkPaneChosen(pane, PrefsCurrentConnection()))
        WarnMsg(loc("The preference could not be saved."), widget());
    if (pane == prefpane::kUsers)
        handleUsersAndPasswordWithSubTab(0);
    m_history.choose(pane);
    showPane(pane);
    if (pane == prefpane::kOverview)
        doSearch(m_searchField->text());
    updateArrows();
}

void PreferencesWindowController::goBack() {
    // The history moves first and showPane then shows where it stands. At the start of the history
    // goBack gives false and the pane stays as it is.
    if (m_history.goBack())
        showPane(m_history.shown());
    if (m_history.shown() == prefpane::kOverview)
        doSearch(m_searchField->text());
    updateArrows();
}

void PreferencesWindowController::goForward() {
    if (m_history.goForward())
        showPane(m_history.shown());
    if (m_history.shown() == prefpane::kOverview)
        doSearch(m_searchField->text());
    updateArrows();
}

// Each time the window comes forward: a pane the current user may not open has its button disabled, grey.
void PreferencesWindowController::validateButtons() {
    // Goes through each overview button, wraps it in a PaneButtonItem and lets the users' manager
    // decide by its roles. The result is stored as the button's enabled state, which pickATab
    // reads.
    for (const auto& [pane, button] : m_paneButtons) {
        if (!button)
            continue;
        PaneButtonItem item(*button, pane);
        button->setEnabled(UsersMgr::sharedInstance().userValidationForItem(item));
    }
}

void PreferencesWindowController::handleUsersAndPasswordWithSubTab(int subPane) {
    // Only sub-pane 1 leads to a request here, the one for the administrator's password; any other
    // number does nothing. The delay lets the caller show the pane first.
    if (subPane == 1)
        QTimer::singleShot(kUsersPaneRequestDelayMs, this, [] {
            if (const auto& edit = UsersPaneRequestHooks().editForAdminPassword)
                edit();
        });
}

void PreferencesWindowController::updateArrows() {
    m_back->setEnabled(m_history.hasPrevious());
    m_forward->setEnabled(m_history.hasNext());
}

void PreferencesWindowController::doSearch(const QString& text) {
    // Typing on another pane brings up the overview first, because that is where the matches are
    // ringed. showPane does not call back into the search, so this cannot loop.
    if (m_history.shown() != prefpane::kOverview) {
        m_history.show(prefpane::kOverview);
        showPane(prefpane::kOverview);
    }
    // The terms of the former search go first; otherwise each typed letter would add its matches
    // to the old ones.
    m_results->clear();
    m_search = SearchPrefButtons(text, m_buttonTitles, m_searchTerms);
    std::vector<QPointer<QToolButton>> halos;
    for (int pane : m_search.highlighted)
        halos.push_back(m_paneButtons[pane]);
    // An empty field ends the search: the veil is hidden, the rings are forgotten, and the menu
    // stays empty because it was cleared above.
    if (text.isEmpty()) {
        m_highlights->hide();
        m_highlights->setHalos({});
        return;
    }
    for (const auto& [term, pane] : m_search.menuTerms) {
        const int target = pane;
        m_results->addAction(term, this, [this, target] { selectSearchResult(target); });
    }
    // A disabled entry tells the user that no term matched, where an empty menu would show nothing
    // at all.
    if (m_search.menuTerms.isEmpty())
        m_results->addAction(loc("No Matches"))->setEnabled(false);
    // The layer is sized here too, because a resize event may have come while it had not been
    // needed, and raised so that it lies above the groups.
    m_highlights->setGeometry(m_overview->rect());
    m_highlights->setHalos(std::move(halos));
    m_highlights->show();
    m_highlights->raise();
}

void PreferencesWindowController::selectSearchResult(int pane) {
    m_history.show(pane);
    showPane(pane);
    updateArrows();
}

// ---- Changes

void PreferencesWindowController::preferenceChanged(const QString& key) {
    // Carries out what follows from a changed preference; the session calls it with the key. The
    // sales tax question is skipped during an undo or redo, which restore a former state and are
    // not a new decision. It waits for the next turn so that its modal sheet does not run inside
    // the notification.
    if (key == u"salesTaxEnabled" && m_prefs.salesTaxEnabled() && !m_undo->isUndoing() &&
        !m_undo->isRedoing())
        QTimer::singleShot(0, this, [this] { salesTaxTurnedOn(); });
    if (key == u"useClasses" && !m_prefs.useClasses())
        if (const auto& turnOff = PrefsPaneServicesHooks().turnOffClassesInStyles; turnOff && !turnOff())
            WarnMsg(loc("Classes could not be turned off in the custom form styles."), widget());
    if (isReminderKey(key))
        centers::RemindersRefresh();
    // Merging the names here, and not in the pop-up's handler, lets the employee lists follow the
    // preference when it changes by another way.
    if (key == u"sortEmpByLastName")
        employeeSortChanged();
    // The account changed elsewhere (another pane, an undo): the item follows it once.
    if (key == u"finChrgAccnt" && !m_insideSave)
        saveFinanceChargeItem();
    // Switching the audit trail on records the moment it began; switching it off leaves the stamp
    // as it was.
    if (key == u"auditEnabled" && m_prefs.auditEnabled())
        m_prefs.setAuditTimeStamp(int32_t(GetTFSystemTime()));
    if (closesOtherWindows(key)) {
        WarnMsg(2000, 345, widget());
        // On the next turn, so that the change itself is over before the windows go.
        QTimer::singleShot(0, this, [] { CloseAllWindows(true, false, false); });
    }
}

void PreferencesWindowController::salesTaxTurnedOn() {
    // The question comes a turn after the change, so the window may have closed by then. The flag
    // covers the other case: exec() keeps handling events, and a second change of the preference
    // could otherwise open a second sheet over the first.
    if (m_salesTaxSheetUp || isClosed())
        return;
    m_salesTaxSheetUp = true;
    QDialog sheet(widget());
    sheet.setObjectName(QStringLiteral("taxWhatSheet"));
    sheet.setWindowTitle(loc("Sales Tax"));
    sheet.setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(&sheet);
    layout->addWidget(new QLabel(loc("Which of your existing records are taxable?"), &sheet));
    auto* customers = new QCheckBox(loc("Make all existing customers taxable"), &sheet);
    customers->setObjectName(QStringLiteral("taxCustomers"));
    customers->setChecked(true);
    auto* parts = new QCheckBox(loc("Make all existing non-inventory and inventory parts taxable"), &sheet);
    parts->setObjectName(QStringLiteral("taxInventory"));
    parts->setChecked(true);
    layout->addWidget(customers);
    layout->addWidget(parts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &sheet);
    connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    layout->addWidget(buttons);
    sheet.exec();
    m_salesTaxSheetUp = false;
    QString error;
    // The two boxes are read after the sheet has ended, which works because the sheet, as a local
    // object, still holds them until this method returns.
    if (!UpdateExistingTaxable(customers->isChecked(), parts->isChecked(), &error))
        WarnMsg(error, widget());
}

bool PreferencesWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_logoWell && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
        // The cast is right for both event types, since QDragEnterEvent derives from QDropEvent
        // through QDragMoveEvent.
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        // Picture data carried by the drag is preferred. Without it the first URL is tried,
        // provided it is a local file; further URLs are ignored.
        QImage image = data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
        if (image.isNull() && data->hasUrls() && !data->urls().isEmpty() &&
            data->urls().front().isLocalFile())
            image = QImage(data->urls().front().toLocalFile());
        // Nothing that can be read as a picture: the event is consumed without being accepted, so
        // the well does not take the drag.
        if (image.isNull())
            return true;
        drop->acceptProposedAction();
        // The picture is read on entry as well, to decide whether the drag can be taken, but it is
        // stored only when it is dropped.
        if (event->type() == QEvent::Drop)
            storeLogo(image);
        return true;
    }
    if (watched == widget() && event->type() == QEvent::WindowActivate)
        validateButtons();
    // Typing goes to the search first.
    if (watched == widget() && event->type() == QEvent::Show && !m_shownOnce) {
        // Only the first showing sets the focus; when the window is shown again later, the focus
        // stays where the user had it.
        m_shownOnce = true;
        m_searchField->setFocus();
    }
    if (watched == m_overview && event->type() == QEvent::Resize && m_highlights)
        m_highlights->setGeometry(m_overview->rect());
    // The event is looked at and then passed on, so the field still finishes its own handling of
    // the lost focus.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_federalID)
            federalIDEdited();
        else if (auto* address = qobject_cast<QPlainTextEdit*>(watched)) {
            // The comparison keeps a visit without an edit from becoming a change. The form of the
            // text must match what PaneAddressText makes of the stored address.
            if (address->toPlainText() != PaneAddressText(m_prefs))
                SetCompanyAddressText(m_prefs, address->toPlainText());
        }
    }
    return TFRegisteredWindowController::eventFilter(watched, event);
}

// An identifier in none of the three forms keeps the field and the focus until it is corrected.
bool PreferencesWindowController::federalIDEdited() {
    // Runs each time the focus leaves the field. A valid number is stored if it differs and the
    // answer is true; an invalid one is not stored, and the answer is false.
    const QString text = m_federalID->text();
    if (FederalIDIsValid(text)) {
        if (text != m_prefs.empID())
            m_prefs.setEmpID(text);
        return true;
    }
    // The warning itself can move the focus and bring this method up again for the same text. The
    // flag lets that inner call return without a second message.
    if (m_checkingID)
        return false;
    m_checkingID = true;
    WarnMsg(QString::fromLatin1(kFederalIDFormatMessage), widget());
    // The focus is given back on the next turn, because the change of focus that led here is still
    // under way and would override it. The guarded pointer covers a field destroyed by then.
    QTimer::singleShot(0, m_federalID, [field = QPointer<QLineEdit>(m_federalID)] {
        if (field)
            field->setFocus();
    });
    m_checkingID = false;
    return false;
}

void PreferencesWindowController::closing() {
    // A session that is already closed means the work below is done, so a second call ends here.
    if (m_session->isClosed())
        return;
    // The field stores its text when it loses the focus, and closing the window may not cause that
    // in time. Clearing the focus sends the last edit through federalIDEdited while the session is
    // still open.
    if (m_federalID && m_federalID->hasFocus())
        m_federalID->clearFocus();
    // Must come before the session is closed, so that passwords the user agrees to keep are
    // applied while their changes can still be saved with the rest.
    commitPasswords();
    TFAlerts::stopUISound();
    m_switcher->stop();
    if (!m_session->close())
        WarnMsg(loc("The preferences could not be saved. They stay in effect until the company is closed."),
                widget());
    // From here on a change of the preferences no longer reaches the refreshers, whose functions
    // point to controls of this window. Setting the token to zero tells the destructor that the
    // observer is gone.
    if (m_prefsToken)
        m_prefs.removeObserver(m_prefsToken);
    m_prefsToken = 0;
    if (m_1099Pane)
        m_1099Pane->detach();
}

} // namespace setup

/*
 * Puts the home page window together and keeps what it shows in step with the company's data. The
 * constructor builds the view, then the placards, then the scene, and after that everything runs
 * on callbacks: preference changes, transaction notices, window activation and timers. A
 * transaction notice only marks badge sets as dirty; one shared timer later counts them and passes
 * the figures to the scene and the placards. The register rows shown and the record numbers opened
 * are filled together, so a row leads to its account. Closing undoes the registrations and stops
 * the timer, since the callbacks reach back into this object.
 */
#include "home/ui/SuperNavWindowController.h"

#include "app/document/AppObject.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/NotifyNames.h"
#include "core/base/Progress.h"
#include "core/base/StoredArchive.h"
#include "core/base/UserDefaults.h"
#include "home/SceneClock.h"
#include "home/ui/GuideMeWindows.h"
#include "home/ui/PlacardWindowController.h"
#include "home/ui/SuperNavView.h"
#include "kit/CompanyWindowArea.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"
#include "records/SettingsRecords.h"
#include "store/Context.h"
#include "users/UsersMgr.h"

#include <QCborMap>
#include <QCborValue>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <algorithm>
#include <typeinfo>

namespace home::ui {

namespace {

// Serves as the nib name and as the autosave name, so it is also part of the defaults key under
// which placeFirstTime looks for the frame.
const QString kNibName = QStringLiteral("SuperNavWindow");
// Written into archives and compared when they are read back: with another text here, commands
// stored earlier would no longer be recognised.
const QString kStoredCommandClass = QStringLiteral("SuperNavDisplayWindowStoredCommand");
const QString kJustRanInterview = QStringLiteral("TF_JUST_RAN_NCSA");
// Holds a row of the account list, not a record number; windowWillClose writes it and
// refreshCheckRegister reads it when it is given a negative row.
const QString kSelectionKey = QStringLiteral("TFcheckRegisterSelection");
const QString kCheckRegisterBadge = QStringLiteral("checkRegisterBadgeValue");
constexpr int kGuideMeDelayMs = 2000;
constexpr qint64 kBusyBadgeRefreshMs = 1000;
// While busy, at most one part in this many of the time goes to counting.
constexpr qint64 kBusyBadgeCostShare = 50;
// Both of these are in seconds, while the timer that uses them in windowShouldClose takes
// milliseconds.
constexpr double kFlyAwayInterval = 0.02;
constexpr double kAfterFlyAway = 0.2;
// Limits of the content widget; placeFirstTime adds the frame's own size to them for the
// sub-window.
const QSize kMinimumSize(330, 300);
const QSize kMaximumSize(1000, 640);

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

QString companyName(TFCompanyFileDoc*) {
    const Prefs* prefs = TFCompanyFileDoc::prefs();
    return prefs ? prefs->companyName() : QString();
}

// Carries no state beyond its class name: running it finds or makes the home page of whichever
// company is current at that time.
class SuperNavDisplayWindowStoredCommand : public StoredCommand {
public:
    void execute() override {
        // The controller may be new and not yet shown, so the title is set first and the window
        // shown after; without a company nothing happens.
        if (SuperNavWindowController* c = SuperNavWindowController::showSuperNav()) {
            c->setWindowTitle(companyName(c->document()));
            c->showWindow();
        }
    }
    QByteArray encodeWithCoder() const override {
        QCborMap archive;
        archive.insert(QStringLiteral("$class"), kStoredCommandClass);
        return archive.toCborValue().toCbor();
    }
};

// The window takes the check-register click of the click contract itself.
class SuperNavWindow : public QWidget, public ActionTarget {
public:
    std::function<void()> clickRegister;
    bool respondsToAction(const QString& action) const override {
        return action == QLatin1String("handleEventLayerClickRegister:");
    }
    // Returns false for another action, and also for the register click as long as no handler has
    // been set.
    bool performAction(const QString& action, TFMenuItem*) override {
        if (!respondsToAction(action) || !clickRegister)
            return false;
        clickRegister();
        return true;
    }
    int8_t validateItem(TFMenuItem&) override { return 1; }
};

} // namespace

// ---- Opening -------------------------------------------------------------------------------------------

SuperNavWindowController* SuperNavWindowController::openWindow() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    // The exact type test is what makes the static_cast valid. A closed controller still in the
    // document's list is passed over, so a new window can be made in its place.
    for (WindowControllerInfo* c : doc->windowControllers())
        if (c && typeid(*c) == typeid(SuperNavWindowController))
            if (auto* mine = static_cast<SuperNavWindowController*>(c); !mine->isClosed())
                return mine;
    return nullptr;
}

SuperNavWindowController* SuperNavWindowController::showSuperNav() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    if (SuperNavWindowController* open = openWindow()) {
        open->showWindow();
        return open;
    }
    // No owner is kept here; the constructor marks the controller to be released when its window
    // closes.
    return new SuperNavWindowController(doc);
}

std::function<Qt::KeyboardModifiers()>& SuperNavWindowController::closeModifiers() {
    // One function shared by all callers: assigning through the returned reference changes what
    // later close requests read.
    static std::function<Qt::KeyboardModifiers()> modifiers = [] {
        return QGuiApplication::keyboardModifiers();
    };
    return modifiers;
}

void SuperNavWindowController::install() {
    static bool installed = false;
    if (installed)
        return;
    // Set before registering, so later calls leave the menu handler and the stored command class
    // as they are.
    installed = true;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("SuperNavWindow"), [](int32_t) {
        SuperNavWindowController* c = showSuperNav();
        if (!c)
            return;
        c->setWindowTitle(companyName(c->document()));
        c->showWindow();
        NoteOpenedController(c);
    });
    RegisterStoredCommandClass(kStoredCommandClass,
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   // An archive of another class gives null rather than a home
                                   // page command.
                                   if (StoredArchiveClass(archive) != kStoredCommandClass)
                                       return nullptr;
                                   return std::make_unique<SuperNavDisplayWindowStoredCommand>();
                               });
}

std::unique_ptr<StoredCommand> SuperNavWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<SuperNavDisplayWindowStoredCommand>();
}

// ---- Making the window ---------------------------------------------------------------------------------

SuperNavWindowController::SuperNavWindowController(TFCompanyFileDoc*)
    : TFRegisteredWindowController(std::make_unique<SuperNavWindow>(), kNibName),
      m_description(LoadSuperNavDescription()) {
    // The cast holds because the initialiser list above handed the base class a SuperNavWindow.
    auto* window = static_cast<SuperNavWindow*>(widget());
    window->clickRegister = [this] { handleEventLayerClickRegister(); };
    window->setObjectName(QStringLiteral("homePageWindow"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new SuperNavView(window);
    layout->addWidget(m_view);
    window->setMinimumSize(kMinimumSize);
    window->setMaximumSize(kMaximumSize);
    // Raised to the minimum first, then cut to the maximum, each side by itself: a scene of 1200
    // by 250 becomes 1200 by 300 and then 1000 by 300.
    window->resize(m_description.size.toSize().expandedTo(kMinimumSize).boundedTo(kMaximumSize));
    setReleasedWhenClosed(true);
    setFrameAutosaveName(kNibName);
    // Single shot with no delay: changes that arrive in one turn of the event loop are gathered in
    // m_dirty and counted together at the next.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        // A slow count waits longer while the run goes on, and comes within a second of its end.
        if (busy() && m_lastRefresh.isValid() &&
            m_lastRefresh.elapsed() < kBusyBadgeCostShare * m_lastRefreshMs) {
            // With a last count of 40 ms the wait is 50 * 40 = 2000 ms from the start of that
            // count: fired after 1000 ms, the timer runs once more, and at 2000 ms the count goes
            // ahead. m_dirty is kept meanwhile, so no change is lost.
            m_refresh.start(int(kBusyBadgeRefreshMs));
            return;
        }
        // Emptied before counting, so a set marked dirty during the count stays for the next one.
        std::vector<BadgeSet> sets;
        sets.swap(m_dirty);
        refreshBadgeSets(sets);
    });
    connect(this, &TFWindowController::windowWillClose, this, [this] { windowWillClose(); });
    // The order matters: awakeFromNib makes the placards, which need m_view, and windowDidLoad
    // then gives them their figures and accounts.
    awakeFromNib();
    windowDidLoad();
    watchActivation();
}

// After a normal close windowWillClose has already zeroed the token and emptied the list, so there
// is work here only when the controller goes without having been closed.
SuperNavWindowController::~SuperNavWindowController() {
    if (m_prefsToken)
        if (Prefs* prefs = PrefGetPref())
            prefs->removeObserver(m_prefsToken);
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
}

void SuperNavWindowController::awakeFromNib() {
    // The observer uses this object directly, so it must be removed before the controller goes.
    // Payroll takes the longer way through handlePRChange; the feature switches need just a new
    // reading of the bindings.
    if (Prefs* prefs = PrefGetPref())
        m_prefsToken = prefs->addObserver([this](const Prefs& p, QStringView key) {
            if (key == u"payrollSetting")
                handlePRChange(p.payrollSetting());
            else if (key == u"isEstimatingActive" || key == u"isTimeTrackingActive" || key == u"inventory" ||
                     key == u"salesTaxEnabled")
                m_view->scene().refreshBindings();
        });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The flag tells a change within a line (false) from a line that came or went (true);
    // BadgeSetsForChangedType picks the sets to count from it and the line's type.
    m_observers.push_back(center.addObserver(NOTIFY_TARGETMGRITEMMUTATED,
                                             [this](const TFNotice& n) { handleTargetUpdate(n, false); }));
    m_observers.push_back(center.addObserver(NOTIFY_TARGETMGRITEMADDED,
                                             [this](const TFNotice& n) { handleTargetUpdate(n, true); }));
    m_observers.push_back(center.addObserver(NOTIFY_TARGETMGRITEMDELETED,
                                             [this](const TFNotice& n) { handleTargetUpdate(n, true); }));
    // A closed or hidden window leaves nothing in the saved desktop, so it does not come back with
    // it.
    m_observers.push_back(center.addObserver(NOTIFY_SAVEDESKTOP, [this](const TFNotice&) {
        if (!isClosed() && widget()->isVisible())
            SaveWindowRestoreInfoWithStoredCommand(widget(), SuperNavDisplayWindowStoredCommand());
    }));
    m_closeIt = false;
    makePlacards();
}

void SuperNavWindowController::makePlacards() {
    for (const SuperNavPlacardDesc& d : m_description.placards) {
        // Shared ownership, because the scene's host hands these same objects out as
        // NavigatorPlacard pointers.
        auto placard = std::make_shared<PlacardWindowController>(d, *m_view);
        if (const std::optional<BadgeSet> set = BadgeSetNamed(d.badgeSet)) {
            // Ties a badge set to the report behind its total. A set that is not listed leaves
            // showReport empty, and the placard then loses its link below.
            static const std::pair<BadgeSet, BadgeTotal> totals[] = {
                {BadgeSet::Invoices, BadgeTotal::Invoices},
                {BadgeSet::PayBills, BadgeTotal::Bills},
                {BadgeSet::Deposits, BadgeTotal::Deposits},
                {BadgeSet::Estimates, BadgeTotal::Estimates}};
            for (const auto& [s, t] : totals)
                if (s == *set) {
                    const BadgeTotal total = t;
                    placard->showReport = [this, total] { openTotal(total); };
                }
        }
        // A placard without a report behind its total offers no link.
        if (!placard->showReport)
            placard->hideReport();
        placard->openAccount = [this](int row) { doubleClickRegisterWithSelectedObjects(row); };
        // The accounts are read again just before the placard shows, with the present row passed
        // along so the selection stays.
        if (d.checkRegister)
            placard->aboutToShow = [this] { refreshCheckRegister(checkRegisterSelection()); };
        m_placards.push_back(std::move(placard));
    }
}

void SuperNavWindowController::windowDidLoad() {
    NavigatorHost host;
    host.boolValue = [this](const QString& keyPath, const AssetLayer& element) {
        return boolValue(keyPath, SuperNavTagFromText(element.TFTag));
    };
    // The lookup gives a plain pointer, so the list is searched for the shared pointer that owns
    // it. For an unknown name the lookup gives null, no owner matches, and the answer is null too.
    host.placard = [this](const QString& name) -> std::shared_ptr<NavigatorPlacard> {
        PlacardWindowController* p = placard(name);
        for (const auto& owned : m_placards)
            if (owned.get() == p)
                return owned;
        return nullptr;
    };
    host.placardsAndBadgingActive = [] { return true; };
    host.guideMeState = [] {
        const GuideMeMgr* manager = GuideMeMgr::current();
        return manager && manager->guideMeState();
    };
    host.toggleGuideMe = [] {
        if (GuideMeMgr* manager = GuideMeMgr::current())
            manager->setGuideMeState(!manager->guideMeState());
    };
    m_view->scene().setHost(std::move(host));
    m_view->loadWorld(m_description);
    if (GuideMeMgr* manager = GuideMeMgr::current()) {
        // The callback holds a guarded pointer to the view instead of the controller: once the
        // view is gone, a state change does nothing.
        const QPointer<SuperNavView> view = m_view;
        m_guideMeToken = manager->observeState([view](bool on) {
            if (view) {
                view->scene().setGuideMeState(on);
                view->sceneView()->update();
            }
        });
    }
    const Prefs* prefs = TFCompanyFileDoc::prefs();
    // Without preferences the setting counts as 1, payroll not set up yet. This comes before the
    // intro because it settles which icons the bindings hide, and the intro runs on the others.
    handlePRChange(prefs ? prefs->payrollSetting() : 1);
    m_view->scene().theAnimationController().doIntro(m_view->scene().iconsNotHiddenByBindings());
    m_view->scene().setBadgeValue(kCheckRegisterBadge, 0);
    refreshBadgeSets(std::vector<BadgeSet>(kBadgeSets.begin(), kBadgeSets.end()));
    // A negative row asks for the selection stored when a home page was last closed.
    refreshCheckRegister(-1);
    // From here on handlePRChange also validates the icons; the call above skipped that, and
    // windowDidBecomeMain does it on activation.
    m_loaded = true;
    if (defaults().boolForKey(kJustRanInterview)) {
        // The flag is removed at once, so one interview brings up the guide once. The timer has
        // this controller as its context and does not fire after it is destroyed.
        defaults().removeObjectForKey(kJustRanInterview);
        QTimer::singleShot(kGuideMeDelayMs, Qt::PreciseTimer, this, [] {
            if (GuideMeMgr* manager = GuideMeMgr::current())
                manager->showGuideMeAfterDelay();
        });
    }
}

void SuperNavWindowController::setWindowTitle(const QString& name) {
    widget()->setWindowTitle(AppServices::localizedString(QStringLiteral("%1 Home Page")).arg(name));
}

PlacardWindowController* SuperNavWindowController::placard(const QString& name) const {
    for (const auto& p : m_placards)
        if (p->name() == name)
            return p.get();
    return nullptr;
}

bool SuperNavWindowController::setUpPayrollActive() const {
    const Prefs* prefs = TFCompanyFileDoc::prefs();
    return prefs && prefs->payrollSetting() == 1;
}

// Answers the bindings of the scene. The tag matters for "commandAvailable" alone; the other key
// paths ignore it.
bool SuperNavWindowController::boolValue(const QString& keyPath, int32_t tag) const {
    if (keyPath == QLatin1String("commandAvailable"))
        return SuperNavTagIsAvailable(tag);
    if (keyPath == QLatin1String("setUpPayrollActive"))
        return setUpPayrollActive();
    // A feature's icons show only while the feature is on.
    if (keyPath == QLatin1String("estimatingOff") || keyPath == QLatin1String("timeTrackingOff") ||
        keyPath == QLatin1String("inventoryOff") || keyPath == QLatin1String("salesTaxOff")) {
        const Prefs* prefs = TFCompanyFileDoc::prefs();
        // Without preferences each of these features counts as off, which hides its icons.
        if (!prefs)
            return true;
        if (keyPath == QLatin1String("inventoryOff"))
            return !prefs->inventory();
        if (keyPath == QLatin1String("salesTaxOff"))
            return !prefs->salesTaxEnabled();
        if (keyPath == QLatin1String("timeTrackingOff"))
            return !prefs->isTimeTrackingActive();
        // Three of the four names have returned by now, so this is "estimatingOff".
        return !prefs->isEstimatingActive();
    }
    // No merchant service: its setup icon shows and its centre never does.
    if (keyPath == QLatin1String("document.preferences.MASActive"))
        return false;
    // An unknown key path answers false and leaves a line in the log, which helps to find a
    // misspelt binding.
    ConsoleLog(QStringLiteral("Home page: no value for %1").arg(keyPath));
    return false;
}

// ---- Placement and activation --------------------------------------------------------------------------

void SuperNavWindowController::placeFirstTime() {
    QWidget* window = widget();
    QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(window);
    if (sub) {
        // The limits hold for the frame too.
        const QSize extra = sub->size() - window->size();
        // With a frame that adds 8 by 30, the smallest sub-window is 338 by 330 and the content
        // can still shrink to exactly 330 by 300.
        sub->setMinimumSize(kMinimumSize + extra);
        sub->setMaximumSize(kMaximumSize + extra);
    }
    const QRect kept =
        WinInfoSave::RectFromString(
            defaults().objectForKey(QStringLiteral("NSWindow Frame %1").arg(frameAutosaveName())).toString())
            .toRect();
    // A stored frame needs a positive width and height to count; otherwise the window is centred
    // below.
    if (kept.width() > 0 && kept.height() > 0) {
        CompanyWindowArea::setFrame(window, kept);
        return;
    }
    if (sub && sub->mdiArea()) {
        // In a room of 1200 by 800 a sub-window of 1008 by 670 goes to (96, 65). One larger than
        // the room starts at 0, so its top left corner stays in view.
        const QSize room = sub->mdiArea()->viewport()->size();
        sub->move(std::max(0, (room.width() - sub->width()) / 2),
                  std::max(0, (room.height() - sub->height()) / 2));
    }
}

void SuperNavWindowController::watchActivation() {
    // The signal comes for any sub-window, and with null when none is active. Another window or
    // null resigns this one, but only if it was active, so the placards are not hidden again at
    // each later switch.
    if (QMdiArea* area = CompanyWindowArea::area())
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (isClosed())
                return;
            QMdiSubWindow* mine = CompanyWindowArea::subWindowOf(widget());
            if (mine && sub == mine)
                windowDidBecomeMain();
            else if (m_active)
                windowDidResignMain();
        });
}

bool SuperNavWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget()) {
        // The property lets the placement run at the first show only; hiding and showing the
        // window later keeps it where the user left it.
        if (event->type() == QEvent::Show && !property("placed").toBool()) {
            setProperty("placed", true);
            // Inside the company area activation comes through watchActivation, so the two cases
            // below are for a window that stands by itself.
            placeFirstTime();
        } else if (event->type() == QEvent::WindowActivate && !CompanyWindowArea::subWindowOf(widget())) {
            windowDidBecomeMain();
        } else if (event->type() == QEvent::WindowDeactivate && !CompanyWindowArea::subWindowOf(widget())) {
            windowDidResignMain();
        }
    }
    return TFRegisteredWindowController::eventFilter(watched, event);
}

void SuperNavWindowController::windowDidBecomeMain() {
    m_active = true;
    // The local pointer keeps hold of the user until validate has returned.
    const auto user = UsersMgr::sharedInstance().currentUser();
    m_view->scene().refreshBindings();
    m_view->scene().validate(user.get(), UsersMgr::sharedInstance().isSharedFile());
    refreshCheckRegister(checkRegisterSelection());
    m_view->sceneView()->setFocus(Qt::ActiveWindowFocusReason);
    m_view->sceneView()->update();
}

void SuperNavWindowController::windowDidResignMain() {
    m_active = false;
    for (const auto& p : m_placards)
        p->hideNow();
}

// ---- Badges --------------------------------------------------------------------------------------------

int SuperNavWindowController::badgeCount(BadgeSet set) const {
    // The set's enum value is the index, so it must stay below the five entries of m_sets.
    return int(m_sets[size_t(set)].size());
}

double SuperNavWindowController::badgeTotal(BadgeSet set) const {
    // Worked out from the held lines at each call, so it always belongs to the same fetch as the
    // count.
    return BadgeSetTotal(set, m_sets[size_t(set)]);
}

void SuperNavWindowController::refreshBadgeSets(const std::vector<BadgeSet>& sets) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    if (!context || isClosed())
        return;
    // Started before the first fetch: it gives both the time since the last count and, read at the
    // end, how long that count took.
    m_lastRefresh.start();
    for (BadgeSet set : sets) {
        // The sets are counted and totalled only: their proxies need no list entries.
        m_sets[size_t(set)] = FetchBadgeSet(*context, nullptr, set);
        const QString name = BadgeSetName(set);
        m_view->scene().setBadgeValue(name, badgeCount(set));
        for (const auto& p : m_placards)
            if (p->badgeSet() == name)
                p->setFigures(badgeCount(set), badgeTotal(set));
    }
    m_view->sceneView()->update();
    m_lastRefreshMs = m_lastRefresh.elapsed();
}

bool SuperNavWindowController::busy() {
    return TFWorking::hasSharedInstance() && TFWorking::sharedInstance().messageIsUp();
}

void SuperNavWindowController::scheduleBadgeRefresh(const std::vector<BadgeSet>& sets) {
    // Each set is kept once, however many lines of a batch touch it.
    for (BadgeSet s : sets)
        if (std::find(m_dirty.begin(), m_dirty.end(), s) == m_dirty.end())
            m_dirty.push_back(s);
    if (m_dirty.empty())
        return;
    // Each count reads every open line: while a long run shows its progress (an import, a batch of
    // paychecks) the badges are counted at most once a second, else at the next turn.
    if (!busy()) {
        // Replaces a longer wait still pending from a busy run, so the count comes at the next
        // turn.
        m_refresh.start(0);
    } else if (!m_refresh.isActive()) {
        // A running timer is left alone, or steady changes would keep pushing the count back. If
        // the last count began 300 ms ago the wait is 700 ms; with no count yet, or one older than
        // a second, it is 0.
        const qint64 since = m_lastRefresh.isValid() ? m_lastRefresh.elapsed() : kBusyBadgeRefreshMs;
        m_refresh.start(int(std::max<qint64>(0, kBusyBadgeRefreshMs - since)));
    }
}

void SuperNavWindowController::handleTargetUpdate(const TFNotice& notice, bool addedOrRemoved) {
    if (isClosed())
        return;
    // Notices about objects of another kind give null here and are ignored.
    const auto* line = notice.object.pointerAs<objects::TransactionTargetProxy>();
    if (!line)
        return;
    scheduleBadgeRefresh(BadgeSetsForChangedType(line->type(), addedOrRemoved));
}

// ---- Reports, registers and payroll --------------------------------------------------------------------

void SuperNavWindowController::openTotal(BadgeTotal total) {
    for (const auto& p : m_placards)
        p->hideNow();
    TFWindowRef report = OpenBadgeTotalReport(total);
    // When no widget comes back there is nothing to bring forward.
    if (auto* w = qobject_cast<QWidget*>(report))
        CompanyWindowArea::show(w, true);
}

void SuperNavWindowController::handleEstimatesTotal() {
    openTotal(BadgeTotal::Estimates);
}
void SuperNavWindowController::handleDepositsTotal() {
    openTotal(BadgeTotal::Deposits);
}
void SuperNavWindowController::handleBillsTotal() {
    openTotal(BadgeTotal::Bills);
}
void SuperNavWindowController::handleInvoicesTotal() {
    openTotal(BadgeTotal::Invoices);
}

void SuperNavWindowController::refreshCheckRegister(int selected) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    if (!context)
        return;
    // The record numbers and the names are filled in the same loop, so row n of the list is entry
    // n here; openRegister relies on that.
    m_bankAccounts.clear();
    QStringList names;
    for (const store::ObjectPtr& a : FetchCheckRegisterAccounts(*context)) {
        m_bankAccounts.push_back(int16_t(a->value(u"recNum").toInt()));
        names << a->value(u"name").toString();
    }
    // A negative row takes the stored selection, and one past the end falls back to the first: row
    // 3 of a list that now has three accounts becomes 0.
    if (selected < 0)
        selected = CheckRegisterSelection(defaults().objectForKey(kSelectionKey), int(names.size()));
    else if (selected >= names.size())
        selected = 0;
    for (const auto& p : m_placards)
        if (p->accountList())
            p->setAccounts(names, selected);
}

int SuperNavWindowController::checkRegisterSelection() const {
    // The first placard with an account list decides; -1 means there is none, and openRegister
    // ignores that row.
    for (const auto& p : m_placards)
        if (p->accountList())
            return p->selectedAccount();
    return -1;
}

void SuperNavWindowController::openRegister(int row) {
    // Covers -1 from a missing list as well as a row left over from a longer one.
    if (row < 0 || size_t(row) >= m_bankAccounts.size())
        return;
    const int16_t recNum = m_bankAccounts[size_t(row)];
    AccessSubject account{AccessSubject::Kind::Account, recNum};
    // Any answer other than a plain true keeps the register closed.
    if (UsersMgr::sharedInstance().userCanPerformAction(QString::fromLatin1(kUseItem), account) != true)
        return;
    OpenRegisterForAccnt(gpAccntList(), recNum);
}

void SuperNavWindowController::handleEventLayerClickRegister() {
    openRegister(checkRegisterSelection());
}

void SuperNavWindowController::doubleClickRegisterWithSelectedObjects(int row) {
    openRegister(row);
}

void SuperNavWindowController::handlePRChange(int payrollSetting) {
    NavigatorScene& scene = m_view->scene();
    // The scene takes the new setting first, then the bindings are read, and last the user's
    // rights are applied to the icons that are showing.
    scene.handlePRChange(payrollSetting);
    // The icons shown again take their state: their commands may not run, the user may not use them.
    scene.refreshBindings();
    if (m_loaded)
        scene.validate(UsersMgr::sharedInstance().currentUser().get(),
                       UsersMgr::sharedInstance().isSharedFile());
    m_view->sceneView()->update();
}

// ---- Closing -------------------------------------------------------------------------------------------

bool SuperNavWindowController::windowShouldClose() {
    // The first call gives the function, the second reads the keys. Without Control the window
    // closes at once.
    if (!(closeModifiers()() & Qt::ControlModifier))
        return true;
    // Closing the company closes every window now: the effect would keep the company open.
    if (ClosingAllWindows())
        return true;
    // The effect has run and closeTheWindow is asking again; Control may still be down, and
    // without this test the window would never close.
    if (m_closeIt)
        return true;
    // A second request while the icons are flying is refused, so the effect is not started twice.
    if (property("flying").toBool())
        return false;
    setProperty("flying", true);
    NavigatorScene& scene = m_view->scene();
    const double duration =
        scene.theAnimationController().flyAwayObjects(kFlyAwayInterval, scene.iconAssets());
    // If the flight takes 0.8 seconds, the window closes after (0.8 + 0.2) * 1000 = 1000 ms. The
    // false below turns down this request, and the timer makes the next one.
    QTimer::singleShot(int((duration + kAfterFlyAway) * 1000), Qt::PreciseTimer, this,
                       [this] { closeTheWindow(); });
    return false;
}

void SuperNavWindowController::closeTheWindow() {
    // The window may have been closed while the icons flew, for instance along with the company.
    if (isClosed())
        return;
    // Must be set before performClose, which would otherwise be able to start the effect over
    // again.
    m_closeIt = true;
    performClose();
}

void SuperNavWindowController::windowWillClose() {
    m_view->scene().unregisterAll();
    const int selected = checkRegisterSelection();
    // With no account list the selection is -1; it is stored as 0, the first row.
    defaults().setObject(kSelectionKey, std::max(0, selected));
    if (m_prefsToken)
        if (Prefs* prefs = PrefGetPref())
            prefs->removeObserver(m_prefsToken);
    // Zeroed so that the destructor does not remove the same observer again; the list below is
    // emptied for the same reason.
    m_prefsToken = 0;
    for (NotificationCenter::Token t : m_observers)
        NotificationCenter::defaultCenter().removeObserver(t);
    m_observers.clear();
    if (m_guideMeToken)
        if (GuideMeMgr* manager = GuideMeMgr::current())
            manager->stopObservingState(m_guideMeToken);
    m_guideMeToken = 0;
    // A count still pending would otherwise come after the close.
    m_refresh.stop();
    // The lines go with the company's connection.
    for (auto& lines : m_sets)
        lines.clear();
    for (const auto& p : m_placards)
        p->hideNow();
}

} // namespace home::ui

/*
 * Ties the application shell to Qt Widgets: it fills the delegate's hooks with platform answers,
 * puts the alert presenters in place and builds menus whose items call back into the delegate. The
 * menu actions keep a plain pointer to the delegate, so it must outlive them. Object names matter
 * here beyond lookup, because the Help menu uses them as the keys by which it finds web addresses
 * and enables its items.
 */
#include "app/ui/AppShellUI.h"

#include "app/base/Bundles.h"
#include "app/base/GatedAlertPresenter.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/MenuCommands.h"
#include "app/ui/AboutBox.h"
#include "app/ui/UserLoginWindow.h"
#include "app/ui/WorkingMsgWindow.h"
#include "core/base/UserDefaults.h"
#include "core/ui/QtAlertPresenter.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

void InstallAppShellUI(TFAppDelegate& delegate) {
    // Static, because their addresses are handed on and must stay valid after this function
    // returns. The gated presenter points at the Qt one, so it is constructed second and destroyed
    // first.
    static QtAlertPresenter qtAlerts;
    static GatedAlertPresenter gatedAlerts(&qtAlerts);
    SetAlertPresenter(&gatedAlerts);
    WorkingMsgWindow::install();
    // A reference, so the assignments below change the delegate's own hooks and not a copy.
    ShellHooks& hooks = delegate.hooks();
    // The Option key of other desktops is Alt here.
    hooks.optionKeyHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); };
    hooks.modalWindowIsUp = [] { return QApplication::activeModalWidget() != nullptr; };
    hooks.beep = [] { QApplication::beep(); };
    hooks.applicationIsHidden = [] { return QGuiApplication::applicationState() == Qt::ApplicationHidden; };
    hooks.runUserLogin = [](UserLoginClient& client) {
        // The login window lives only for this call and takes the active window as parent, which
        // may be null when no window is active.
        UserLoginWindowController window(client, QApplication::activeWindow());
        return window.exec();
    };
}

QMenu* InstallBundlesMenu(QMenuBar* bar, const std::vector<TFBundleProtocol*>& bundles) {
    // Checked before addMenu, so that a bar without bundles gets no empty menu.
    if (!bar || bundles.empty())
        return nullptr;
    QMenu* menu = bar->addMenu(QStringLiteral("Bundles"));
    menu->setObjectName(QStringLiteral("Bundles"));
    // A bundle without an item is skipped. QMenu does not take ownership of an action added this
    // way, so each item must be kept alive by its maker for as long as it is to be shown.
    for (TFBundleProtocol* bundle : bundles)
        if (QAction* item = bundle->menuItem())
            menu->addAction(item);
    return menu;
}

// Call it once per window, after its File menu exists: a further call would add a second Help menu
// and a second set of File items.
void InstallApplicationMenus(TFAppDelegate& delegate, QMainWindow& window) {
    TFAppDelegate* d = &delegate;
    QMenuBar* bar = window.menuBar();
    // Found by object name, not by title. Without such a menu the File items are left out and the
    // Help menu is still built.
    if (QMenu* file = bar->findChild<QMenu*>(QStringLiteral("fileMenu"))) {
        // Taken before anything is inserted, so the new items land in the order written, ahead of
        // the old first item and parted from it by the separator. In an empty menu this is null,
        // and inserting before null appends.
        QAction* first = file->actions().value(0);
        QAction* newCompany = new QAction(QStringLiteral("New Company\u2026"), file);
        newCompany->setObjectName(QStringLiteral("newCompany"));
        QObject::connect(newCompany, &QAction::triggered, file, [d] { d->newCompany(); });
        QAction* restore = new QAction(QStringLiteral("Restore from Backup\u2026"), file);
        restore->setObjectName(QStringLiteral("restoreFileFromDisk"));
        QObject::connect(restore, &QAction::triggered, file, [d] { d->restoreFileFromDisk(); });
        QAction* fromPersonalFinance =
            new QAction(QStringLiteral("New Company from Personal-Finance File\u2026"), file);
        fromPersonalFinance->setObjectName(QStringLiteral("restoreFileFromCoinstead:"));
        QObject::connect(fromPersonalFinance, &QAction::triggered, file,
                         [d] { d->restoreFileFromCoinstead(); });
        // The online restore is the backup utility's own; the application only starts it.
        QAction* onlineRestore = new QAction(QStringLiteral("Restore from Online Backup\u2026"), file);
        onlineRestore->setObjectName(QStringLiteral("restoreFileFromDotMac:"));
        QObject::connect(onlineRestore, &QAction::triggered, file, [] {
            if (!MenuCommandHandlers::shared().run(QStringLiteral("restoreFileFromDotMac:"), 0))
                ShowStepNotAvailable("RestoreNotAvailableTitle");
        });
        file->insertAction(first, newCompany);
        file->insertAction(first, restore);
        file->insertAction(first, fromPersonalFinance);
        file->insertAction(first, onlineRestore);
        file->insertSeparator(first);
    }
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    // The action string serves twice, as the item's object name and as the key given to
    // openWebPage. Its closing colon also puts the item under the enabling rule applied when the
    // menu opens.
    const struct {
        const char* title;
        const char* action;
    } pages[] = {
        {"User Guide", "showUserGuide:"},
        {"Customer Support", "gotoCustomerSupport:"},
        {"Find a Local Expert", "gotoLocalExpert:"},
        {"Community", "gotoCommunity:"},
        {"Training", "showTFTraining:"},
        {"Privacy Statement", "gotoPrivacyStatement:"},
        {"Order Checks", "orderChecksViaWeb:"},
        {"Order Forms", "orderFormsViaWeb:"},
    };
    for (const auto& page : pages) {
        // Copied into the click handler, which runs long after the loop variable is gone.
        const QString action = QString::fromLatin1(page.action);
        QAction* item = help->addAction(QString::fromLatin1(page.title));
        item->setObjectName(action);
        QObject::connect(item, &QAction::triggered, help, [d, action] { d->openWebPage(action); });
    }
    help->addSeparator();
    // It gets no object name, so the enabling loop below passes it by and it stays enabled.
    QAction* guide = help->addAction(QStringLiteral("Industry Guide"));
    QObject::connect(guide, &QAction::triggered, help, [d] { d->showIndustryGuide(); });
    QAction* feedback = help->addAction(QStringLiteral("Provide Feedback\u2026"));
    feedback->setObjectName(QStringLiteral("provideFeedback:"));
    QObject::connect(feedback, &QAction::triggered, help, [d] { d->provideFeedback(); });
    QAction* tracker = help->addAction(d->downloadTickwellTitle());
    tracker->setObjectName(QStringLiteral("downloadTickwell:"));
    QObject::connect(tracker, &QAction::triggered, help, [d] { d->downloadTickwell(); });
    QAction* updates = help->addAction(QStringLiteral("Check for Updates\u2026"));
    updates->setObjectName(QStringLiteral("checkForUpdates:"));
    QObject::connect(updates, &QAction::triggered, help, [d] { d->checkForUpdates(); });
    help->addSeparator();
    QAction* about = help->addAction(d->aboutTallyfoldForSKU());
    about->setObjectName(QStringLiteral("orderFrontStandardAboutPanel:"));
    // On macOS this role lets Qt move the item into the application menu.
    about->setMenuRole(QAction::AboutRole);
    // The box is fetched at the click, not captured, since an earlier one may have been closed and
    // deleted.
    QObject::connect(about, &QAction::triggered, help, [] { AboutBox::sharedInstance().showPanel(); });
    // Items follow their settings each time the menu opens.
    QObject::connect(help, &QMenu::aboutToShow, help, [d, help, tracker] {
        // Separators have no name and are passed over; the tracker has a rule of its own below.
        // Feedback is enabled by either of two sources: a web address under its name or a
        // non-empty kGiveFeedbackURL setting.
        for (QAction* item : help->actions())
            if (item->objectName().endsWith(QLatin1Char(':')) && item != tracker)
                item->setEnabled(!TFAppDelegate::webPageAddress(item->objectName()).isEmpty() ||
                                 (item->objectName() == QLatin1String("provideFeedback:") &&
                                  !UserDefaults::standardUserDefaults()
                                       .stringForKey(QStringLiteral("kGiveFeedbackURL"))
                                       .isEmpty()));
        tracker->setText(d->downloadTickwellTitle());
        // With the launch title the item needs no address; with another title it is enabled only
        // when a download address is set. The comparison is with the exact text, so a change to
        // the delegate's wording must be made here too.
        tracker->setEnabled(d->downloadTickwellTitle() == QLatin1String("Launch Tickwell") ||
                            !TFAppDelegate::webPageAddress(QStringLiteral("downloadTickwell:")).isEmpty());
    });
}

/*
 * Connects the start window, the main window and the file panels to the hooks through which the
 * document code asks for its user interface. InstallCompanyUI fills the hooks and builds the File
 * menu; after that, control arrives through callbacks. A path picked in the menu goes through the
 * open panel to OpenChosenCompanyFile, which passes it to the delegate or, without one, reads it
 * directly. The company's name coming in shows the main window, and the system-closed notice hides
 * it again. Callbacks not tied to the main window's lifetime hold it in a guarded pointer.
 */
#include "app/ui/CompanyUI.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/SavePanel.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Every kind of company file and backup the program opens (older ones are converted), in either case.
QStringList companyFilters() {
    static const char* const extensions[] = {"tf2012", "tf2011", "tf2010", "tfcache", "tfmb",
                                             "tfb",    "tf2009", "tf2007", "tf2006",  "tfmd"};
    QStringList patterns;
    for (const char* ext : extensions)
        patterns << QStringLiteral("*.") + QLatin1String(ext)
                 << QStringLiteral("*.") + QString::fromLatin1(ext).toUpper();
    // Qt takes the patterns from between the parentheses, separated by spaces, so the first filter
    // begins "Company files (*.tf2012 *.TF2012 *.tf2011". The second filter lets the user reach a
    // file whose extension is not in the list.
    return {QStringLiteral("Company files (%1)").arg(patterns.join(QLatin1Char(' '))),
            QStringLiteral("All files (*)")};
}

QString localized(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

QString chooseCompanyFile(QWidget* parent) {
    // Qt's own panel, so that tests can choose the file in it.
    QFileDialog panel(parent, QStringLiteral("Open Company"));
    panel.setObjectName(QStringLiteral("openCompanyPanel"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setNameFilters(companyFilters());
    // An empty string means that nothing was chosen, and the menu command then leaves the open
    // company alone. ExistingFile mode allows a single file, so the first entry is the whole
    // selection.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return QString();
    return panel.selectedFiles().constFirst();
}

} // namespace

bool OpenChosenCompanyFile(const QString& path) {
    // One way of opening for every command: the file is checked before the open company closes.
    if (TFAppDelegate* delegate = TFAppDelegate::getAppDelegate()) {
        delegate->applicationOpenFile(path);
        return TFCompanyFileDoc::currentCompanyDoc() != nullptr;
    }
    TFError error;
    if (TFCompanyFileDoc::readFromURL(path, &error))
        return true;
    // A failure that carries no text stays silent here; the caller learns of it only from the
    // false result.
    if (!error.localizedDescription().isEmpty())
        ShowErrIfNotClosing(error.localizedDescription());
    return false;
}

DispatchWindowController& TheStartWindow() {
    return DispatchWindowController::sharedInstance();
}

void InstallCompanyUI(TFAppDelegate& delegate, QMainWindow& mainWindow) {
    ShellHooks& hooks = delegate.hooks();
    TheStartWindow().setDelegate(&delegate);
    hooks.showDispatcherOrOtherWindow = [] {
        TheStartWindow().refresh();
        TheStartWindow().showDispatcherOrOtherWindow();
    };
    hooks.closeNCOWindow = [] { TheStartWindow().closeTheDispatchWindow(); };
    // Until the new-company interview exists, a new company is a file chosen in the save panel.
    hooks.startupInterview = [](int) {
        TFCompanyFileDoc::NewSystem(localized("NewCompanyPanelTitle"), QStringLiteral("My Company.tf2012"),
                                    QString());
    };

    // A saved window keeps where its form sat on the screen.
    SetFormsViewBoundsProvider([](TFWindowRef window) -> std::optional<QRect> {
        auto* widget = qobject_cast<QWidget*>(window);
        if (!widget)
            return std::nullopt;
        // The search goes through all descendants and takes the first form found. The class is
        // matched by its name in Qt's meta-object data, so this code needs no header for it. A 600
        // by 400 form whose top left corner is at (120, 80) on the screen gives QRect(120, 80,
        // 600, 400); a window without a form gives no bounds.
        for (QWidget* child : widget->findChildren<QWidget*>())
            if (child->inherits("FormsBase"))
                return QRect(child->mapToGlobal(QPoint(0, 0)), child->size());
        return std::nullopt;
    });

    CompanyShellHooks& company = companyShellHooks();
    company.chooseNewCompanyFile = [](const QString& title, const QString& message, const QString& proposed,
                                      const QString& folder) {
        // The message doubles as the title when no title is given. An empty folder leaves the
        // panel's own starting directory untouched.
        auto helper = TFSavePanelHelper::savePanel(title.isEmpty() ? message : title, message, proposed, 0,
                                                   QStringLiteral("tf2012"), false);
        if (!folder.isEmpty())
            helper->panel()->setDirectory(folder);
        return helper->doOnceAndReturnURL();
    };
    company.askOwnerPassword = []() -> std::optional<QString> {
        bool ok = false;
        const QString password =
            QInputDialog::getText(nullptr, QStringLiteral("Owner Login"),
                                  QStringLiteral("This company file has an owner password. Password:"),
                                  QLineEdit::Password, QString(), &ok);
        // Cancel and an empty password are different answers: Cancel gives nullopt, while OK on an
        // empty field gives an empty string.
        return ok ? std::optional<QString>(password) : std::nullopt;
    };
    QMainWindow* main = &mainWindow;
    // The title names the open company.
    const QPointer<QMainWindow> guarded = main;
    // This hook is not removed when the main window is destroyed, so it keeps a QPointer, which
    // then turns null and makes the call do nothing.
    company.companyToolbarSetName = [main = guarded](const QString& name) {
        if (!main)
            return;
        // "My Company" gives "My Company — Tallyfold". An empty name leaves the program's name
        // alone and does not bring a hidden window up.
        main->setWindowTitle(name.isEmpty() ? QStringLiteral("Tallyfold")
                                            : name + QStringLiteral(" \u2014 Tallyfold"));
        if (!name.isEmpty() && !main->isVisible())
            main->show();
    };
    const auto closed =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_SYSTEMCLOSED, [main](const TFNotice&) {
            main->setWindowTitle(QStringLiteral("Tallyfold"));
            // The start window comes back in its place.
            main->hide();
        });
    // The observer above holds a plain pointer to the window, so it must be removed when the
    // window is destroyed; a later notice would otherwise reach a dead object.
    QObject::connect(main, &QObject::destroyed,
                     [closed] { NotificationCenter::defaultCenter().removeObserver(closed); });

    QMenu* file = mainWindow.menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    QAction* open = file->addAction(QStringLiteral("Open Company\u2026"));
    open->setObjectName(QStringLiteral("openCompany"));
    open->setShortcut(QKeySequence::Open);
    QObject::connect(open, &QAction::triggered, main, [main] {
        const QString path = chooseCompanyFile(main);
        if (!path.isEmpty())
            OpenChosenCompanyFile(path);
    });
    QAction* close = file->addAction(QStringLiteral("Close Company"));
    close->setObjectName(QStringLiteral("closeCompany"));
    QObject::connect(close, &QAction::triggered, main, [] { QueryCloseSystemAndBackup(true, true, false); });
    // The state is worked out each time the menu is about to open, so nothing has to update the
    // command when a company opens or closes.
    QObject::connect(file, &QMenu::aboutToShow, main, [close] { close->setEnabled(SystemIsOpen()); });
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, main, [main] { main->close(); });
    // The start window is a shared object that may outlast the main window, hence the guarded
    // pointer. Without a main window to close, the application is told to quit directly.
    TheStartWindow().setQuitHandler([guarded] {
        if (guarded)
            guarded->close();
        else
            QCoreApplication::quit();
    });
}

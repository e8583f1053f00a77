#include "app/ui/CompanyUI.h"

#include "app/AppDelegate.h"
#include "app/CompanyOpenClose.h"
#include "app/TFCompanyFileDoc.h"
#include "core/AppServices.h"
#include "core/Exceptions.h"
#include "core/NotificationBus.h"
#include "core/NotifyNames.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

const QString kCompanyFilter = QStringLiteral("Company files (*.tf2012)");

QString localized(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

QString chooseCompanyFile(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open Company"), QString(), kCompanyFilter);
}

} // namespace

StartWindow::StartWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(localized("StartWindowTitle"));
    setObjectName(QStringLiteral("StartWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* heading =
        new QLabel(QStringLiteral("Open a recent company, choose a company file, or make a new company."));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    recent_ = new QListWidget;
    recent_->setObjectName(QStringLiteral("recentFiles"));
    layout->addWidget(recent_, 1);
    auto* buttons = new QHBoxLayout;
    open_ = new QPushButton(QStringLiteral("Open"));
    choose_ = new QPushButton(QStringLiteral("Choose File\u2026"));
    new_ = new QPushButton(QStringLiteral("New Company\u2026"));
    quit_ = new QPushButton(QStringLiteral("Quit"));
    buttons->addWidget(open_);
    buttons->addWidget(choose_);
    buttons->addWidget(new_);
    buttons->addStretch(1);
    buttons->addWidget(quit_);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(recent_, &QListWidget::currentRowChanged, this, [this](int row) { open_->setEnabled(row >= 0); });
    connect(recent_, &QListWidget::itemDoubleClicked, this, [this] { open_->click(); });
    connect(open_, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = recent_->currentItem())
            openCompanyFile(item->data(Qt::UserRole).toString());
    });
    connect(choose_, &QPushButton::clicked, this, [this] {
        const QString path = chooseCompanyFile(this);
        if (!path.isEmpty())
            openCompanyFile(path);
    });
    connect(new_, &QPushButton::clicked, this, [] {
        TFCompanyFileDoc::NewSystem(localized("NewCompanyPanelTitle"), QStringLiteral("My Company.tf2012"),
                                    QString());
    });
    connect(quit_, &QPushButton::clicked, this, [this] {
        if (quitHandler_)
            quitHandler_();
        else
            QCoreApplication::quit();
    });
    refresh();
}

void StartWindow::refresh() {
    recent_->clear();
    for (const QString& path : RecentCompanyFiles()) {
        auto* item =
            new QListWidgetItem(QFileInfo(path).completeBaseName() + QStringLiteral("  \u2014  ") + path);
        item->setData(Qt::UserRole, path);
        recent_->addItem(item);
    }
    if (recent_->count() > 0)
        recent_->setCurrentRow(0);
    open_->setEnabled(recent_->currentRow() >= 0);
}

bool StartWindow::openCompanyFile(const QString& path) {
    TFError error;
    if (TFCompanyFileDoc::readFromURL(path, &error))
        return true;
    if (!error.localizedDescription().isEmpty())
        ShowErrIfNotClosing(error.localizedDescription());
    return false;
}

StartWindow& TheStartWindow() {
    static StartWindow* window = new StartWindow;
    return *window;
}

void InstallCompanyUI(TFAppDelegate& delegate, QMainWindow& mainWindow) {
    ShellHooks& hooks = delegate.hooks();
    hooks.showDispatcherOrOtherWindow = [] {
        if (TFCompanyFileDoc::currentDoc())
            return;
        StartWindow& start = TheStartWindow();
        start.refresh();
        start.show();
        start.raise();
        start.activateWindow();
    };
    hooks.closeNCOWindow = [] { TheStartWindow().hide(); };
    // Until the new-company interview exists, a new company is a file chosen in the save panel.
    hooks.startupInterview = [](int) {
        TFCompanyFileDoc::NewSystem(localized("NewCompanyPanelTitle"), QStringLiteral("My Company.tf2012"),
                                    QString());
    };

    CompanyShellHooks& company = companyShellHooks();
    company.chooseNewCompanyFile = [](const QString& title, const QString& message, const QString& proposed,
                                      const QString& folder) {
        QFileDialog panel(nullptr, title.isEmpty() ? message : title, folder, kCompanyFilter);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setDefaultSuffix(QStringLiteral("tf2012"));
        panel.setLabelText(QFileDialog::FileName, QStringLiteral("Save As:"));
        panel.selectFile(proposed);
        return panel.exec() == QDialog::Accepted && !panel.selectedFiles().isEmpty()
                   ? panel.selectedFiles().front()
                   : QString();
    };
    company.askOwnerPassword = []() -> std::optional<QString> {
        bool ok = false;
        const QString password =
            QInputDialog::getText(nullptr, QStringLiteral("Owner Login"),
                                  QStringLiteral("This company file has an owner password. Password:"),
                                  QLineEdit::Password, QString(), &ok);
        return ok ? std::optional<QString>(password) : std::nullopt;
    };
    QMainWindow* main = &mainWindow;
    // Until the company toolbar exists the title, and a line in the window, name the open company.
    auto* banner = new QLabel;
    banner->setObjectName(QStringLiteral("companyName"));
    banner->setAlignment(Qt::AlignCenter);
    QFont font = banner->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    banner->setFont(font);
    if (!mainWindow.centralWidget())
        mainWindow.setCentralWidget(banner);
    company.companyToolbarSetName = [main, banner](const QString& name) {
        main->setWindowTitle(name.isEmpty() ? QStringLiteral("Tallyfold")
                                            : name + QStringLiteral(" \u2014 Tallyfold"));
        banner->setText(name);
    };
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SYSTEMCLOSED, [main, banner](const TFNotice&) {
        main->setWindowTitle(QStringLiteral("Tallyfold"));
        banner->clear();
    });

    QMenu* file = mainWindow.menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    QAction* open = file->addAction(QStringLiteral("Open Company\u2026"));
    open->setObjectName(QStringLiteral("openCompany"));
    open->setShortcut(QKeySequence::Open);
    QObject::connect(open, &QAction::triggered, main, [main] {
        const QString path = chooseCompanyFile(main);
        if (!path.isEmpty())
            StartWindow::openCompanyFile(path);
    });
    QAction* close = file->addAction(QStringLiteral("Close Company"));
    close->setObjectName(QStringLiteral("closeCompany"));
    QObject::connect(close, &QAction::triggered, main, [] { QueryCloseSystemAndBackup(true, true, false); });
    QObject::connect(file, &QMenu::aboutToShow, main, [close] { close->setEnabled(SystemIsOpen()); });
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, main, [main] { main->close(); });
    TheStartWindow().setQuitHandler([main] { main->close(); });
}

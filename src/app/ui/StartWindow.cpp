#include "app/ui/StartWindow.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/AboutBox.h"
#include "core/base/AppServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

} // namespace

DispatchWindowController& DispatchWindowController::sharedInstance() {
    static DispatchWindowController* controller = new DispatchWindowController;
    return *controller;
}

DispatchWindowController::DispatchWindowController() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("StartWindow"));
    setWindowTitle(loc("StartWindowTitle"));
    auto* layout = new QVBoxLayout(this);
    m_welcome = new QLabel(loc("Welcome to %@").replace(QLatin1String("%@"), TFBundleName()));
    m_welcome->setObjectName(QStringLiteral("welcome"));
    QFont font = m_welcome->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    m_welcome->setFont(font);
    layout->addWidget(m_welcome);
    auto* hint = new QLabel(loc("StartWindowHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    m_outline = new QTreeView;
    m_outline->setObjectName(QStringLiteral("companyFiles"));
    m_outline->setModel(&m_model);
    m_outline->setUniformRowHeights(true);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setExpandsOnDoubleClick(true);
    QHeaderView* header = m_outline->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(DispatchWindowModel::FileNameColumn, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(DispatchWindowModel::FileNameColumn, QHeaderView::Stretch);
    header->resizeSection(DispatchWindowModel::DateColumn, 170);
    layout->addWidget(m_outline, 1);

    auto* buttons = new QHBoxLayout;
    m_open = new QPushButton(QStringLiteral("Open"));
    m_open->setObjectName(QStringLiteral("open"));
    m_open->setDefault(true);
    m_choose = new QPushButton(QStringLiteral("Choose File\u2026"));
    m_choose->setObjectName(QStringLiteral("chooseFile"));
    m_new = new QPushButton(QStringLiteral("New Company\u2026"));
    m_new->setObjectName(QStringLiteral("newCompany"));
    m_quit = new QPushButton(QStringLiteral("Quit"));
    m_quit->setObjectName(QStringLiteral("quit"));
    buttons->addWidget(m_quit);
    buttons->addStretch(1);
    buttons->addWidget(m_new);
    buttons->addWidget(m_choose);
    buttons->addWidget(m_open);
    layout->addLayout(buttons);
    resize(620, 420);
    // By keys: from the files to Open, then the other choices, Quit last.
    setTabOrder(m_outline, m_open);
    setTabOrder(m_open, m_choose);
    setTabOrder(m_choose, m_new);
    setTabOrder(m_new, m_quit);

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { clickColumnHeader(column); });
    connect(m_outline, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { openIndex(index); });
    // Return on a file opens it, as the default button would in a dialog.
    m_outline->installEventFilter(this);
    connect(m_outline->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateOpenButton(); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { updateOpenButton(); });
    connect(m_open, &QPushButton::clicked, this, [this] { openSelectedFile(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(m_new, &QPushButton::clicked, this, [this] { createNewFile(); });
    connect(m_quit, &QPushButton::clicked, this, [this] { doQuitButton(); });
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_model.hasDataChanged())
            refresh();
    });

    // The sample, (shared,) and recent groups open; the backup group stays closed.
    for (int row : {2, 0})
        m_outline->expand(m_model.index(row, 0));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    updateOpenButton();
}

void DispatchWindowController::showDispatcherOrOtherWindow() {
    if (SystemIsOpen() || TFCompanyFileDoc::currentDoc())
        return;
    if (isVisible() && isMinimized())
        return;
    if (!isVisible() && m_model.hasDataChanged())
        refresh();
    show();
    raise();
    activateWindow();
}

void DispatchWindowController::closeTheDispatchWindow() {
    m_timer.stop();
    hide();
}

void DispatchWindowController::refresh() {
    QSet<QString> expanded;
    for (int row = 0; row < m_model.rowCount(); ++row)
        if (m_outline->isExpanded(m_model.index(row, 0)))
            expanded.insert(m_model.nameForItem(m_model.index(row, 0)));
    const QModelIndex current = m_outline->currentIndex();
    const QString selectedPath = m_model.urlForItem(current);
    const QString selectedGroup = current.isValid() && !current.parent().isValid()
                                      ? m_model.nameForItem(current.siblingAtColumn(0))
                                      : QString();
    m_model.loadDataStore();
    for (const QString& name : expanded)
        m_outline->expand(m_model.index(m_model.topLevelItemMatchingName(name), 0));
    QModelIndex again = m_model.itemFromURL(selectedPath);
    if (!again.isValid() && !selectedGroup.isEmpty())
        again = m_model.index(m_model.topLevelItemMatchingName(selectedGroup), 0);
    if (again.isValid()) {
        m_outline->setCurrentIndex(again);
        m_outline->scrollTo(again);
    } else {
        m_outline->selectionModel()->clear();
    }
    updateOpenButton();
}

void DispatchWindowController::clickColumnHeader(int column) {
    if (column < 0 || column >= DispatchWindowModel::ColumnCount)
        return;
    // Descending when this column shows the ascending indicator, else ascending.
    const Qt::SortOrder order = m_sortColumn == column && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    m_sortColumn = column;
    m_sortOrder = order;
    const QString selected = m_model.urlForItem(m_outline->currentIndex());
    m_model.sortData(DispatchWindowModel::Column(column), order == Qt::AscendingOrder);
    m_outline->header()->setSortIndicator(column, order);
    if (const QModelIndex again = m_model.itemFromURL(selected); again.isValid())
        m_outline->setCurrentIndex(again);
}

void DispatchWindowController::updateOpenButton() {
    const DispatchItem* item = m_model.itemAt(m_outline->currentIndex());
    m_open->setEnabled(item && DispatchWindowModel::isItemAFile(*item) &&
                       m_outline->selectionModel()->hasSelection());
}

void DispatchWindowController::openIndex(const QModelIndex& index) {
    const QString path = m_model.urlForItem(index);
    if (path.isEmpty())
        return;
    TFAppDelegate* delegate = m_delegate;
    // On the next turn of the event loop, once the click has been handled.
    QTimer::singleShot(0, this, [delegate, path] {
        if (delegate)
            delegate->loadCompany(path);
        else
            TFCompanyFiles::openRegularOrSampleFile(QUrl::fromLocalFile(path), nullptr, nullptr);
    });
}

bool DispatchWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_outline && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !m_model.urlForItem(m_outline->currentIndex()).isEmpty()) {
            openSelectedFile();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DispatchWindowController::openSelectedFile() {
    if (!m_outline->selectionModel()->hasSelection())
        return;
    openIndex(m_outline->currentIndex());
}

void DispatchWindowController::chooseFile() {
    QFileDialog panel(this, QStringLiteral("Open Company"), QString(),
                      QStringLiteral("Company files (*.tf2012)"));
    panel.setObjectName(QStringLiteral("openPanel"));
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    panel.setFileMode(QFileDialog::ExistingFile);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    const QString path = panel.selectedFiles().front();
    if (m_delegate)
        m_delegate->loadCompany(path);
    else
        TFCompanyFiles::openRegularOrSampleFile(QUrl::fromLocalFile(path), nullptr, nullptr);
}

void DispatchWindowController::createNewFile() {
    if (m_delegate)
        m_delegate->newCompany();
}

void DispatchWindowController::doQuitButton() {
    closeTheDispatchWindow();
    if (m_quitHandler)
        m_quitHandler();
    else
        QCoreApplication::quit();
}

void DispatchWindowController::closeEvent(QCloseEvent* event) {
    if (SystemIsOpen() || TFCompanyFileDoc::currentDoc()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    QTimer::singleShot(0, this, [this] { doQuitButton(); });
}

void DispatchWindowController::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        m_timer.start();
        if (m_model.hasDataChanged())
            refresh();
    } else {
        m_timer.stop();
    }
}

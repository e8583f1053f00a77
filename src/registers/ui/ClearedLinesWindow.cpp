/*
 * Shows a company's accounts on the left and, on the right, the selected account's lines in two
 * stacked tables. Selecting an account passes its row to the shared ClearedLinesModel, on which
 * all three table models are built; double-clicking a line opens it, and a failed save comes back
 * from the model as an alert. showReconcileWindow is the way in: it brings forward the document's
 * existing window or makes a new one, which is released when closed.
 */
#include "registers/ui/ClearedLinesWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Messages.h"
#include "registers/ClearedLines.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kNibName = QStringLiteral("ReconcileWindow");

// The parent widget owns the view, but the view does not own the model, so the caller must keep
// the model alive.
QTableView* makeTable(QWidget* parent, QAbstractItemModel* model) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setAlternatingRowColors(true);
    return view;
}

} // namespace

// model_ must exist before the table models that refer to it, and those before build() puts them
// into views. It is also declared first among the members, so it is destroyed last.
ClearedLinesWindowController::ClearedLinesWindowController(TFCompanyFileDoc* doc)
    : TFRegisteredWindowController(std::make_unique<QWidget>(), kNibName),
      model_(std::make_unique<ClearedLinesModel>(doc->store())) {
    accounts_ = std::make_unique<ClearedAccountsTableModel>(*model_);
    credits_ = std::make_unique<ClearedLinesTableModel>(*model_, ClearedLinesTableModel::Side::Credits);
    debits_ = std::make_unique<ClearedLinesTableModel>(*model_, ClearedLinesTableModel::Side::Debits);
    build();
    // Shown after the click that caused it has been handled.
    connect(model_.get(), &ClearedLinesModel::saveFailed, this, [this](const QString& message) {
        // Passing this as the timer's context drops the alert if the window is destroyed before
        // the timer fires; the message is copied for the same delay.
        QTimer::singleShot(0, this, [this, message] { showSaveFailure(message); });
    });
}

// This body runs while the views still exist in the base class's window and before the table
// models, which are members, are destroyed.
ClearedLinesWindowController::~ClearedLinesWindowController() {
    // The views go with the window; they must not outlive their models.
    if (accountsView_)
        accountsView_->setModel(nullptr);
    if (creditsView_)
        creditsView_->setModel(nullptr);
    if (debitsView_)
        debitsView_->setModel(nullptr);
}

void ClearedLinesWindowController::build() {
    QWidget* window = widget();
    window->setWindowTitle(QStringLiteral("Mark Cleared Transactions"));
    auto* layout = new QVBoxLayout(window);
    auto* split = new QSplitter(Qt::Horizontal, window);
    layout->addWidget(split);

    accountsView_ = makeTable(split, accounts_.get());
    auto* sides = new QSplitter(Qt::Vertical, split);
    auto side = [&](const QString& title, ClearedLinesTableModel* model) {
        auto* box = new QGroupBox(title, sides);
        auto* boxLayout = new QVBoxLayout(box);
        QTableView* view = makeTable(box, model);
        // The memo column takes the spare width here, in place of the last column as makeTable
        // sets it.
        view->horizontalHeader()->setStretchLastSection(false);
        view->horizontalHeader()->setSectionResizeMode(ClearedLinesTableModel::ClearedColumn,
                                                       QHeaderView::ResizeToContents);
        view->horizontalHeader()->setSectionResizeMode(ClearedLinesTableModel::MemoColumn,
                                                       QHeaderView::Stretch);
        boxLayout->addWidget(view);
        connect(view, &QTableView::doubleClicked, this, [model](const QModelIndex& index) {
            // Two quick clicks on a cleared box should not open the transaction.
            if (index.column() == ClearedLinesTableModel::ClearedColumn)
                return;
            // No object for the row means nothing is opened.
            if (store::ObjectPtr line = model->lineAt(index.row()))
                ClearedLinesModel::openLine(*line);
        });
        return view;
    };
    creditsView_ = side(QStringLiteral("Checks, Payments and Charges"), credits_.get());
    debitsView_ = side(QStringLiteral("Deposits and Credits"), debits_.get());
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);

    // Single selection gives at most one row; with none, -1 tells the model that no account is
    // selected.
    auto follow = [this] {
        const QModelIndexList rows = accountsView_->selectionModel()->selectedRows();
        model_->selectAccount(rows.isEmpty() ? -1 : rows.last().row());
    };
    // The selection model exists only once the view has its model, and giving the view another
    // model would replace it and lose this connection.
    connect(accountsView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, follow);
    // After a merge the accounts table is rebuilt: its selection shows the account still selected.
    connect(model_.get(), &ClearedLinesModel::accountsReset, this, [this] {
        const int row = model_->selectedRow();
        // Without the block, selecting the row would run follow and select the same account in the
        // model again.
        QSignalBlocker block(accountsView_->selectionModel());
        if (row >= 0)
            accountsView_->selectRow(row);
    });
    window->resize(900, 520);
}

void ClearedLinesWindowController::showSaveFailure(const QString& message) {
    TFStandardStopAlert alert(message);
    alert.SetSheetParent(widget());
    alert.DoDialog();
}

ClearedLinesWindowController* ClearedLinesWindowController::showReconcileWindow() {
    return showReconcileWindow(TFCompanyFileDoc::currentCompanyDoc());
}

ClearedLinesWindowController* ClearedLinesWindowController::showReconcileWindow(TFCompanyFileDoc* doc) {
    if (!doc || !doc->store())
        return nullptr;
    // The document's own controllers are searched, which keeps it to one window per document;
    // another company's window is not found here.
    for (WindowControllerInfo* c : doc->windowControllers()) {
        if (auto* mine = dynamic_cast<ClearedLinesWindowController*>(c)) {
            mine->showWindow();
            return mine;
        }
    }
    auto* made = new ClearedLinesWindowController(doc);
    // Nothing here owns the new controller, so callers must not keep the returned pointer past the
    // window's closing.
    made->setReleasedWhenClosed(true);
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

void ClearedLinesWindowController::registerHandler() {
    // The command's number is ignored, and the current document is looked up at each call, not
    // when the handler is registered.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("reconcile:"),
                                             [](int32_t) { showReconcileWindow(); });
}

#pragma once

// The cleared-lines window: the bank and credit-card accounts, and the selected account's credits and
// debits with their cleared boxes, over the models of ClearedLines.h on a store context of the window's
// own. At most one per company document: opening it again brings it forward.

#include "kit/TFWindowController.h"

#include <memory>

class ClearedAccountsTableModel;
class ClearedLinesModel;
class ClearedLinesTableModel;
class QTableView;
class TFCompanyFileDoc;

class ClearedLinesWindowController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // The window of the current company document, made when there is none, and shown; nullptr without an
    // open company.
    static ClearedLinesWindowController* showReconcileWindow();
    static ClearedLinesWindowController* showReconcileWindow(TFCompanyFileDoc* doc);
    // Makes the document action "reconcile:" open the window.
    static void registerHandler();

    explicit ClearedLinesWindowController(TFCompanyFileDoc* doc);
    ~ClearedLinesWindowController() override;

    ClearedLinesModel& model() const { return *model_; }
    QTableView* accountsView() const { return accountsView_; }
    QTableView* creditsView() const { return creditsView_; }
    QTableView* debitsView() const { return debitsView_; }

private:
    void build();
    void showSaveFailure(const QString& message);

    std::unique_ptr<ClearedLinesModel> model_;
    std::unique_ptr<ClearedAccountsTableModel> accounts_;
    std::unique_ptr<ClearedLinesTableModel> credits_, debits_;
    QTableView* accountsView_ = nullptr;
    QTableView* creditsView_ = nullptr;
    QTableView* debitsView_ = nullptr;
};

// The program's side of reconciling: the form window and its dialogs, and besides them the payment
// window and the report printed or written as a text file.

#include "registers/ui/ReconHostQt.h"

#include "registers/ReconForm.h"

#include "app/document/MenuCommands.h"
#include "core/base/Messages.h"
#include "registers/ReconBatchCommand.h"
#include "registers/ReconReport.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QWidget>

namespace {

class QtReconHost : public ReconFormHost {
public:
    // The edit is shared with the transaction window; a null edit opens nothing.
    void presentPayment(std::shared_ptr<TEditType> edit,
                        std::shared_ptr<store::TFCoreDataAccessHelper>) override {
        if (edit)
            TransServices().showTransactionWindow(edit->view, edit, 0, 0);
    }
    void printReport(ReconData& data, int16_t reportType, DateType closeDate, bool toTextFile) override {
        auto state = ReconNewReport(data, reportType, closeDate);
        // The procedure refers to the local state, so the printing must be finished when print
        // returns.
        print([&](int16_t message, int32_t index,
                  PListItemAttr* attr) { return RecRptPrintProc(*state, message, index, attr); },
              toTextFile);
    }
    void printLastReport(ReconData& data, bool toTextFile) override {
        ReconReprintState state;
        // The account must be set before InitLastRpt, which gets the state together with a
        // starting number. That number is the account times the range: with a range of 100,
        // account 3 would start at 300. A false answer ends quietly, with nothing printed.
        state.accnt = data.accnt;
        if (!InitLastRpt(state, uint32_t(data.accnt) * kReconRptRange))
            return;
        print([&](int16_t message, int32_t index,
                  PListItemAttr* attr) { return RecRptReprintProc(state, message, index, attr); },
              toTextFile);
    }

private:
    // Through the list printer: a text file the user names, or wherever the print host sends a job.
    void print(const PListProc& proc, bool toTextFile) {
        // Left empty, the destination is chosen by the print host.
        std::optional<PListDestination> destination;
        if (toTextFile) {
            const std::optional<QString> path = PListChooseTextFile(
                QStringLiteral("Save Reconciliation Report"), QStringLiteral("Reconciliation.txt"));
            // Cancelling the file choice is not a failure, so it returns before the warning can
            // appear.
            if (!path || path->isEmpty())
                return;
            destination = PListDestination{PListDestKind::TextFile, *path};
        }
        if (!PListResPrint(kReconRptLayout, proc, kPListAllLines, kReconRptTitle, QString(), destination))
            WarnMsg(QStringLiteral("The reconciliation report could not be printed."), window());
    }

    // Null when no reconcile window is open; the warning is then shown without a parent window.
    QWidget* window() const {
        FormWinType* form = ReconFindWindow();
        return form ? qobject_cast<QWidget*>(form->window.data()) : nullptr;
    }
};

// One object for the whole run, so its address can be compared in ReconTermMod.
QtReconHost& host() {
    static QtReconHost h;
    return h;
}

} // namespace

void ReconInitMod() {
    SetReconHost(&host());
    ReconInstallBatchHandler();
    // The menu's 32-bit number is narrowed to the 16-bit account number that Reconcile takes.
    MenuCommandHandlers::shared().setHandler(QStringLiteral("Reconcile"),
                                             [](int32_t accnt) { Reconcile(int16_t(accnt)); });
    TEditCommandHooks& hooks = tEditCommandHooks();
    hooks.reconcile = [](int16_t accnt) { Reconcile(accnt); };
    hooks.reconcileItem = [](int16_t accnt, TFValidatedItem& item) {
        return Recon::validateUserInterfaceItem(accnt, item);
    };
}

// Empties the hooks and the menu handler so that no later command reaches this code.
void ReconTermMod() {
    TEditCommandHooks& hooks = tEditCommandHooks();
    hooks.reconcile = {};
    hooks.reconcileItem = {};
    MenuCommandHandlers::shared().setHandler(QStringLiteral("Reconcile"), {});
    // A host that someone else has set in the meantime is left in place.
    if (GetReconHost() == &host())
        SetReconHost(nullptr);
}

// The program's side of reconciling: the window, the three dialogs the finish asks, the warnings, and
// the report written as a PDF or a text file. Installed at start-up with the Reconcile command.

#include "forms/ui/ReconWindow.h"

#include "app/MenuCommands.h"
#include "core/AmountText.h"
#include "core/CarbonResourceMgr.h"
#include "core/Messages.h"
#include "core/StartUp.h"
#include "core/SystemMetrics.h"
#include "core/TextSubst.h"
#include "forms/ReconBatchCommand.h"
#include "forms/ReconReport.h"
#include "transactions/TransCommands.h"
#include "transactions/TransEdit.h"
#include "transactions/TransServices.h"
#include "transactions/TransType.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// DateType counts its years from 1900, so 15 March 2024 comes out of Get as month 3, day 15, year
// 124, and 1900 + 124 gives the year QDate expects.
QDate toQDate(DateType d) {
    int16_t m = 0, day = 0, y = 0;
    d.Get(&m, &day, &y);
    return QDate(1900 + y, m, day);
}

// The way back from toQDate. The constructor takes the day before the month, while Get hands out
// the month first, so the two calls can't share one argument order.
DateType fromQDate(const QDate& q) {
    return DateType(q.day(), q.month(), q.year() - 1900);
}

QDateEdit* dateEdit(DateType d, QWidget* parent) {
    // A date of zero means none was set yet, so the field opens on today instead. The limits below
    // also bind this starting value: Qt moves a date outside them to the nearer end.
    auto* edit = new QDateEdit(toQDate(d.Get() != 0 ? d : GetSystemDate()), parent);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(QDate(1928, 1, 1));
    edit->setMaximumDate(QDate(2027, 12, 31));
    return edit;
}

// Each dialog here fills its struct only after it was accepted. A cancel returns false and leaves
// the caller's values as they were.
class QtReconHost : public ReconHost {
public:
    bool bringWindowForward() override {
        // The pointer clears itself when the window is destroyed, so false means there is no
        // window to bring forward.
        if (!window_)
            return false;
        window_->raise();
        window_->activateWindow();
        return true;
    }
    bool openWindow(std::unique_ptr<ReconData> data) override {
        auto* window = new ReconWindow(std::move(data));
        // The window has no parent to delete it. Closing it therefore frees it, together with the
        // reconciliation data it owns.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window_ = window;
        window->show();
        return true;
    }
    void warn(int16_t number, int16_t) override {
        // Number zero stands for no warning. The box belongs to the window if there is one,
        // otherwise it has no parent.
        if (number != 0)
            WarnMsg(kReconWarnGroup, number, window_.data());
    }
    void redraw(ReconData& data, int16_t) override {
        // The address decides: data that the open window doesn't own leaves that window alone.
        if (window_ && &window_->data() == &data)
            window_->refresh();
    }
    bool askAdjustment(ReconData&, ReconAdjData& adj) override {
        QDialog dialog(window_);
        dialog.setWindowTitle(QStringLiteral("Reconcile"));
        auto* layout = new QVBoxLayout(&dialog);
        // ParamString gets bare character pointers, so the three byte arrays are named locals that
        // live past the call. The currency symbol is cut to at most five bytes.
        const QByteArray symbol = TFGetSystemMets()->currencyUtf8().substr(0, 5).c_str();
        const QByteArray amount = Money2NSString(adj.amount, 0).toUtf8();
        const QByteArray what = GetIndNSString(7050, 4).toUtf8();
        layout->addWidget(new QLabel(
            ParamString(GetIndNSString(4500, 9), symbol.constData(), amount.constData(), what.constData()),
            &dialog));
        auto* form = new QFormLayout;
        QDateEdit* date = dateEdit(adj.adjDate, &dialog);
        form->addRow(QStringLiteral("Date"), date);
        layout->addLayout(form);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        adj.adjDate = fromQDate(date->date());
        return true;
    }
    bool askPayCard(ReconData&, ReconPayCCData& pay) override {
        QDialog dialog(window_);
        dialog.setWindowTitle(QStringLiteral("Pay Credit Card"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("You owe %1%2 on this card. How do you want to pay it?")
                                         .arg(TFGetSystemMets()->currency(), Money2NSString(pay.amount, 0)),
                                     &dialog));
        // Radio buttons with the same parent exclude each other without a button group, so
        // choosing one clears the other. A payment type other than 1 starts on the check.
        auto* check = new QRadioButton(QStringLiteral("Write a check"), &dialog);
        auto* bill = new QRadioButton(QStringLiteral("Enter a bill"), &dialog);
        (pay.paymentType == 1 ? bill : check)->setChecked(true);
        layout->addWidget(check);
        layout->addWidget(bill);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The type is written back as 1 for a bill and 0 for a check, matching the test that chose
        // the starting button.
        pay.paymentType = bill->isChecked() ? 1 : 0;
        return true;
    }
    void presentPayment(std::shared_ptr<TEditType> edit,
                        std::shared_ptr<store::TFCoreDataAccessHelper>) override {
        if (edit)
            TransServices().showTransactionWindow(edit->view, edit, 0, 0);
    }
    void editTransaction(uint32_t lineRecNum, int16_t view) override {
        EditTrans(0, lineRecNum, view, nullptr, 2, 0, nullptr);
    }
    bool askReport(ReconData&, ReconRptPrompt& prompt) override {
        QDialog dialog(window_);
        dialog.setWindowTitle(QStringLiteral("Reconciliation Report"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(prompt.showDiff
                                         ? QStringLiteral("The account is reconciled, with an adjustment.")
                                         : QStringLiteral("The account is reconciled."),
                                     &dialog));
        QRadioButton* choices[3] = {new QRadioButton(QStringLiteral("No report"), &dialog),
                                    new QRadioButton(QStringLiteral("Summary report"), &dialog),
                                    new QRadioButton(QStringLiteral("Detail report"), &dialog)};
        for (QRadioButton* c : choices)
            layout->addWidget(c);
        // Report types run from 1 to 3 and the array from 0 to 2. A type outside the range is
        // pulled in first: 0 becomes 1 and picks "No report", 7 becomes 3 and picks "Detail
        // report".
        choices[std::clamp<int>(prompt.reportType, 1, 3) - 1]->setChecked(true);
        auto* form = new QFormLayout;
        QDateEdit* date = dateEdit(prompt.closeDate, &dialog);
        form->addRow(QStringLiteral("Report date"), date);
        layout->addLayout(form);
        auto* buttons = new QDialogButtonBox(&dialog);
        QPushButton* print = buttons->addButton(QStringLiteral("Print"), QDialogButtonBox::AcceptRole);
        // An action button doesn't make the button box emit accepted, so this one needs its own
        // handler below to end the dialog.
        QPushButton* text = buttons->addButton(QStringLiteral("Save as Text"), QDialogButtonBox::ActionRole);
        buttons->addButton(QDialogButtonBox::Cancel);
        bool toText = false;
        // Without a report there is nothing to print or save, so the first button turns into a
        // plain OK and the text button goes grey.
        auto follow = [&] {
            const bool none = choices[0]->isChecked();
            print->setText(none ? QStringLiteral("OK") : QStringLiteral("Print"));
            text->setEnabled(!none);
        };
        // The starting choice was made before the signals were connected, so the buttons have to
        // be brought in line once by hand.
        follow();
        for (QRadioButton* c : choices)
            QObject::connect(c, &QRadioButton::toggled, &dialog, follow);
        QObject::connect(print, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(text, &QPushButton::clicked, &dialog, [&] {
            // Set before accept, because the flag is read as soon as exec returns. Print leaves it
            // false.
            toText = true;
            dialog.accept();
        });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Back from the buttons to the numbers: first is 1, second is 2, and the third is what
        // remains.
        prompt.reportType = choices[0]->isChecked() ? 1 : choices[1]->isChecked() ? 2 : 3;
        prompt.closeDate = fromQDate(date->date());
        prompt.toTextFile = toText;
        return true;
    }
    void printReport(ReconData& data, int16_t reportType, DateType closeDate, bool toTextFile) override {
        auto state = ReconNewReport(data, reportType, closeDate);
        // The callback refers to the local state instead of copying it, so it may be called only
        // while print is running.
        print([&](int16_t message, int32_t index,
                  PListItemAttr* attr) { return RecRptPrintProc(*state, message, index, attr); },
              toTextFile);
    }
    void printLastReport(ReconData& data, bool toTextFile) override {
        ReconReprintState state;
        state.accnt = data.accnt;
        // An account's report records start at its number times kReconRptRange, so account 3
        // begins at three ranges. If the state can't be set up, nothing is printed and no message
        // appears.
        if (!InitLastRpt(state, uint32_t(data.accnt) * kReconRptRange))
            return;
        print([&](int16_t message, int32_t index,
                  PListItemAttr* attr) { return RecRptReprintProc(state, message, index, attr); },
              toTextFile);
    }

private:
    // Through the list printer: a text file the user names, or wherever the print host sends a job.
    void print(const PListProc& proc, bool toTextFile) {
        // Left empty unless a text file is wanted; an empty destination leaves the choice to the
        // list printer.
        std::optional<PListDestination> destination;
        if (toTextFile) {
            const QString path = QFileDialog::getSaveFileName(
                window_, QStringLiteral("Save Reconciliation Report"), QStringLiteral("Reconciliation.txt"));
            // An empty path means the user cancelled the file dialog, which ends the job without a
            // warning.
            if (path.isEmpty())
                return;
            destination = PListDestination{PListDestKind::TextFile, path};
        }
        if (!PListResPrint(kReconRptLayout, proc, kPListAllLines, kReconRptTitle, QString(), destination))
            WarnMsg(QStringLiteral("The reconciliation report could not be printed."), window_.data());
    }

    QPointer<ReconWindow> window_;
};

// Built on first use, so it doesn't depend on the order in which static objects start. There is
// one instance, and the shutdown code compares against its address.
QtReconHost& host() {
    static QtReconHost h;
    return h;
}

// The constant exists for its initialiser, which registers the module as the program loads. The
// first function puts the host, the command and the hooks in place, the second takes them out
// again.
const bool provided = [] {
    ModuleRegistry::shared().provide(
        "ReconInitMod",
        [] {
            SetReconHost(&host());
            ReconInstallBatchHandler();
            // The menu passes a 32-bit number, while accounts are numbered in 16 bits.
            MenuCommandHandlers::shared().setHandler(QStringLiteral("Reconcile"),
                                                     [](int32_t accnt) { Reconcile(int16_t(accnt)); });
            TEditCommandHooks& hooks = tEditCommandHooks();
            hooks.reconcile = [](int16_t accnt) { Reconcile(accnt); };
            hooks.reconcileItem = [](int16_t accnt, TFValidatedItem& item) {
                return Recon::validateUserInterfaceItem(accnt, item);
            };
        },
        [] {
            TEditCommandHooks& hooks = tEditCommandHooks();
            hooks.reconcile = {};
            hooks.reconcileItem = {};
            MenuCommandHandlers::shared().setHandler(QStringLiteral("Reconcile"), {});
            // Another host may have been set in the meantime; the host is cleared only if it is
            // still this one.
            if (GetReconHost() == &host())
                SetReconHost(nullptr);
        });
    return true;
}();

} // namespace

/*
 * Shows the online-banking fields of one edit buffer and writes the chosen download method back to
 * it. build() picks one of two forms from the BID: an editable one, or one that only tells how to
 * enable banking and has a single OK button. editOnlineAccountInfo() runs the dialog, and the
 * buttons end it through save() or cancel(). save() touches the buffer alone: it asks before
 * giving up pending downloads, notes in dropDownloadsBID the BID to delete them under, and clears
 * fiBID when the method is off. The buffer is held by reference, so it must outlive the dialog.
 */
#include "banking/ui/EditOnlineAccountInfoWindow.h"

#include "banking/FidirModel.h"
#include "banking/PendingDownloads.h"
#include "banking/TFDownloadSession.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "lists/kinds/EdListAccnt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace banking {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// A BID names an institution when it is a number other than 0.
bool namesInstitution(const QString& bid) {
    // Text that is no number gives 0 and clears ok, so "abc" fails just as "0" does, while " 3000
    // " passes once trimmed. ok is tested last because toLongLong() sets it.
    bool ok = false;
    return !bid.isEmpty() && bid.trimmed().toLongLong(&ok) != 0 && ok;
}

QLabel* valueLabel(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

EditOnlineAccountInfoWindowController::EditOnlineAccountInfoWindowController(AEdit& edit, QWidget* parent)
    : QDialog(parent), m_edit(edit), m_connection(DLTConnection::newDLTConnection()) {
    setObjectName(QStringLiteral("EditOnlineAccountInfo"));
    setWindowTitle(loc("Online Banking"));
    setModal(true);
    build();
}

EditOnlineAccountInfoWindowController::~EditOnlineAccountInfoWindowController() = default;

void EditOnlineAccountInfoWindowController::build() {
    auto* layout = new QVBoxLayout(this);
    m_help = new QLabel(loc("HowToEnableBanking"));
    m_help->setObjectName(QStringLiteral("help"));
    m_help->setWordWrap(true);
    m_help->setMinimumWidth(360);
    layout->addWidget(m_help);

    auto* fields = new QFormLayout;
    m_institution = valueLabel(QStringLiteral("institution"));
    m_number = valueLabel(QStringLiteral("accountNumber"));
    m_routing = valueLabel(QStringLiteral("routingNumber"));
    m_type = valueLabel(QStringLiteral("accountType"));
    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("downloadMethod"));
    // The items stand for the methods 0, 1 and 2.
    m_method->addItems({loc("Off"), loc("Web Connect"), loc("Direct Connect")});
    fields->addRow(loc("Financial institution:"), m_institution);
    fields->addRow(loc("Account number:"), m_number);
    fields->addRow(loc("Routing number:"), m_routing);
    fields->addRow(loc("Account type:"), m_type);
    fields->addRow(loc("Download:"), m_method);
    // The labels and the menu were made without a parent; joining the dialog's layout makes them
    // its children, so they are deleted with it.
    layout->addLayout(fields);

    auto* buttons = new QDialogButtonBox;
    m_save = buttons->addButton(loc("Save"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(loc("Cancel"), QDialogButtonBox::RejectRole);
    m_save->setDefault(true);
    layout->addWidget(buttons);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });

    const QString bid = m_edit.fiBID;
    m_informsOnly = !namesInstitution(bid);
    if (m_informsOnly) {
        // Hiding a field does not hide its row label, so both are hidden. The routing number and
        // the disabled menu stay in view.
        for (QWidget* w : {static_cast<QWidget*>(m_institution), static_cast<QWidget*>(m_number),
                           static_cast<QWidget*>(m_type)}) {
            w->hide();
            if (QWidget* label = fields->labelForField(w))
                label->hide();
        }
        m_routing->setText(m_edit.fiRoutingNumber);
        m_method->setEnabled(false);
        // The renamed button still runs save(), where a null BID ends as a cancel.
        m_save->setText(loc("OK"));
        m_cancel->hide();
        return;
    }
    m_help->hide();
    m_number->setText(m_edit.fiAccountNumber);
    m_routing->setText(m_edit.fiRoutingNumber);
    if (m_edit.fiDownloadMethod != 0)
        m_type->setText(m_edit.fiAccountType);
    m_institution->setText(FidirModel::sharedInstance().nameForBankNum(bid.trimmed()));
    // A stored method above the last item is brought back into range: 5 would select item 2.
    const int method = std::clamp(int(m_edit.fiDownloadMethod), 0, 2);
    m_method->setCurrentIndex(method);
    // Only the current method or none: the item of the other method is disabled.
    if (auto* items = qobject_cast<QStandardItemModel*>(m_method->model())) {
        if (method == 2)
            items->item(1)->setEnabled(false);
        else if (method == 1)
            items->item(2)->setEnabled(false);
    }
}

void EditOnlineAccountInfoWindowController::editOnlineAccountInfo() {
    m_edit.onlineInfoShown = true;
    exec();
    // Escape ends the dialog through reject() without passing cancel(), so the flag is cleared
    // here as well.
    m_edit.onlineInfoShown = false;
}

void EditOnlineAccountInfoWindowController::save() {
    m_edit.onlineInfoShown = false;
    if (m_edit.fiBID.isNull()) {
        cancel();
        return;
    }
    const int method = m_method->currentIndex() < 0 ? 0 : m_method->currentIndex();
    bool dropPending = false;
    // Only switching off an account that was set up can cost the user rows, so keeping the method
    // asks nothing.
    if (method == 0 && !m_informsOnly && m_connection) {
        const std::optional<bool> pending =
            HasPendingDownloads(*m_connection, m_edit.fiBID, m_edit.fiAccountNumber, m_edit.fiAccountType);
        if (!pending)
            DebugPrint(QStringLiteral("The pending downloaded transactions could not be read.\n"));
        if (pending.value_or(false)) {
            AlertRequest ask;
            ask.kind = 2;
            ask.message = loc("Disabling an account will delete pending transactions");
            ask.informativeText = loc("Disabling banking will delete any pending transactions.");
            ask.hasInformativeText = true;
            ask.buttons = {loc("OK"), loc("Cancel")};
            ask.defaultButton = 1;
            ask.escapeButton = 2;
            ask.sheetParent = this;
            // Buttons count from 1, so anything but OK leaves the BID and the method in the buffer
            // as they were.
            if (TFAlertPresenter().present(ask).button != 1) {
                cancel();
                return;
            }
            dropPending = true;
        }
    }
    // The pending downloads are deleted when the account is saved, under the BID they were stored with.
    m_edit.dropDownloadsBID = dropPending ? m_edit.fiBID : QString();
    // This must follow the copy into dropDownloadsBID. Switching off BID 3000 with rows pending
    // leaves dropDownloadsBID at 3000 and fiBID null, and the window opened again on that buffer
    // only informs.
    if (method == 0)
        m_edit.fiBID = QString();
    m_edit.fiDownloadMethod = method;
    accept();
}

void EditOnlineAccountInfoWindowController::cancel() {
    m_edit.onlineInfoShown = false;
    reject();
}

} // namespace banking

/*
 * Lets the user pair the accounts found in a statement file with accounts in the books.
 * doAssociation() makes a row for each statement not yet associated, and refresh() redraws the
 * table from m_rows, which holds the real state; the widgets only mirror it. A choice in a row's
 * menu goes through picked() into that row's pick and then back through refresh(), so the other
 * menus and the Continue button follow. Choosing "New..." parks the row in m_activeEditRow until
 * the new-account notification fills it. Continue stores the pairs and Cancel drops them, and both
 * then hand control back to the downloaded-transactions window.
 */
#include "banking/ui/MatchWindowController.h"

#include "banking/AccountPairing.h"
#include "banking/FidirModel.h"
#include "banking/OFXRootController.h"
#include "banking/TFDownloadSession.h"
#include "banking/ui/DLTWindowController.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace banking {

namespace {

enum Column { kSelectedColumn, kNumberColumn, kTypeColumn, kAccountColumn, kColumns };

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

// Display form of a type: "CHECKING" becomes "Checking". doContinueButton() turns it back to upper
// case before storing it.
QString capitalized(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1).toLower();
}

// Rows of one group compete for the same accounts in loadPopupMenu(). Checking, savings and money
// market rows share a group, and any other type forms its own.
QString groupOf(const QString& type) {
    for (const char* bank : {"Checking", "Savings", "MONEYMRKT"})
        if (type.compare(QLatin1String(bank), Qt::CaseInsensitive) == 0)
            return QStringLiteral("CHECKING");
    return capitalized(type);
}

} // namespace

MatchWindowController::MatchWindowController(DLTWindowController& window)
    : QDialog(nullptr), m_window(window) {
    setObjectName(QStringLiteral("MatchWindow"));
    setWindowTitle(loc("Associate Accounts"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    m_instructions = new QLabel(this);
    m_instructions->setObjectName(QStringLiteral("accountInstructions"));
    m_instructions->setWordWrap(true);
    layout->addWidget(m_instructions);
    m_table = new QTableWidget(0, kColumns, this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setHorizontalHeaderLabels(
        {QString(), loc("Account Number"), loc("Account Type"), loc("Tallyfold Account")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(kAccountColumn, QHeaderView::Stretch);
    m_table->setColumnWidth(kSelectedColumn, 28);
    m_table->setColumnWidth(kNumberColumn, 130);
    m_table->setColumnWidth(kTypeColumn, 110);
    layout->addWidget(m_table, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    m_cancel = new QPushButton(loc("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_continue = new QPushButton(loc("Continue"), this);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    m_continue->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_continue);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { doCancelButton(); });
    connect(m_continue, &QPushButton::clicked, this, [this] { doContinueButton(); });
    resize(620, 260);
    // Answers the "New..." choice. A notice that arrives while the dialog is hidden or no row is
    // waiting is ignored, and the waiting row is reset first so that one notice fills one row at
    // most.
    m_newAccount =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_NEWACCOUNTCREATED, [this](const TFNotice& n) {
            if (!isVisible() || m_activeEditRow < 0)
                return;
            const int row = m_activeEditRow;
            m_activeEditRow = -1;
            intptr_t account = 0, unused = 0;
            GetNotifyParms(n, &account, &unused);
            selectAccount(int16_t(account), row);
            raise();
        });
}

// The observer's lambda holds this object, so it must not stay registered after the object is
// gone.
MatchWindowController::~MatchWindowController() {
    NotificationCenter::defaultCenter().removeObserver(m_newAccount);
}

QComboBox* MatchWindowController::popupForRow(int row) const {
    return qobject_cast<QComboBox*>(m_table->cellWidget(row, kAccountColumn));
}

// Starts over for the current reader and ends in one of three ways: the dialog opens when some
// account still needs a partner, the import goes straight on when all of them have one, and
// nothing happens without a reader or statements.
void MatchWindowController::doAssociation() {
    emptyTable();
    if (!m_reader)
        return;
    for (int i = 0; i < m_reader->statementCount(); ++i) {
        if (AccountPairing::isAccountAssociated(m_reader->accountID(i), m_reader->bid(),
                                                m_reader->acctType(i)))
            continue;
        const QString type = capitalized(m_reader->acctType(i));
        m_rows.push_back({m_reader->accountID(i), type, groupOf(type), QString()});
    }
    if (m_rows.empty()) {
        // Every statement already has its account, so the window is told to go on with the first
        // one's.
        if (m_reader->statementCount() > 0)
            m_window.tfoFileImported(m_reader->tfAccountName(0));
        return;
    }
    refresh();
    show();
    raise();
}

void MatchWindowController::refresh() {
    // An institution outside the directory goes by the name its file gives.
    QString institution = FidirModel::sharedInstance().nameForBankNum(m_reader ? m_reader->bid() : QString());
    if (institution.isEmpty() && m_reader)
        institution = m_reader->org().trimmed();
    if (institution.isEmpty())
        institution = loc("your financial institution");
    m_instructions->setText(
        loc("The data file you are importing contains transactions for follow accounts at %@")
            .replace(QLatin1String("%@"), institution));
    // While this is set, picked() ignores the menus, so filling them cannot count as a user's
    // choice.
    m_filling = true;
    m_table->setRowCount(int(m_rows.size()));
    for (int row = 0; row < int(m_rows.size()); ++row) {
        const Row& r = m_rows[size_t(row)];
        auto* mark = new QTableWidgetItem();
        if (!r.pick.isEmpty())
            mark->setIcon(QIcon(QStringLiteral(":/bundle/OLB_Checkmark.png")));
        m_table->setItem(row, kSelectedColumn, mark);
        m_table->setItem(row, kNumberColumn, new QTableWidgetItem(r.accountNumber));
        m_table->setItem(row, kTypeColumn, new QTableWidgetItem(r.accountType));
        // An existing menu is kept and only refilled, because refresh() also runs from inside that
        // menu's own signal, through picked(). The captured row number stays right since rows are
        // never reordered, only dropped together by emptyTable().
        if (!popupForRow(row)) {
            auto* popup = new QComboBox(m_table);
            popup->setObjectName(QStringLiteral("accountPopup%1").arg(row));
            popup->setModel(new QStandardItemModel(popup));
            connect(popup, qOverload<int>(&QComboBox::activated), this,
                    [this, row](int index) { picked(row, index); });
            m_table->setCellWidget(row, kAccountColumn, popup);
        }
        loadPopupMenu(row);
    }
    m_filling = false;
    updateUI();
}

void MatchWindowController::loadPopupMenu(int row) {
    QComboBox* popup = popupForRow(row);
    auto* items = popup ? qobject_cast<QStandardItemModel*>(popup->model()) : nullptr;
    if (!items)
        return;
    const Row& r = m_rows[size_t(row)];
    // refresh() holds the flag across all rows, so the earlier value is put back instead of false.
    const bool was = m_filling;
    m_filling = true;
    items->clear();
    items->appendRow(new QStandardItem(loc("Select an Account")));
    QStringList names =
        AccountPairing::tfUnassociatedAccountsArray(AccountPairing::expectedAccountType(r.accountType));
    names.sort();
    // An account another row of the same group picked is offered to that row only.
    for (const QString& name : names) {
        auto* item = new QStandardItem(name);
        // With a Checking row and a Savings row, both in group CHECKING, an account named House
        // picked in the first is greyed out in the second. The row's own pick is skipped, so it
        // stays selectable there.
        for (size_t other = 0; other < m_rows.size(); ++other)
            if (int(other) != row && m_rows[other].pick == name &&
                m_rows[other].accountGroup.compare(r.accountGroup, Qt::CaseInsensitive) == 0)
                item->setEnabled(false);
        items->appendRow(item);
    }
    popup->insertSeparator(popup->count());
    items->appendRow(new QStandardItem(loc("New...")));
    // Index 0 is "Select an Account", shown for a row without a pick and for a pick the list does
    // not hold.
    const int at = r.pick.isEmpty() ? 0 : popup->findText(r.pick);
    popup->setCurrentIndex(at < 0 ? 0 : at);
    m_filling = was;
}

void MatchWindowController::picked(int row, int index) {
    if (m_filling || row < 0 || row >= int(m_rows.size()))
        return;
    const QString title = popupForRow(row)->itemText(index);
    if (title == loc("New...")) {
        // The old pick is given up and the row noted before the account is created, so the
        // observer knows which row to fill whenever the notice comes. If no account results, the
        // row just stays without a pick.
        m_rows[size_t(row)].pick.clear();
        m_activeEditRow = row;
        BankingSignupServices::setAccountTypeToCreate(m_rows[size_t(row)].accountType);
        refresh();
        BankingSignupServices::createNewTFAccount(this);
        return;
    }
    m_rows[size_t(row)].pick = title == loc("Select an Account") ? QString() : title;
    refresh();
}

// Puts a newly created account into the waiting row. The user may have created one of another
// type, so it is taken only when its type fits the row and it is still unassociated; otherwise the
// row is left as it was.
void MatchWindowController::selectAccount(int16_t account, int row) {
    if (row < 0 || row >= int(m_rows.size()))
        return;
    Accnt a;
    const auto connection = DLTConnection::newDLTConnection();
    const store::ObjectPtr object =
        connection ? store::TFCoreDataAccessHelper::moForTableID(cAccountsTableID, account,
                                                                 *connection->managedObjectContext())
                   : nullptr;
    if (!object)
        return;
    Entity2Object(*object, a);
    const int16_t wanted = AccountPairing::expectedAccountType(m_rows[size_t(row)].accountType);
    if (a.type != wanted || !AccountPairing::tfUnassociatedAccountsArray(wanted).contains(a.name))
        return;
    m_rows[size_t(row)].pick = a.name;
    refresh();
}

// One pick is enough to continue; the remaining rows may stay open.
void MatchWindowController::updateUI() {
    bool any = false;
    for (const Row& r : m_rows)
        any = any || !r.pick.isEmpty();
    m_continue->setEnabled(any);
}

// Rows without a pick are passed over and get no association. m_reader can be used unchecked
// because rows are made only by doAssociation(), after its own check.
void MatchWindowController::doContinueButton() {
    QString first;
    for (const Row& r : m_rows) {
        if (r.pick.isEmpty())
            continue;
        AccountPairing::associateAccountByName(r.pick, r.accountNumber, r.accountType.toUpper(),
                                               m_reader->bid(), 1, 0);
        if (first.isEmpty())
            first = r.pick;
    }
    // This dialog is application modal, so it leaves the screen before the window carries on. The
    // name in first is a copy and outlives the emptied rows.
    hide();
    emptyTable();
    m_window.tfoFileImported(first);
}

void MatchWindowController::doCancelButton() {
    hide();
    emptyTable();
    m_window.cancelStatementFile();
}

// Dropping the table rows also deletes their menus, and resetting the waiting row makes a late
// new-account notice harmless.
void MatchWindowController::emptyTable() {
    m_rows.clear();
    m_activeEditRow = -1;
    m_table->setRowCount(0);
}

} // namespace banking

/*
 * Turns stored downloads into rows, ties them to register transactions and writes the outcome
 * back. Loading fills the table, runs the matcher over it, then applies renaming rules and
 * accounts; the selection is read through the sorted proxy, so arranged indexes differ from
 * positions in the table. Rows are shared between the table and m_matched, which lets a matched
 * row leave the table and still be moved to the register later. Methods that alter a tie open a
 * Change, update row, register header and stored download, and finish with change.end(true). While
 * m_inMatching is set, register notices and further matching passes are turned away.
 */
#include "banking/DLTModel.h"

#include "banking/DLTModelChange.h"

#include "banking/FidirModel.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateText.h"
#include "forms/ListObj.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "records/FieldTable.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/SettingsRecords.h"
#include "records/TransactionRecords.h"
#include "registers/RegEdit.h"
#include "registers/RegObj.h"
#include "registers/RegWindows.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransType.h"

#include <QDate>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace banking {

namespace {

// Read from the settings at each call, so a changed setting takes effect the next time a matcher
// is created or deleted.
bool showMatched() {
    return UserDefaults::standardUserDefaults()
        .objectForKey(QStringLiteral("showMatchedInDLTWindow"))
        .toBool();
}

// Today as a posted day is: midnight UTC of the computer's local date.
QDateTime todayStart() {
    // The local date is taken first and only then labelled UTC. At 23:30 on the 4th in a zone
    // behind UTC, the UTC date is already the 5th, but the result is midnight UTC of the 4th,
    // which compares properly with posted days.
    return QDateTime(AppServices::now().date(), QTime(0, 0), QTimeZone::utc());
}

store::Decimal decimalOf(const BalType& amount) {
    return RecordEntity::StoreDecimalOf(amount);
}

} // namespace

// ---- The rows as a table ----

int DLTRowsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DLTRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// Display and edit roles differ on purpose: the proxy sorts by the edit role, so dates and amounts
// return raw values there and formatted text for display. An index past the last row gives an
// empty value.
QVariant DLTRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const DLTTransaction& row = *m_rows[size_t(index.row())];
    // The pointer is the same for every column and does not own the row; it stays good only while
    // the table or another holder keeps the shared pointer.
    if (role == kRowRole)
        return QVariant::fromValue(static_cast<void*>(m_rows[size_t(index.row())].get()));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case kMatchColumn:
        return row.matchImageName();
    case kDateColumn:
        // Shown as a day in the program's own date form, as beside it in the register; sorted by the
        // instant.
        if (role == Qt::DisplayRole)
            return DateToNSString(row.datePosted.date());
        return row.datePosted;
    case kNumberColumn:
        return row.getCheckNumber();
    case kPayeeColumn:
        // A row without a renamed payee falls back to the bank's own text, so the cell follows a
        // rule being given or taken away.
        return row.payeeAliasName.isEmpty() ? row.name : row.payeeAliasName;
    case kAccountColumn:
        return row.accountName;
    case kPaymentColumn:
    case kDepositColumn: {
        // Each getter yields a value or nothing, and nothing leaves the cell blank instead of
        // showing 0.00. The C locale keeps the shown text the same on all computers: 1234.5
        // becomes "1234.50", with no grouping.
        const auto amount = index.column() == kPaymentColumn ? row.getPayment() : row.getDeposit();
        if (!amount)
            return {};
        // Shown with two places; sorted by value.
        if (role == Qt::DisplayRole)
            return QLocale::c().toString(amount->toDouble(), 'f', 2);
        return amount->toDouble();
    }
    default:
        return {};
    }
}

QVariant DLTRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case kMatchColumn:
        return QString();
    case kDateColumn:
        return QStringLiteral("Date");
    case kNumberColumn:
        return m_number;
    case kPayeeColumn:
        return QStringLiteral("Payee");
    case kAccountColumn:
        return QStringLiteral("Account");
    case kPaymentColumn:
        return m_payment;
    case kDepositColumn:
        return m_deposit;
    default:
        return {};
    }
}

// Only the payee and account cells get the editable flag. An edit is carried out by
// DLTModel::replaceObjectAtIndex, which takes the arranged index and not the table's own.
Qt::ItemFlags DLTRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && (index.column() == kPayeeColumn || index.column() == kAccountColumn))
        f |= Qt::ItemIsEditable;
    return f;
}

void DLTRowsModel::setColumnTitles(const QString& payment, const QString& deposit, const QString& number) {
    m_payment = payment;
    m_deposit = deposit;
    m_number = number;
    // Views keep showing the old titles until they are told that the header changed.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

// A model reset makes the proxy rebuild and the selection model drop its indexes, so no selection
// survives a load; callers select again afterwards.
void DLTRowsModel::setRows(std::vector<DLTRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Rows are found by identity, and those not in the table are skipped. Each removal is announced by
// itself because the rows need not be adjacent, and positions shift after each erase. Pass a
// separate vector, never rows() itself: erasing would invalidate the loop over it.
void DLTRowsModel::removeRows(const std::vector<DLTRow>& rows) {
    for (const DLTRow& row : rows) {
        const auto at = std::find(m_rows.begin(), m_rows.end(), row);
        if (at == m_rows.end())
            continue;
        const int i = int(at - m_rows.begin());
        beginRemoveRows(QModelIndex(), i, i);
        m_rows.erase(at);
        endRemoveRows();
    }
}

// Announces the whole line of cells, since a change of tie may alter the image, payee and account
// together. A row no longer in the table is passed over.
void DLTRowsModel::announce(const DLTTransaction* row) {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row) {
            Q_EMIT dataChanged(index(int(i), 0), index(int(i), kColumnCount - 1));
            return;
        }
}

// ---- Set-up, counts and selection ----

DLTModel::DLTModel() : m_selection(&m_arranged) {
    m_arranged.setSourceModel(&m_table);
    // Sorting by the edit role compares amounts as numbers; as display text, "10.00" would come
    // before "9.00".
    m_arranged.setSortRole(Qt::EditRole);
    checkForDefaultRules();
}

DLTModel::~DLTModel() {
    // Disconnected first, so the observer cannot be called while the members are being torn down.
    removeSelectionObserver();
}

QString DLTModel::getCurrentBankName() const {
    return m_currentBankID.isEmpty() ? QString()
                                     : FidirModel::sharedInstance().nameForBankNum(m_currentBankID);
}

QUrl DLTModel::getCurrentBankLogin() const {
    return m_currentBankID.isEmpty() ? QUrl()
                                     : FidirModel::sharedInstance().loginURLForBankNum(m_currentBankID);
}

// Counts matched rows still in the table, unlike getNumMatchedDelta, which counts m_matched. With
// 10 rows loaded, 4 of them matched and then hidden, this gives 0 and the other gives 4.
int DLTModel::countMatches() const {
    return int(std::count_if(displayListArray().begin(), displayListArray().end(),
                             [](const DLTRow& r) { return r->matchStatus == kDLTMatched; }));
}

// Takes an arranged index and clamps it: with 5 rows, 9 selects row 4 and -1 selects row 0. The
// row becomes both current and the only one selected, and the change of current row is what
// reaches the observer.
void DLTModel::setSelectedIndex(int index) {
    const int count = m_arranged.rowCount();
    if (count == 0) {
        m_selection.clearSelection();
        return;
    }
    const QModelIndex at = m_arranged.index(std::clamp(index, 0, count - 1), 0);
    m_selection.setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int DLTModel::getSelectionIndex() const {
    const QModelIndexList rows = m_selection.selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// Sorted because the selection model promises no order; getSelectionIndex takes the first one it
// reports, which need not be the topmost.
std::vector<int> DLTModel::getSelectionIndexes() const {
    std::vector<int> out;
    for (const QModelIndex& i : m_selection.selectedRows())
        out.push_back(i.row());
    std::sort(out.begin(), out.end());
    return out;
}

void DLTModel::selectFirst() {
    if (m_arranged.rowCount() > 0)
        setSelectedIndex(0);
}

// Goes to the next row, or to the previous one from the last. With 3 rows, 1 goes to 2 and 2 goes
// back to 1; with nothing selected, -1 + 1 selects row 0. A single selected row stays where it is.
void DLTModel::moveSelection() {
    const int at = getSelectionIndex();
    if (at + 1 < m_arranged.rowCount())
        setSelectedIndex(at + 1);
    else if (at > 0)
        setSelectedIndex(at - 1);
}

// Goes through the proxy to turn an arranged index into its row. An index out of range, including
// the -1 of an empty selection, gives null, so callers can pass getSelectionIndex() unchecked.
DLTTransaction* DLTModel::getTransactionFromSortedIndex(int index) const {
    if (index < 0 || index >= m_arranged.rowCount())
        return nullptr;
    return static_cast<DLTTransaction*>(
        m_arranged.data(m_arranged.index(index, 0), DLTRowsModel::kRowRole).value<void*>());
}

DLTTransaction* DLTModel::getCurrentlySelectedTransaction() const {
    return getTransactionFromSortedIndex(getSelectionIndex());
}

void DLTModel::addSelectionObserver(std::function<void(int now, int was)> observer) {
    removeSelectionObserver();
    m_selectionObserver =
        QObject::connect(&m_selection, &QItemSelectionModel::currentRowChanged,
                         [observer = std::move(observer)](const QModelIndex& now, const QModelIndex& was) {
                             observer(now.isValid() ? now.row() : -1, was.isValid() ? was.row() : -1);
                         });
}

void DLTModel::removeSelectionObserver() {
    if (m_selectionObserver)
        QObject::disconnect(m_selectionObserver);
    m_selectionObserver = {};
}

// Returns shared pointers gathered up front, so callers may remove rows or change their order
// while working through the list.
std::vector<DLTRow> DLTModel::selectedRows() const {
    std::vector<DLTRow> out;
    for (int i : getSelectionIndexes())
        if (DLTRow row = rowPtr(getTransactionFromSortedIndex(i)))
            out.push_back(row);
    return out;
}

// Finds the shared pointer behind a plain one. Null comes back when the row is not in the table,
// which joinMatched then ignores.
DLTRow DLTModel::rowPtr(const DLTTransaction* row) const {
    for (const DLTRow& r : displayListArray())
        if (r.get() == row)
            return r;
    return nullptr;
}

void DLTModel::rearrange() {
    m_arranged.invalidate();
}

// Announces only a real change of status. A caller that alters other shown fields while the status
// stays the same has to announce the row itself.
void DLTModel::setStatus(DLTTransaction& row, int32_t status) {
    if (row.matchStatus == status)
        return;
    row.matchStatus = status;
    m_table.announce(&row);
}

bool DLTModel::isMatchedRow(const DLTTransaction* row) const {
    return std::any_of(m_matched.begin(), m_matched.end(), [&](const DLTRow& r) { return r.get() == row; });
}

// Keeps m_matched free of nulls and duplicates, since moving to the register handles each entry
// once and getNumMatchedDelta is its size.
void DLTModel::joinMatched(const DLTRow& row) {
    if (row && !isMatchedRow(row.get()))
        m_matched.push_back(row);
}

void DLTModel::leaveMatched(const DLTTransaction* row) {
    m_matched.erase(
        std::remove_if(m_matched.begin(), m_matched.end(), [&](const DLTRow& r) { return r.get() == row; }),
        m_matched.end());
}

// ---- Loading and matching ----

void DLTModel::loadUnacceptedTransactions(bool keepMatched, store::TFCoreDataAccess& connection) {
    // The two combo lists are set before the account check, so they are filled even when no
    // downloaded account is chosen yet. In that case the rows already held stay as they are.
    m_accountCombo.setEdList(gpAccntList(), 0, 13);
    m_namesCombo.setEdList(gpNameList(), 0);
    m_namesCombo.setDefaultNewNameType(2);
    if (m_currentAccountNum.isEmpty() || m_currentAccountType.isEmpty() || m_currentBankID.isEmpty())
        return;
    m_deltaTotal = 0;
    m_matched.clear();
    std::vector<DLTRow> rows;
    store::Context& context = *connection.managedObjectContext();
    store::Error error;
    const auto stored = context.fetch(
        store::FetchRequest(
            cOlbTransactionsTableID,
            store::Predicate::format(QStringLiteral("accepted != YES AND deleted != YES AND fiBID == %@ "
                                                    "AND fiAccountNumber == %@ AND fiAccountType == %@"),
                                     {m_currentBankID, m_currentAccountNum, m_currentAccountType})),
        &error);
    // A failed read is only logged; the load goes on with whatever the fetch returned.
    if (error.isSet())
        DebugPrint(
            QStringLiteral("The downloaded transactions could not be read: %1\n").arg(error.description()));
    rows.reserve(stored.size());
    for (const store::ObjectPtr& download : stored) {
        rows.push_back(std::make_shared<DLTTransaction>(DLTTransaction::fromOLBMO(download, connection)));
        ++m_deltaTotal;
    }
    // The rows must be in the table before matching starts, because the new matcher takes its
    // search cutoff from the oldest row shown.
    m_table.setRows(std::move(rows));
    // A fresh matcher: the sets of an earlier one are not kept here.
    m_matcher.reset();
    assignMatchValuesToTransactionsUsingConnection(connection);
    // Hides matched rows from the table only: they remain in m_matched, and their stored downloads
    // are not touched.
    if (!keepMatched)
        removeMatchedTransactions();
    m_rulesCreated = autoMagicallyCreateAliases(connection);
    Change change(*this, connection);
    assignPayeeAliases(connection, false);
    typefillAccounts(connection);
    change.end(true);
    rearrange();
}

// Set up from the shown account and the rows now in the table, so a matcher made earlier does not
// follow a change of either. Does nothing during a matching pass, which would otherwise lose the
// matcher it is using.
void DLTModel::createMatcher(store::TFCoreDataAccess& connection) {
    if (m_inMatching)
        return;
    m_matcher = std::make_unique<TransactionMatcher>();
    m_matcher->setBankID(m_currentBankID);
    m_matcher->setBankAcctNum(m_currentAccountNum);
    m_matcher->setBankAcctType(m_currentAccountType);
    m_matcher->setEarliestSearch(getMatchCutoffDate());
    m_matcher->reloadSearchList(connection);
    // With matched rows hidden, the table no longer holds the rows that claimed certain register
    // transactions, so the sets saved earlier are handed on. With matched rows shown, the pass
    // works those claims out again.
    if (!showMatched()) {
        if (m_cachedMatches)
            m_matcher->setAlreadyMatchedTrans(*m_cachedMatches);
        if (m_cachedMatchedTXIDs)
            m_matcher->setAlreadyMatchedTXIDs(*m_cachedMatchedTXIDs);
    }
}

void DLTModel::createMatcherIfNoMatcher(store::TFCoreDataAccess& connection) {
    if (!m_matcher)
        createMatcher(connection);
}

// Saves the claimed transactions and download identities before the matcher goes, for
// createMatcher to hand to the next one.
void DLTModel::deleteMatcher() {
    if (m_matcher && !showMatched()) {
        m_cachedMatches = m_matcher->alreadyMatchedTrans();
        m_cachedMatchedTXIDs = m_matcher->alreadyMatchedTXIDs();
    }
    m_matcher.reset();
}

// Starts from today, so an empty table, or one with only later dates, gives today. Rows without a
// valid date are skipped.
QDateTime DLTModel::getEarliestDateInTransactions() const {
    QDateTime earliest = todayStart();
    for (const DLTRow& row : displayListArray())
        if (row->datePosted.isValid() && row->datePosted < earliest)
            earliest = row->datePosted;
    return earliest;
}

QDateTime DLTModel::getMatchCutoffDate() const {
    // Leaves room for transactions entered well before the bank posted them: an oldest row posted
    // 10 days ago gives a cutoff 70 days ago.
    return getEarliestDateInTransactions().addDays(-60);
}

// Works in two passes: rows tied by hand first, so that the matcher knows their transactions are
// taken, then the matcher's own proposals for the rest. m_matched is built afresh from the rows in
// the table, so rows hidden earlier do not stay in it.
void DLTModel::assignMatchValuesToTransactionsUsingConnection(store::TFCoreDataAccess& connection) {
    if (displayListArray().empty() || m_inMatching)
        return;
    // Must come before m_inMatching is set, because createMatcher returns at once while the flag
    // is on.
    createMatcherIfNoMatcher(connection);
    if (!m_matcher)
        return;
    // Cleared only on the last line of the method. A return added in between would leave it set
    // and block later matching and register updates.
    m_inMatching = true;
    m_matched.clear();
    Change change(*this, connection);
    // Rows tied by hand are matched again without asking the matcher.
    for (const DLTRow& row : displayListArray()) {
        if (row->forcedMatchRecNum == 0)
            continue;
        row->masterRecNum = row->forcedMatchRecNum;
        // The register transaction may refuse the tie; the row is then left to the second pass
        // like an untied one.
        if (!row->setMasterRecordMatchFlags(true, false, connection)) {
            setStatus(*row, kDLTNotMatched);
            continue;
        }
        setStatus(*row, kDLTMatched);
        takeMatchedAccount(*row, connection);
        m_matcher->addMatchedObject(*row);
        joinMatched(row);
    }
    for (const DLTRow& row : displayListArray()) {
        const bool matches = m_matcher->fullMatch(*row);
        if (!matches || isMatchedRow(row.get())) {
            if (row->matchStatus != kDLTMatched) {
                setStatus(*row, kDLTNotMatched);
                // The flags are taken off while masterRecNum still names the register transaction;
                // zeroing the number first would lose which one to change.
                row->setMasterRecordMatchFlags(false, false, connection);
                row->currentTarg = 0;
                row->masterRecNum = 0;
            }
            continue;
        }
        if (!row->setMasterRecordMatchFlags(true, false, connection)) {
            // The register transaction cannot take the row's identity: the row stays unmatched.
            setStatus(*row, kDLTNotMatched);
            row->currentTarg = 0;
            row->masterRecNum = 0;
            continue;
        }
        setStatus(*row, kDLTMatched);
        takeMatchedAccount(*row, connection);
        joinMatched(row);
    }
    change.end(true);
    rearrange();
    m_inMatching = false;
}

// ---- Matching by hand ----

int DLTModel::matchTXWithReg(const DLTTransaction& row, const TEditType& edit) const {
    const TransType& t = *edit.newT;
    const auto lineAmount = [&](int i) {
        return i < t.NumTargs() ? std::optional<store::Decimal>(decimalOf(t.targs[size_t(i)].amount))
                                : std::nullopt;
    };
    if (lineAmount(0) != std::optional<store::Decimal>(row.amount) &&
        lineAmount(1) != std::optional<store::Decimal>(row.amount))
        return 1;
    // The register's number passes through a scratch row, so both sides are read by the same
    // getter.
    DLTTransaction first;
    if (t.NumTargs() > 0)
        first.setCheckNumber(t.targs[0].document);
    if (first.getCheckNumber().isEmpty() && row.getCheckNumber().isEmpty())
        return 0;
    // Check numbers do not count on a credit card. The plain comparison works because
    // setCurrentAccountType stores the type in capitals.
    if (m_currentAccountType == QLatin1String("CREDITCARD"))
        return 0;
    // Compared as numbers, so "0012" equals "12". Text that is not a number converts to 0, and so
    // equals an empty number.
    if (first.getCheckNumber().toLongLong() == row.getCheckNumber().toLongLong())
        return 0;
    // Differing numbers block only a payment; a deposit still matches.
    return row.getDeposit() ? 0 : 2;
}

int DLTModel::forceMatchTransaction(int16_t account, store::TFCoreDataAccess& connection) {
    RegObj* reg = RegGetRegObjForAccount(account);
    TEditType* edit = reg ? RegObjGetTEdit(reg) : nullptr;
    if (!edit)
        return 4;
    return forceMatchTransactionWithEdit(*edit, connection);
}

int DLTModel::forceMatchTransactionWithEdit(const TEditType& edit, store::TFCoreDataAccess& connection) {
    DLTTransaction* selected = getCurrentlySelectedTransaction();
    const DLTRow row = rowPtr(selected);
    // An unsaved transaction has no record number to tie to, so it counts as no transaction.
    if (!row || !edit.newT || edit.newT->readRecNum == 0 || edit.newT->NumTargs() == 0)
        return 4;
    const int verdict = matchTXWithReg(*row, edit);
    if (verdict != 0)
        return verdict;
    Change change(*this, connection);
    // Tying by hand withdraws an earlier rejection. forcedMatchRecNum marks the tie as made by
    // hand, and writeBack stores it with the download.
    row->badMatchRecordNum = 0;
    row->masterRecNum = row->forcedMatchRecNum = edit.newT->readRecNum;
    // The line of the shown account (the receiving side of a transfer is not the first).
    const TransType& t = *edit.newT;
    row->currentTarg = uint32_t(t.targs[0].thisTarg);
    for (int16_t i = 0; i < t.NumTargs(); ++i)
        if (m_companyAccount > 0 && t.targs[size_t(i)].accnt == m_companyAccount) {
            row->currentTarg = uint32_t(t.targs[size_t(i)].thisTarg);
            break;
        }
    if (!row->setMasterRecordMatchFlags(true, false, connection))
        return 4;
    setStatus(*row, kDLTMatched);
    takeMatchedAccount(*row, connection);
    // setStatus is silent when the row was already matched, but its account may have changed, so
    // the cells are announced here.
    m_table.announce(row.get());
    writeBack(*row, connection);
    joinMatched(row);
    change.end(true);
    return 0;
}

void DLTModel::setTransactionMatchingMaster(DLTTransaction& row, uint32_t master, uint32_t line,
                                            store::TFCoreDataAccess& connection) {
    Change change(*this, connection);
    row.badMatchRecordNum = 0;
    row.masterRecNum = row.forcedMatchRecNum = master;
    if (!row.setMasterRecordMatchFlags(true, false, connection))
        return;
    setStatus(row, kDLTMatched);
    takeMatchedAccount(row, connection);
    row.currentTarg = line;
    // A row that is not in the table gives null here and is not added to m_matched.
    joinMatched(rowPtr(&row));
    writeBack(row, connection);
    change.end(true);
}

void DLTModel::setSelectionMatchingMaster(uint32_t master, uint32_t line,
                                          store::TFCoreDataAccess& connection) {
    if (DLTTransaction* row = getCurrentlySelectedTransaction())
        setTransactionMatchingMaster(*row, master, line, connection);
}

// ---- Register changes ----

bool DLTModel::forcematchAnyUsingMaster(uint32_t master, store::TFCoreDataAccess& connection) {
    // Its own writes cause register notices; they are not taken in again meanwhile.
    static bool running = false;
    if (running || m_inMatching)
        return false;
    running = true;
    struct Done {
        ~Done() { running = false; }
    } done;
    for (const DLTRow& row : displayListArray()) {
        if (row->masterRecNum != master || row->matchStatus == kDLTNotMatched)
            continue;
        Change change(*this, connection);
        row->masterRecNum = row->forcedMatchRecNum = master;
        if (row->setMasterRecordMatchFlags(true, false, connection)) {
            setStatus(*row, kDLTMatched);
            takeMatchedAccount(*row, connection);
            writeBack(*row, connection);
            change.end(true);
        }
        // At most one row is renewed, whether or not the flags could be set. The true returned
        // below means that the notice was taken in, not that a row was found.
        break;
    }
    return true;
}

// Releases the first row tied to the transaction; true only if there was one. With saveBadNum the
// number is kept as rejected, so releasing transaction 41 leaves 41 in badMatchRecordNum;
// otherwise an earlier rejection is cleared too.
bool DLTModel::unmatchAnyUsingMaster(uint32_t master, bool saveBadNum, store::TFCoreDataAccess& connection) {
    for (const DLTRow& row : displayListArray()) {
        if (row->masterRecNum != master || row->matchStatus == kDLTNotMatched)
            continue;
        Change change(*this, connection);
        setStatus(*row, kDLTNotMatched);
        row->setMasterRecordMatchFlags(false, false, connection);
        row->masterRecNum = row->forcedMatchRecNum = 0;
        row->badMatchRecordNum = saveBadNum ? master : 0;
        writeBack(*row, connection);
        leaveMatched(row.get());
        change.end(true);
        return true;
    }
    return false;
}

// Called after a register transaction changed, to see whether its row still fits. A negative
// account or a running matching pass is ignored. The matcher is created on demand, since
// deleteMatcher may have dropped it.
bool DLTModel::updateOneTrans(uint32_t master, int32_t account, store::TFCoreDataAccess& connection) {
    if (account < 0 || m_inMatching)
        return false;
    createMatcherIfNoMatcher(connection);
    for (const DLTRow& row : displayListArray()) {
        if (row->masterRecNum != master)
            continue;
        Change change(*this, connection);
        if (m_matcher && m_matcher->stillMatches(*row)) {
            setStatus(*row, kDLTMatched);
            takeMatchedAccount(*row, connection);
            row->setMasterRecordMatchFlags(true, false, connection);
            joinMatched(row);
        } else {
            setStatus(*row, kDLTNotMatched);
            row->setMasterRecordMatchFlags(false, false, connection);
            // The tie goes, but badMatchRecordNum is left alone: an edit that no longer fits is
            // not a rejection by the user, as unmatchTransaction records it.
            row->forcedMatchRecNum = row->currentTarg = row->masterRecNum = 0;
            leaveMatched(row.get());
            writeBack(*row, connection);
        }
        change.end(true);
        return true;
    }
    return false;
}

void DLTModel::unmatchTransaction(store::TFCoreDataAccess& connection) {
    // Copied before any status changes, because an announced change can make the proxy rearrange
    // its rows and shift the selected indexes.
    const std::vector<DLTRow> rows = selectedRows();
    if (rows.empty())
        return;
    Change change(*this, connection);
    for (const DLTRow& row : rows) {
        // The register transaction is rejected for this row and never offered again.
        row->badMatchRecordNum = row->masterRecNum;
        setStatus(*row, kDLTNotMatched);
        row->setMasterRecordMatchFlags(false, true, connection);
        row->masterRecNum = row->forcedMatchRecNum = row->currentTarg = 0;
        writeBack(*row, connection);
        leaveMatched(row.get());
    }
    change.end(true);
}

// ---- Store ----

bool DLTModel::writeBack(const DLTTransaction& row, store::TFCoreDataAccess& connection) {
    return updateOneDBTransaction(row, connection);
}

// Reads the whole stored record, replaces five fields and writes it back, so the others keep their
// values. It does not commit; that is left to the caller's Change.
bool DLTModel::updateOneDBTransaction(const DLTTransaction& row, store::TFCoreDataAccess& connection) {
    store::Context* context = connection.managedObjectContext();
    const store::ObjectPtr stored = context ? row.olbTransForDLTTrans(*context) : nullptr;
    if (!stored)
        return false;
    OLBTransaction record;
    Entity2Object(*stored, record);
    record.badMatchRecNum = int32_t(row.badMatchRecordNum);
    record.matchStatus = row.matchStatus;
    record.payeeAlias = row.payeeAliasID;
    record.account = row.accountID;
    // Only a tie made by hand is stored: 57 becomes "57", and no tie becomes an empty text. A
    // match the matcher found is not kept here as a number.
    record.transNum =
        row.forcedMatchRecNum != 0 ? QString::number(row.forcedMatchRecNum) : QStringLiteral("");
    Object2Entity(record, *stored);
    return true;
}

void DLTModel::markOneMasterMatchedAndRemoved(uint32_t master, const DLTTransaction& row,
                                              store::TFCoreDataAccess& connection) {
    Master header;
    if (master == 0 || !MasterForRecNum(connection, master, header, true))
        return;
    // A header has two identity slots, since a transfer can answer downloads from two accounts.
    // All four fields are compared because a bank's transaction ID is unique only within its
    // account. If they do not all agree, the second slot is marked.
    const bool first = header.fiAccountNumber == row.fiAccountNum &&
                       header.fiAccountType == row.fiAccountType && header.fiBID == row.bankID &&
                       header.fiTID == row.fitid;
    (first ? header.fiTID : header.fiTID2) = kMatchedAndRemoved;
    MasterWrite(connection, master, header);
}

// Works from m_matched and not from the table, so matched rows that were hidden are moved as well;
// removeRows passes over those. With nothing matched it succeeds without opening a Change.
bool DLTModel::moveMatchedToRegisterWithConnection(store::TFCoreDataAccess& connection) {
    if (m_matched.empty())
        return true;
    Change change(*this, connection);
    store::Context& context = *connection.managedObjectContext();
    const std::vector<DLTRow> added = m_matched;
    for (const DLTRow& row : added) {
        // The download is flagged, not erased; the flag keeps it out of the next load.
        if (const store::ObjectPtr stored = row->olbTransForDLTTrans(context))
            stored->setValue(u"deleted", true);
        markOneMasterMatchedAndRemoved(row->masterRecNum, *row, connection);
    }
    m_table.removeRows(added);
    m_matched.clear();
    return change.end(true);
}

// Removes the selected rows whether matched or not. A matched one also gives up its identity in
// the register header; the register transaction itself stays. An empty selection counts as
// success.
bool DLTModel::deleteSelectedTransactionsUsingConnection(store::TFCoreDataAccess& connection) {
    const std::vector<DLTRow> rows = selectedRows();
    if (rows.empty())
        return true;
    Change change(*this, connection);
    store::Context& context = *connection.managedObjectContext();
    for (const DLTRow& row : rows) {
        if (const store::ObjectPtr stored = row->olbTransForDLTTrans(context))
            stored->setValue(u"deleted", true);
        Master header;
        if (row->matchStatus == kDLTMatched && row->masterRecNum != 0 &&
            MasterForRecNum(connection, row->masterRecNum, header, true)) {
            // The identity is freed; the line keeps its cleared state.
            if (header.fiTID == row->fitid)
                header.fiTID = QStringLiteral("");
            else if (header.fiTID2 == row->fitid)
                header.fiTID2 = QStringLiteral("");
            MasterWrite(connection, row->masterRecNum, header);
        }
        leaveMatched(row.get());
    }
    m_table.removeRows(rows);
    return change.end(true);
}

void DLTModel::removeMatchedTransactions() {
    // Saved here whatever the setting says, as the rows that hold these claims are about to leave
    // the table.
    if (m_matcher) {
        m_cachedMatches = m_matcher->alreadyMatchedTrans();
        m_cachedMatchedTXIDs = m_matcher->alreadyMatchedTXIDs();
    }
    // Gathered first, since removing rows while looping over the table's own vector would
    // invalidate the loop.
    std::vector<DLTRow> matched;
    for (const DLTRow& row : displayListArray())
        if (row->matchStatus == kDLTMatched)
            matched.push_back(row);
    DebugPrint(QStringLiteral("Number to remove = %1\n").arg(matched.size()));
    DebugPrint(QStringLiteral("Before removal, count = %1\n").arg(displayListArray().size()));
    m_table.removeRows(matched);
    DebugPrint(QStringLiteral("After removal, count = %1\n").arg(displayListArray().size()));
}

// Changes only the rows in memory; the stored downloads are not written here.
void DLTModel::clearTransactionsUsingAccount(const store::ObjectId& account) {
    for (const DLTRow& row : displayListArray())
        if (row->accountID == account) {
            row->accountID = store::ObjectId();
            row->accountName = QStringLiteral("");
            m_table.announce(row.get());
        }
}

void DLTModel::clearMatchedFlagInReg(RegObj* reg, const std::function<void(bool follow)>& follow) {
    if (!reg)
        return;
    // The two calls of follow must stay paired around the register's work: without the second, the
    // window would no longer follow register changes.
    if (follow)
        follow(false);
    RegObjClearMatchedFlag(reg);
    RegObjRecordCurTx(reg, false);
    if (reg->listObj && reg->curItem >= 0)
        ListSelectItem(*reg->listObj, reg->curItem);
    if (follow)
        follow(true);
}

// Reads the bank's stated balance from the stored statement, not a sum of rows. Either output may
// be null, and both are left untouched when false is returned.
bool DLTModel::getCurrentAccountBalance(store::Decimal* balance, QDateTime* date,
                                        store::TFCoreDataAccess& connection) const {
    if (m_currentBankID.isEmpty() || m_currentAccountNum.isEmpty())
        return false;
    store::FetchRequest request(
        cOlbStatementsTableID,
        store::Predicate::format(
            QStringLiteral("fiBID == %@ AND fiAccountNumber == %@ AND accountType == %@"),
            {m_currentBankID, m_currentAccountNum, m_currentAccountType}));
    request.limit = 1;
    const auto found = connection.managedObjectContext()->fetch(request);
    if (found.empty())
        return false;
    OLBStatement statement;
    Entity2Object(*found.front(), statement);
    if (balance)
        *balance = decimalOf(statement.ledgerBalance);
    if (date)
        *date = statement.ledgerDate;
    return true;
}

} // namespace banking

/*
 * Keeps each line of a journal entry as one signed amount, a debit positive and a credit negative,
 * and splits it into two columns only for the grid. An entry comes in through GenJrnlLoad, is
 * edited row by row with GenJrnlGetRow and GenJrnlStoreRow, and leaves through GenJrnlSave. A
 * valid entry sums to zero, but edits may break that in between. Only GenJrnlValidate tests the
 * sum here and GenJrnlSave does not call it, so the caller validates first.
 */
#include "sales/other/GenJrnl.h"

#include "core/base/Messages.h"
#include "core/values/Address.h"
#include "prefs/Prefs.h"
#include "store/Context.h"
#include "transactions/actions/KeptEdit.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/engine/TransValidate.h"

namespace {

constexpr int16_t kJournalView = 8;

BalType zero() {
    return DollarType(0, 0, true);
}

// The sum of every line, the first included: each line of an entry is a debit or a credit of its own.
BalType entryBalance(const TransType& t) {
    // Starts from a true zero and skips empty amounts, so blank lines do not disturb the sum: 100,
    // blank, -60 and -40 give 0.
    BalType sum = zero();
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        const BalType& a = t.targs[size_t(i)].amount;
        if (!a.IsEmpty()) {
            sum = sum + a;
        }
    }
    return sum;
}

bool pureAlpha(const QString& text) {
    // The bytes stay in a local because IsPureAlpha reads through a pointer into them.
    const QByteArray bytes = text.toUtf8();
    return IsPureAlpha(bytes.constData());
}

} // namespace

QString GenJrlNextNumber(store::Context& context) {
    store::FetchRequest newest(
        QStringLiteral("targs"),
        store::Predicate::format(QStringLiteral("isSource == YES && view == %d"), {qint64(kJournalView)}));
    // Newest first, with the higher record number deciding between lines of the same creation
    // date.
    newest.sort = {{QStringLiteral("creationDate"), false, QString()},
                   {QStringLiteral("recNum"), false, QString()}};
    newest.limit = 1;
    QString last;
    for (const store::ObjectPtr& line : context.fetch(newest)) {
        last = line->value(u"document").toString();
    }
    // A number of letters only is answered before the search for a taken number, so it repeats in
    // a shared company too.
    if (!last.isEmpty() && pureAlpha(last)) {
        return last;
    }
    QString next = IncrementDoc(last, true);
    if (!TransServices().isMultiUser()) {
        return next;
    }
    // The number is a bound value of the predicate, never part of its text.
    const store::Predicate taken = store::Predicate::format(
        QStringLiteral("isSource == YES && view == %d && document == $DOCUMENT"), {qint64(kJournalView)});
    // Steps past numbers already in use: with 12 as the newest number and 13 taken, 14 is tried
    // next. The guard bounds the loop at 100000 steps, and an empty number ends it.
    for (int guard = 0; guard < 100000 && !next.isEmpty(); ++guard) {
        store::FetchRequest used(QStringLiteral("targs"),
                                 taken.substituted({{QStringLiteral("DOCUMENT"), next}}));
        // Counts stored entries only, so unsaved changes in this context do not make a number look
        // taken.
        used.includesPendingChanges = false;
        if (context.count(used) == 0) {
            break;
        }
        next = IncrementDoc(next, true);
    }
    return next;
}

void GenJrlGetNextDoc(TFConnection& connection, TEditType& edit) {
    store::Context* context = connection.managedObjectContext();
    if (!context || !edit.newT || edit.newT->lastTarg < 0) {
        return;
    }
    const QString number = GenJrlNextNumber(*context);
    edit.newT->targs[0].document = number;
    // Both copies get the same number, so a comparison of the two finds no difference in it.
    if (edit.oldT && edit.oldT->lastTarg >= 0) {
        edit.oldT->targs[0].document = number;
    }
    if (TransServices().isMultiUser()) {
        edit.newT->sourceDoc = number;
    }
}

int16_t GenJrnlRowCount(const TransType& trans) {
    return int16_t(trans.NumTargs() + 1);
}

GenJrnlRow GenJrnlGetRow(const TransType& trans, int16_t line) {
    GenJrnlRow row;
    row.debit = DollarType();
    row.credit = DollarType();
    // The blank row past the last line, and any other line out of range, reads as a row with
    // nothing filled in.
    if (line < 0 || line > trans.lastTarg) {
        return row;
    }
    const Target& t = trans.targs[size_t(line)];
    row.accnt = t.accnt;
    row.name = t.name;
    row.clas = t.clas;
    row.quantity = t.quantity;
    // An amount of -60 shows as credit 60 and 60 as debit 60; a zero or empty amount goes to the
    // debit side as it is.
    if (t.amount.IsNegative() && IsNonZero(t.amount)) {
        row.credit = BalAbs(t.amount);
    } else {
        row.debit = t.amount;
    }
    row.memo = t.memo;
    row.billable = uint8_t(t.isReimb);
    return row;
}

bool GenJrnlStoreRow(TransType& trans, int16_t line, const GenJrnlRow& row) {
    if (line < 0) {
        return false;
    }
    // Grows the entry first so that the index below is valid; on failure nothing has been written
    // yet.
    if (line > trans.lastTarg && !trans.SetTotTargets(line)) {
        return false;
    }
    Target& t = trans.targs[size_t(line)];
    t.accnt = row.accnt;
    t.name = row.name;
    t.clas = row.clas;
    t.quantity = row.quantity;
    // The credit wins if both cells hold an amount: credit 40 is stored as -40. With neither
    // filled, the line gets zero, not an empty amount.
    if (IsNonZero(row.credit) && !row.credit.IsEmpty()) {
        t.amount = -row.credit;
    } else {
        t.amount = row.debit.IsEmpty() ? zero() : row.debit;
    }
    t.memo = row.memo;
    t.isReimb = row.billable;
    // Counts the lines after the first, so it must follow every change in the number of lines. The
    // floor of 0 keeps a lastTarg of -1 from turning into 65535.
    trans.numAccntTargs = uint16_t(std::max<int16_t>(trans.lastTarg, 0));
    return true;
}

bool GenJrnlInsertRows(TransType& trans, int16_t at, int16_t n) {
    // Taken before the insertion, while the sum covers the old lines only. Lines of 100 and -60
    // leave 40, so the first new line gets -40, a credit of 40.
    const BalType before = entryBalance(trans);
    if (!trans.InsertTargs(at, n)) {
        return false;
    }
    trans.targs[size_t(at)].amount = -before;
    trans.numAccntTargs = uint16_t(std::max<int16_t>(trans.lastTarg, 0));
    return true;
}

bool GenJrnlDeleteRows(TransType& trans, int16_t at, int16_t n) {
    // The remaining lines keep their amounts, so a deletion can leave the entry out of balance
    // until the user corrects it.
    if (!trans.DeleteTargs(at, n)) {
        return false;
    }
    trans.numAccntTargs = uint16_t(std::max<int16_t>(trans.lastTarg, 0));
    return true;
}

bool GenJrnlRowIsEmpty(const GenJrnlRow& row) {
    // The billable mark and the item do not count: a row with nothing else in it is still empty.
    return row.accnt == 0 && row.name == 0 && row.clas == 0 && IsZero(row.quantity) && IsZero(row.debit) &&
           IsZero(row.credit) && row.memo.isEmpty();
}

bool GenJrnlBillableApplies(const GenJrnlRow& row) {
    return TargIsReimb(row.accnt, row.name, row.item);
}

int GenJrnlCellChanged(GenJrnlRow& row, int column) {
    switch (column) {
    case kGenJrnlDebit:
        // Only a real amount clears the other side; blanking the debit or typing zero leaves the
        // credit alone.
        if (IsNonZero(row.debit) && !row.debit.IsEmpty()) {
            row.credit = DollarType();
            return kGenJrnlCredit;
        }
        return -1;
    case kGenJrnlCredit:
        if (IsNonZero(row.credit) && !row.credit.IsEmpty()) {
            row.debit = DollarType();
            return kGenJrnlDebit;
        }
        return -1;
    case kGenJrnlBillable:
        // Taking the mark off needs no question. A value other than 0 or 1 is left as it is.
        if (row.billable == 1) {
            row.billable = 0;
        } else if (row.billable == 0) {
            // The question asks whether to leave the line as it is: Yes keeps it not billable.
            row.billable = YesNoMsg(4900, 75, 76, false) ? 0 : 1;
        }
        return -1;
    default:
        return -1;
    }
}

bool GenJrnlShowsClassColumn() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->useClasses();
}

bool GenJrnlValidate(TFConnection& connection, TEditType& edit) {
    // The caller must have a transaction in the buffer; it is not tested here.
    const TransType& t = *edit.newT;
    if (IsNonZero(entryBalance(t))) {
        WarnMsg(2000, 160);
        return false;
    }
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        const Target& line = t.targs[size_t(i)];
        // Lines without an amount may lack an account, and so may opening balance lines.
        if (!line.amount.IsEmpty() && IsNonZero(line.amount) && line.accnt == 0 && !line.isBeginBal) {
            WarnMsg(2000, 161);
            return false;
        }
    }
    return ValidateTrans(connection, edit, true);
}

int16_t GenJrnlSave(TFConnection& connection, TEditType& edit) {
    if (!edit.newT) {
        return 3;
    }
    // Tested before the store transaction begins, so there is nothing to roll back on this way
    // out.
    if (TEditWarnStoredTransGone(connection, edit))
        return 3;
    // Must be made before RecordTrans works on the buffer: the failure paths below restore the
    // user's entries from it.
    KeptEdit kept(edit);
    store::BeginTransaction(connection);
    if (RecordTrans(connection, edit, false) < 0) {
        TransEndStoreTransaction(connection, false);
        connection.rollback();
        kept.restore();
        WarnMsg(QStringLiteral("The journal entry was not recorded. Your entries are still in the window."));
        return 3;
    }
    if (!TransCommitStoreTransactionQuietly(connection)) {
        // The reason is read before the rollback, while the connection still reports the failed
        // commit.
        const QString why = connection.commitError().description();
        connection.rollback();
        kept.restore();
        WarnMsg(QStringLiteral("The journal entry could not be saved. %1").arg(why).trimmed());
        return 3;
    }
    TransServices().playRecordSound();
    return 0;
}

bool GenJrnlLoad(TFConnection& connection, TEditType& edit, uint32_t recNum, bool duplicating) {
    edit.view = kJournalView;
    if (recNum != 0) {
        if (!FillTEditBuffer(connection, recNum, edit, 1, false)) {
            return false;
        }
        // The copy as stored is read only for an existing entry; a new one has no record to read.
        TEditReadStoredCopy(connection, edit, recNum);
    } else {
        const bool memorized = edit.mtxEntry != 0 || edit.prefilled;
        // Clears the account before the buffer is filled; the number below is set after it, on the
        // source line the filled buffer holds.
        if (!memorized && !duplicating && edit.newT && edit.newT->lastTarg >= 0) {
            edit.newT->targs[0].accnt = 0;
        }
        if (!FillTEditBuffer(connection, 0, edit, 0, false)) {
            return false;
        }
        const Prefs* prefs = PrefGetPref();
        if (prefs && prefs->autoIncrGenJrlEntry()) {
            GenJrlGetNextDoc(connection, edit);
        }
    }
    return true;
}

std::optional<bool> GenJrnlValidateMenuItem(int tag, bool modalWindowUp) {
    // No answer is given for other items, or for these while a modal window is up, which leaves
    // the decision to the caller.
    if (!modalWindowUp && (tag == 119 || tag == 120 || tag == 253)) {
        return false;
    }
    return std::nullopt;
}

void GLEntrySetTxn(std::optional<uint32_t> selectedLine) {
    if (selectedLine && *selectedLine != 0) {
        EditTrans(0, *selectedLine, 4, nullptr, 2, 0, nullptr);
    }
}

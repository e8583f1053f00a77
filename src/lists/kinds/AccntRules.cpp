/*
 * Decides whether an account may be saved, moved in the chart, deleted or merged, carries out the
 * merge, and marks what accounts use for a purge. Validation and moving can themselves start a
 * merge through EdListDoMerge when they meet a duplicate. AccntMergeCheck and AccntInUse share the
 * list's merge-confirmed mark, so a special account agreed to in a merge is not asked about again
 * when it is deleted. MergeAccnts redirects the references inside one transaction, and the purge
 * functions call each other to follow links from account to account.
 */
#include "lists/kinds/AccntRules.h"

#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <algorithm>

namespace {

constexpr int16_t kPayrollWarnGroup = 10200;
constexpr int16_t kPayrollWarnInUse = 43;

const QString kPostItems = QStringLiteral("postItems");
const QString kInvItems = QStringLiteral("invItems");
const QString kCogsItems = QStringLiteral("cogsItems");

// Null for any connection that is not a company connection, including a null one; callers then
// skip the store query or use another source.
store::TFCoreDataAccess* storeOf(EdListConnection* c) {
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    return company ? &company->access() : nullptr;
}

// The first button, a silenced question or one that could not be shown lets the action go on.
bool asked(int16_t question, TFWindowRef window) {
    return OneTimeMessage(question, window) != kOneTimeOther;
}

bool isBalanceSheetOrNonPosting(int16_t type) {
    // Relies on the order of the type codes: every code up to kAccntEquity counts as a balance
    // sheet type.
    return type <= kAccntEquity || type == kAccntNonPosting;
}

// Validation refusals: on the form's object, or silent.
struct Refusal {
    TFWindowRef form;
    // The answer is always false, so a check can warn and refuse in one return statement.
    bool operator()(int16_t index, int16_t object) const {
        AccntFormWarning(form, index, object);
        return false;
    }
};

int16_t duplicateNumber(AccntsEdList* list, const QString& number, int16_t recNum) {
    // Index 3 is searched by account number. The search gives the first match, and equal numbers
    // follow it, so the walk stops at the first different one. If records 7 and 9 both have number
    // 1200, asking for record 7 passes over itself and returns 9; a new account has no record to
    // pass over.
    const int16_t first = EdListSearchIndexed(list, 0, 3, number, kSearchExact);
    if (first <= 0) {
        return 0;
    }
    const auto& index = list->Index(3);
    for (size_t q = size_t(first); q < index.size() && q <= size_t(list->count); ++q) {
        const Accnt* a = list->Account(index[q]);
        if (!a) {
            continue;
        }
        if (EdListNameCompare(number, a->number, kSearchExact) != 0) {
            break;
        }
        if (a->recNum != recNum) {
            return int16_t(a->recNum);
        }
    }
    return 0;
}

// Whether an item uses the account: its posting account, or an inventory part's asset or cost account.
bool itemUses(EdListConnection* c, AccntsEdList* list, int16_t accnt) {
    // Once the items list exists its answer is final, and neither the store nor the connection's
    // relations are asked.
    if (EdListType* items = EdListTypeToList(kItemsListID)) {
        const int32_t highest = std::min<int32_t>(items->HighestUsedRecNum(), kEdListMaxRecNum);
        for (int32_t r = 1; r <= highest; ++r) {
            const auto* item = dynamic_cast<const Item*>(items->GetElement(int16_t(r), c));
            // The asset and cost accounts count only for items of type 1; for other types just the
            // posting account makes the account used.
            if (item && !item->GetDeleted() &&
                (item->postAccnt == accnt ||
                 (item->type == 1 && (item->invAccnt == accnt || item->cogsAccnt == accnt)))) {
                return true;
            }
        }
        return false;
    }
    // Before the items list exists its stored records answer.
    if (store::TFCoreDataAccess* access = storeOf(c)) {
        return CountRecords(
                   *access, cItemsTableID,
                   store::Predicate::format(
                       QStringLiteral("postAccntMO.recNum == %d || (type == 1 && (invAccntMO.recNum == "
                                      "%d || cogsAccntMO.recNum == %d))"),
                       {qint64(accnt), qint64(accnt), qint64(accnt)})) > 0;
    }
    return c && (c->entryHasRelated(*list, accnt, kPostItems) ||
                 c->entryHasRelated(*list, accnt, kInvItems) || c->entryHasRelated(*list, accnt, kCogsItems));
}

bool unrecordedBankTransactions(EdListConnection* c, const Accnt& a) {
    store::TFCoreDataAccess* access = storeOf(c);
    if (!access) {
        return false;
    }
    return CountRecords(*access, cOlbTransactionsTableID,
                        store::Predicate::format(
                            QStringLiteral("fiBID == %@ && fiAccountNumber == %@ && fiAccountType == %@"),
                            {a.fiBID, a.fiAccountNumber, a.fiAccountType.toUpper()})) > 0;
}

} // namespace

// ---- Validation -----------------------------------------------------------------------------------------

bool AccntValidate(EdListConnection* c, AccntsEdList* list, AEdit& edit, const AEdit* asRead,
                   TFWindowRef form, int16_t parent, int16_t recNum) {
    // True lets the save go on. The checks run from form fields through place in the chart and
    // type to duplicates, and questions to the user come between them, so their order decides
    // which message appears first. A refusal may also have put the type in edit back.
    if (!list) {
        return false;
    }
    const Refusal refuse{form};
    const EdListAccountDisplay& display = EdListAccountSettings();
    if (display.useANumbers && display.showLowestSub && edit.number.isEmpty()) {
        return refuse(kAccntWarnNumberRequired, kAccntObjNumber);
    }
    // Only a new account, whose record number is not positive, needs a free record; changing an
    // existing one is still possible in a full list.
    if (recNum <= 0 && list->HighestUsedRecNum() > kAccntHighestRecNum) {
        return refuse(kAccntWarnListFull, kAccntObjName);
    }
    if (edit.name.isEmpty()) {
        return refuse(kAccntWarnEmptyName, kAccntObjName);
    }
    // Stays null for a new account, and the checks below use that to tell new from existing.
    const Accnt* stored = recNum > 0 ? list->Account(recNum, c) : nullptr;
    if (edit.isSubAccnt) {
        if (parent == 0) {
            return refuse(kAccntWarnNoParent, kAccntObjParent);
        }
        if (stored && stored->special == kAccntSpecialRetainedEarnings) {
            return refuse(kAccntWarnRetainedSub, kAccntObjSubBox);
        }
        const Accnt* p = list->Account(parent, c);
        if (p && p->special == kAccntSpecialRetainedEarnings) {
            return refuse(kAccntWarnRetainedParent, kAccntObjSubBox);
        }
        // A new account has no place in the main index yet and passes position 0. The level tested
        // is the one it would get: under a parent at level 2 that is 3, under a top-level parent
        // 1.
        const int16_t position = stored ? EdListItemToIndex(list, recNum, kEdListMainIndex) : int16_t(0);
        if (EdListSubLevelTooDeep(list, position, int16_t((p ? p->subLevel : 0) + 1))) {
            return refuse(kAccntWarnTooDeep, kAccntObjParent);
        }
    } else {
        // A parent left over from an unticked subaccount box must not count: from here on the
        // account is checked as a top-level one, also in the search for duplicate names.
        parent = 0;
    }
    if (stored) {
        // Hanging an account under its own descendant would close the parent chain into a loop.
        if (parent != 0 && EdListItemIsChild(list, 0, recNum, parent)) {
            return refuse(kAccntWarnParentIsChild, kAccntObjParent);
        }
        // Subaccounts share their parent's type, so an account that has any can neither change
        // type nor go under a parent of another type. The old type is put back into edit before
        // refusing.
        if (EdListGetChildCount(c, list, recNum, false) > 0) {
            if (edit.type != stored->type) {
                edit.type = stored->type;
                return refuse(kAccntWarnSubsType, kAccntObjName);
            }
            const Accnt* p = parent != 0 ? list->Account(parent, c) : nullptr;
            if (p && p->type != stored->type) {
                return refuse(kAccntWarnSubsType, kAccntObjName);
            }
        }
        if (edit.type != stored->type) {
            const int16_t from = stored->type;
            const int16_t to = edit.type;
            if (stored->special != 0) {
                return refuse(kAccntWarnSpecialType, kAccntObjType);
            }
            // Receivable and payable accounts can be neither the source nor the goal of a type
            // change.
            if (to == kAccntAR || to == kAccntAP || from == kAccntAR || from == kAccntAP) {
                return refuse(kAccntWarnARAP, kAccntObjType);
            }
            // The questions are asked only when the account leaves the balance sheet or
            // non-posting types. A change from income to expense, for instance, passes here
            // unasked.
            if (isBalanceSheetOrNonPosting(from)) {
                if ((to == kAccntIncome || to == kAccntExpense || to == kAccntOtherIncome ||
                     to == kAccntOtherExpense) &&
                    !asked(kAccntAskToIncomeExpense, form)) {
                    return false;
                }
                if (to == kAccntCOGS && !asked(kAccntAskToCOGS, form)) {
                    return false;
                }
            }
        }
    }
    // Unlike the check above, this one also covers new accounts and those without subaccounts.
    if (parent != 0) {
        const Accnt* p = list->Account(parent, c);
        if (p && p->type != edit.type) {
            if (asRead) {
                edit.type = asRead->type;
            }
            return refuse(kAccntWarnParentType, kAccntObjName);
        }
    }
    if (edit.isReimb) {
        if (edit.reimbAccnt == 0) {
            return refuse(kAccntWarnNoReimbAccnt, kAccntObjReimb);
        }
        const Accnt* income = list->Account(edit.reimbAccnt, c);
        if (!income || income->type != kAccntIncome) {
            return refuse(kAccntWarnReimbNotIncome, kAccntObjReimb);
        }
        // An income account can serve one reimbursed account only, so all others are searched for
        // the same link. The 32-bit counter lets the loop end even if the highest record number is
        // the largest 16-bit value.
        const int32_t highest = std::min<int32_t>(list->HighestUsedRecNum(), kEdListMaxRecNum);
        for (int32_t r = 1; r <= highest; ++r) {
            const Accnt* a = r != recNum ? list->Account(int16_t(r), c) : nullptr;
            if (a && a->reimbAccnt == edit.reimbAccnt) {
                return refuse(kAccntWarnReimbTaken, kAccntObjReimb);
            }
        }
    }
    // Duplicates: a new account is refused; an existing one of the same type may merge into the other.
    auto duplicate = [&](int16_t other, int16_t newWarning, int16_t typeWarning, int16_t object,
                         int16_t question) {
        // For an existing account the outcome of the merge becomes the outcome of the validation,
        // and the checks further down are not reached. Undeposited funds accounts never merge, on
        // either side.
        const Accnt* o = list->Account(other, c);
        if (!stored || !o) {
            return refuse(newWarning, object);
        }
        if (o->type != stored->type) {
            return refuse(typeWarning, object);
        }
        if (o->special == kAccntSpecialUndepFunds || stored->special == kAccntSpecialUndepFunds) {
            return refuse(kAccntWarnUndepFunds, kAccntObjName);
        }
        return EdListDoMerge(c, list, 0, recNum, other, question, form);
    };
    // Numbers are compared only while account numbers are in use, and before names, so an account
    // that repeats both is handled by its number.
    if (display.useANumbers && !edit.number.isEmpty()) {
        if (const int16_t other = duplicateNumber(list, edit.number, recNum); other > 0) {
            return duplicate(other, kAccntWarnDuplicateNumber, kAccntWarnDuplicateNumber, kAccntObjNumber,
                             kAccntMergeNumberQuestion);
        }
    }
    // Names are compared under the same parent, so two parents may each have a subaccount of the
    // same name.
    if (const int16_t other = EdListFindDuplicate(list, 0, edit.name, parent, recNum); other > 0) {
        return duplicate(other, kAccntWarnDuplicateName, kAccntWarnOtherTypeName, kAccntObjName,
                         kAccntMergeNameQuestion);
    }
    // Entering an opening balance needs the right to edit transactions on the balance date. A zero
    // balance needs no such right.
    if (edit.mayEnterOpeningBal && !IsZero(edit.balance) &&
        !PasswordTransAvailable(kTransActionEdit, 0, QDate(), DateToQDate(edit.balDate))) {
        return false;
    }
    if (AccntIncomeTaxOn()) {
        // Both 0 and kAccntNoTaxLine mean that no tax line is chosen, so neither raises the
        // question.
        if (stored && stored->special == kAccntSpecialRetainedEarnings && edit.taxLineID != 0 &&
            edit.taxLineID != kAccntNoTaxLine && !asked(kAccntAskRetainedTaxLine, form)) {
            return false;
        }
        if (!AccntTaxLineCompatible(edit.taxLineID, edit.type) && !asked(kAccntAskTaxLine, form)) {
            return false;
        }
    }
    if (!stored) {
        return true;
    }
    // If the service gives no answer, the account counts as unused for the 1099 categories. If it
    // is used, both its parent and its type are frozen.
    if (AccntCategory1099Uses(recNum).value_or(false)) {
        if (parent != stored->parent) {
            TFWarnMsg(kAccntWarn1099Parent);
            return false;
        }
        if (edit.type != stored->type) {
            TFWarnMsg(kAccntWarn1099Type);
            return false;
        }
    }
    return true;
}

// ---- Moving in the chart --------------------------------------------------------------------------------

bool AccntValidateMove(EdListConnection* c, AccntsEdList* list, int16_t view, int16_t from, int16_t to,
                       int16_t newSubLevel, TFWindowRef window) {
    // The positions are places in the main index. The account is to land directly after the one at
    // "to", and the accounts on both sides of that gap decide whether its type fits.
    if (!list) {
        return false;
    }
    auto at = [&](int16_t position) {
        return list->Account(EdListIndexToItem(list, position, kEdListMainIndex));
    };
    const Accnt* moved = at(from);
    const Accnt* target = at(to);
    if (!moved || !target) {
        return false;
    }
    const Accnt* next = to < list->count ? at(int16_t(to + 1)) : nullptr;
    // Behind the last account there is no neighbour; the account's own type stands in, so the
    // upper bound below cannot fail.
    const int16_t nextType = next ? next->type : moved->type;
    if (moved->subLevel > 0 && moved->type != target->type) {
        TFWarnMsg(kAccntWarnMoveSubType, window);
        return false;
    }
    // Types must not decrease down the chart. Between a target of type 3 and a next account of
    // type 5, an account of type 4 fits, while types 2 and 6 are refused.
    if (moved->type < target->type || moved->type > nextType) {
        TFWarnMsg(kAccntWarnMoveType, window);
        return false;
    }
    // The parent is not given but follows from the landing place, one after the target, and the
    // new level. The duplicate and retained earnings checks below depend on it.
    const int16_t parent = EdListFindParent(list, from, int16_t(to + 1), newSubLevel, true);
    const int16_t movedRec = int16_t(moved->recNum);
    if (const int16_t other = EdListFindDuplicate(list, view, moved->name, parent, movedRec); other > 0) {
        const Accnt* o = list->Account(other, c);
        if (o && o->special != kAccntSpecialUndepFunds && moved->special != kAccntSpecialUndepFunds) {
            if (o->type == moved->type) {
                // The answer is false even when the merge succeeds, because the account that was
                // to be moved may then no longer exist.
                EdListDoMerge(c, list, view, movedRec, other, kAccntMergeNameQuestion, window);
                return false;
            }
            TFWarnMsg(kAccntWarnOtherTypeName, window);
            return false;
        }
        TFWarnMsg(kAccntWarnUndepFunds, window);
        return false;
    }
    if (const Accnt* p = list->Account(parent, c); p && p->special == kAccntSpecialRetainedEarnings) {
        TFWarnMsg(kAccntWarnRetainedParent, window);
        return false;
    }
    return true;
}

// ---- Deleting -------------------------------------------------------------------------------------------

bool TFPayAccntInUse(EdListConnection* c, int16_t accnt, bool* warn) {
    // A null warn, or one that is false, keeps the check silent. A true flag is cleared once the
    // message has been shown, so a caller that passes the same flag for several accounts shows it
    // once.
    store::TFCoreDataAccess* access = storeOf(c);
    if (!access || accnt <= 0) {
        return false;
    }
    const bool used = CountRecords(*access, cPayItemsTableID,
                                   store::Predicate::format(
                                       QStringLiteral("expenseAccount == %d || liabilityAccount == %d"),
                                       {qint64(accnt), qint64(accnt)})) > 0;
    if (used && warn && *warn) {
        WarnMsg(kPayrollWarnGroup, kPayrollWarnInUse);
        *warn = false;
    }
    return used;
}

bool AccntInUse(EdListConnection* c, AccntsEdList* list, int16_t accnt, bool warn, TFWindowRef window) {
    // True means that the account must stay: either something uses it or the user declined to
    // delete it. The first use found ends the search, so one message is shown at most for it.
    // Numbers of 0 or less are turned away first, which keeps an unset GST account of 0 from
    // matching.
    if (!list || accnt <= 0) {
        return false;
    }
    auto inUse = [&](int16_t warning) {
        if (warn) {
            TFWarnMsg(warning, window);
        }
        return true;
    };
    if (PrefGetPref()->canadaGstAccnt() == accnt) {
        return inUse(kAccntWarnGstAccnt);
    }
    if (itemUses(c, list, accnt)) {
        return inUse(kAccntWarnItemUses);
    }
    const int32_t highest = std::min<int32_t>(list->HighestUsedRecNum(), kEdListMaxRecNum);
    for (int32_t r = 1; r <= highest; ++r) {
        if (const Accnt* a = list->Account(int16_t(r), c); a && a->reimbAccnt == accnt) {
            return inUse(kAccntWarnIsReimbAccnt);
        }
    }
    if (AccntHasTargets(c, accnt)) {
        return inUse(kAccntWarnHasLines);
    }
    const Accnt* account = list->Account(accnt, c);
    if (account && unrecordedBankTransactions(c, *account)) {
        if (warn) {
            TFWarnMsg(AppServices::localizedString(
                          QStringLiteral("You cannot delete an account while it still has unrecorded bank "
                                         "transactions.")),
                      window);
        }
        return true;
    }
    if (list->MTransTargUsesItem(c, accnt)) {
        return inUse(kAccntWarnMemTransUses);
    }
    // A copy is passed because the payroll check clears the flag it is given.
    bool payrollWarn = warn;
    if (TFPayAccntInUse(c, accnt, &payrollWarn)) {
        return true;
    }
    if (account && account->special != 0) {
        // The mark is used up here. After AccntMergeCheck has set it for account 12, the deletion
        // that ends the merge passes without a question; a later deletion attempt finds it cleared
        // and asks.
        if (list->MergeConfirmed(accnt)) {
            list->SetMergeConfirmed(accnt, false);
        } else if (!asked(kAccntAskDeleteSpecial, window)) {
            return true;
        }
    }
    if (AccntCategory1099Uses(accnt).value_or(false)) {
        TFWarnMsg(kAccntWarn1099Uses);
        return true;
    }
    return false;
}

// ---- Merging --------------------------------------------------------------------------------------------

intptr_t AccntMergeCheck(AccntsEdList* list, int16_t from, int16_t to) {
    // Answers 0 when the merge may go on, 1 when it is refused, and 2 when it may go on and the
    // user has just agreed to the question about special accounts.
    const Accnt* source = list ? list->Account(from) : nullptr;
    const Accnt* target = list ? list->Account(to) : nullptr;
    if (!source || !target) {
        return 1;
    }
    intptr_t answer = 0;
    // This check and the next do not return at once, so an account that fails both gets both
    // warnings.
    if (AccntCategory1099Uses(from).value_or(false)) {
        TFWarnMsg(kAccntWarn1099Uses);
        answer = 1;
    }
    if (source->fiDownloadMethod != 0) {
        TFWarnMsg(target->fiDownloadMethod != 0 ? kAccntWarnOnlineBoth : kAccntWarnOnlineSource);
        answer = 1;
    }
    if (answer == 1) {
        // A refused merge leaves no mark that would let a later deletion through unasked.
        return 1;
    }
    // Purchase orders and estimates cannot merge into each other, in either direction. This comes
    // before the mark is set, so the refusal has nothing to undo.
    if ((source->special == kAccntSpecialPurchOrders && target->special == kAccntSpecialEstimates) ||
        (source->special == kAccntSpecialEstimates && target->special == kAccntSpecialPurchOrders)) {
        TFWarnMsg(kAccntWarnMergeOrders);
        return 1;
    }
    if (source->special != 0) {
        // The mark is set even where no question follows, as for receivable and payable accounts,
        // since the later deletion would otherwise ask. Only a declined question takes it back.
        list->SetMergeConfirmed(from, true);
        if (source->special != kAccntSpecialAR && source->special != kAccntSpecialAP &&
            !OneTimeMessageAsked(kAccntAskMergeSpecial)) {
            answer = 2;
            if (!asked(kAccntAskMergeSpecial, nullptr)) {
                list->SetMergeConfirmed(from, false);
                answer = 1;
            }
        }
    }
    return answer;
}

bool MergeAccnts(EdListConnection* c, AccntsEdList* list, int16_t from, int16_t to, bool reimbOnly) {
    // An account number of 0 means there is nothing to merge and counts as success. With
    // reimbOnly, items and the reimbursement links of other accounts keep pointing to the old
    // account.
    if (from == 0) {
        return true;
    }
    if (!list || !c || to <= 0 || from == to) {
        return false;
    }
    DoWorking(0, 0, AppServices::localizedString(QStringLiteral("WS_MERGEACCNTS")));
    Prefs* prefs = PrefGetPref();
    // The payroll accounts are changed before the transaction begins, so ending it as failed does
    // not bring them back. This copy is what restores them.
    const auto payrollBefore = prefs->prWage();
    for (int16_t& a : prefs->payrollAccnts()) {
        if (a == from) {
            a = to;
        }
    }
    c->beginTransaction();
    // Every failure inside returns false instead of leaving MergeAccnts, so the transaction is
    // always ended and the progress display closed below.
    auto steps = [&] {
        if (!AccntServices().moveAccntLines) {
            // Without the transaction engine only an account without lines can move.
            if (AccntHasTargets(c, from)) {
                return false;
            }
        } else if (!AccntMoveLines(c, from, to, reimbOnly)) {
            return false;
        }
        // The balances moved through the engine's own copies: read the accounts again.
        c->clearElementCache();
        list->MTransUpdateItemInTargs(c, from, to);
        if (!reimbOnly) {
            const auto& replace = AccntServices().itemReplaceAccnt;
            EdListType* items = EdListTypeToList(kItemsListID);
            if (replace && items) {
                const int32_t highest = std::min<int32_t>(items->HighestUsedRecNum(), kEdListMaxRecNum);
                for (int32_t r = 1; r <= highest; ++r) {
                    const auto* stored = dynamic_cast<const Item*>(items->GetElement(int16_t(r), c));
                    if (!stored || stored->GetDeleted()) {
                        continue;
                    }
                    // The stored item is read-only, so the changes are collected in a copy and
                    // written once. With posting and cost account both 5, merging 5 into 8 changes
                    // both fields, calls replace once for the cost account, and writes the item
                    // once.
                    Item item = *stored;
                    bool changed = false;
                    if (item.postAccnt == from) {
                        item.postAccnt = to;
                        changed = true;
                    }
                    if (item.invAccnt == from) {
                        // The replacement must succeed before the field changes. The posting
                        // account above needs no such call.
                        if (!replace(c, int16_t(r), to, from, 2)) {
                            return false;
                        }
                        item.invAccnt = to;
                        changed = true;
                    }
                    if (item.cogsAccnt == from) {
                        if (!replace(c, int16_t(r), to, from, 4)) {
                            return false;
                        }
                        item.cogsAccnt = to;
                        changed = true;
                    }
                    if (changed && EdListWriteElement(c, items, 0, r, item) <= 0) {
                        return false;
                    }
                }
            }
        }
        // Without a company store this step is skipped; with one, any result other than 1 fails
        // the whole merge.
        if (store::TFCoreDataAccess* access = storeOf(c);
            access && DBUpdateColumn(*access, cMemTransTableID, QStringLiteral("sourceAccnt"), from,
                                     uint16_t(to)) != 1) {
            return false;
        }
        if (!reimbOnly) {
            const int32_t highest = std::min<int32_t>(list->HighestUsedRecNum(), kEdListMaxRecNum);
            for (int32_t r = 1; r <= highest; ++r) {
                const Accnt* a = list->Account(int16_t(r), c);
                if (a && a->reimbAccnt == from) {
                    Accnt changed = *a;
                    changed.reimbAccnt = to;
                    if (EdListWriteElement(c, list, 0, r, changed) <= 0) {
                        return false;
                    }
                }
            }
        }
        return true;
    };
    const bool moved = steps();
    // Ending the transaction can fail even after all steps succeeded; the payroll accounts are
    // then restored as well.
    const bool ended = c->endTransaction(moved);
    EndWorking();
    if (!moved || !ended) {
        prefs->payrollAccnts() = payrollBefore;
        return false;
    }
    return true;
}

// ---- Purge marking --------------------------------------------------------------------------------------

bool AccntMarkAccntUsed(AccntsEdList* list, EdListConnection* c, int16_t accnt,
                        std::vector<EdListPurge>& purges) {
    // True means that marking may go on, also when there was nothing to mark; false stops the
    // whole chain.
    if (!list || accnt <= 0 || size_t(kAccntsListID) >= purges.size()) {
        return true;
    }
    TFBitMap* used = purges[size_t(kAccntsListID)].usedBitmap();
    if (!used || used->GetBit(accnt)) {
        return true;
    }
    // The bit must be set before following any link. If two accounts name each other, the second
    // visit finds the bit set and returns; otherwise the recursion would not end.
    used->SetBit(accnt);
    const Accnt* a = list->Account(accnt, c);
    // A used subaccount keeps its parent, and through the recursion every account above it.
    if (a && a->parent > 0 && !AccntMarkAccntUsed(list, c, a->parent, purges)) {
        return false;
    }
    return AccntMarkWhatItemUses(list, c, accnt, purges);
}

bool AccntMarkWhatItemUses(AccntsEdList* list, EdListConnection* c, int16_t accnt,
                           std::vector<EdListPurge>& purges) {
    const Accnt* stored = list ? list->Account(accnt, c) : nullptr;
    if (!stored) {
        return true;
    }
    // The calls below fetch further accounts from the list, so the links are read from a copy that
    // does not depend on the fetched pointer staying valid.
    const Accnt copy = *stored;
    for (int16_t other : {copy.reimbAccnt, copy.serviceChargeAccnt, copy.interestAccnt, copy.ccPmtAccnt}) {
        if (other != 0 && !AccntMarkAccntUsed(list, c, other, purges)) {
            return false;
        }
    }
    if (copy.ccPayee != 0) {
        if (EdListType* names = EdListTypeToList(kNamesListID)) {
            // The names list receives the purge vector and the connection as plain integers and
            // must cast them back to exactly these types. Nonzero means go on.
            return names->proc(0, kEdProcMarkUsed, copy.ccPayee, reinterpret_cast<intptr_t>(&purges),
                               reinterpret_cast<intptr_t>(c)) != 0;
        }
    }
    return true;
}

intptr_t AccntMarkUses(AccntsEdList* list, EdListConnection* c, std::vector<EdListPurge>& purges) {
    // Answers 0 when done and 1 when marking failed. If the accounts are themselves being purged,
    // their links are not taken as uses here; an account that something else uses still passes its
    // links on through AccntMarkAccntUsed.
    if (!list || size_t(kAccntsListID) >= purges.size() || purges[size_t(kAccntsListID)].purgeList()) {
        return 0;
    }
    const int32_t highest = std::min<int32_t>(list->HighestUsedRecNum(), kEdListMaxRecNum);
    for (int32_t r = 1; r <= highest; ++r) {
        if (list->Account(int16_t(r), c) && !AccntMarkWhatItemUses(list, c, int16_t(r), purges)) {
            return 1;
        }
    }
    return 0;
}

#include "sales/salesforms/SalesRules.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/SpecialAccounts.h"
#include "sales/salesforms/Merchant.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

bool allEmpty(const std::array<QString, 5>& lines, size_t from) {
    return std::all_of(lines.begin() + std::ptrdiff_t(from), lines.end(),
                       [](const QString& line) { return line.isEmpty(); });
}

void refresh(SalesFormView* view, std::initializer_list<int16_t> objects) {
    if (view) {
        for (int16_t object : objects) {
            view->refresh(object);
        }
    }
}

// The null view is tested in the loop condition, so nothing runs without one. From 1581 to 1593 in
// steps of 2 this redraws seven objects.
void refreshRange(SalesFormView* view, int16_t from, int16_t to, int16_t step) {
    for (int16_t object = from; view && object <= to; object = int16_t(object + step)) {
        view->refresh(object);
    }
}

// The contacts: the header field, the name's value and the name-information pair.
void fillContacts(TransType& t, const Name& n, TEditType& edit, SalesEditState& state) {
    // The order matters: entry i belongs to name-information pair kSalesInfoPhone + i, so a field
    // added or moved here must match the order of those constants.
    const std::pair<QString*, const QString*> fields[] = {
        {&t.custPhone, &n.tel1},       {&t.custAltPhone, &n.tel2},       {&t.custFax, &n.faxNum},
        {&t.custContact, &n.contact1}, {&t.custAltContact, &n.contact2}, {&t.custEmail, &n.email},
        {&t.custCcEmail, &n.ccEmail}};
    for (size_t i = 0; i < std::size(fields); ++i) {
        *fields[i].first = *fields[i].second;
        const size_t pair = kSalesInfoPhone + i;
        edit.nameInfo[pair].changed = false;
        state.emptyInName[pair] = fields[i].second->isEmpty();
    }
}

// A name without a limit gives an empty amount, which callers must test with IsEmpty before
// comparing; a limit of zero is a real limit.
BalType limitOf(const Name& n) {
    return n.creditLimit ? n.creditLimit->bal() : DollarType();
}

QString nameText(int16_t recNum) {
    const Name* n = SalesLists().name(recNum);
    return n ? n->name : QString();
}

// Kept in memory only. Slot 0 serves view 4 and, through the default case, every view without a
// slot of its own.
int32_t gMostRecent[4] = {};

int32_t& mostRecentSlot(int16_t view) {
    switch (view) {
    case 5:
        return gMostRecent[1];
    case 6:
        return gMostRecent[2];
    case 17:
        return gMostRecent[3];
    default:
        return gMostRecent[0];
    }
}

} // namespace

// Addresses come from the chosen name itself, while terms, rep, contacts, credit limit and tax
// come from its top-level customer. If the chosen name cannot be read, the transaction stays as it
// was.
void InvoiceInitName(store::TFCoreDataAccess* connection, TEditType& edit, SalesFormView* view,
                     bool userChange) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return;
    }
    TransType& t = *edit.newT;
    SalesEditState& state = SalesState(edit);
    const Name* own = SalesLists().name(t.targs[0].name);
    if (!own) {
        return;
    }
    t.addr = own->addr;
    for (int16_t pair : {kSalesInfoBillTo, kSalesInfoTerms, kSalesInfoRep, kSalesInfoTaxItem}) {
        edit.nameInfo[size_t(pair)].changed = false;
    }
    if (edit.view != 17) {
        t.shipTo = own->shipTo;
        edit.nameInfo[kSalesInfoShipTo].changed = false;
    }
    // The check of the billing address starts at its second line, so an address holding only a
    // first line counts as empty; the shipping address is checked in full.
    state.emptyInName[kSalesInfoBillTo] = allEmpty(own->addr, 1);
    state.emptyInName[kSalesInfoShipTo] = allEmpty(own->shipTo, 0);

    const int16_t root = SalesRootName(t.targs[0].name);
    const Name* top = SalesLists().name(root);
    if (!top) {
        top = own;
    }
    // Other views keep the terms they already have, and noTerms below then reflects those.
    if (edit.view == 4 || edit.view == 17 || edit.view == 24) {
        t.terms = top->terms;
    }
    state.noTerms = t.terms == 0;
    t.rep = top->rep;
    state.noRep = t.rep == 0;
    fillContacts(t, *top, edit, state);
    refresh(view, {630, 632, 645});
    refreshRange(view, 615, 619, 1);
    refreshRange(view, 622, 626, 1);
    refreshRange(view, 1581, 1593, 2);
    // Must follow the assignment of the terms, from which the due date is worked out.
    UpdateDueDate(t, view);

    if (userChange) {
        // Only a choice by the user warns here. A balance equal to the limit passes, and the flag
        // set below keeps InvoiceCheckLimit from asking about the limit again.
        const BalType balance = SalesLists().endingBalance(root);
        const BalType limit = limitOf(*top);
        if (edit.view == 4 && !limit.IsEmpty() && BalCompare(balance, limit) > 0) {
            InvoiceWarnCreditLimit(root, balance, limit, false);
            state.creditLimitWarned = true;
        }
        if (edit.recMode == 0 && connection && AutoFill(*connection, edit, 1, false, edit.view, 0)) {
            if (edit.view == 5) {
                t.refDoc = QString();
            }
            refresh(view, {628, 636, 638, 607, 641});
            refreshRange(view, 1581, 1593, 2);
        }
    }
    const Prefs* prefs = PrefGetPref();
    if (prefs && prefs->salesTaxEnabled()) {
        // The last argument matters only without a view: totals are then recalculated here for a
        // name set by code, but not for one the user chose.
        InvoiceTaxFromCustomer(connection, edit, view, !userChange);
    }
}

void InvoiceTaxFromCustomer(store::TFCoreDataAccess* connection, TEditType& edit, SalesFormView* view,
                            bool recalcWithoutView) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return;
    }
    TransType& t = *edit.newT;
    const Name* top = SalesLists().name(SalesRootName(t.targs[0].name));
    const Prefs* prefs = PrefGetPref();
    if (!top || !prefs) {
        return;
    }
    t.nameTaxable = top->taxable;
    refresh(view, {659});
    int16_t taxItem = top->taxItem;
    // Recorded before the default is filled in, since afterwards a customer without a tax item
    // could not be told from one that has the default.
    SalesState(edit).taxItemDefaulted = taxItem == 0;
    if (taxItem == 0) {
        taxItem = prefs->defaultTaxItem();
    }
    SetTransTaxItem(connection, edit, taxItem, false);
    // The lines are recalculated by one route only: the view's own recalculation when there is a
    // view, otherwise directly and on request.
    if (view) {
        view->recalc();
    } else if (recalcWithoutView) {
        RecalcInvoice(edit);
    }
}

// Settles the header line's account and shows the account field only when there are several
// receivables accounts to choose from. The result is 1 on every path.
int16_t InvoiceInitAccnt(store::TFCoreDataAccess* connection, TEditType& edit, SalesFormView* view) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return 1;
    }
    Target& source = edit.newT->targs[0];
    auto showAccount = [view](bool shown) {
        if (view) {
            view->show(604, shown);
            view->show(605, shown);
        }
    };
    if (edit.view == 17) {
        const int32_t accnt = connection ? FindSpecialAccnt(*connection, kSpecialPurchaseOrders, true)
                                         : TransServices().findSpecialAccnt(kSpecialPurchaseOrders);
        source.accnt = int16_t(accnt);
        showAccount(false);
        return 1;
    }
    // This view keeps whatever account it has; only the field is hidden.
    if (edit.view == 5) {
        showAccount(false);
        return 1;
    }
    int32_t first = 0;
    const bool several = connection && AccntTypeHasMult(*connection, kAccntTypeAR, 0, &first, false);
    // A company without a receivables account gets its special one, as the first invoice needs it.
    constexpr uint8_t kSpecialReceivables = 2;
    if (first == 0 && connection) {
        first = FindSpecialAccnt(*connection, kSpecialReceivables, true);
    }
    auto typeOf = [connection](int16_t accnt) {
        return connection ? TransAccntType(*connection, accnt) : TransServices().accountType(accnt);
    };
    // An account already on the header survives only if it is a receivables account; one whose
    // type cannot be found is replaced as well.
    if (source.accnt == 0 || typeOf(source.accnt) != std::optional<int16_t>(kAccntTypeAR)) {
        source.accnt = int16_t(first);
    }
    const QString title = GetIndNSString(1550, edit.view == 4 ? 16 : 19);
    if (several) {
        showAccount(true);
        refresh(view, {605});
        const Accnt* a = connection ? TransAccnt(*connection, source.accnt) : nullptr;
        if (view) {
            view->setWindowTitle(QStringLiteral("%1 - %2").arg(title, a ? a->name : QString()));
        }
    } else {
        // Without a connection, first is still 0 and must not overwrite the account.
        if (first > 0) {
            source.accnt = int16_t(first);
        }
        showAccount(false);
        if (view) {
            view->setWindowTitle(title);
        }
    }
    return 1;
}

// Without terms, or when they cannot be read, the due date is the transaction's own date. Call it
// again whenever the terms or the date change.
void UpdateDueDate(TransType& trans, SalesFormView* view) {
    if (trans.lastTarg < 0) {
        return;
    }
    Target& source = trans.targs[0];
    const Term* term = trans.terms != 0 ? SalesLists().term(trans.terms) : nullptr;
    if (term) {
        CalculateDueDate(*term, &source.dueDate, trans.date);
    } else {
        source.dueDate = trans.date;
    }
    refresh(view, {678});
}

// A title stored with the transaction wins over the view's standard one; views not listed get an
// empty title.
QString InvoiceSetTitle(const TEditType& edit) {
    if (edit.newT && !edit.newT->invTitle.isEmpty()) {
        return edit.newT->invTitle;
    }
    switch (edit.view) {
    case 4:
        return GetIndNSString(4500, 3);
    case 5:
        return GetIndNSString(4500, 4);
    case 6:
        return GetIndNSString(4500, 5);
    case 17:
        return GetIndNSString(4500, 6);
    default:
        return QString();
    }
}

// The header's number must be settled first, because the payment lines then take a copy of it as
// their document.
void InvoiceSetNextDocNo(store::TFCoreDataAccess& connection, TEditType& edit) {
    MaybeGetNextDoc(connection, edit);
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return;
    }
    TransType& t = *edit.newT;
    for (int16_t i = 1; i <= t.lastTarg; ++i) {
        if (SalesItemType(t.targs[size_t(i)].item) == kItemTypePayment && t.targs[size_t(i)].item != 0) {
            t.targs[size_t(i)].document = t.targs[0].document;
        }
    }
}

// Checks run in order and the first failure decides. The interactive flag controls only the
// message, so a silent call refuses the same transactions.
bool ValidateInvoice(TEditType& edit, bool interactive) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return false;
    }
    TransType& t = *edit.newT;
    const Target& source = t.targs[0];
    const int16_t v = edit.view;
    auto refuse = [interactive](int32_t index) {
        if (interactive) {
            WarnMsg(2000, index);
        }
        return false;
    };
    if ((v == 4 || v == 6) && source.name == 0) {
        return refuse(40);
    }
    if (v == 5 && source.name == 0 && Merchant().masEnabled(source.payMeth) &&
        Merchant().chargesOnSave(edit)) {
        if (interactive) {
            WarnMsg(AppServices::localizedString(QStringLiteral("MASSalesReceiptNoCustomerWarning")));
        }
        return false;
    }
    // The total's sign must suit the view: -20 is refused on view 4 with message 41, and 20 on an
    // inverting view with 43. Zero passes both tests.
    const bool negative = source.amount.IsNegative() && !IsZero(source.amount);
    if (negative && (v == 4 || v == 5)) {
        return refuse(v == 4 ? 41 : 42);
    }
    if (!negative && !IsZero(source.amount) && SalesViewInverts(v)) {
        return refuse(43);
    }
    // Stripping is wanted only for the count, so the real lastTarg is saved and put back before
    // any of the later returns.
    const int16_t lastTarg = t.lastTarg;
    TEditStripTargs(t);
    const int16_t first = FindFirstTaxTarg(t);
    // The tax lines run from the first one to the end: with 6 lines left and the first tax line at
    // 5, there are 2.
    int16_t taxLines = first < 0 ? int16_t(0) : int16_t(t.lastTarg - first + 1);
    const int16_t lineCount = t.lastTarg;
    t.lastTarg = lastTarg;
    const Prefs* prefs = PrefGetPref();
    if (prefs && prefs->salesTaxEnabled() && !t.isOldTaxTrans && taxLines == 0 && v != 17 &&
        !source.isFinChrg) {
        return refuse(339);
    }
    // The separator counts with the tax lines. With a separator and two tax lines as the only
    // lines, 2 becomes 3, which reaches the line count of 3 and is refused below.
    if (taxLines != 0 && edit.oldT && TransHasSeperator(*edit.oldT)) {
        ++taxLines;
    }
    // Tax lines alone are no sale, whoever asks: only the warning depends on the user.
    if (taxLines != 0 && taxLines >= lineCount) {
        return refuse(34);
    }
    return true;
}

// True means the save may go on. The limit is looked up on the top-level customer, so all jobs
// under it share one limit.
bool InvoiceCheckLimit(store::TFCoreDataAccess*, TEditType& edit) {
    if ((edit.view != 4 && edit.view != 25) || !edit.newT || edit.newT->lastTarg < 0) {
        return true;
    }
    const SalesEditState* state = SalesStateIfAny(edit);
    const TransType& t = *edit.newT;
    const int16_t root = SalesRootName(t.targs[0].name);
    const Name* top = SalesLists().name(root);
    if (!top || (state && state->creditLimitWarned)) {
        return true;
    }
    // When a recorded transaction is edited, its old amount is already in the customer's balance
    // and is taken out: 900 + 350 - 200 = 1050, which exceeds a limit of 1000. If the old
    // transaction belonged to another top-level customer, nothing is subtracted.
    BalType balance = BalAdd(t.targs[0].amount, SalesLists().endingBalance(root));
    if (edit.recMode != 0 && edit.oldT && edit.oldT->lastTarg >= 0 &&
        SalesRootName(edit.oldT->targs[0].name) == root) {
        balance = BalSubtract(balance, edit.oldT->targs[0].amount);
    }
    const BalType limit = limitOf(*top);
    if (!limit.IsEmpty() && BalCompare(balance, limit) > 0) {
        return !InvoiceWarnCreditLimit(root, balance, limit, true);
    }
    return true;
}

// True means stop: the question was asked and not answered with yes. The plain warning returns
// false, so it never blocks anything.
bool InvoiceWarnCreditLimit(int16_t name, BalType balance, BalType limit, bool ask) {
    const QString text = StringExt::stringFromParamString(
        GetIndNSString(2000, ask ? 127 : 114),
        {nameText(name), Money2NSString(balance, 0), Money2NSString(limit, 0)});
    if (ask) {
        return !YesNoMsg(4900, 1, text, false);
    }
    WarnMsg(text);
    return false;
}

bool InvoiceFormIsDirty(TEditType& edit) {
    if (edit.recMode == 0) {
        return TEditHasChanged(edit);
    }
    // The scope object must live until both comparisons are done, as it keeps the tax lines among
    // the lines meanwhile.
    StPrepareTaxTargs scope(&edit, kTaxLinesInLines);
    return TEditHasChanged(edit) || TaxOnInvoiceChanged(edit);
}

// Copies the header's class down to the lines. When the user changed the field and the class
// column is visible, the lines keep their own classes and only the tax lines follow the header.
void InvoiceExitClassField(TransType& trans, SalesFormView* view, bool fromField) {
    if (trans.lastTarg < 0) {
        return;
    }
    const int16_t clas = trans.targs[0].clas;
    if (!fromField || !view || !view->classColumnVisible()) {
        for (int16_t i = 1; i <= trans.lastTarg; ++i) {
            Target& line = trans.targs[size_t(i)];
            // Subtotal and end-of-group lines keep their class. The test for item 0 lets blank
            // lines take the header's class whatever type is reported for them.
            const int16_t type = SalesItemType(line.item);
            if (line.item == 0 || (type != kItemTypeSubtotal && type != kItemTypeEndOfGroup)) {
                line.clas = clas;
            }
        }
    }
    if (trans.taxTargs) {
        for (Target& line : *trans.taxTargs) {
            if (line.isTransTax) {
                line.clas = clas;
            }
        }
    }
}

// True means the account is refused, either as a receivables account or as the undeposited funds
// account. The typed flag only decides whether the user is told.
bool InvoiceRefuseDepositAccnt(int16_t accnt, bool typed) {
    int32_t index = 0;
    if (TransServices().accountType(accnt) == std::optional<int16_t>(kAccntTypeAR)) {
        index = 60;
    } else if (accnt != 0 && TransServices().accountSpecial(accnt) == kSpecialUndepositedFunds) {
        index = 166;
    }
    if (index != 0 && typed) {
        WarnMsg(2000, index);
    }
    return index != 0;
}

int32_t InvoiceMostRecentTemplate(int16_t view) {
    // View 24 is not remembered; without this test it would fall into the default slot and get
    // view 4's template.
    return view == 24 ? 0 : mostRecentSlot(view);
}

void InvoiceCacheTemplateRecNum(const TEditType& edit) {
    // The same exception for view 24 on the writing side, so it cannot overwrite view 4's
    // remembered template.
    if (edit.view != 24 && edit.newT) {
        mostRecentSlot(edit.view) = edit.newT->template_;
    }
}

// These form types are numbered differently from the views, so the two must not be interchanged;
// view 4 and any view not listed give 1.
int16_t InvoiceTemplateFormType(int16_t view) {
    switch (view) {
    case 5:
        return 3;
    case 6:
        return 4;
    case 17:
        return 5;
    case 24:
        return 2;
    default:
        return 1;
    }
}

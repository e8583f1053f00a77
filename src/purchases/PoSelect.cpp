/*
 * Runs a dialog in which a vendor's open purchase orders are ticked, then carries the ticks into
 * the caller's chosen set. PoSelect binds a local PoSelEdit to the form, and PoSelFormProc builds,
 * refreshes and detaches the list object held in that record. The list object outlives the form,
 * which lets PoSelect read the rows after closing. The caller's vendor and set stay untouched
 * until PoSelApply runs, so cancelling needs no undo. The TxlSel functions take the object ids as
 * parameters and hold nothing specific to this dialog.
 */
#include "purchases/PoSelect.h"

#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "core/base/AppServices.h"
#include "core/base/Progress.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "lists/kinds/EdListName.h"
#include "purchases/PoListCrit.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransDocument.h"
#include "transactions/engine/TransServices.h"

#include <algorithm>
#include <any>

namespace {

// Mark, date, number, memo and column lines.
constexpr uint32_t kPoSelListOptions = 272773120;
constexpr int32_t kRebuildOption = 16;
constexpr int32_t kListStyle = 6400;
constexpr FormWord kCancelled = 52;

FormWord word(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

// The vendor's open purchase orders; none without a vendor. The marks follow the chosen set.
void refreshList(PoSelEdit& edit, FormObj* object) {
    TransDocument* doc = CurrentTransDocument();
    // Without a vendor or an open store the null criteria close the current list, so no rows of a
    // previous vendor stay behind.
    if (edit.vendor == 0 || !doc || !doc->managedObjectContext()) {
        TxlSelRebuild(edit.list, object, nullptr);
        return;
    }
    TFConnection& connection = doc->connection();
    TCritType crit;
    PoListFillCrit(crit, edit.vendor, false, int16_t(SpecialAccntExists(connection, kPurchaseOrdersSpecial)));
    TxlSelRebuild(edit.list, object, &crit);
    FOTxlTxList* list = FOTxlGetTxList(edit.list.txl.get());
    const int32_t count = list ? list->count() : 0;
    if (count == 0 || !edit.chosen)
        return;
    const WorkingScope working(true, count, 1,
                               AppServices::localizedString(QStringLiteral("WS_READCLEARSTATUS")));
    // Ticks come from the chosen set and not from the previous list, so a rebuild replaces marks
    // the user had made but not yet confirmed. A row whose line has no transaction (master 0) is
    // left unticked.
    for (int32_t row = 0; row < count; ++row) {
        Percent(1);
        const uint32_t master = TargNumToMasterNum(connection, uint32_t(list->recNum(row)));
        const bool chosen =
            master != 0 && std::find(edit.chosen->begin(), edit.chosen->end(), master) != edit.chosen->end();
        FOTxlSetCheck(edit.list.txl.get(), row, chosen);
    }
}

} // namespace

void TxlSelInit(FormWinType* form, TxlSelList& list, int16_t listObj, int16_t vendorObj, uint32_t options) {
    if (TransDocument* doc = CurrentTransDocument(); doc && doc->managedObjectContext())
        FormMgrSetConnection(FormWinGetMgr(form), &doc->connection());
    // The list object was created over the field, so it is released before the field it refers to.
    list.txl.reset();
    list.field.reset();
    if (auto* vendor = dynamic_cast<FOEditTypefill*>(FormWinGetObj(form, vendorObj)))
        vendor->changeView(int16_t(kNameVendor + 1));
    auto* object = dynamic_cast<FOList*>(FormWinGetObj(form, listObj));
    if (!object)
        return;
    // When the form has no such list object the function has already returned with both pointers
    // empty, which is why the other functions here test them.
    list.field = std::make_unique<FOTxlFormList>(object);
    // The list's notices need nothing of the dialog: the object keeps the field in step.
    list.txl =
        FOTxlCreate(list.field.get(), options, &list, [](FOTxl*, FOTxlTxList*, int16_t, int32_t, int32_t) {});
    // The link must run both ways: the list object received the field when it was created, and the
    // field now gets the list object.
    list.field->txl = list.txl.get();
}

// Only the ties to the form's controls are cut. The list object keeps its rows and marks for
// TxlSelRows to read.
void TxlSelDetach(TxlSelList& list) {
    if (list.field)
        list.field->detach();
    if (list.txl)
        list.txl->listObj = nullptr;
}

void TxlSelRebuild(TxlSelList& list, FormObj* object, const TCritType* criteria) {
    if (!list.txl)
        return;
    if (!criteria) {
        CloseFOTxlTxList(list.txl.get(), false);
        return;
    }
    // The handler is given the address of a std::any that holds a copy of the criteria. That copy
    // lives only until this function returns.
    const std::any crit = *criteria;
    FOTxlMsgHandler(list.txl.get(), object, 32, word(&crit), kRebuildOption);
}

FormWord TxlSelFormMessage(FormWinType* form, TxlSelList& list, TxlSelObjects ids, int16_t message,
                           FormObj* object, int16_t id, FormWord d1, FormWord d2,
                           const std::function<void(FormObj*)>& refresh) {
    if (id == ids.list) {
        switch (message) {
        case kFMObjMsg32:
            refresh(object);
            return 0;
        case kFMDefaultAction:
            // A double click chooses nothing more than the click did.
            return -1;
        default:
            return FOTxlFormListMessage(list.txl.get(), object, message, d1, d2);
        }
    }
    switch (message) {
    case kFMObjChanged:
        // Only the vendor field affects the list's contents. Changes of other fields are answered
        // with 0 and cause no rebuild.
        if (id == ids.vendor) {
            FormWinRefreshObj(form, ids.list);
            FormWinInvalObj(form, ids.list);
        }
        return 0;
    // A notice is not tied to the list's own form object, so null is passed in its place.
    case kFMNotice:
        return FOTxlFormListMessage(list.txl.get(), nullptr, message, d1, d2);
    default:
        return 0;
    }
}

std::vector<PoSelRow> TxlSelRows(const TxlSelList& list) {
    std::vector<PoSelRow> rows;
    const int32_t count = FOTxlGetItemCount(list.txl.get());
    rows.reserve(size_t(std::max(count, 0)));
    for (int32_t row = 0; row < count; ++row)
        rows.push_back({uint32_t(FOTxlGetRecNum(list.txl.get(), row)), FOTxlGetCheck(list.txl.get(), row)});
    return rows;
}

// Example with an unchanged vendor: chosen {5, 9} and rows 5 unticked, 7 ticked, 9 ticked give {9,
// 7}. With a changed vendor the set is emptied first and the same rows give {7, 9}. Chosen orders
// that have no row in the list stay when the vendor is unchanged.
void PoSelApply(TFConnection& connection, const std::vector<PoSelRow>& rows, bool vendorChanged,
                TFSet& chosen, bool& error) {
    if (vendorChanged) {
        chosen.clear();
    }
    auto drop = [&](uint32_t master) {
        chosen.erase(std::remove(chosen.begin(), chosen.end(), master), chosen.end());
    };
    // Rows are applied in list order, so if two rows lead to the same transaction the later one
    // decides.
    for (const PoSelRow& row : rows) {
        const uint32_t master = TargNumToMasterNum(connection, row.targRecNum);
        if (!row.checked) {
            if (master != 0) {
                drop(master);
            }
        } else if (master == 0) {
            // The remaining rows are still applied. The flag is only ever raised here, so the
            // caller must clear it beforehand.
            error = true;
        } else {
            if (std::find(chosen.begin(), chosen.end(), master) == chosen.end()) {
                chosen.push_back(master);
            }
        }
    }
}

FormWord PoSelFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                       FormWord d2, FormWord) {
    auto* edit = static_cast<PoSelEdit*>(FormWinGetRefCon(form));
    if (!edit)
        return 0;
    if (message == kFWInit) {
        TxlSelInit(form, edit->list, kPoSelListObj, kPoSelVendorObj, kPoSelListOptions);
        return 0;
    }
    // This message comes while PoSelect still needs the marks, so the list is detached and not
    // destroyed.
    if (message == kFWDeleted) {
        TxlSelDetach(edit->list);
        return 0;
    }
    // The reply depends on multi-user mode alone, not on whether the vendor or a mark was changed.
    if (message == kFMIsDirty)
        return TransServices().isMultiUser() ? 1 : 0;
    return TxlSelFormMessage(form, edit->list, {kPoSelListObj, kPoSelVendorObj}, message, object, id, d1, d2,
                             [edit](FormObj* list) { refreshList(*edit, list); });
}

bool PoSelect(int16_t& vendor, TFSet& chosen, bool& error) {
    PoSelEdit edit;
    edit.vendor = vendor;
    edit.chosen = &chosen;
    FormBuildArgs args;
    args.tag(6).binder(FODataBinder::dataBinderWithData(&PoSelEdit::vendor, QStringLiteral("vendor"), 0,
                                                        FormDataRef::of(&edit)));
    args.tag(20)
        .binder(FODataBinder::dataBinderWithData(&PoSelEdit::listSelection, QStringLiteral("listSelection"),
                                                 0, FormDataRef::of(&edit)))
        .word(kListStyle);
    // Starting from the cancelled answer means that a form which never sets one counts as
    // cancelled.
    int32_t answer = kCancelled;
    FormWinCreate(nullptr, kPoSelFormID, &PoSelFormProc, FormDataRef::of(&edit), 0, nullptr, 0, 0, &edit,
                  true, &answer, std::move(args));
    TxlSelDetach(edit.list);
    const std::vector<PoSelRow> rows = TxlSelRows(edit.list);
    bool applied = false;
    // An OK on an empty list changes nothing, even if another vendor was picked. The result is
    // also false when no edit connection can be opened.
    if (answer != kCancelled && !rows.empty()) {
        if (auto connection = store::TFCoreDataAccessHelper::newEditConnection()) {
            // The vendor comparison needs the caller's old value, so vendor is overwritten only
            // after the rows are applied.
            PoSelApply(*connection, rows, edit.vendor != vendor, chosen, error);
            vendor = edit.vendor;
            applied = true;
        }
    }
    FOTxlDestroy(edit.list.txl.get());
    return applied;
}

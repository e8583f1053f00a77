/*
 * Joins a form's list object and a transaction-list object in both directions. Calls from the
 * transaction-list object reach the list record through list_, with an empty answer or no action
 * once that pointer is null. Messages from the form go the other way through FOTxlFormListMessage,
 * which repacks their data for FOTxlMsgHandler. Row counts come from txl, so refresh does nothing
 * until it is set.
 */
#include "controls/FOTxlFormList.h"

#include "controls/FOList.h"
#include "forms/FormMgr.h"

#include <algorithm>

namespace {

FormWord word(const void* p) {
    return reinterpret_cast<FormWord>(p);
}

} // namespace

QRectF FOTxlFormList::bodyRect() const {
    return list_ ? list_->bodyRect(false) : QRectF();
}

int32_t FOTxlFormList::selection() const {
    const ListObj* l = list_ ? list_->listObj() : nullptr;
    return l ? l->selection : -1;
}

int32_t FOTxlFormList::topVisibleItem() const {
    const ListObj* l = list_ ? list_->listObj() : nullptr;
    return l ? ListTopVisibleItem(*l) : 0;
}

// Only the row at the old index is redrawn; the new index and the select flag are ignored.
void FOTxlFormList::itemChanged(int32_t index, int32_t, bool) {
    if (ListObj* l = list_ ? list_->listObj() : nullptr)
        ListInvalItemRange(*l, index, 1);
}

void FOTxlFormList::refresh() {
    ListObj* l = list_ ? list_->listObj() : nullptr;
    if (!l || !txl)
        return;
    const int32_t count = FOTxlGetItemCount(txl);
    if (l->totalItems != count) {
        // The old selection is read before the total changes, then clamped: with 5 lines left, 7
        // becomes 4 and -1 becomes 0. An empty list gets -1, because clamp needs a low bound no
        // greater than its high one.
        const int32_t selection = l->selection;
        ListSetTotalItems(*l, count);
        ListInitialSelection(*l, count > 0 ? std::clamp(selection, 0, count - 1) : -1);
    }
    ListInval(*l);
}

TFWindowRef FOTxlFormList::fieldWindow() const {
    return list_ ? list_->window() : nullptr;
}

bool FOTxlMarkColumnHit(const FOTxl& txl, const FOList& list) {
    const ListObj* l = list.listObj();
    if (!l || !l->tracking.on)
        return true;
    for (int i = 0; i < txl.colCount; ++i)
        if (txl.layout[size_t(i)].colID == kTxlColMark) {
            const FOTxlLayout& column = txl.layout[size_t(i)];
            const double x = l->tracking.point.x();
            // The right edge is excluded: a column at 2 with width 14 takes x from 2 up to, but
            // not including, 19.
            return x >= column.x && x < column.x + column.width + 3;
        }
    // A mouse press ticks nothing when the layout has no mark column.
    return false;
}

FormWord FOTxlFormListMessage(FOTxl* txl, FormObj* object, int16_t message, FormWord d1, FormWord d2) {
    if (!txl)
        return 0;
    switch (message) {
    case kFMObjMsg17: {
        const auto* helper = reinterpret_cast<const ListObjDrawHelper*>(d1);
        if (!helper)
            return 0;
        // This copy lives on the stack, so its address is good only during the handler call.
        FOTxlDrawItem item;
        item.window = helper->window;
        item.lineRect = helper->lineRect;
        item.updateBounds = helper->updateBounds;
        item.formObj = helper->formObj;
        item.draw = helper->draw;
        item.element = helper->element;
        item.line = helper->line;
        item.current = helper->current;
        item.needsErasing = helper->needsErasing;
        item.section = helper->section;
        return FOTxlMsgHandler(txl, object, 17, word(&item), 0);
    }
    case kFMObjMsg15:
        return FOTxlMsgHandler(txl, object, 15, 0, 0);
    case kFMKey: {
        // Return ticks the selected row and moves on.
        auto* const* handle = reinterpret_cast<FormKeyRecord* const*>(d1);
        if (handle && *handle)
            FOTxlMsgHandler(txl, object, 25, word(*handle), 0);
        return 0;
    }
    case kFMObjMsg31: {
        auto* list = dynamic_cast<FOList*>(object);
        if (!list || !FOTxlMarkColumnHit(*txl, *list))
            return 0;
        return FOTxlMsgHandler(txl, object, 31, d1, d2);
    }
    case kFMObjChanged:
        return FOTxlMsgHandler(txl, object, 12, 0, 0);
    case kFMNotice:
        return FOTxlMsgHandler(txl, object, 23, d1, d2);
    default:
        return 0;
    }
}

#pragma once

// A form's list object as the list field of a transaction-list object, and the list object's messages to
// its form turned into the transaction-list object's own: the form procedure of a window that shows a
// transaction list hands every message of its list object to FOTxlFormListMessage.

#include "controls/FOTxl.h"

class FOList;
class FormObj;

class FOTxlFormList final : public FOTxlListField {
public:
    explicit FOTxlFormList(FOList* list) : list_(list) {}

    QRectF bodyRect() const override;
    int32_t selection() const override;
    int32_t topVisibleItem() const override;
    void itemAdded(int32_t, int32_t, bool) override { refresh(); }
    void itemDeleted(int32_t, int32_t) override { refresh(); }
    void itemChanged(int32_t index, int32_t, bool) override;
    // Takes the object's count afresh, keeping the selection inside it, and redraws.
    void refresh() override;
    QColor eraseColor() const override { return Qt::white; }
    TFWindowRef fieldWindow() const override;

    FOList* list() const { return list_; }
    // The form's list goes with its window: nothing is drawn or counted after.
    void detach() { list_ = nullptr; }

    FOTxl* txl = nullptr;

private:
    FOList* list_;
};

// True when the press that chose a row fell inside the object's mark column (or came from the keyboard):
// only such a press ticks the row.
bool FOTxlMarkColumnHit(const FOTxl& txl, const FOList& list);

// A message of the list object (draw 17, count 15, key 25, mark 31, changed 12, notice 23) for the
// transaction-list object; 0 for the others.
FormWord FOTxlFormListMessage(FOTxl* txl, FormObj* object, int16_t message, FormWord d1, FormWord d2);

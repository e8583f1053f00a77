// The purchase forms' layout when their window is resized.

#include "purchases/PurchaseForm.h"

#include "forms/FormMgr.h"
#include "forms/FormWin.h"

#include <cmath>

namespace {

void offset(FormMgr* fm, std::initializer_list<int16_t> ids, double dx, double dy) {
    for (int16_t id : ids)
        FMOffsetObjRect(fm, id, dx, dy);
}

} // namespace

void PurchaseResize(FormWinType* win, int16_t formID, QSizeF size, QSizeF laidOut) {
    FormMgr* fm = FormWinGetMgr(win);
    if (!fm)
        return;
    // A size below the laid-out one is raised to it per dimension: 500 x 450 against a layout of
    // 600 x 400 becomes 600 x 450.
    const QSizeF wanted = size.expandedTo(laidOut);
    const QSizeF current = FormMgrGetSize(fm);
    // The shift is measured from the size the form has now, so repeated calls don't add up. It is
    // cut to whole units, and the last line stores just the whole part: from 600 to 610.7 moves
    // objects by 10 and stores 610, leaving the fraction for the next call.
    const double dx = std::trunc(wanted.width() - current.width());
    const double dy = std::trunc(wanted.height() - current.height());
    if (dx != 0) {
        offset(fm, {54, 55, 51, 52, PurchObj::kRecalc, 413, 398, 695}, dx, 0);
        if (formID == kCreditCardFormID)
            offset(fm, {353}, dx, 0);
        // The number and the date stand beside the to-print box and go with it.
        if (formID == kCheckFormID)
            offset(fm, {305, 353, 387, 386, 306, PurchObj::kDocument, 389, 388, PurchObj::kDate}, dx, 0);
    }
    if (dy != 0)
        offset(fm, {345}, 0, dy);
    if (dx != 0 || dy != 0) {
        // These two follow both edges, so a change in either direction moves them.
        offset(fm, {341, 343}, dx, dy);
        for (int16_t id : {PurchObj::kExpenseTable, PurchObj::kItemTable, PurchObj::kTabs, int16_t(379),
                           int16_t(377), int16_t(375)})
            FMResizeObjRect(fm, id, dx, dy);
        if (formID != kBillFormID)
            FMResizeObjRect(fm, 342, dx, dy);
    }
    FormMgrInval(fm);
    FormMgrSetSize(fm, QSizeF(current.width() + dx, current.height() + dy));
}

/*
 * Completes a transaction its caller has partly filled in and opens it through EditTrans. The date
 * and source account are settled first, because the steps chosen by view work on the same edit
 * record. Values already present for these two are kept.
 */
#include "purchases/PresetPurchase.h"

#include "prefs/Prefs.h"
#include "purchases/PurchUtils.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

TFWindowRef EditPresetPurchase(std::shared_ptr<store::TFCoreDataAccess> connection, TEditType& edit) {
    if (!connection || !edit.newT || edit.newT->lastTarg < 0)
        return nullptr;
    TransType& t = *edit.newT;
    if (t.date.GetMonth() == 0)
        t.date = TransServices().newTransDate();
    Target& source = t.targs[0];
    if (source.accnt == 0)
        source.accnt = GetNewSourceAccnt(*connection, edit.view);
    if (source.accnt == 0)
        return nullptr;
    switch (edit.view) {
    case 9:
        CalcBillTxDates(edit, TxDateField::Due);
        break;
    case 12:
        source.dueDate = DateType();
        break;
    case 3:
    case 14:
    case 16: {
        // Without a payee there is no address to look up. Missing preferences leave the to-print
        // mark off.
        if (source.name != 0)
            PurchFillAddr(edit);
        MaybeGetNextDoc(*connection, edit);
        const Prefs* prefs = PrefGetPref();
        source.toPrint = prefs && prefs->checkToPrint();
        break;
    }
    default:
        break;
    }
    // Set last, once the buffer is complete, and before EditTrans receives it.
    edit.prefilled = true;
    return EditTrans(0, 0, edit.view, &edit, 0, 0, std::move(connection));
}

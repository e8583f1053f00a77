#pragma once

// Links following a transaction that is edited, voided or deleted: whether an edit needs relinking, the
// user's warning before it is saved or deleted, removing the affected links while the linked lines get
// their open balances back, and re-creating the links that still fit once the edited transaction is
// written (with the links the forms name on lines, the links of a bill payment and the internal links of
// credit lines). All of it runs in the store transaction of the recording or removal that calls it.

#include "transactions/engine/TransIO.h"

bool NeedsRelinked(TFConnection& connection, TEditType& edit);
// The links to re-create, grouped by the other transaction; null when none.
void ReadLinksForRelinking(TFConnection& connection, uint32_t master, std::shared_ptr<LinkList>& list);
// In the terms of the save question: 1 go on and save; with an alert shown, its button (1 Save, 0 Don't
// Save, 2 Cancel); 2 after the deposited-payment warning.
int16_t ConfirmRelink(TFConnection& connection, TEditType& edit, bool ask, bool* shown);
bool ConfirmLinkDelete(TFConnection& connection, const TransType& trans, bool* shown, TFWindowRef window);
void DepositedPaymentWarnMsg(int16_t view, TFWindowRef window);
bool IsDepositTrans(TFConnection& connection, const TransType& trans);
// Each answers false when a stored line or link could not be written or removed.
bool DeleteTransLinks(TFConnection& connection, TransType& trans, const LinkList* relinkList,
                      bool fixupDiscounts);
bool DeleteTEditLinks(TFConnection& connection, TEditType& edit, const LinkList* relinkList);
bool ReLinkTransaction(TFConnection& connection, TEditType& edit, const LinkList* relinkList);
bool FixupAppPayDiscount(TFConnection& connection, const Link& link);

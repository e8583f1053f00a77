#pragma once

// Linking a transaction that applies an amount (a payment, a credit memo, a check, a bill credit, a
// discount) to the transaction it is applied to, moving the open balances of both. An amount applied to a
// transaction as a whole is spread over its lines in proportion to their open balances, to the cent; an
// amount applied to one line makes one direct link.
//
// Every routine runs in a store transaction of its own, nested in the caller's when there is one: the
// open balances, the marks and the links are stored together or not at all.

#include "transactions/engine/TransIO.h"

void FillLinkInfo(LinkList& links, int16_t type, const BalType& amount, DateType date, uint32_t mOne,
                  uint32_t mTwo, uint32_t tOne, uint32_t tTwo, bool secondary, bool direct);
// The signed total of the shares linked (zero money when none).
BalType DistributeAndLink(TFConnection& connection, TransType& trans, BalType amount, DateType date,
                          LinkList& links, int16_t type, bool secondary, uint32_t otherMaster,
                          uint32_t otherLine);
bool ValidLineToLinkTo(TFConnection& connection, const TransType& trans, int16_t index);

// Each links one applying line to a whole transaction; false when anything could not be stored.
bool LinkInvoiceToCRMemo(TFConnection& connection, TransType& invoice, BalType amount, DateType date,
                         TransType& creditMemo, uint32_t creditLine);
bool LinkInvoiceToPayment(TFConnection& connection, TransType& invoice, BalType amount, DateType date,
                          TransType& payment, uint32_t paymentLine);
bool LinkBillToCheck(TFConnection& connection, TransType& bill, BalType amount, DateType date,
                     TransType& check, uint32_t checkLine);
bool LinkBillToCredit(TFConnection& connection, TransType& bill, BalType amount, DateType date,
                      TransType& credit, uint32_t creditLine);
bool LinkTransToDiscount(TFConnection& connection, TransType& trans, BalType amount, DateType date,
                         TransType& payment, uint32_t paymentLine, int16_t type);

// Links line line1 of t1 (the applying side) to line line2 of t2. False when line2 is not a line of t2,
// when the type links nothing, or when anything could not be stored (then nothing is). Both transactions
// are read again from the store on return.
bool LinkTrans2Trans(TFConnection& connection, uint32_t line1, uint32_t line2, TransType& t1, TransType& t2,
                     BalType amount, int16_t type);

// Credit lines: lines that reduce their own transaction.
bool IsCreditLine(TFConnection& connection, const TransType& trans, int16_t index, int16_t otherIndex);
bool IsCreditFTarg(TFConnection& connection, const Target& line);
bool IsLinkableCreditLine(TFConnection& connection, const TransType& trans, int16_t index);

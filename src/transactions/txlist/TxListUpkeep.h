#pragma once

// Keeping the open transaction lists current. The upkeep hears every line and link change a save makes
// (through the TxListNotices registry) and the program notices that can change what a list shows; for
// each open list it decides whether a line enters, leaves or moves, or whether the owner must rebuild
// the list (message 41). Main thread only.

#include "records/TransactionRecords.h"
#include "store/StoreValues.h"
#include "transactions/engine/Links.h"
#include "transactions/txlist/TCrit.h"

#include <QStringView>

#include <cstdint>
#include <functional>

class TxList;
struct TFNotice;

namespace store {
class TFCoreDataAccess;
}
using TFConnection = store::TFCoreDataAccess;

// What the upkeep asks of the forms: whether the form shown in the window has unsaved changes. Without a
// hook no form is dirty.
using TxListFormDirtyProc = std::function<bool(const void* window)>;
void SetTxListFormDirtyHook(TxListFormDirtyProc proc);

// Once per program run: joins the line and link notices and hears the nine program notices. Answers
// whether the forwarder exists.
bool TxListInitMod();
// Leaves both again (tests, program end).
void TxListTermMod();
void TxListNotifyProc(const TFNotice& notice, void* refCon);

// A changed line already in its list form: straight to the decision, forms not derived again.
int32_t VTargUpdated(const Target& oldLine, const Target& newLine, uint32_t recNum, const store::ObjectId* id,
                     const Master* header, const LinkUpdate* linkUpdate, QStringView source,
                     TxList* onlyList);

// Whether the line is linked to what the criteria's linkMaster and linkTarget name, through a link of a
// type in linkTypes: the link to count in first, then the stored links without the link to leave out.
bool TargInCritByLinks(TFConnection& connection, uint32_t recNum, const TCritType& crit, const Link* countIn,
                       const Link* leaveOut);

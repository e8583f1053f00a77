#pragma once

// How the open transaction lists hear of lines and links that a save added, changed or removed. Each
// open list registers a listener; the calls reach every registered listener in the order they
// registered. Main thread only.

#include "records/TransactionRecords.h"
#include "store/StoreValues.h"
#include "transactions/engine/Links.h"

#include <QStringView>

#include <cstdint>

class TxList;

class TxListNoticeListener {
public:
    virtual ~TxListNoticeListener() = default;
    virtual void targAdded(const Target& line, int32_t recNum, const store::ObjectId& id,
                           QStringView source) {}
    // header and linkUpdate may be none.
    virtual void targUpdated(const Target& oldLine, const Target& newLine, int32_t recNum,
                             const store::ObjectId& id, const Master* header, const LinkUpdate* linkUpdate,
                             QStringView source, TxList* list) {}
    virtual void targRemoved(const Target& line, int32_t recNum, const store::ObjectId& id,
                             const Master& header, QStringView source) {}
    virtual void linkAdded(const Link& link, QStringView source) {}
    virtual void linkRemoved(const Link& link, QStringView source) {}
};

// A listener registered twice is called once; one removed during a call is not called again.
void TxListAddNoticeListener(TxListNoticeListener* listener);
void TxListRemoveNoticeListener(TxListNoticeListener* listener);

void TargAdded(const Target& line, int32_t recNum, const store::ObjectId& id, QStringView source);
void TargUpdated(const Target& oldLine, const Target& newLine, int32_t recNum, const store::ObjectId& id,
                 const Master* header, const LinkUpdate* linkUpdate, QStringView source, TxList* list);
void TargRemoved(const Target& line, int32_t recNum, const store::ObjectId& id, const Master& header,
                 QStringView source);
void LinkAdded(const Link& link, QStringView source);
void LinkRemoved(const Link& link, QStringView source);

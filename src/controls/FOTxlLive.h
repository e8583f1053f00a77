#pragma once

// The transaction-list object over the transaction engine's live list: the list a form's criteria choose,
// read line by line for drawing with the names of its account, name and payment method from the open
// company's lists, and the engine's notices of added, removed and changed lines passed on to the object.
// The program installs the maker once at start-up.

#include "controls/FOTxl.h"
#include "transactions/txlist/TxList.h"

#include <cstdint>
#include <memory>

// Where the object's 16-bit flag word sits in each element: the first owner's bytes after the fixed
// fields, or after the item figures of a list searched item by item.
inline constexpr uint16_t kFOTxlFlagWordAt = 28;
inline constexpr uint16_t kFOTxlItemListFlagWordAt = kTxListItemFiguresSize;

class FOTxlLiveList final : public FOTxlTxList {
public:
    // Makes and fills the list; none when it could not be made. The connection must outlive the list.
    static std::unique_ptr<FOTxlLiveList> make(TFConnection& connection, const TCritType& criteria,
                                               FOTxlNoticeProc noticeProc, const void* refCon,
                                               uint32_t options, const void* window, TxListProc filter);

    int32_t count() const override;
    int32_t recNum(int32_t index) const override;
    uint16_t itemFlags(int32_t index) const override;
    void setItemFlags(int32_t index, uint16_t flags) override;
    bool readLine(int32_t index, FOTxlLine* line) const override;

    TxList* txList() const { return list_.get(); }
    uint16_t flagWordAt() const { return flagsAt_; }

private:
    FOTxlLiveList() = default;
    bool inList(int32_t index) const;
    // The engine's list messages 41 (after filling the list again), 42, 43 and 44 as the object's notices.
    void forward(int16_t message, const TxUpdate* notice);

    std::unique_ptr<TxList> list_;
    FOTxlNoticeProc noticeProc_;
    uint16_t flagsAt_ = kFOTxlFlagWordAt;
    bool refilling_ = false;
};

// The maker SetFOTxlListMaker takes: the request's criteria (a TCritType, or a pointer to one) and filter
// (a TxListProc) make a live list on the request's connection, or the open company's when the form has
// none. Nothing without criteria or a connection.
std::unique_ptr<FOTxlTxList> MakeFOTxlLiveList(FOTxlListRequest request);
// Installs MakeFOTxlLiveList as the objects' maker.
void InstallFOTxlLiveList();

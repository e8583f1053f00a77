#pragma once

// The find window (form 3500): the user picks one of eight filters in a list, edits it in the panel below
// the filter's title, and presses Find; the matching transaction lines fill a live transaction list.
// The filters edit one set of transaction criteria. A line opens its transaction; Report makes the
// standard report of the same criteria; Filters edits all of them. An open find window comes back with
// the saved desktop (batch command 25), searched again when it had been.

#include "controls/FOTxl.h"
#include "controls/FOTxlFormList.h"
#include "controls/TabList.h"
#include "dict/BatchCommand.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <QSizeF>

#include <cstdint>
#include <memory>
#include <vector>

class FormWinType;
class FormsDelegate;
class SubForm;

namespace search {

inline constexpr int16_t kFindFormID = 3500;
inline constexpr int16_t kFindBatchKind = 25;
// The form's objects.
inline constexpr int16_t kFindClose = 52;
inline constexpr int16_t kFindFilterList = 3501;
inline constexpr int16_t kFindPanel = 3502;
inline constexpr int16_t kFindResults = 3503;
inline constexpr int16_t kFindButton = 3504;
inline constexpr int16_t kFindFilters = 3505;
inline constexpr int16_t kFindReset = 3506;
inline constexpr int16_t kFindReport = 3507;
inline constexpr int16_t kFindPanelTitle = 3508;
inline constexpr int16_t kFindGoTo = 3509;
inline constexpr int16_t kFindCount = 3510;
// Objects of the panels.
inline constexpr int16_t kFindDateRange = 3531;
inline constexpr int16_t kFindDateFrom = 3532;
inline constexpr int16_t kFindDateTo = 3533;
inline constexpr int16_t kFindTypePick = 3551;
inline constexpr int16_t kFindAnyAmount = 3571;
inline constexpr int16_t kFindAmount = 3575;
inline constexpr int16_t kFindStrings = 11500;
inline constexpr int16_t kFindFilterCount = 8;
// The largest desktop buffer kept; one byte more is not saved.
inline constexpr uint16_t kFindMaxBuffer = 32766;

// The filter list's rows.
enum class FindFilter : int16_t { Date, Type, Number, Name, Source, Account, Memo, Amount };

struct FindData;

// The filter list: each row the filter's title and what the criteria hold for it.
class FindTabList final : public CTabList {
public:
    explicit FindTabList(FindData* find) { SetRefCon(find); }
    void DrawColField(const ListObjDrawHelper& helper, int16_t col, const QRectF& rect) override;
};

// The find record of one window.
struct FindData {
    int32_t filterSelect = 0;
    std::unique_ptr<TCritEditType> crit;
    int32_t findSelect = -1;
    std::unique_ptr<FOTxlFormList> field;
    std::unique_ptr<FOTxl> results;
    std::unique_ptr<FindTabList> filters;
    bool searched = false;
    std::weak_ptr<FormWinType> window;
    QSizeF laidOut; // the form's size as built: its smallest

    FormWinType* form() const { return window.lock().get(); }
};

// The text a filter list cell shows: column 0 the filter's title, any other what it is set to.
QString FindFilterText(const FindData& find, FindFilter filter, int16_t column);
// The type mask of a transaction-type choice: its bit for 1 to 32, none for anything else.
int32_t FindTypeMask(int32_t choice);

// Builds the find record and form 3500 (in the window of the controller the form resource names).
// Answers the record, or none when it could not be made (an internal error is reported).
std::shared_ptr<FindData> FindTrans(FormsDelegate* controller);
// The record of a form window of form 3500; none for any other.
std::shared_ptr<FindData> FindDataOf(const FormWinType* form);

// The criteria a find searches with: every line (posting or not, with an account or none) that the edited
// criteria choose, in the find's order. None when memory runs out.
std::unique_ptr<TCritType> FindCriteria(TCritEditType& edit);
// Runs the find: the result list rebuilt from the criteria in one search.
void FindTargets(FormWinType* form);
// The criteria changed: the results are stale and Find is enabled again.
void CritHasChanged(FormWinType* form, bool redraw);
void FindSetMessage(FormWinType* form);
void EditSelectedTransaction(FormWinType* form);
// Whether the current user may see the line (its view's rights, payroll checks for admin and payroll).
bool FindLineShownForCurrentUser(const Target& line);

// The saved-desktop command of a find window: its criteria as a memorized-report buffer.
class FindBatchCommand final : public BatchCommand {
public:
    explicit FindBatchCommand(std::shared_ptr<FindData> find = nullptr);

    void* GetFlippedWriteBuffer(int32_t wantedOrder, uint16_t* length) override;
    void ReleaseFlippedWriteBuffer(int32_t) override {}
    void* GetReadBuffer(uint16_t* room) override;
    bool ReleaseAndFlipReadBufferPtr(int32_t order, uint16_t lengthRead) override;
    void Execute() override;

    const std::vector<uint8_t>& buffer() const { return buffer_; }
    // The buffer as stored, for a command made for reading.
    void setBuffer(std::vector<uint8_t> bytes, int32_t order);

private:
    std::shared_ptr<FindData> find_;
    std::vector<uint8_t> buffer_;
    int32_t bufferOrder_ = 0;
    bool built_ = false;
};

class FindBatchHandler final : public BatchHandler {
public:
    FindBatchHandler() : BatchHandler(kFindBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override { return std::make_unique<FindBatchCommand>(); }
};

// Fills the criteria from a memorized-report buffer; false when it cannot be rebuilt (nothing changed).
// Answers through `searched` whether the saved window had been searched.
bool FindCritFromBuffer(TCritEditType& crit, const std::vector<uint8_t>& buffer, int32_t order,
                        bool* searched);
// The criteria and searched flag as a memorized-report buffer; empty when it is larger than the desktop
// keeps.
std::vector<uint8_t> FindBufferFromCrit(const TCritEditType& crit, bool searched, int32_t order);

// Opens the find window; the window side installs it.
std::function<std::shared_ptr<FindData>()>& FindWindowOpener();

// Registers the find window's batch handler; once, at start-up. True when registered.
bool FindInitMod();

} // namespace search

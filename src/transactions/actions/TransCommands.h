#pragma once

// What the engine does for an open transaction form: the menu commands the form leaves to it, which of
// them are enabled and how they read, the program notices that touch the open transaction, the list
// entries it uses changing or going, the journal and history reports of a transaction, and the key
// moves through the two address blocks. The steps of other areas (deleting, voiding, reports, the
// registers) are reached through TEditCommandHooks, filled in at start-up; a step without its hook is
// not carried out and its command is disabled.

#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "core/base/Undo.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// The action a form must take after a notice, when the engine has no window to tell.
inline constexpr char kFormWinAbort[] = "FormWinAbort";
inline constexpr char kFormWinRestart[] = "FormWinRestart";
inline constexpr char kFormWinRefresh[] = "FormWinRefresh";

// The report a transaction's journal or history asks for.
struct TEditReportRequest {
    int16_t report = 0;        // the standard report's number
    int16_t dateRangeKind = 0; // 0: no date range
    DateType from;
    DateType to;
    int32_t transNum = 0;
    bool oneTransaction = false;
};

struct TEditCommandHooks {
    // The form's window.
    std::function<void(TFWindowRef)> formAbort;
    std::function<void(TFWindowRef)> formRestart;
    std::function<void(TFWindowRef, void* formObject)> formRedraw;
    std::function<void(TFWindowRef, int16_t code)> presentMultiUserError;
    std::function<bool(TFWindowRef)> currentFieldValidates;
    std::function<bool()> modalWindowIsUp;
    std::function<bool()> isMultiUser;
    // The transaction's own steps. Each answers whether it was carried out; a delete that fails keeps the
    // form open.
    std::function<bool(TFWindowRef, TEditType&)> deleteTrans;
    std::function<void(TFWindowRef, TEditType&)> undoFormChanges;
    std::function<bool(TFWindowRef, TEditType&)> memorizeTrans;
    std::function<bool(TFWindowRef, TEditType&)> voidTrans;
    std::function<bool(TFWindowRef, TEditType&)> duplicateTrans;
    std::function<TFWindowRef(int16_t view)> newTrans;
    // Other areas.
    std::function<void(int16_t name)> notepad;
    std::function<void(int16_t accnt, TFWindowRef)> colorPanel;
    std::function<bool(int16_t accnt)> canReconcile;
    std::function<void(int16_t accnt)> reconcile;
    // The Reconcile item for the transaction's account: enabled, retitled when it takes a title.
    std::function<bool(int16_t accnt, TFValidatedItem& item)> reconcileItem;
    std::function<void(int16_t accnt)> regAccnt;
    std::function<void(int16_t report, int16_t name)> rptGlance;
    std::function<void(int16_t name)> rptGlanceBal;
    std::function<bool(int16_t view)> historyAvailable;
    std::function<void(uint32_t lineRecNum)> transHistory;
    std::function<bool(const TEditReportRequest&)> makeReport;
    // The view of the transaction on the scrap (0: none).
    std::function<int16_t()> scrapTransView;
    // A name's five address lines (ship-to when asked); an item's sale or purchase account; a payroll
    // item's liability account.
    std::function<std::array<QString, 5>(int16_t name, bool shipTo)> nameAddress;
    std::function<int16_t(int16_t item, bool purchase)> itemAccount;
    std::function<int16_t(int16_t payrollItem)> payrollLiabilityAccount;
    // Whether the header is still in the store.
    std::function<bool(uint32_t header)> headerExists;
    std::function<void(int32_t exitField)> setExitField;
};
TEditCommandHooks& tEditCommandHooks();

// Menu commands; true when handled.
bool TEditDoMenuCommand(int32_t command, TFWindowRef window, TEditType& edit);

namespace TEditNS {
// Whether the item is enabled; retitles it when it can take a title.
bool validateUserInterfaceItem(TEditType& edit, TFValidatedItem& item);
} // namespace TEditNS

// A program notice as the form hands it on. changingBuffer is the buffer the notice comes from (notices
// 14 to 16); lData1 and lData2 are its two integers.
struct TEditNotice {
    int16_t number = 0;
    int32_t lData1 = 0;
    int32_t lData2 = 0;
    const TEditType* changingBuffer = nullptr;
    bool remote = false;
};
// The default handling of a notice. Without a window, the action the form must take goes to `action`.
bool TEditDefNotifyProc(TFWindowRef window, TEditType& edit, const TEditNotice& notice, QString* action);

// A list entry used by the transaction changed: true when a line refers to it.
bool TEditEdListChanged(int16_t list, int16_t entry, TFWindowRef window, void* formObject, TEditType& edit);
// A list entry was deleted; `changeKind` is the kind of the change notice.
void TEditEdListDeleted(int16_t list, int16_t entry, TFWindowRef window, void* formObject, TEditType& edit,
                        int16_t changeKind, QString* action);

bool TEditDoTransJournal(TFConnection& connection, uint32_t lineRecNum);
bool TEditDoTransHistoryReport(int32_t transNum);
// The engine handles no keys.
inline bool TEditHandleKey(TFWindowRef, int16_t) {
    return false;
}

// The keys of the address blocks.
inline constexpr int16_t kKeyTab = 9;
inline constexpr int16_t kKeyBackTab = 25;
inline constexpr int16_t kKeyReturn = 13;
inline constexpr int16_t kKeyPreviousField = 4101;
// Moves through two address blocks of five fields (bill-to and ship-to): the chosen field goes to the
// form manager; 0 when the focus stays. firstField2 0 means there is no second block; with
// enterAtSecond a block is entered at its second field.
int32_t SetNextAddrField(int32_t current, int16_t key, int32_t firstField1, int32_t before1, int32_t after1,
                         int32_t firstField2, int32_t before2, int32_t after2, bool enterAtSecond);

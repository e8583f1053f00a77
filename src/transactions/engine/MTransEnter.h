#pragma once

// Entering memorized transactions as real ones: preparing one stored memorized transaction for a date,
// validating the members of a group, the automatic run when a company opens (due entries entered and
// committed in batches of ten), using an entry or a group now, replacing an entry's stored transaction,
// and stepping an entry's schedule once a transaction started from it is recorded.

#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/DateType.h"
#include "records/ListRecords.h"
#include "store/Object.h"
#include "transactions/engine/TransIO.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

class EdListType;

// Warnings (group 2000) and information messages of entering.
inline constexpr int16_t kMTransWarnMemberInvalid = 221;
inline constexpr int16_t kMTransWarnReplaceGroup = 284;
inline constexpr int16_t kMTransWarnReplaceNothing = 285;
inline constexpr int16_t kMTransWarnUnreadable = 298;
inline constexpr int16_t kMTransWarnRunInvalid = 327;
inline constexpr int16_t kMTransWarnGroupMember = 625;
inline constexpr int16_t kMTransWarnNotYet = 626;
inline constexpr int16_t kMTransWarnRecordFailed = 627;
inline constexpr int16_t kMTransInfoOneEntered = 20;  // group 5100
inline constexpr int16_t kMTransInfoManyEntered = 21; // group 5100
inline constexpr int16_t kMTransInfoGroupEntered = 8; // group 12100

// What entering asks of the windows and users around it; the defaults choose nothing and show nothing.
class MTransEnterServices {
public:
    virtual ~MTransEnterServices() = default;
    // The selection window of the automatic run: the record numbers of the memorized transactions the
    // user ticks among the candidates (groups and single entries). None by default: nothing is entered.
    virtual std::vector<int32_t> selectMemTrans(TFConnection& connection,
                                                const std::vector<store::ObjectPtr>& candidates) {
        return {};
    }
    // The current user is an administrator (a file without users: yes).
    virtual bool currentUserIsAdmin();
    // Whether the entry belongs to the current user (entries that name no user belong to everyone).
    virtual bool ownedByCurrentUser(const store::ObjectPtr& entry);
    virtual void progressOpen(int steps, const QString& title) {}
    virtual void progressAdvance() {}
    virtual void progressClose() {}
    // The date a group is entered on, asked with the prompt; false when the user cancels.
    virtual bool askGroupDate(const QString& prompt, DateType& date) { return true; }
    // Whether transactions may be recorded on the date (the closing date); refusing says why itself.
    virtual bool dateAvailable(DateType date) { return true; }
    virtual void recordSound() { TFAlerts::TFBeep(AlertSound::kRecord); }
    virtual void announceSound() { TFAlerts::TFBeep(AlertSound::kAnnounce); }
};

MTransEnterServices& MTransServices();
// nullptr: the defaults again.
void SetMTransServices(MTransEnterServices* services);

// The views whose entering needs the sales and purchase set-up of due dates, document numbers, bill dates
// and stock checks (invoices, sales receipts, credit memos, bills, purchase orders).
bool MTransViewNeedsSalesFixups(int16_t view);

// Reads the entry's stored transaction into the buffer as a new, unrecorded transaction of its view.
// False (warning 2000/298 with the entry's name) when it cannot be read; false with a warning naming the
// entry when its view cannot be entered yet.
// The calendar title ("Check: Name") and description of a memorized transaction's stored transaction, as
// the calendar shows them: the name's kind and name, its job, the kind and document number. Empty when the
// stored transaction cannot be read.
QVariantMap MTransDescribeStoredTrans(TFConnection& connection, const MTrans& record);
bool PrepareTEdit(TFConnection& connection, const store::ObjectPtr& entry, TEditType& edit);
// Dates the prepared buffer on the day of entry and takes the numbers a new transaction of its view takes.
void MTransFixupTransData(TFConnection& connection, TEditType& edit, DateType date);
// Every member of the group prepared for the date and validated; warning 2000/625 for each member that
// fails. True when every member that could be read is valid.
bool ValidateTxsInGroup(TFConnection& connection, const store::ObjectPtr& group, TEditType& edit,
                        DateType date);

// What an automatic run did: the committed batches and whether a failure stopped it.
struct MTransRunResult {
    bool began = false; // a store transaction was begun
    bool failed = false;
    int32_t total = 0; // transactions committed
    std::vector<int32_t> batches;
};

// Enters the due automatic memorized transactions of the open company (when the preference to do so
// at open is on), the ones the user chooses.
MTransRunResult StandingOrderNotifyProc();

// Enters the memorized transaction or group now (record number 0: the one at the main-index position).
// A group is entered on the date the user confirms and steps its schedule once, all its members
// recorded in one store transaction or none; a single entry opens its prepared transaction in its form,
// whose recording steps the entry's schedule. True when something was entered or opened.
bool MTransUseTrans(EdListType* list, int16_t view, int16_t position, int16_t recNum, TFWindowRef window);

// Replaces the stored transaction of an existing entry by the buffer's transaction.
bool MTransReplaceTrans(EdListType* list, TEditType& edit, int16_t recNum);

// Steps the schedule of the entry a recorded transaction came from and writes it (bump 1: the entry of
// that number; the value is its record number).
void MTransBumpNextDate(TFConnection& connection, int16_t view, int16_t recNum);

// Registers the memorized-transactions list's hooks into the transaction engine (store I/O of the held
// transaction, use and replace).
void MTransRegisterEngineHooks();

#pragma once

// The memorized-transactions list (list 13): memorized transactions and the groups that enter several of
// them at once, with their schedules. The list keeps the entries; the stored transactions themselves are
// the transaction engine's, reached through the hooks it registers.

#include "core/values/BalType.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListNamed.h"
#include "lists/kinds/MTransSchedule.h"
#include "records/ListRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

// Warnings (group 2000) of the list.
inline constexpr int16_t kMTransWarnSaveFailed = 52;
inline constexpr int16_t kMTransWarnEmptyName = 72;
inline constexpr int16_t kMTransWarnSecondEarlier = 95;
inline constexpr int16_t kMTransWarnNoDate = 96;
inline constexpr int16_t kMTransWarnMoveOut = 97;
inline constexpr int16_t kMTransWarnNoGroup = 201;
inline constexpr int16_t kMTransWarnListFull = 662;
// A new entry is refused once the highest record number in use is above this.
inline constexpr int32_t kMTransHighestRecNum = 14499;

// Objects of the edit forms 4800 and 4881.
enum : int16_t {
    kMTransObjName = 4801,
    kMTransObjNextDate = 4804,
    kMTransObjGroup = 4806,
    kMTransObjSecondDate = 4807,
};

// The transaction a new memorized transaction holds until it is saved: the engine's buffer, opaque here.
struct MTransHeldTrans {
    std::shared_ptr<void> edit;
    int16_t view = 0;
    int16_t sourceAccnt = 0;
    BalType amount;
    bool addToCalendar = false;
};

struct MTransEdit : EdListViewEditBase {
    QString name; // at most 31 characters
    int16_t tView = 0;
    int16_t sourceAccnt = 0;
    BalType amount;
    int16_t freq = 0;
    DateType nextDate;
    DateType subseqDate;
    uint8_t origDay = 0;
    uint8_t subseqOrigDay = 0;
    uint32_t masterRec = 0;
    std::shared_ptr<MTransHeldTrans> held;
    int16_t parent = 0;
    uint8_t subLevel = 0;
    bool isGroup = false;
    int16_t enterType = kMTransRemind;
    int16_t numLeft = kMTransNoLimit;
    int16_t daysInAdvance = 0;
    bool existing = false;
    bool addToiCal = false;

    bool operator==(const MTransEdit& o) const;
};

// What the transaction engine and the calendar answer for the list. Unset members: nothing is stored or
// shown (a memorized transaction cannot be saved without its engine).
struct MTransListHooks {
    // A new unrecorded copy of the engine's buffer with its view, amount and source account; null when
    // the copy cannot be made.
    std::function<std::shared_ptr<MTransHeldTrans>(const void* transEdit)> copyTrans;
    // Stores the held transaction under the record number inside the connection's store transaction.
    std::function<bool(EdListConnection*, MTransHeldTrans&, uint32_t masterRec)> recordTrans;
    std::function<bool(EdListConnection*, uint32_t masterRec)> removeTrans;
    std::function<bool(EdListType*, int16_t view, int16_t position, int16_t recNum, TFWindowRef)> useTrans;
    // The calendar dictionary of a memorized transaction's stored transaction (title, description and
    // the rest filled by the list).
    std::function<QVariantMap(EdListConnection*, const MTrans&)> describeTrans;
    // A new number from the document's record-number pool (0 when none).
    std::function<uint32_t()> nextRecNum;
};
MTransListHooks& MTransHooks();

// The calendar manager: keeps the calendar items of scheduled entries. The default keeps nothing.
class MTransCalendar {
public:
    virtual ~MTransCalendar() = default;
    virtual bool hasEvent(int16_t listId, int32_t recNum) { return false; }
    virtual void deleteEvent(int16_t listId, int32_t recNum) {}
    virtual void handleEvent(const QVariantMap& event) {}
};
MTransCalendar& MTransCalendarService();
void SetMTransCalendarService(MTransCalendar* calendar);

class MemTransEdlist : public EdListNamedTemplate<MTrans, MTransEdit> {
public:
    MemTransEdlist();
    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    // Validates the buffer of the entry being edited (0: a new one): 0 or the warning, with its object.
    int16_t ValidationWarning(const MTransEdit& edit, int16_t editRecNum, int16_t* object) const;
    // The re-parenting rule of moves in the list window.
    bool ValidMove(int16_t moved, int16_t target, TFWindowRef window);
    // The ancestors' names and the entry's own, each followed by ":".
    QString ParentString(const MTrans& record);
    // The calendar link after a save (single-user files only).
    void HandleCalendar(EdListConnection* connection, const MTrans& record, int16_t recNum);
    // The calendar dictionary the link would hand over for the entry (empty when the flag is off).
    QVariantMap CalendarEvent(EdListConnection* connection, const MTrans& record, int16_t recNum);

protected:
    bool TreeList() const override { return true; }
    QString ListName(bool plural) const override;

private:
    // The texts of a list row: name, kind, account, amount, frequency and next date.
    struct RowTexts {
        QString name, kind, account, amount, frequency, nextDate;
    };
    RowTexts rowTexts(const MTrans& record);
    QByteArray detailsBuffer_;
    void FillEdit(MTransEdit& edit, int16_t recNum);
    // Gives a new memorized transaction its stored-transaction number in the buffer too.
    void EditToRecord(MTransEdit& edit, MTrans& record);
};

// Objects of the enter-type buttons and the frequency pop-up.
enum : int16_t {
    kMTransObjAutomatic = 4802,
    kMTransObjFrequency = 4803,
    kMTransObjWithGroup = 4805,
    kMTransObjDontRemind = 4808,
    kMTransObjRemind = 4809,
};
// An enter-type button chosen: the buffer drops what the type does not use.
void MTransEnterTypeChosen(MTransEdit& edit, int16_t button);
// A new frequency chosen: an empty date becomes today; no schedule clears both dates and the calendar
// flag. Answers the form that fits the frequency (4881 with room for the second date).
int16_t MTransFrequencyChanged(MTransEdit& edit, int16_t freq, DateType today);

// The edit buffer of a new memorized transaction made from the engine's buffer, named `name`.
bool MTransStartFromTransaction(MTransEdit& edit, const QString& name, const void* transEdit);

std::unique_ptr<EdListType> makeMTransList();
void EdListRegisterMTransKind();
MemTransEdlist* gpMTransList();

/*
 * Manages memorized transactions and the groups that hold them: their schedules, their texts in
 * the list and their calendar items. An edit begins in FillEdit or, for a transaction being
 * memorized, in MTransStartFromTransaction; it passes ValidationWarning, is written by
 * EditToRecord and ends in the saved message, which stores the transaction itself through a hook.
 * Calendar changes made with a store context wait in a queue until that context reports its save.
 * A transaction inside a group has no schedule of its own, a rule that filling, writing and
 * display all follow. The transaction engine and the calendar are reached only through MTransHooks
 * and MTransCalendarService.
 */
#include "lists/kinds/EdListMTrans.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/UsersMgr.h"

#include <QObject>

#include <map>
#include <vector>

namespace {

constexpr int16_t kSingularNames = 800;
constexpr int16_t kPluralNames = 850;
constexpr int16_t kListNameIndex = 12;
constexpr int16_t kCritNames = 4025;
constexpr int16_t kEntryTexts = 5450;
constexpr int16_t kViewNames = 4300;
constexpr int16_t kFrequencyNames = 5400; // by frequency code + 1
constexpr int16_t kEnterTypeTexts = 11000;

// Expects an EdListViewEditBase pointer in the number; zero or a buffer of another kind gives
// nullptr.
MTransEdit* editOf(intptr_t p) {
    return dynamic_cast<MTransEdit*>(reinterpret_cast<EdListViewEditBase*>(p));
}

// Not owned here. While it is nullptr, MTransCalendarService answers with a default object.
MTransCalendar* gCalendar = nullptr;

// A missing connection counts as single user. Calendar work is done only when this is true.
bool singleUser(EdListConnection* connection) {
    return !connection || !connection->isMultiUser();
}

// Calendar changes wait for the commit of the save that made them: an aborted save leaves no calendar
// item behind. They are kept by context and handed over when that context saves the entry.
struct PendingCalendar {
    int16_t recNum = 0;
    QVariantMap event; // empty: delete the entry's item
};

class CalendarAfterCommit : public QObject {
public:
    CalendarAfterCommit() {
        // Passing this as the receiver ties the connection to the object's lifetime, so the lambda
        // is not called after destruction.
        QObject::connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave, this,
                         [this](const store::SaveNotice& notice) { saved(notice); });
    }
    // Keeps one change for each entry and context, the latest. If entry 12 is queued with an event
    // and then with an empty map before the save, only the deletion is left.
    void add(store::Context* context, PendingCalendar pending) {
        auto& list = pending_[context];
        std::erase_if(list, [&](const PendingCalendar& p) { return p.recNum == pending.recNum; });
        list.push_back(std::move(pending));
    }
    void forget(store::Context* context) { pending_.erase(context); }

private:
    // Takes the changes queued for the context that saved and passes on those whose entry is in
    // the notice. The others are dropped, not kept for a later save.
    void saved(const store::SaveNotice& notice) {
        const auto it = pending_.find(notice.context);
        if (it == pending_.end()) {
            return;
        }
        // The queue is moved out and erased before the service is called, so a change queued
        // during such a call starts a new queue and leaves this loop's vector alone.
        std::vector<PendingCalendar> list = std::move(it->second);
        pending_.erase(it);
        // An entry counts as saved when an inserted or updated object of the memorized
        // transactions table has its number. The table must be checked too, since other tables use
        // the same field name for their own numbers.
        auto savedHere = [&](int16_t recNum) {
            for (const QList<store::SavedObject>* group : {&notice.inserted, &notice.updated}) {
                for (const store::SavedObject& s : *group) {
                    if (s.object && s.object->entityName() == cMemTransTableID &&
                        s.object->value(u"recNum").toInt() == recNum) {
                        return true;
                    }
                }
            }
            return false;
        };
        // What this save does not hold was rolled back with the store transaction that made it.
        for (const PendingCalendar& p : list) {
            if (!savedHere(p.recNum)) {
                continue;
            }
            if (p.event.isEmpty()) {
                MTransCalendarService().deleteEvent(kMemTransListID, p.recNum);
            } else {
                MTransCalendarService().handleEvent(p.event);
            }
        }
    }
    // Keyed by context so that the save of one context does not release changes made in another.
    std::map<store::Context*, std::vector<PendingCalendar>> pending_;
};

// The hub is subscribed to on first use. calendarChange gets here before the save it waits for, so
// that notice is not missed.
CalendarAfterCommit& afterCommit() {
    static CalendarAfterCommit instance;
    return instance;
}

// Only a company store connection has a context. For the others, nullptr tells calendarChange to
// act at once.
store::Context* contextOf(EdListConnection* connection) {
    if (auto* company = dynamic_cast<EdListCompanyConnection*>(connection)) {
        return company->access().managedObjectContext();
    }
    return nullptr;
}

// An empty event asks for deletion, both here and in the queue.
void calendarChange(EdListConnection* connection, int16_t recNum, QVariantMap event) {
    store::Context* context = contextOf(connection);
    if (!context) {
        // Nothing to wait for: the store the list writes has no transactions of its own.
        if (event.isEmpty()) {
            MTransCalendarService().deleteEvent(kMemTransListID, recNum);
        } else {
            MTransCalendarService().handleEvent(event);
        }
        return;
    }
    afterCommit().add(context, PendingCalendar{recNum, std::move(event)});
}

// A new entry belongs to the user who memorized it; without a named user it stays everyone's.
void keepOwner(EdListConnection* connection, int16_t recNum) {
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    if (!user || !user->userID || user->userID->isEmpty())
        return;
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    if (store::ObjectPtr entry =
            access ? store::TFCoreDataAccessHelper::moForTableID(cMemTransTableID, recNum, access) : nullptr)
        entry->setValue(u"ownerName", *user->userID);
}

// Drops the sign except in views 8 and 10: an amount of -125 is shown as 125 in view 0 but stays
// -125 in view 8.
QString moneyText(const BalType& amount, int16_t view) {
    BalType shown = amount;
    if (view != 8 && view != 10 && shown.IsNegative()) {
        shown = BalNegate(shown);
    }
    return Money2NSString(shown, 0);
}

} // namespace

// Builds the texts shared by the popup rows and the row attributes. What does not apply stays
// unset: account and amount for a group, frequency and next date for an entry inside a group.
MemTransEdlist::RowTexts MemTransEdlist::rowTexts(const MTrans& r) {
    RowTexts t;
    t.name = EdListCutText(r.name, 255);
    if (r.isGroup) {
        t.kind = GetIndNSString(kEntryTexts, 2);
    } else {
        t.kind = GetIndNSString(kViewNames, uint16_t(r.tView));
        if (EdListType* accounts = EdListTypeToList(kAccntsListID); accounts && r.sourceAccnt > 0) {
            // The accounts list writes the name straight into t.account through the pointer in the
            // fourth argument.
            accounts->proc(0, kEdProcGetName, r.sourceAccnt, reinterpret_cast<intptr_t>(&t.account), 0);
        }
        t.amount = moneyText(r.amount ? r.amount->bal() : BalType(), 0);
    }
    // Inside a group the group's schedule applies.
    if (r.parent == 0) {
        // Frequency codes start at 0 and strings at 1, so code 0 takes string 1.
        t.frequency = GetIndNSString(kFrequencyNames, uint16_t(r.freq + 1));
        const DateType next = MTransDate(r.nextDate);
        // An entry without a frequency is stored with a placeholder date, which must not be shown.
        if (r.freq != 0 && LegalDate(next, false)) {
            t.nextDate = DateToNSString(next);
        }
    }
    return t;
}

// Compares the held transaction by pointer, so two separate copies of the same transaction count
// as different, while amounts are compared by value.
bool MTransEdit::operator==(const MTransEdit& o) const {
    return name == o.name && tView == o.tView && sourceAccnt == o.sourceAccnt &&
           BalCompare(amount, o.amount) == 0 && freq == o.freq && nextDate == o.nextDate &&
           subseqDate == o.subseqDate && origDay == o.origDay && subseqOrigDay == o.subseqOrigDay &&
           masterRec == o.masterRec && held == o.held && parent == o.parent && subLevel == o.subLevel &&
           isGroup == o.isGroup && enterType == o.enterType && numLeft == o.numLeft &&
           daysInAdvance == o.daysInAdvance && existing == o.existing && addToiCal == o.addToiCal;
}

// Each hook may be empty, and the code here tests it before the call. What an empty hook means
// depends on the place: recordTrans missing refuses the save, describeTrans missing only shortens
// the event text.
MTransListHooks& MTransHooks() {
    static MTransListHooks hooks;
    return hooks;
}

// Always gives an object, so callers need no null test.
MTransCalendar& MTransCalendarService() {
    static MTransCalendar none;
    return gCalendar ? *gCalendar : none;
}

// Keeps only the pointer: the calendar must outlive its use here or be replaced first. Passing
// nullptr brings back the default object.
void SetMTransCalendarService(MTransCalendar* calendar) {
    gCalendar = calendar;
}

MemTransEdlist::MemTransEdlist()
    : EdListNamedTemplate(cMemTransTableID, kMemTransListID, 1, 88, 31, 31, MTransCompare, MTransCompare) {}

QString MemTransEdlist::ListName(bool plural) const {
    return GetIndNSString(plural ? kPluralNames : kSingularNames, uint16_t(kListNameIndex));
}

// Starts from a fresh buffer, so whatever is not copied below has its default value and nothing
// remains of an earlier edit.
void MemTransEdlist::FillEdit(MTransEdit& edit, int16_t recNum) {
    edit = MTransEdit();
    if (recNum <= 0) {
        // A new entry made in the list is a group; memorized transactions come from transaction forms.
        edit.isGroup = true;
        return;
    }
    const MTrans& r = *GetElement(recNum, connection);
    edit.name = EdListCutText(r.name, nameLength);
    edit.tView = r.tView;
    edit.sourceAccnt = r.sourceAccnt;
    edit.amount = r.amount ? r.amount->bal() : BalType();
    edit.isGroup = r.isGroup;
    edit.enterType = r.enterType;
    edit.numLeft = r.numLeft;
    edit.daysInAdvance = r.daysInAdvance;
    // Schedule fields are copied only for groups and top-level entries. An entry inside a group
    // shows as entered with its group, whatever enter type its record holds.
    if (r.isGroup || r.parent == 0) {
        edit.freq = r.freq;
        edit.nextDate = MTransDate(r.nextDate);
        edit.subseqDate = MTransDate(r.subseqDate);
        edit.origDay = r.origDay;
        edit.subseqOrigDay = r.subseqOrigDay;
    } else {
        edit.enterType = kMTransWithGroup;
    }
    if (!r.isGroup) {
        edit.subLevel = r.subLevel;
        edit.parent = r.parent;
        edit.masterRec = r.masterRec;
        // Tells the saved message that the transaction is already recorded, so saving a changed
        // schedule does not record it again.
        edit.existing = true;
    }
    // Taken from the calendar and not from the record's own flag, so an item removed there shows
    // as unticked here. With several users it is false.
    edit.addToiCal = singleUser(connection) && MTransCalendarService().hasEvent(kMemTransListID, recNum);
}

// Settles the parent first, then the frequency, then the dates, because each step depends on the
// one before. The buffer is not const, since a new transaction number is written back into it.
void MemTransEdlist::EditToRecord(MTransEdit& edit, MTrans& r) {
    r.isGroup = edit.isGroup;
    r.enterType = edit.enterType;
    r.numLeft = edit.numLeft;
    r.daysInAdvance = edit.daysInAdvance;
    // A group carries no transaction, so the transaction's fields are reset to neutral values.
    if (edit.isGroup) {
        r.parent = 0;
        r.amount = RecordAmounts::zeroDollar();
        r.tView = 0;
        r.subLevel = 0;
        r.sourceAccnt = 0;
    } else {
        // While a transaction is held, its view, amount and account win over the buffer's copies;
        // an existing entry has nothing held and keeps the buffer's.
        r.tView = edit.held ? edit.held->view : edit.tView;
        r.amount = RecordAmounts::make(edit.held ? edit.held->amount : edit.amount);
        r.sourceAccnt = edit.held ? edit.held->sourceAccnt : edit.sourceAccnt;
    }
    if (edit.enterType == kMTransWithGroup) {
        r.parent = edit.parent;
        // One level below the group: a group at level 0 gives its entries level 1.
        r.subLevel = uint8_t(edit.parent > 0 ? GetElement(edit.parent, connection)->subLevel + 1 : 0);
        r.freq = 0;
    } else {
        r.parent = 0;
        r.subLevel = 0;
        r.freq = edit.freq;
    }
    // Tests the frequency just settled in the record, not the one in the buffer. An entry that
    // goes with its group therefore loses its dates here even if the buffer still has some.
    if (r.freq != 0) {
        r.nextDate = MTransStoredDate(edit.nextDate);
        r.subseqDate = MTransStoredDate(edit.subseqDate);
        // The day of the month is taken anew from the next date, so 31 January stores 31. The
        // second date's day is copied from the buffer.
        r.origDay = uint8_t(edit.nextDate.GetDay());
        r.subseqOrigDay = edit.subseqOrigDay;
    } else {
        r.nextDate = DistantPast();
        r.subseqDate = DistantPast();
        r.origDay = 0;
        r.subseqOrigDay = 0;
    }
    r.name = EdListCutText(edit.name, nameLength);
    if (!edit.isGroup) {
        r.masterRec = edit.masterRec;
        // A new entry gets the number its transaction will be recorded under. It is written back
        // because the saved message passes the buffer's number to recordTrans, and a second
        // conversion of the same buffer then reuses it.
        if (r.masterRec == 0 && MTransHooks().nextRecNum) {
            r.masterRec = MTransHooks().nextRecNum();
            edit.masterRec = r.masterRec;
        }
    }
    r.addToiCal = edit.addToiCal;
}

// Checks run in a fixed order and the first failure gives both the warning and the form object; 0
// means that the edit may be saved. object may be nullptr.
int16_t MemTransEdlist::ValidationWarning(const MTransEdit& edit, int16_t editRecNum, int16_t* object) const {
    auto refuse = [&](int16_t warning, int16_t at) {
        if (object) {
            *object = at;
        }
        return warning;
    };
    if (edit.name.isEmpty()) {
        return refuse(kMTransWarnEmptyName, kMTransObjName);
    }
    // A transaction that goes with its group skips the date checks, as its own schedule is
    // discarded on writing. Frequency 0 needs no date either.
    if (edit.isGroup || edit.enterType != kMTransWithGroup) {
        if (edit.freq != 0 && !LegalDate(edit.nextDate, false)) {
            return refuse(kMTransWarnNoDate, kMTransObjNextDate);
        }
        if (edit.freq == kMTransFreqTwiceMonthly) {
            if (!LegalDate(edit.subseqDate, false)) {
                return refuse(kMTransWarnNoDate, kMTransObjSecondDate);
            }
            // Only an earlier second date is refused. With a next date of the 15th, the 1st of the
            // same month fails, while the 15th itself passes.
            if (DateCompare(edit.subseqDate, edit.nextDate) < 0) {
                return refuse(kMTransWarnSecondEarlier, kMTransObjSecondDate);
            }
        }
    }
    // Existing entries can still be edited when the list is full.
    if (editRecNum <= 0 && HighestUsedRecNum() > kMTransHighestRecNum) {
        return refuse(kMTransWarnListFull, kMTransObjName);
    }
    if (edit.enterType == kMTransWithGroup && edit.parent <= 0) {
        return refuse(kMTransWarnNoGroup, kMTransObjGroup);
    }
    return 0;
}

// Allows a move onto a group, onto an entry inside one, or of an entry that is already at the top
// level. What is left is pulling an entry out of its group, which is refused with a warning.
bool MemTransEdlist::ValidMove(int16_t moved, int16_t target, TFWindowRef window) {
    if (target > 0) {
        const MTrans& t = *GetElement(target, connection);
        if (t.isGroup || t.parent != 0) {
            return true;
        }
    }
    if (GetElement(moved, connection)->parent == 0) {
        return true;
    }
    TFWarnMsg(kMTransWarnMoveOut, window);
    return false;
}

// Collects the parents from the nearest upward and then joins them in reverse. An entry Rent in
// the group Monthly gives "Monthly:Rent:", with the closing colon.
QString MemTransEdlist::ParentString(const MTrans& record) {
    QString text;
    std::vector<int16_t> chain;
    // The size limit ends the walk even if damaged parent links form a loop.
    for (int16_t p = record.parent; p > 0 && p != kEdListRootRecNum && chain.size() <= kMaxSubLevel;
         p = GetElement(p, connection)->parent) {
        chain.push_back(p);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        text += GetElement(*it, connection)->name + QLatin1Char(':');
    }
    return text + record.name + QLatin1Char(':');
}

// Returns an empty map for an entry not marked for the calendar, which calendarChange takes as a
// deletion.
QVariantMap MemTransEdlist::CalendarEvent(EdListConnection* c, const MTrans& record, int16_t recNum) {
    if (!record.addToiCal) {
        return {};
    }
    // An entry entered with its group follows the group's schedule.
    const MTrans* schedule = &record;
    // Climbs from the entry to the first ancestor with a schedule of its own. The guard bounds the
    // climb if the parent links form a loop.
    for (int guard = 0;
         schedule->enterType == kMTransWithGroup && schedule->parent > 0 && guard <= kMaxSubLevel; ++guard) {
        schedule = GetElement(schedule->parent, c);
    }
    QVariantMap event;
    event[QStringLiteral("eventType")] = int(kMemTransListID);
    event[QStringLiteral("transNum")] = int(recNum);
    event[QStringLiteral("reminderDate")] = record.nextDate;
    // An unlimited entry is given as 1 occurrence; one with 6 left is given as 6.
    event[QStringLiteral("occurrences")] = schedule->numLeft == kMTransNoLimit ? 1 : int(schedule->numLeft);
    event[QStringLiteral("frequency")] = int(schedule->freq);
    const BalType amount = record.amount ? record.amount->bal() : BalType();
    // A group has no transaction to describe, so its text is built here and describeTrans is not
    // asked.
    if (record.isGroup) {
        event[QStringLiteral("eventTitle")] = record.name;
        event[QStringLiteral("eventDescription")] =
            record.name + QLatin1Char('\r') + QChar(0x201A) + QChar(0x2022) +
            QStringLiteral("Memorized Transaction/Group for %1").arg(moneyText(amount, record.tView));
        return event;
    }
    QVariantMap described;
    if (MTransHooks().describeTrans) {
        described = MTransHooks().describeTrans(c, record);
    }
    // The entry's name stands in for the title when the hook is absent or gives none.
    event[QStringLiteral("eventTitle")] = described.value(QStringLiteral("eventTitle"), record.name);
    event[QStringLiteral("eventDescription")] =
        described.value(QStringLiteral("eventDescription")).toString() + QLatin1Char('\r') +
        QStringLiteral("amount\t") + moneyText(amount, record.tView);
    event[QStringLiteral("subseqDate")] = record.subseqDate;
    return event;
}

// Brings the calendar in line with the saved record: it deletes an item no longer wanted, if there
// is one, or passes on the current event. With several users the calendar is left alone.
void MemTransEdlist::HandleCalendar(EdListConnection* c, const MTrans& record, int16_t recNum) {
    if (!singleUser(c)) {
        return;
    }
    if (!record.addToiCal) {
        if (MTransCalendarService().hasEvent(kMemTransListID, recNum)) {
            calendarChange(c, recNum, {});
        }
        return;
    }
    calendarChange(c, recNum, CalendarEvent(c, record, recNum));
}

// Keeps the buffer's fields consistent with the chosen button. Automatic and remind keep the
// schedule and leave the group; with group and don't remind clear the schedule. Only automatic
// keeps the number left and the days in advance.
void MTransEnterTypeChosen(MTransEdit& e, int16_t button) {
    auto noSchedule = [&] {
        e.freq = 0;
        e.nextDate = DateType();
        e.subseqDate = DateType();
        e.origDay = 0;
        e.subseqOrigDay = 0;
    };
    switch (button) {
    case kMTransObjAutomatic:
        e.enterType = kMTransAutomatic;
        e.parent = 0;
        break;
    // The parent is not touched, so it may still be 0. ValidationWarning refuses the edit until a
    // group is chosen.
    case kMTransObjWithGroup:
        e.enterType = kMTransWithGroup;
        noSchedule();
        e.numLeft = kMTransNoLimit;
        e.daysInAdvance = 0;
        break;
    case kMTransObjDontRemind:
        e.enterType = kMTransDontRemind;
        noSchedule();
        e.addToiCal = false;
        e.numLeft = kMTransNoLimit;
        e.daysInAdvance = 0;
        e.parent = 0;
        break;
    case kMTransObjRemind:
        e.enterType = kMTransRemind;
        e.numLeft = kMTransNoLimit;
        e.daysInAdvance = 0;
        e.parent = 0;
        break;
    default:
        break;
    }
}

// Fills in today only where a needed date is not legal, so dates already entered survive a change
// of frequency. Frequency 0 clears the schedule and the calendar mark. The answer is the number of
// the form to show: 4881 for twice monthly, 4800 for the rest.
int16_t MTransFrequencyChanged(MTransEdit& e, int16_t freq, DateType today) {
    e.freq = freq;
    if (freq != 0) {
        if (!LegalDate(e.nextDate, false)) {
            e.nextDate = today;
        }
        if (freq == kMTransFreqTwiceMonthly && !LegalDate(e.subseqDate, false)) {
            e.subseqDate = today;
        }
    } else {
        e.nextDate = DateType();
        e.subseqDate = DateType();
        e.origDay = 0;
        e.subseqOrigDay = 0;
        e.addToiCal = false;
    }
    return freq == kMTransFreqTwiceMonthly ? 4881 : 4800;
}

// The buffer is cleared before the copy is tried, so after false it is a default buffer and its
// earlier contents are gone. On success it shares ownership of the held copy, and existing is not
// set, which makes the saved message record the transaction.
bool MTransStartFromTransaction(MTransEdit& edit, const QString& name, const void* transEdit) {
    edit = MTransEdit();
    std::shared_ptr<MTransHeldTrans> held =
        MTransHooks().copyTrans && transEdit ? MTransHooks().copyTrans(transEdit) : nullptr;
    if (!held) {
        return false;
    }
    edit.held = held;
    edit.name = EdListCutTypedName(name, 31);
    edit.tView = held->view;
    edit.amount = held->amount;
    edit.sourceAccnt = held->sourceAccnt;
    edit.addToiCal = held->addToCalendar;
    return true;
}

intptr_t MemTransEdlist::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    // Form messages that the shared handler answers do not get to the switch.
    if (intptr_t answer = 0; ListKindFormMessage(this, view, message, p1, p2, p3, &answer)) {
        return answer;
    }
    EdListView* v0 = views.empty() ? nullptr : views[0].get();
    switch (message) {
    case kEdProcPreFillEdit:
        if (MTransEdit* edit = editOf(p3)) {
            FillEdit(*edit, int16_t(p2));
        }
        return 0;
    case kEdProcValidateEdit: {
        MTransEdit* edit = editOf(p2);
        // A caller may leave out the buffer; the one open in the first view is checked instead.
        if (!edit && v0) {
            edit = dynamic_cast<MTransEdit*>(v0->editItem);
        }
        if (!edit) {
            return 0;
        }
        int16_t object = 0;
        const int16_t warning = ValidationWarning(*edit, v0 ? v0->editRecNum : int16_t(0), &object);
        if (warning != 0) {
            // Without a form a full list refuses quietly.
            if (p1 != 0 || warning != kMTransWarnListFull) {
                TFWarnMsg(warning, reinterpret_cast<TFWindowRef>(p1));
            }
            return 0;
        }
        return 1;
    }
    case kEdProcEditToRecord: {
        MTransEdit* edit = editOf(p1);
        auto* record = dynamic_cast<MTrans*>(reinterpret_cast<EdListItemHdrType*>(p2));
        if (edit && record) {
            EditToRecord(*edit, *record);
        }
        return 0;
    }
    case kEdProcCanDelete:
    case kEdProcFormExtraButtons:
    case kEdProcCanHaveSubs:
    case kEdProcUndoText:
    case kEdProcTypeAllowsSubs:
    case kEdProcEditIsActive:
        return 1;
    // Removes the recorded transaction over the connection of the deletion, and answers 1 if that
    // fails. A group, an entry with number 0 or a missing hook has nothing to remove and answers
    // 0.
    case kEdProcWillDelete: {
        const MTrans& r = *GetElement(int16_t(p1), reinterpret_cast<EdListConnection*>(p2));
        if (r.isGroup) {
            return 0;
        }
        auto* c = reinterpret_cast<EdListConnection*>(p2);
        if (r.masterRec != 0 && MTransHooks().removeTrans && !MTransHooks().removeTrans(c, r.masterRec)) {
            return 1;
        }
        return 0;
    }
    // Calls the service directly and not through the queue, which passes on a change only when the
    // entry is among the inserted or updated objects of a save.
    case kEdProcDidDelete:
        if (singleUser(connection) && MTransCalendarService().hasEvent(kMemTransListID, int32_t(p1))) {
            MTransCalendarService().deleteEvent(kMemTransListID, int32_t(p1));
        }
        return 0;
    case kEdProcSetNewItemName: {
        MTransEdit* edit = editOf(p1);
        const auto* name = reinterpret_cast<const QString*>(p2);
        if (!edit || !name) {
            return 1;
        }
        // The result is turned round: the message answers 0 for success and 1 for failure.
        return MTransStartFromTransaction(*edit, *name, reinterpret_cast<const void*>(p3)) ? 0 : 1;
    }
    case kEdProcFormCommand:
        // p2 the button, p3 the buffer.
        if (MTransEdit* edit = editOf(p3)) {
            MTransEnterTypeChosen(*edit, int16_t(p2));
        }
        return 0;
    case kEdProcFormObjectChanged:
        // p2 the object, p1 its new value, p3 the buffer; answers the form the frequency needs.
        if (MTransEdit* edit = editOf(p3); edit && p2 == kMTransObjFrequency) {
            return MTransFrequencyChanged(*edit, int16_t(p1), GetSystemDate());
        }
        return 0;
    case kEdProcPopupRow: {
        // The row's display position is in the upper 16 bits of p1.
        const int16_t rec = EdListIndexToItem(this, int16_t(p1 >> 16), kEdListDisplayIndex);
        auto* row = reinterpret_cast<PopUpRow*>(p2);
        if (rec <= 0 || !row) {
            return 0;
        }
        const MTrans& r = *GetElement(rec);
        const RowTexts t = rowTexts(r);
        const auto* popup = reinterpret_cast<PopUpList*>(p3);
        const QString none;
        for (const auto& [column, text] :
             {std::pair{0, &t.name}, {1, &t.kind}, {2, &t.account}, {3, &t.amount}, {4, &t.frequency}}) {
            AppendPopUpObject(popup, *row, int16_t(column), kPopupCellText, reinterpret_cast<intptr_t>(text));
        }
        // The check mark of automatic entering.
        if (r.enterType == kMTransAutomatic) {
            AppendPopUpObject(popup, *row, 5, kPopupCellObject, GetEdListCheckIcon(r.isGroup));
        } else {
            AppendPopUpObject(popup, *row, 5, kPopupCellText, reinterpret_cast<intptr_t>(&none));
        }
        AppendPopUpObject(popup, *row, 6, kPopupCellText, reinterpret_cast<intptr_t>(&t.nextDate));
        return r.isGroup ? 1 : 0;
    }
    case kEdProcRowAttributes: {
        const int16_t rec = int16_t(p2);
        if (rec <= 0) {
            return 0;
        }
        const MTrans& r = *GetElement(rec);
        const RowTexts t = rowTexts(r);
        QString enter;
        switch (r.enterType) {
        case kMTransRemind:
            enter = GetIndNSString(kEnterTypeTexts, 1);
            break;
        case kMTransDontRemind:
            enter = GetIndNSString(kEnterTypeTexts, 2);
            break;
        case kMTransAutomatic:
            enter = GetIndNSString(kEnterTypeTexts, 3);
            break;
        case kMTransWithGroup:
            // The group's name goes into the placeholder of the text; without a parent an empty
            // name is put in.
            enter =
                GetIndNSString(kEnterTypeTexts, 4).arg(r.parent > 0 ? GetElement(r.parent)->name : QString());
            break;
        default:
            break;
        }
        // Seven fixed parts come first. The number left and the days in advance are added only
        // when they are set, so the length varies from seven to nine.
        QStringList parts{r.name, t.kind, enter, t.account, t.amount, t.frequency, t.nextDate};
        if (r.numLeft != kMTransNoLimit) {
            parts << QString::number(r.numLeft);
        }
        if (r.daysInAdvance != 0) {
            parts << QString::number(r.daysInAdvance);
        }
        // The answer points to a member, so it stays valid after the return but its contents
        // change with the next request for row attributes.
        detailsBuffer_ = StringExt::bufferWithNULLSeparatedStrings(parts);
        return reinterpret_cast<intptr_t>(&detailsBuffer_);
    }
    case kEdProcGetEditName:
        if (const MTransEdit* edit = editOf(p1); edit && p2) {
            *reinterpret_cast<QString*>(p2) = edit->name;
        }
        return 0;
    case kEdProcInitViews:
        if (v0) {
            v0->windowId = 15300;
            v0->formId = 4800;
            v0->popupListId = 15300;
            v0->hasSubs = true;
            v0->allowsSetUp = true;
        }
        return 0;
    case kEdProcCritChoiceCount:
        // The third choice, named "-" below, is offered only when the list has entries.
        return count > 0 ? 3 : 2;
    case kEdProcCritChoiceName:
        if (auto* text = reinterpret_cast<QString*>(p2)) {
            *text = p1 == 0   ? GetIndNSString(kCritNames, 13)
                    : p1 == 1 ? GetIndNSString(kCritNames, 14)
                              : QStringLiteral("-");
        }
        return 0;
    case kEdProcSetEditParent:
        if (MTransEdit* edit = editOf(p1)) {
            edit->parent = int16_t(p2);
            // Enter type and parent must change together, because EditToRecord keeps the parent
            // only for an entry that goes with its group. Parent 0 turns the entry into a
            // reminder.
            edit->enterType = p2 != 0 ? kMTransWithGroup : kMTransRemind;
        }
        return 0;
    case kEdProcSetEditName:
        if (MTransEdit* edit = editOf(p1); edit && p2) {
            edit->name = EdListCutText(*reinterpret_cast<const QString*>(p2), 31);
        }
        return 0;
    // Finishes a save once the entry has its number. A new transaction is recorded first, then
    // gets its owner; the calendar comes last and is also updated for groups and changed entries.
    case kEdProcSaved: {
        MTransEdit* edit = editOf(p1);
        if (!edit) {
            return 0;
        }
        // The record number is in the lower 16 bits of p3: 0x0001000C gives 12.
        const int16_t recNum = int16_t(p3 & 0xFFFF);
        if (!edit->isGroup && !edit->existing) {
            // The entry is nothing without its transaction: failing to store it fails the whole save.
            const bool stored = edit->held && MTransHooks().recordTrans &&
                                MTransHooks().recordTrans(connection, *edit->held, edit->masterRec);
            if (!stored) {
                TFWarnMsg(kMTransWarnSaveFailed, nullptr);
                return kEdProcRefused;
            }
            keepOwner(connection, recNum);
            if (v0 && v0->saving && v0->inlineaddActive) {
                if (const auto& announce = EdListServices().announce) {
                    announce();
                }
            }
        }
        // Reads the element again, so the calendar gets what was saved and not what the buffer
        // holds.
        HandleCalendar(connection, *GetElement(recNum, connection), recNum);
        return 0;
    }
    case kEdProcIsEditDirty: {
        // A new entry made from a transaction is stored by OK even when nothing in it was changed.
        const auto* edit = v0 ? dynamic_cast<const MTransEdit*>(v0->editItem) : nullptr;
        auto* dirty = reinterpret_cast<bool*>(p2);
        // Applies only to a new entry with a held transaction; otherwise 0 leaves the flag as it
        // was.
        if (!edit || !dirty || v0->editRecNum != 0 || !edit->held) {
            return 0;
        }
        *dirty = true;
        return 1;
    }
    // Lets go of the held transaction when the form closes; the release message below does the
    // same for a buffer given in p1. Resetting twice does no harm.
    case kEdProcFormClosing:
        if (MTransEdit* edit = editOf(p2)) {
            edit->held.reset();
        }
        return 0;
    case kEdProcReleaseEditData:
        if (MTransEdit* edit = editOf(p1)) {
            edit->held.reset();
        }
        return 0;
    case kEdProcUseItem: {
        // p1 counts rows from 0 and display positions count from 1, so row 0 is position 1.
        const int16_t recNum = EdListIndexToItem(this, int16_t(p1 + 1), kEdListDisplayIndex);
        if (recNum > 0 && MTransHooks().useTrans) {
            MTransHooks().useTrans(this, view, int16_t(p1 + 1), recNum, nullptr);
        }
        return 1;
    }
    case kEdProcShowListWindow:
        EdListOpenListWindow(kMemTransListID);
        return 1;
    default:
        return NamedProc(view, message, p1, p2, p3);
    }
}

std::unique_ptr<EdListType> makeMTransList() {
    return std::make_unique<MemTransEdlist>();
}

void EdListRegisterMTransKind() {
    EdListRegisterMaker(kMemTransListID, makeMTransList);
}

// Gives nullptr when there is no such list or the list found is of another class, so callers must
// test the result.
MemTransEdlist* gpMTransList() {
    return dynamic_cast<MemTransEdlist*>(EdListTypeToList(kMemTransListID));
}

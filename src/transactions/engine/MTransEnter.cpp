/*
 * Turns memorized transactions into recorded ones, at start-up for the automatic entries that are
 * due and on request for one entry or a whole group, and puts an edited transaction back into an
 * entry. Each entering path has PrepareTEdit read the stored copy into an unrecorded buffer, then
 * MTransFixupTransData date and number it, and only then validates and records it or opens its
 * form. Group use and the start-up run write the schedule in the same store transaction as the
 * recordings, so the two are kept or dropped together. The list code calls in through the hooks
 * set at the end.
 */
#include "transactions/engine/MTransEnter.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/StringExt.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/MTransSchedule.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "transactions/engine/DocNumbers.h"
#include "transactions/engine/MTxTrans.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransValidate.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QObject>

#include <algorithm>
#include <set>

namespace {

// Null means that the defaults in MTransServices apply. The pointer isn't owned, so a replacement
// must live until another, or null, is set.
MTransEnterServices* gServices = nullptr;

constexpr int16_t kWarnings = 2000;
constexpr int16_t kInformation = 5100;
constexpr int16_t kListMessages = 12100;
constexpr int16_t kPrompts = 4500;
constexpr int16_t kGroupDatePrompt = 10;
// Recordings after which the start-up run commits. It's tested only between occurrences, so a
// batch can be larger: a group of 4 reaches 4, 8, then commits at 12.
constexpr int32_t kBatch = 10;

const QString& entity() {
    return cMemTransTableID;
}

int32_t recNumOf(const store::ObjectPtr& o) {
    return o->value(u"recNum").toInt();
}
QString nameOf(const store::ObjectPtr& o) {
    return o->value(u"name").toString();
}
bool isGroup(const store::ObjectPtr& o) {
    return o->value(u"isGroup").toBool();
}

// Gives a detached copy: stepping it changes nothing in the store until writeDates or
// writeSchedule puts it back.
MTransSchedule scheduleOf(const store::ObjectPtr& o) {
    MTransSchedule s;
    s.freq = int16_t(o->value(u"freq").toInt());
    s.next = MTransDate(o->value(u"nextDate").toDateTime());
    s.second = MTransDate(o->value(u"subseqDate").toDateTime());
    s.origDay = uint8_t(o->value(u"origDay").toInt());
    s.subseqOrigDay = uint8_t(o->value(u"subseqOrigDay").toInt());
    s.numLeft = int16_t(o->value(u"numLeft").toInt());
    return s;
}

// Leaves numLeft alone, for the callers that step the dates without using up an occurrence.
void writeDates(const store::ObjectPtr& o, const MTransSchedule& s) {
    o->setValue(u"nextDate", MTransStoredDate(s.next));
    o->setValue(u"subseqDate", MTransStoredDate(s.second));
    o->setValue(u"origDay", int(s.origDay));
    o->setValue(u"subseqOrigDay", int(s.subseqOrigDay));
}

// Also stores the number remaining, for the start-up run, where each entered occurrence counts.
void writeSchedule(const store::ObjectPtr& o, const MTransSchedule& s) {
    writeDates(o, s);
    o->setValue(u"numLeft", int(s.numLeft));
}

QString warning(int16_t index, const QStringList& params = {}) {
    return StringExt::stringFromParamString(GetIndNSString(kWarnings, uint16_t(index)), params);
}

// The members of a group in the list's order (by name when no list is open).
std::vector<store::ObjectPtr> membersOf(const store::ObjectPtr& group) {
    std::vector<store::ObjectPtr> out;
    store::TFCoreDataAccessHelper::getDescendants(out, group);
    const EdListType* list = gpMTransList();
    std::stable_sort(out.begin(), out.end(), [&](const store::ObjectPtr& a, const store::ObjectPtr& b) {
        if (list) {
            const int16_t pa = list->MainIndexPosition(int16_t(recNumOf(a)));
            const int16_t pb = list->MainIndexPosition(int16_t(recNumOf(b)));
            if (pa != pb && pa > 0 && pb > 0) {
                return pa < pb;
            }
        }
        return QString::compare(nameOf(a), nameOf(b), Qt::CaseInsensitive) < 0;
    });
    // The descendants may include groups, which hold no transaction to enter, so only the others
    // are returned.
    std::erase_if(out, [](const store::ObjectPtr& o) { return isGroup(o); });
    return out;
}

// The transaction made new: no numbers of its own, no links, nothing of the lines' bookkeeping.
void makeUnrecorded(TransType& t) {
    t.readRecNum = 0;
    t.recNum = 0;
    t.firstTarg = 0;
    // A new list instead of clearing the old one, which the transaction this was copied from may
    // still share.
    t.links = std::make_shared<LinkList>();
    // lastTarg is the index of the last line, not a count: 2 means three lines, and a negative
    // value means none, so the loop doesn't run.
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        Target& l = t.targs[size_t(i)];
        TargOwnRecNum(l) = 0;
        l.thisTarg = 0;
        l.master = 0;
        l.recNum = 0;
        TargWorkLong(l) = 0;
    }
}

// Both transactions are cloned, so dating or renumbering the copy leaves the original alone. newT
// must be set, since it's dereferenced untested; a missing oldT becomes an empty transaction.
std::shared_ptr<TEditType> freshCopy(const TEditType& from) {
    auto copy = std::make_shared<TEditType>(from);
    copy->newT = std::make_shared<TransType>(*from.newT);
    copy->oldT = from.oldT ? std::make_shared<TransType>(*from.oldT) : std::make_shared<TransType>();
    return copy;
}

// The size of the source line's amount without its sign: -125.00 gives 125.00. A transaction
// without lines gives zero.
BalType transAmount(const TransType& t) {
    if (t.lastTarg < 0) {
        return BalType();
    }
    const BalType a = t.targs[0].amount;
    return a.IsNegative() ? BalNegate(a) : a;
}

constexpr int16_t kReminderKinds = 12950;
// The document number of a transaction that has none to show.
constexpr char kNoDocNumber[] = "99999999999";

// Null when the connection isn't a company one, which the hooks below treat as failure. The result
// points into the connection passed in and must not outlive it.
TFConnection* accessOf(EdListConnection* c) {
    if (auto* company = dynamic_cast<EdListCompanyConnection*>(c)) {
        return &company->access();
    }
    return nullptr;
}

// While the run enters, other users' commits reach the run's own context.
class ContextUpdater {
public:
    // The subscription captures this object and the context by reference, so the context must
    // outlive it and the object can't be copied. In the run it's declared after the connection and
    // so is destroyed first.
    explicit ContextUpdater(store::Context& moc) : moc_(moc) {
        connection_ =
            QObject::connect(&store::ContextSaveHub::instance(), &store::ContextSaveHub::didSave,
                             [this](const store::SaveNotice& notice) { handleContextDidSave(notice); });
    }
    ~ContextUpdater() { QObject::disconnect(connection_); }
    ContextUpdater(const ContextUpdater&) = delete;
    ContextUpdater& operator=(const ContextUpdater&) = delete;

    void handleContextDidSave(const store::SaveNotice& notice) {
        // The run's own saves are already in its context, and a notice without a context has
        // nothing to merge.
        if (!notice.context || notice.context == &moc_) {
            return;
        }
        const QVariantMap multiUser = notice.context->userInfo().value(QStringLiteral("tfMultiUser")).toMap();
        // Only commits marked as remote are merged; saves made by other local contexts are
        // ignored.
        if (multiUser.value(store::kRemoteCommitContextKey).toBool()) {
            moc_.mergeChangesFromSave(notice);
        }
    }

private:
    store::Context& moc_;
    QMetaObject::Connection connection_;
};

} // namespace

// With no current user there's nobody to restrict, so the answer is yes.
bool MTransEnterServices::currentUserIsAdmin() {
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    return !user || user->isAdmin;
}

// An entry without an owner belongs to everyone, and with no current user every entry counts as
// owned. Names are compared without regard to case; a user without a userID matches only the
// entries that have no owner.
bool MTransEnterServices::ownedByCurrentUser(const store::ObjectPtr& entry) {
    const QString owner = entry ? entry->value(u"ownerName").toString() : QString();
    if (owner.isEmpty())
        return true;
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    return !user || (user->userID && user->userID->compare(owner, Qt::CaseInsensitive) == 0);
}

MTransEnterServices& MTransServices() {
    static MTransEnterServices defaults;
    return gServices ? *gServices : defaults;
}

void SetMTransServices(MTransEnterServices* services) {
    gServices = services;
}

// True while the sales hook for the view is missing: view 9 waits for one hook, views 4, 5, 6 and
// 17 for another. Other views never wait.
bool MTransViewNeedsSalesFixups(int16_t view) {
    const bool salesView = view == 4 || view == 5 || view == 6 || view == 17;
    return (view == 9 && !SalesHooks().enterMemorizedBill) || (salesView && !SalesHooks().enterMemorized);
}

// Each false return comes before edit is assigned, so a failed call leaves the caller's buffer as
// it was. On success the lines still carry their memorized dates and document numbers, so
// MTransFixupTransData has to follow before validating or recording.
bool PrepareTEdit(TFConnection& connection, const store::ObjectPtr& entry, TEditType& edit) {
    if (!entry) {
        return false;
    }
    const QString name = nameOf(entry);
    const int16_t view = int16_t(entry->value(u"tView").toInt());
    if (MTransViewNeedsSalesFixups(view)) {
        // Their due dates, numbers and stock checks are not set up here yet: better not entered than wrong.
        WarnMsg(warning(kMTransWarnNotYet, {name}));
        return false;
    }
    TransType read;
    bool billKept = false;
    bool shipKept = false;
    const uint32_t master = entry->value(u"masterRec").toUInt();
    if (master == 0 || ReadMTxTrans(connection, master, read, billKept, shipKept) != 1 || read.lastTarg < 0) {
        WarnMsg(warning(kMTransWarnUnreadable, {name}));
        return false;
    }
    std::unique_ptr<TEditType> fresh = NewTEditType();
    if (!fresh) {
        return false;
    }
    edit = *fresh;
    edit.recMode = 0;
    edit.view = view;
    edit.oldView = view;
    *edit.newT = read;
    // The numbers just read belong to the stored memorized copy and must not go into the new
    // transaction.
    makeUnrecorded(*edit.newT);
    // The address groups as read: kept as memorized (the form leaves them) or taken from the name.
    edit.nameInfo[0].changed = billKept;
    edit.nameInfo[1].changed = shipKept;
    edit.leaveName = true;
    edit.depositKeep = true;
    return true;
}

// The header and every line get the same date, then the document number is settled by view, and
// the sales hooks come last. A transaction without lines gets the header date only.
void MTransFixupTransData(TFConnection& connection, TEditType& edit, DateType date) {
    TransType& t = *edit.newT;
    t.date = date;
    for (int16_t i = 0; i <= t.lastTarg; ++i) {
        t.targs[size_t(i)].date = date;
    }
    if (t.lastTarg < 0) {
        return;
    }
    Target& source = t.targs[0];
    source.cleared = 0;
    // Each case drops the memorized document number from both places that hold it. Views 3, 14, 16
    // and 18 may then get a new one, view 24 stays blank, and the rest also lose their print and
    // email marks.
    switch (edit.view) {
    case 3:
    case 14:
    case 16:
        source.document = QString();
        t.sourceDoc = QString();
        // When checks are set to be printed, the number stays blank at this point.
        if (!PrefGetPref()->checkToPrint()) {
            MaybeGetNextDoc(connection, edit);
        }
        break;
    case 18:
        source.document = QString();
        t.sourceDoc = QString();
        MaybeGetNextDoc(connection, edit);
        break;
    case 24:
        source.document = QString();
        t.sourceDoc = QString();
        break;
    default:
        source.toPrint = false;
        source.toEmail = false;
        source.document = QString();
        t.sourceDoc = QString();
        break;
    }
    // The hooks run after the clearing above, so a number or mark they set survives. For view 4
    // the default case blanks the document first and the hook may then fill it.
    const bool salesView = edit.view == 4 || edit.view == 5 || edit.view == 6 || edit.view == 17;
    if (salesView && SalesHooks().enterMemorized) {
        SalesHooks().enterMemorized(connection, edit);
    }
    if (edit.view == 9 && SalesHooks().enterMemorizedBill) {
        SalesHooks().enterMemorizedBill(connection, edit);
    }
}

// Goes through all the members instead of stopping at the first bad one, so the user is warned
// about each. edit is only scratch space and holds the last member prepared. An empty group is
// valid.
bool ValidateTxsInGroup(TFConnection& connection, const store::ObjectPtr& group, TEditType& edit,
                        DateType date) {
    bool valid = true;
    for (const store::ObjectPtr& member : membersOf(group)) {
        if (!PrepareTEdit(connection, member, edit)) {
            // PrepareTEdit reports unreadable members itself. Skipping one doesn't make the group
            // invalid here; the callers prepare each member again before recording and stop there
            // if it fails.
            continue;
        }
        MTransFixupTransData(connection, edit, date);
        if (!ValidateTrans(connection, edit, false)) {
            WarnMsg(warning(kMTransWarnGroupMember, {nameOf(member), nameOf(member), nameOf(group)}));
            valid = false;
        }
    }
    return valid;
}

// Gathers the due automatic entries, lets the user pick, then records the picks in batches. A
// failure ends the run but keeps the batches already committed, and result.total counts committed
// transactions only. result.began stays false when the run leaves before opening a store
// transaction.
MTransRunResult StandingOrderNotifyProc() {
    MTransRunResult result;
    const Prefs* prefs = PrefGetPref();
    if (!prefs || !prefs->putStandingOnStart()) {
        return result;
    }
    auto c = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!c || !c->managedObjectContext()) {
        return result;
    }
    store::Context& moc = *c->managedObjectContext();
    // Only top-level entries are fetched, since members are reached through their group; fetching
    // them too would enter them twice.
    store::FetchRequest request(entity(), store::Predicate::format(QStringLiteral("parentMO == nil")));
    request.sort = {{QStringLiteral("isGroup"), true, {}}, {QStringLiteral("recNum"), true, {}}};
    const std::vector<store::ObjectPtr> entries = moc.fetch(request);

    MTransEnterServices& services = MTransServices();
    // Read once, so a run that passes midnight keeps judging every entry against the same day.
    const DateType today = GetSystemDate();
    const bool admin = services.currentUserIsAdmin();
    // The last date that counts as due: with daysInAdvance 5, an occurrence five days from today
    // is already entered.
    auto limitOf = [&](const store::ObjectPtr& o) {
        return DateAdd(today, o->value(u"daysInAdvance").toInt());
    };

    std::vector<store::ObjectPtr> candidates;
    int64_t due = 0;
    for (const store::ObjectPtr& e : entries) {
        if (!admin && !services.ownedByCurrentUser(e)) {
            continue;
        }
        MTransSchedule s = scheduleOf(e);
        const DateType limit = limitOf(e);
        // Frequency 0, a manual entry type or a next date past the limit each keep an entry out of
        // the run.
        if (s.freq == 0 || e->value(u"enterType").toInt() != kMTransAutomatic || !s.DueBy(limit)) {
            continue;
        }
        const int64_t per = isGroup(e) ? int64_t(membersOf(e).size()) : 1;
        // Walks a copy of the schedule, so counting moves nothing in the store. A group of 4 that
        // is due three times adds 12.
        for (; s.DueBy(limit); s.Occurred()) {
            due += per;
        }
        candidates.push_back(e);
    }
    if (due == 0) {
        return result;
    }
    // The numbers picked are those of transactions; for a group they're its members' numbers,
    // since the loop below compares members and not the group itself. Picking nothing leaves every
    // schedule as it was, so the entries stay due.
    const std::vector<int32_t> picked = services.selectMemTrans(*c, candidates);
    if (picked.empty()) {
        return result;
    }
    const std::set<int32_t> chosen(picked.begin(), picked.end());

    services.progressOpen(int(picked.size()), AppServices::localizedString(QStringLiteral("WS_RECMTRANS")));
    ContextUpdater updater(moc);
    if (QVariantMap* client = c->clientContext()) {
        client->insert(store::kShouldAckCommitsKey, true);
    }
    store::BeginTransaction(*c);
    result.began = true;
    int32_t sinceCommit = 0;
    // The buffer last read, kept so that several occurrences of one entry read the store once. It
    // stays undated; each occurrence works on its own copy.
    std::shared_ptr<TEditType> prepared;
    int32_t preparedFor = 0;

    // Adds the batch to the result only when the commit succeeded, but resets the counter either
    // way, so a failed batch is never counted later. The list copies are dropped after the
    // transaction ends, whatever its outcome.
    auto commitBatch = [&]() -> bool {
        const bool committed = !store::EndTransaction(*c, true).isSet();
        TransDropListCopies(*c);
        if (committed) {
            result.total += sinceCommit;
            result.batches.push_back(sinceCommit);
        }
        sinceCommit = 0;
        return committed;
    };

    for (const store::ObjectPtr& entry : candidates) {
        if (result.failed) {
            break;
        }
        const DateType limit = limitOf(entry);
        std::vector<store::ObjectPtr> members;
        if (isGroup(entry)) {
            TEditType scratch;
            // An invalid group is skipped whole with its schedule unmoved, and the run goes on to
            // the next entry. By contrast, a transaction found invalid while being entered below
            // fails the run. This check uses the limit date, so each occurrence is validated again
            // at its own date.
            if (!ValidateTxsInGroup(*c, entry, scratch, limit)) {
                continue;
            }
            members = membersOf(entry);
        } else {
            members = {entry};
        }
        MTransSchedule s = scheduleOf(entry);
        bool entered = false;
        // Each pass enters one occurrence for all the chosen members. An entry missed three times
        // gets three passes, each dated at its own scheduled date and not today.
        while (!result.failed && s.DueBy(limit)) {
            for (const store::ObjectPtr& member : members) {
                const int32_t memberRec = recNumOf(member);
                if (!chosen.contains(memberRec)) {
                    continue;
                }
                if (!prepared || preparedFor != memberRec) {
                    prepared = std::make_shared<TEditType>();
                    // Reset before reading, so that a failed read can't leave the new buffer
                    // credited to a member.
                    preparedFor = 0;
                    if (!PrepareTEdit(*c, member, *prepared)) {
                        result.failed = true;
                        break;
                    }
                    preparedFor = memberRec;
                }
                // Fixing up changes dates and numbers, so it must not touch the buffer kept for
                // the next occurrence.
                std::shared_ptr<TEditType> one = freshCopy(*prepared);
                MTransFixupTransData(*c, *one, s.next);
                if (!ValidateTrans(*c, *one, false)) {
                    WarnMsg(nameOf(member) + GetIndNSString(kWarnings, uint16_t(kMTransWarnRunInvalid)));
                    result.failed = true;
                    break;
                }
                // A negative result means that nothing usable was recorded; the open batch is then
                // abandoned below.
                if (RecordTrans(*c, *one, false) < 0) {
                    WarnMsg(warning(kMTransWarnRecordFailed, {nameOf(member)}));
                    result.failed = true;
                    break;
                }
                services.progressAdvance();
                ++sinceCommit;
                entered = true;
            }
            if (result.failed) {
                break;
            }
            // Moved on once per pass, after all the members, so that they share one date.
            s.Occurred();
            // Testing here, and not after each recording, keeps one occurrence of a group from
            // being split between two commits.
            if (sinceCommit >= kBatch) {
                // Must come before the commit: if the recordings were stored without the moved
                // schedule, a later failure would leave them due and the next run would enter them
                // again.
                writeSchedule(entry, s);
                if (!commitBatch()) {
                    result.failed = true;
                    break;
                }
                // The code after the loop expects an open transaction, so a new one begins at
                // once.
                store::BeginTransaction(*c);
            }
        }
        // When none of the entry's members was chosen, nothing was entered and the schedule stays,
        // so the entry is offered again next time.
        if (entered && !result.failed) {
            writeSchedule(entry, s);
        }
    }
    if (result.failed) {
        // What the batch since the last commit recorded goes; the committed batches stay.
        store::EndTransaction(*c, false);
        TransDropListCopies(*c);
    } else if (sinceCommit > 0) {
        if (!commitBatch()) {
            result.failed = true;
        }
    } else {
        // Nothing was recorded since the last commit, but the open transaction still has to be
        // ended, and it may hold a schedule written after that commit.
        store::EndTransaction(*c, true);
    }
    services.progressClose();
    // Judged by what was committed, so the user hears about the finished batches even when a later
    // one failed.
    if (result.total > 0) {
        services.recordSound();
        if (result.total == 1) {
            InfoMsg(kInformation, kMTransInfoOneEntered);
        } else {
            InfoMsg(kInformation,
                    StringExt::stringFromParamString(GetIndNSString(kInformation, kMTransInfoManyEntered),
                                                     {QString::number(result.total)}));
        }
    }
    return result;
}

// Opens the form for a single entry, or records all the members of a group at one date the user is
// asked for. True means that the form opened or the group was committed. A recNum of 0 is looked
// up from the list position.
bool MTransUseTrans(EdListType* list, int16_t view, int16_t position, int16_t recNum, TFWindowRef window) {
    if (recNum == 0 && list) {
        recNum = EdListIndexToItem(list, position, kEdListMainIndex);
    }
    if (recNum <= 0) {
        return false;
    }
    auto c = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!c) {
        return false;
    }
    const store::ObjectPtr entry = store::TFCoreDataAccessHelper::moForTableID(entity(), recNum, c.get());
    if (!entry) {
        return false;
    }
    MTransEnterServices& services = MTransServices();
    const MTransSchedule schedule = scheduleOf(entry);
    // An entry whose next date isn't a legal date starts from today instead.
    DateType date = LegalDate(schedule.next, false) ? schedule.next : GetSystemDate();

    if (!isGroup(entry)) {
        auto edit = std::make_shared<TEditType>();
        if (!PrepareTEdit(*c, entry, *edit)) {
            return false;
        }
        MTransFixupTransData(*c, *edit, date);
        // Recording the opened transaction steps the entry's schedule.
        edit->mtxBump = 1;
        edit->mtxEntry = view;
        edit->mtxValue = recNum;
        return EditTrans(0, 0, edit->view, edit.get(), 0, 0, c) != nullptr;
    }

    const QString prompt =
        StringExt::stringFromParamString(GetIndNSString(kPrompts, kGroupDatePrompt), {nameOf(entry)});
    if (!services.askGroupDate(prompt, date)) {
        return false;
    }
    const std::vector<store::ObjectPtr> members = membersOf(entry);
    // One step more than the members, for the schedule: 4 members make 5 steps.
    services.progressOpen(int(members.size()) + 1,
                          AppServices::localizedString(QStringLiteral("WS_RECMTRANS")));
    // Opened before the validation and the schedule step, so one ending covers them and all the
    // recordings: a failing third member also takes back the first two and the step.
    store::BeginTransaction(*c);
    TEditType scratch;
    bool ok = ValidateTxsInGroup(*c, entry, scratch, date) && services.dateAvailable(date);
    if (ok) {
        // Using a group steps its schedule once, however many members it has; the number remaining stays.
        MTransSchedule stepped = schedule;
        stepped.Step();
        writeDates(entry, stepped);
        services.progressAdvance();
    }
    for (size_t i = 0; ok && i < members.size(); ++i) {
        const store::ObjectPtr& member = members[i];
        TEditType one;
        if (!PrepareTEdit(*c, member, one)) {
            ok = false;
            break;
        }
        MTransFixupTransData(*c, one, date);
        if (!ValidateTrans(*c, one, false)) {
            WarnMsg(nameOf(member) + GetIndNSString(kWarnings, uint16_t(kMTransWarnMemberInvalid)), window);
            ok = false;
            break;
        }
        // One member that cannot be recorded fails the group: entering the rest would leave the group's
        // schedule stepped past a member never entered.
        if (RecordTrans(*c, one, false) < 0) {
            WarnMsg(warning(kMTransWarnRecordFailed, {nameOf(member)}), window);
            ok = false;
            break;
        }
        services.progressAdvance();
    }
    // Reached on success and failure alike, because the loop breaks out instead of returning; an
    // early return would leave the progress display and the store transaction open.
    services.progressClose();
    // An abandoned transaction may end without an error, so ok has to be tested as well.
    const bool committed = !store::EndTransaction(*c, ok).isSet() && ok;
    TransDropListCopies(*c);
    if (committed) {
        services.recordSound();
        InfoMsg(kListMessages, kMTransInfoGroupEntered, window);
    }
    return committed;
}

// Replaces the stored transaction behind an entry and the entry's amount, account and view,
// leaving its schedule alone. Deleted entries, groups and an empty buffer are refused before
// anything is written.
bool MTransReplaceTrans(EdListType* list, TEditType& edit, int16_t recNum) {
    auto c = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    MemTransEdlist* mtrans = dynamic_cast<MemTransEdlist*>(list);
    if (!c || !mtrans) {
        return false;
    }
    EdListConnection& lc = TransListConnection(*c);
    // Works on a copy, so a failure before WriteElement leaves the list's own element as it was.
    MTrans entry = *mtrans->GetElement(recNum, &lc);
    if (entry.GetDeleted()) {
        return false;
    }
    if (entry.isGroup) {
        TFWarnMsg(kMTransWarnReplaceGroup);
        return false;
    }
    if (!edit.newT) {
        TFWarnMsg(kMTransWarnReplaceNothing);
        return false;
    }
    // The caller's buffer may still be open in a form, so the numbers are cleared on a copy.
    std::shared_ptr<TEditType> copy = freshCopy(edit);
    makeUnrecorded(*copy->newT);
    entry.amount = RecordAmounts::make(transAmount(*copy->newT));
    entry.sourceAccnt = copy->newT->lastTarg >= 0 ? copy->newT->targs[0].accnt : int16_t(0);
    entry.tView = edit.view;
    store::BeginTransaction(*c);
    // The old stored transaction goes first, then the new one is stored under a fresh number, then
    // the entry is pointed at it. Each step runs only if the one before succeeded, and ending with
    // ok false gives up all three. A masterRec of 0 means that there's no old one to remove.
    bool ok = entry.masterRec == 0 || RemoveMTxTrans(*c, entry.masterRec, false);
    const uint32_t master = ok ? TransNextRecNum() : 0;
    ok = ok && master != 0;
    if (ok) {
        // Has to follow makeUnrecorded, which sets this number to 0.
        copy->newT->readRecNum = master;
        ok = RecordMTxTrans(*c, *copy) > 0;
    }
    if (ok) {
        entry.masterRec = master;
        ok = mtrans->WriteElement(&lc, recNum, entry) > 0;
    }
    const bool committed = !store::EndTransaction(*c, ok).isSet() && ok;
    TransDropListCopies(*c);
    if (committed) {
        MTransServices().announceSound();
        if (EdListView* v = mtrans->View(0)) {
            v->editRecNum = -1;
        }
    }
    return committed;
}

// Moves the entry to its next date in a store transaction of its own and leaves the number
// remaining unchanged. An entry that no longer exists is ignored.
void MTransBumpNextDate(TFConnection& connection, int16_t view, int16_t recNum) {
    const store::ObjectPtr entry = store::TFCoreDataAccessHelper::moForTableID(entity(), recNum, &connection);
    if (!entry) {
        return;
    }
    MTransSchedule s = scheduleOf(entry);
    s.Step();
    store::BeginTransaction(connection);
    writeDates(entry, s);
    store::EndTransaction(connection, true);
}

namespace {

// The full name of a names-list entry ("Customer:Job") and its kind's singular list name.
QString fullName(EdListType* names, int16_t recNum) {
    QStringList parts;
    // Climbs from the entry to its topmost parent, putting each name in front. The guard stops
    // after kMaxSubLevel + 1 names, so parents that form a circle can't loop forever.
    for (int16_t r = recNum, guard = 0; r > 0 && guard <= kMaxSubLevel; ++guard) {
        QString part;
        // The list writes the name through the address passed as an integer, so part must stay
        // alive during the call.
        names->proc(0, kEdProcGetName, r, reinterpret_cast<intptr_t>(&part), 0);
        parts.prepend(part);
        r = int16_t(names->proc(0, kEdProcGetParent, r, 0, 0));
    }
    return parts.join(QLatin1Char(':'));
}

} // namespace

// Builds the calendar event's title and text from the stored copy, without an edit buffer. The
// text is made of label, tab and value, with a return between lines. An empty map means that the
// transaction couldn't be read or has no lines.
QVariantMap MTransDescribeStoredTrans(TFConnection& connection, const MTrans& record) {
    TransType read;
    bool billKept = false;
    bool shipKept = false;
    if (record.masterRec == 0 || ReadMTxTrans(connection, record.masterRec, read, billKept, shipKept) != 1 ||
        read.lastTarg < 0) {
        return {};
    }
    const Target& source = read.targs[0];
    const QString kind = GetIndNSString(kReminderKinds, uint16_t(record.tView));
    QString customer;
    QString job;
    QString listName;
    if (EdListType* names = EdListTypeToList(kNamesListID); names && source.name > 0) {
        const QString full = fullName(names, source.name);
        // Splits at the first colon only: "A:B:C" gives customer "A" and job "B:C", and a name
        // without a colon gives no job.
        const qsizetype colon = full.indexOf(QLatin1Char(':'));
        customer = colon < 0 ? full : full.left(colon);
        job = colon < 0 ? QString() : full.mid(colon + 1);
        // Names of different kinds share one list, so the entry's own view is asked for first, and
        // then that view's list name to use as the label.
        const auto view = int16_t(names->proc(0, kEdProcGetItemView, source.name, 1, 0));
        names->proc(view, kEdProcGetListName, reinterpret_cast<intptr_t>(&listName), 0, 0);
    }
    QString description;
    if (source.name > 0) {
        description = listName + QLatin1Char('\t');
    }
    description += customer + QLatin1Char('\r');
    if (!job.isEmpty()) {
        description += QStringLiteral("project\t") + job + QLatin1Char('\r');
    }
    const QString doc = source.document.trimmed();
    // The placeholder number shows as NA, while a blank document gets no line at all.
    if (doc == QLatin1String(kNoDocNumber)) {
        description += kind.toLower() + QStringLiteral("\tNA");
    } else if (!doc.isEmpty()) {
        description += kind.toLower() + QLatin1Char('\t') + doc;
    }
    return {{QStringLiteral("eventTitle"), QStringLiteral("%1: %2").arg(kind, customer)},
            {QStringLiteral("eventDescription"), description}};
}

// Lets the list code hold and store transactions without knowing the edit buffer's type. Calling
// it again only assigns the same functions.
void MTransRegisterEngineHooks() {
    MTransListHooks& hooks = MTransHooks();
    hooks.copyTrans = [](const void* p) -> std::shared_ptr<MTransHeldTrans> {
        // The caller's pointer comes untyped, so it must really point to a TEditType; nothing here
        // can check that.
        const auto* from = static_cast<const TEditType*>(p);
        if (!from || !from->newT) {
            return nullptr;
        }
        std::shared_ptr<TEditType> copy = freshCopy(*from);
        makeUnrecorded(*copy->newT);
        auto held = std::make_shared<MTransHeldTrans>();
        held->edit = copy;
        held->view = from->view;
        held->sourceAccnt = copy->newT->lastTarg >= 0 ? copy->newT->targs[0].accnt : int16_t(0);
        held->amount = transAmount(*copy->newT);
        // The forms put the calendar choice on the source line.
        held->addToCalendar = from->newT->lastTarg >= 0 && from->newT->targs[0].addToiCal;
        return held;
    };
    hooks.recordTrans = [](EdListConnection* lc, MTransHeldTrans& held, uint32_t master) {
        TFConnection* c = accessOf(lc);
        // Turns back the type erased by copyTrans, so held.edit must hold a TEditType or nothing.
        auto edit = std::static_pointer_cast<TEditType>(held.edit);
        if (!c || !edit || master == 0) {
            return false;
        }
        // copyTrans cleared the numbers, so the one to store under is set here, just before
        // recording.
        edit->newT->readRecNum = master;
        return RecordMTxTrans(*c, *edit) > 0;
    };
    hooks.removeTrans = [](EdListConnection* lc, uint32_t master) {
        TFConnection* c = accessOf(lc);
        return c && RemoveMTxTrans(*c, master, false);
    };
    hooks.useTrans = [](EdListType* list, int16_t view, int16_t position, int16_t recNum,
                        TFWindowRef window) { return MTransUseTrans(list, view, position, recNum, window); };
    hooks.nextRecNum = [] { return TransNextRecNum(); };
    hooks.describeTrans = [](EdListConnection* lc, const MTrans& record) {
        TFConnection* c = accessOf(lc);
        return c ? MTransDescribeStoredTrans(*c, record) : QVariantMap();
    };
}

namespace {
// Exists only for its initialiser, which registers the hooks while the program's statics are set
// up, so that no start-up call is needed.
const bool hooksRegistered = [] {
    MTransRegisterEngineHooks();
    return true;
}();
} // namespace

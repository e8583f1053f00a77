/*
 * Decides when the reminders list may appear and answers the reminder model's questions about the
 * open company. One static state holds the window callbacks, the number of holds and a showing
 * that was put off. The menu command, the batch command and the company-open hook, all wired by
 * RemindInitMod, end in showNow, which does nothing until SetRemindersWindowHost has supplied a
 * callback. DisableReminders and EnableReminders work as a counted pair around that path.
 * CompanyRemindersSource stores nothing: each query goes to the current document, user manager or
 * preferences when it is made.
 */
#include "centers/reminders/RemindersModule.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/values/DateExt.h"
#include "dict/BatchCommand.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"
#include "store/Context.h"
#include "transactions/engine/MTransEnter.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <memory>

namespace centers {

namespace {

// The command and its handler must carry the same kind, so both take it from here.
constexpr int16_t kReminderBatchKind = 6;

// showWanted is a flag, not a count: two company openings during one hold lead to a single
// showing.
struct ModuleState {
    RemindersWindowHost host;
    uint16_t holds = 0;
    bool showWanted = false;
};

// A local static is built at first use, so callers need not care about the order in which files
// initialise their globals.
ModuleState& state() {
    static ModuleState s;
    return s;
}

// Without a host the request is dropped, not remembered for a host installed later.
void showNow() {
    if (state().host.show)
        state().host.show();
}

class ReminderBatchCommand : public BatchCommand {
public:
    ReminderBatchCommand() : BatchCommand(kReminderBatchKind, 1) {}
    void Execute() override { Reminders(); }
};

class ReminderBatchHandler : public BatchHandler {
public:
    ReminderBatchHandler() : BatchHandler(kReminderBatchKind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override {
        return std::make_unique<ReminderBatchCommand>();
    }
};

} // namespace

void SetRemindersWindowHost(RemindersWindowHost host) {
    state().host = std::move(host);
}

// An explicit request ignores both the holds and the start-up preference, and leaves a put-off
// showing pending.
void Reminders() {
    showNow();
}

// The preference is read before the holds, so a showing is remembered only if the preference was
// on at that moment; the release does not read it again.
void RemindNotifyProc() {
    const Prefs* prefs = PrefGetPref();
    if (!prefs || !prefs->remindOnStart())
        return;
    // Held back (the interview runs): the showing waits for the last release.
    if (state().holds > 0) {
        state().showWanted = true;
        return;
    }
    showNow();
}

void DisableReminders() {
    ++state().holds;
}

// Only the call that drops the last hold can show the list, and only its argument counts. With two
// holds and a showing put off, the first call goes from 2 to 1 and returns; the second reaches 0
// and shows the list if show is true, otherwise the request is forgotten.
void EnableReminders(bool show) {
    ModuleState& s = state();
    // An unmatched call must stop here: the unsigned count would wrap from 0 to 65535 and hold the
    // reminders back.
    if (s.holds == 0)
        return;
    const bool last = s.holds == 1;
    --s.holds;
    if (!last)
        return;
    const bool wanted = s.showWanted;
    s.showWanted = false;
    if (wanted && show)
        showNow();
}

bool RemindersHeld() {
    return state().holds > 0;
}

void RemindersRefresh() {
    if (state().host.refresh)
        state().host.refresh();
}

void RemindInitMod() {
    // Static, so the handler lasts for the rest of the run and a repeated call creates no second
    // one.
    static ReminderBatchHandler handler;
    companyShellHooks().remindersStart = [] { RemindNotifyProc(); };
    MenuCommandHandlers::shared().setHandler(QStringLiteral("Reminders"), [](int32_t) { Reminders(); });
}

int ReminderPreference(const Prefs& p, const QString& key) {
    using Getter = int (*)(const Prefs&);
    static const QHash<QString, Getter> getters = {
        {QStringLiteral("remindDispUF"), [](const Prefs& x) { return int(x.remindDispUF()); }},
        {QStringLiteral("remindDispInvoiceDue"),
         [](const Prefs& x) { return int(x.remindDispInvoiceDue()); }},
        {QStringLiteral("remindDispCashSale"), [](const Prefs& x) { return int(x.remindDispCashSale()); }},
        {QStringLiteral("remindDispPOs"), [](const Prefs& x) { return int(x.remindDispPOs()); }},
        {QStringLiteral("remindDispToDo"), [](const Prefs& x) { return int(x.remindDispToDo()); }},
        {QStringLiteral("remindDispBills"), [](const Prefs& x) { return int(x.remindDispBills()); }},
        {QStringLiteral("remindDispChecks"), [](const Prefs& x) { return int(x.remindDispChecks()); }},
        {QStringLiteral("remindDispInvoice"), [](const Prefs& x) { return int(x.remindDispInvoice()); }},
        {QStringLiteral("remindDispReorder"), [](const Prefs& x) { return int(x.remindDispReorder()); }},
        {QStringLiteral("remindDispMemTx"), [](const Prefs& x) { return int(x.remindDispMemTx()); }},
        {QStringLiteral("remindInvoiceDueDays"),
         [](const Prefs& x) { return int(x.remindInvoiceDueDays()); }},
        {QStringLiteral("remindBillDays"), [](const Prefs& x) { return int(x.remindBillDays()); }},
        {QStringLiteral("remindCheckDays"), [](const Prefs& x) { return int(x.remindCheckDays()); }},
        {QStringLiteral("remindInvoiceDays"), [](const Prefs& x) { return int(x.remindInvoiceDays()); }},
        {QStringLiteral("remindMemTxDays"), [](const Prefs& x) { return int(x.remindMemTxDays()); }},
        {QStringLiteral("inventory"), [](const Prefs& x) { return x.inventory() ? 1 : 0; }},
    };
    // A missing key yields a null getter and thus 0, which also covers the empty name of a group
    // without such a preference.
    const Getter g = getters.value(key);
    return g ? g(p) : 0;
}

std::vector<ReminderSubject> CompanyRemindersSource::subjects(ReminderSubjectKind kind) const {
    std::vector<ReminderSubject> out;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return out;
    if (kind == ReminderSubjectKind::Line) {
        if (const auto& targets = doc->targetMgr()) {
            out.reserve(targets->targets().size());
            for (const objects::TransactionTargetProxyPtr& line : targets->targets())
                if (line)
                    out.push_back(SubjectForLine(line));
        }
        return out;
    }
    const objects::ProxyClass cls = kind == ReminderSubjectKind::Todo ? objects::ProxyClass::TFTodo
                                    : kind == ReminderSubjectKind::Item
                                        ? objects::ProxyClass::TFItem
                                        : objects::ProxyClass::TFMemorizedTransaction;
    objects::ObjectsMgr* mgr = doc->mainObjectsMgr().get();
    const QHash<qint16, objects::EdListItemPtr>* set = mgr ? mgr->setForClass(cls) : nullptr;
    if (!set)
        return out;
    out.reserve(size_t(set->size()));
    // QHash gives its values in no fixed order, so callers must not rely on the order of the
    // result.
    for (const objects::EdListItemPtr& e : *set)
        if (std::optional<ReminderSubject> s = SubjectForEntry(e))
            out.push_back(std::move(*s));
    return out;
}

bool CompanyRemindersSource::holdsOneOf(const QStringList& roles) const {
    return UsersMgr::sharedInstance().checkCurrentUserForRoles(roles) > 0;
}

QSet<int> CompanyRemindersSource::allowedViews() const {
    return UsersMgr::sharedInstance().allowedViewsForCurrentUser();
}

bool CompanyRemindersSource::isAdmin() const {
    return MTransServices().currentUserIsAdmin();
}

bool CompanyRemindersSource::ownedByCurrentUser(const ReminderSubject& memTx) const {
    const objects::EdListItemPtr entry = memTx.entry();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    // Ownership is denied only on the evidence of a stored object: with no entry, context, object
    // ID or stored record, the transaction counts as the user's own.
    if (!entry || !context || entry->managedObjectID().isNull())
        return true;
    const store::ObjectPtr stored = context->existingObject(entry->managedObjectID());
    return !stored || MTransServices().ownedByCurrentUser(stored);
}

int CompanyRemindersSource::preference(const QString& key) const {
    const Prefs* prefs = PrefGetPref();
    return prefs ? ReminderPreference(*prefs, key) : 0;
}

QDateTime CompanyRemindersSource::currentTime() const {
    return DateExt::currentTime();
}

} // namespace centers

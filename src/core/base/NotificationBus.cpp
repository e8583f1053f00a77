/*
 * Carries named notices from the code that posts them to the observers registered under the same
 * name. NotifyAll and NotifyAllWithUserInfo build a TFNotice and hand it to deliver, which posts
 * it to the default centre at once or queues it on the run loop. A registration is shared by the
 * name list, the token index and any delivery under way, and its active flag stops calls after
 * removal. NotificationForwarder sits on top: it collects tokens for several names and gives them
 * back in close.
 */
#include "core/base/NotificationBus.h"

#include "core/base/RunLoop.h"

#include <algorithm>

bool NoticeValue::operator==(const NoticeValue& other) const {
    if (v_.index() != other.v_.index())
        return false;
    // Each notice usually makes its own holder, so comparing the holders would call two values for
    // the same record different; the addresses they carry are compared instead, whatever type each
    // was given as.
    if (isPointer())
        return pointerValue() == other.pointerValue();
    return v_ == other.v_;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers held by other statics leave it while the program exits, in any order.
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(QStringView name, Observer fn, const void* sender) {
    auto reg =
        std::make_shared<Registration>(Registration{nextToken_++, name.toString(), std::move(fn), sender});
    byName_[reg->name].push_back(reg);
    byToken_.insert(reg->token, reg);
    return reg->token;
}

void NotificationCenter::removeObserver(Token token) {
    auto it = byToken_.find(token);
    if (it == byToken_.end())
        return;
    // This copy keeps the registration, and the name read below, alive once the index entry is
    // erased.
    std::shared_ptr<Registration> reg = it.value();
    byToken_.erase(it);
    // A delivery under way still has this registration in its snapshot; the flag is what makes
    // post skip it.
    reg->active = false;
    auto list = byName_.find(reg->name);
    if (list != byName_.end()) {
        std::erase(list.value(), reg);
        if (list.value().empty())
            byName_.erase(list);
    }
}

// Observers run in registration order and may post again from inside a call. The snapshot also
// shares ownership, so an observer that removes itself keeps its function until it returns. An
// observer with a sender is skipped when the object is empty, a number or a text, since the
// pointer is then null.
void NotificationCenter::post(const TFNotice& notice) {
    auto list = byName_.constFind(notice.name);
    if (list == byName_.constEnd())
        return;
    // A snapshot: observers added during the delivery wait for the next notice, observers removed during
    // it are skipped.
    const std::vector<std::shared_ptr<Registration>> snapshot = list.value();
    const void* object = notice.object.pointerValue();
    for (const auto& reg : snapshot) {
        if (!reg->active)
            continue;
        if (reg->sender && reg->sender != object)
            continue;
        reg->fn(notice);
    }
}

int NotificationCenter::observerCount(QStringView name) const {
    auto list = byName_.constFind(name.toString());
    return list == byName_.constEnd() ? 0 : int(list.value().size());
}

namespace {

// A queued notice owns its values until delivery, and its observers are looked up only then: one
// added in between is called, one removed is not.
void deliver(bool now, TFNotice notice) {
    if (now) {
        NotificationCenter::defaultCenter().post(notice);
        return;
    }
    RunLoop::performInDefaultMode(
        [notice = std::move(notice)] { NotificationCenter::defaultCenter().post(notice); });
}

} // namespace

// Only empty values are dropped. A dat1 of 0 is a number, so it is stored and GetNotifyParms
// writes 0 for it.
void NotifyAll(bool now, QStringView name, NoticeValue object, NoticeValue dat1, NoticeValue dat2,
               NoticeValue connection) {
    TFNotice notice{name.toString(), std::move(object), {}};
    notice.userInfo.reserve(4);
    if (!dat1.isNull())
        notice.userInfo.insert(kNoticeDat1.toString(), std::move(dat1));
    if (!dat2.isNull())
        notice.userInfo.insert(kNoticeDat2.toString(), std::move(dat2));
    if (!connection.isNull())
        notice.userInfo.insert(kNoticeConnection.toString(), std::move(connection));
    deliver(now, std::move(notice));
}

// With no object, observers registered for a particular sender are not called.
void NotifyAllWithUserInfo(bool now, QStringView name, NoticeInfo userInfo) {
    deliver(now, TFNotice{name.toString(), {}, std::move(userInfo)});
}

// With dat1 holding 42 and dat2 a text, *dat1 becomes 42 and *dat2 keeps its old value.
void GetNotifyParms(const TFNotice& notice, intptr_t* dat1, intptr_t* dat2) {
    auto read = [&](QStringView key, intptr_t* out) {
        if (!out)
            return;
        const NoticeValue v = notice.value(key);
        if (v.isPointer())
            *out = reinterpret_cast<intptr_t>(v.pointerValue());
        else if (v.isNumber())
            *out = intptr_t(v.integerValue());
    };
    read(kNoticeDat1, dat1);
    read(kNoticeDat2, dat2);
}

// The table is built once, on the first call. Rows numbered 0 can be left out because a failed
// lookup gives 0 too.
int GetNotifyEnum(QStringView name) {
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        t.reserve(int(std::size(kNotifyNames)));
        for (const NotifyNameNumber& row : kNotifyNames)
            if (row.number != 0)
                t.insert(row.name.toString(), row.number);
        return t;
    }();
    return table.value(name.toString(), 0);
}

std::unique_ptr<NotificationForwarder> NotificationForwarder::newWithParms(Proc proc, QStringView name,
                                                                           void* refCon) {
    if (name.isEmpty())
        return nullptr;
    auto forwarder = std::make_unique<NotificationForwarder>(std::move(proc), refCon);
    forwarder->addNotification(name);
    return forwarder;
}

NotificationForwarder::NotificationForwarder(Proc proc, void* refCon)
    : proc_(std::move(proc)), refCon_(refCon) {}

// The centre's observers capture this object's address, so they must be gone before it is.
NotificationForwarder::~NotificationForwarder() {
    close();
}

void NotificationForwarder::addNotification(QStringView name) {
    if (name.isEmpty())
        return;
    // A second registration would run the procedure twice for each notice.
    if (std::any_of(tokens_.begin(), tokens_.end(), [&](const auto& t) { return t.first == name; }))
        return;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        name, [this](const TFNotice& notice) { notificationHandler(notice); });
    tokens_.emplace_back(name.toString(), token);
}

void NotificationForwarder::notificationHandler(const TFNotice& notice) {
    if (!proc_)
        return;
    // A copy: the procedure may close or destroy this forwarder while it runs.
    const Proc proc = proc_;
    // No member may be touched after this call, as the forwarder may no longer exist.
    proc(notice, refCon_);
}

// A repeated call finds no tokens and changes nothing.
void NotificationForwarder::close() {
    for (const auto& t : tokens_)
        NotificationCenter::defaultCenter().removeObserver(t.second);
    tokens_.clear();
    proc_ = nullptr;
    refCon_ = nullptr;
}

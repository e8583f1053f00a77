#pragma once

#include "core/base/NotifyNames.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

// The notification bus: how every list, register, report and window learns what changed in the open
// company. Everything here runs on the main thread.

// Sources of a change to stored data, carried as a notice's object.
inline constexpr QStringView kNotificationSourceLocal = u"local";
inline constexpr QStringView kNotificationSourceRemote = u"remote";

// Holds a pointer carried by a notice (a record, an edit buffer, a list, a window). Made from a shared
// pointer it keeps the target alive for as long as the notice (or anyone else) holds the holder; made from
// a raw pointer the target is owned elsewhere and must outlive the notice.
class StrongReferenceHolder {
public:
    template <class T>
    static std::shared_ptr<const StrongReferenceHolder>
    strongReferenceHolderWithPointerVal(std::shared_ptr<T> target) {
        void* raw = const_cast<void*>(static_cast<const void*>(target.get()));
        return std::shared_ptr<const StrongReferenceHolder>(
            new StrongReferenceHolder(std::move(target), raw, &typeid(std::remove_cv_t<T>)));
    }
    template <class T>
    static std::shared_ptr<const StrongReferenceHolder> strongReferenceHolderWithPointerVal(const T* target) {
        return std::shared_ptr<const StrongReferenceHolder>(new StrongReferenceHolder(
            nullptr, const_cast<void*>(static_cast<const void*>(target)), &typeid(std::remove_cv_t<T>)));
    }

    void* pointerValue() const { return ptr_; }
    // Whether the target was given as a T (const or not): a reader of another type gets nothing.
    template <class T>
    bool holds() const {
        return *type_ == typeid(std::remove_cv_t<T>);
    }

private:
    StrongReferenceHolder(std::shared_ptr<const void> keep, void* ptr, const std::type_info* type)
        : keep_(std::move(keep)), ptr_(ptr), type_(type) {}
    std::shared_ptr<const void> keep_;
    void* ptr_;
    const std::type_info* type_;
};

// One value of a notice: nothing, a number, a text or a pointer holder.
class NoticeValue {
public:
    using Holder = std::shared_ptr<const StrongReferenceHolder>;

    NoticeValue() = default;
    template <std::integral T>
    NoticeValue(T n) : v_(qint64(n)) {}
    NoticeValue(QString text) : v_(std::move(text)) {}
    NoticeValue(QStringView text) : v_(text.toString()) {}
    NoticeValue(Holder holder) {
        if (holder)
            v_ = std::move(holder);
    }
    // A pointer owned elsewhere (a window, the company document), held without ownership.
    template <class T>
    static NoticeValue pointer(const T* target) {
        return target ? NoticeValue(StrongReferenceHolder::strongReferenceHolderWithPointerVal(target))
                      : NoticeValue();
    }
    // A shared target, kept alive while the notice lives.
    template <class T>
    static NoticeValue holding(std::shared_ptr<T> target) {
        return target ? NoticeValue(
                            StrongReferenceHolder::strongReferenceHolderWithPointerVal(std::move(target)))
                      : NoticeValue();
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isNumber() const { return std::holds_alternative<qint64>(v_); }
    bool isText() const { return std::holds_alternative<QString>(v_); }
    bool isPointer() const { return std::holds_alternative<Holder>(v_); }

    // The number, or 0 for anything else.
    qint64 integerValue() const { return isNumber() ? std::get<qint64>(v_) : 0; }
    // The text, or an empty text for anything else.
    QString text() const { return isText() ? std::get<QString>(v_) : QString(); }
    // The held pointer, or nullptr for anything else.
    void* pointerValue() const { return isPointer() ? std::get<Holder>(v_)->pointerValue() : nullptr; }
    // The held pointer when it was given as a T; nullptr for anything else. A reader that wants a derived
    // class reads the type the poster gave and casts from there.
    template <class T>
    T* pointerAs() const {
        return isPointer() && std::get<Holder>(v_)->holds<T>() ? static_cast<T*>(pointerValue()) : nullptr;
    }
    Holder holder() const { return isPointer() ? std::get<Holder>(v_) : Holder(); }

    bool operator==(const NoticeValue& other) const;

private:
    std::variant<std::monostate, qint64, QString, Holder> v_;
};

using NoticeInfo = QHash<QString, NoticeValue>;

// Keys of a notice's user information.
inline constexpr QStringView kNoticeDat1 = u"dat1";
inline constexpr QStringView kNoticeDat2 = u"dat2";
inline constexpr QStringView kNoticeConnection = u"connection";

// A program notice: a name, the source object and the user information.
struct TFNotice {
    QString name;
    NoticeValue object;
    NoticeInfo userInfo;

    NoticeValue value(QStringView key) const { return userInfo.value(key.toString()); }
    NoticeValue dat1() const { return value(kNoticeDat1); }
    NoticeValue dat2() const { return value(kNoticeDat2); }
    NoticeValue connection() const { return value(kNoticeConnection); }
};

// The process-wide notification centre: observers by name, called in the order they registered.
class NotificationCenter {
public:
    using Observer = std::function<void(const TFNotice&)>;
    using Token = uint64_t;

    static NotificationCenter& defaultCenter();

    // Registers fn for notices of this name; with a sender, only for notices whose object holds that pointer.
    // Returns a token for removeObserver (never 0).
    Token addObserver(QStringView name, Observer fn, const void* sender = nullptr);
    // Removes one registration; a notice already being delivered no longer reaches it. Unknown tokens are
    // ignored.
    void removeObserver(Token token);

    // Delivers the notice now to every observer of its name, on the caller's stack.
    void post(const TFNotice& notice);

    int observerCount(QStringView name) const;

private:
    struct Registration {
        Token token;
        QString name;
        Observer fn;
        const void* sender;
        bool active = true;
    };
    QHash<QString, std::vector<std::shared_ptr<Registration>>> byName_;
    QHash<Token, std::shared_ptr<Registration>> byToken_;
    Token nextToken_ = 1;
};

// Posts a notice: with now true it is delivered before NotifyAll returns; with now false it is queued and
// delivered at a later turn of the event loop outside any modal run, in posting order, never merged.
// Values given as nothing are left out of the user information.
void NotifyAll(bool now, QStringView name, NoticeValue object = {}, NoticeValue dat1 = {},
               NoticeValue dat2 = {}, NoticeValue connection = {});
// The same with a ready user information and no object.
void NotifyAllWithUserInfo(bool now, QStringView name, NoticeInfo userInfo);

// Reads "dat1" and "dat2": a pointer holder gives its pointer, a number its value; anything else leaves the
// output untouched, so callers clear both first. Either address may be null.
void GetNotifyParms(const TFNotice& notice, intptr_t* dat1, intptr_t* dat2);

// The fixed number of a notice name; 0 for names without a number (and for NOTIFY_NO_MESSAGE).
int GetNotifyEnum(QStringView name);
inline int GetNotifyEnum(const TFNotice& notice) {
    return GetNotifyEnum(QStringView(notice.name));
}

// Delivers notices to a plain procedure with a reference value. A listener owns its forwarder: it is made
// for one name, extended name by name, and closed (or destroyed) when the listener goes away.
class NotificationForwarder {
public:
    using Proc = std::function<void(const TFNotice& notice, void* refCon)>;

    // A forwarder registered for name; nullptr (and nothing registered) for an empty name.
    static std::unique_ptr<NotificationForwarder> newWithParms(Proc proc, QStringView name,
                                                               void* refCon = nullptr);

    NotificationForwarder(Proc proc, void* refCon);
    ~NotificationForwarder();
    NotificationForwarder(const NotificationForwarder&) = delete;
    NotificationForwarder& operator=(const NotificationForwarder&) = delete;

    // Registers this forwarder for one more name (a name already registered is not added twice).
    void addNotification(QStringView name);
    // Calls the procedure with the notice and the reference value, when a procedure is set.
    void notificationHandler(const TFNotice& notice);
    // Removes the forwarder for every name and clears the procedure and reference value: nothing more is
    // delivered, not even the rest of a delivery under way. May be called any number of times.
    void close();

    const Proc& proc() const { return proc_; }
    void setProc(Proc proc) { proc_ = std::move(proc); }
    void* refCon() const { return refCon_; }
    void setRefCon(void* refCon) { refCon_ = refCon; }

private:
    Proc proc_;
    void* refCon_;
    std::vector<std::pair<QString, NotificationCenter::Token>> tokens_;
};

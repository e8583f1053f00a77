#pragma once

// The bases of every plain record of the core: DBRecordInfo (the record number) and EdListItemHdrType
// (the state the list engine needs of every entry of a master list).
//
// Records are plain structs: their members carry the names the data dictionaries use, and the offset
// of a member is found with MemberOffset (RecordLayout.h). Their owner (a list, an edit buffer, a report)
// holds them by value or by unique_ptr; texts, dates and other objects inside them are shared by copies.

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

// ---- Texts of records ----

// A text field holds an immutable string; a null QString is the absent text. Texts compare by content
// and an absent text differs from every text, the empty one included.
inline bool SameText(const QString& a, const QString& b) {
    return a.isNull() == b.isNull() && a == b;
}

template <size_t N>
bool SameTexts(const std::array<QString, N>& a, const std::array<QString, N>& b) {
    for (size_t i = 0; i < N; ++i) {
        if (!SameText(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

// The empty (present) text that new records start with.
inline QString EmptyText() {
    return QStringLiteral("");
}

// Each element is made empty in place: records of many texts are made often.
template <size_t N>
std::array<QString, N> EmptyTexts() {
    return []<size_t... I>(std::index_sequence<I...>) {
        return std::array<QString, N>{((void)I, EmptyText())...};
    }
    (std::make_index_sequence<N>());
}

// A member that copies of a record do not take: a copy starts with the default value and an assignment
// keeps the target's own. It has the layout of the value it holds. Because of that, assigning one such
// member from another (a.f = b.f) changes nothing: assign the value (a.f = b.f.value).
template <class T>
struct NotCopied {
    T value{};

    NotCopied() = default;
    NotCopied(const T& v) : value(v) {}
    NotCopied(const NotCopied&) {}
    NotCopied& operator=(const NotCopied&) { return *this; }
    NotCopied& operator=(const T& v) {
        value = v;
        return *this;
    }
    operator const T&() const { return value; }
};

// ---- Bases ----

class DBRecordInfo {
public:
    DBRecordInfo() = default;
    DBRecordInfo(const DBRecordInfo&) = default;
    DBRecordInfo& operator=(const DBRecordInfo&) = default;
    virtual ~DBRecordInfo() = default;

    int32_t recNum = 0; // 0: not yet stored
};

// The object that stands for one list entry (the object manager's entry); an element names it as its
// owner and keeps it alive.
class EdListItemOwner {
public:
    virtual ~EdListItemOwner() = default;
    virtual int16_t itemID() const = 0;
};

class EdListItemHdrType : public DBRecordInfo {
public:
    EdListItemHdrType() = default;
    EdListItemHdrType(const EdListItemHdrType&) = default;
    EdListItemHdrType& operator=(const EdListItemHdrType&) = default;

    bool isHidden = false;
    bool createdThisSession = false;
    std::shared_ptr<EdListItemOwner> self;

    // Tree position and deletion state; each kind keeps them in fields of its own. The header keeps none.
    virtual uint8_t GetSublevel() const { return 0; }
    virtual void SetSublevel(uint8_t) {}
    virtual int16_t GetParent() const { return 0; }
    virtual void SetParent(int16_t) {}
    virtual uint8_t GetDelCount() const { return 0; }
    virtual void SetDelCount(uint8_t) {}
    virtual bool GetDeleted() const { return false; }
    virtual void SetDeleted(bool) {}
    // True when the entry differs from `other` in a way that must be written. A null entry or one of
    // another kind is never a reason to write.
    virtual bool IsDirtyComparedTo(const EdListItemHdrType* other) const { return false; }

    const std::shared_ptr<EdListItemOwner>& GetSelf() const { return self; }
    void SetSelf(std::shared_ptr<EdListItemOwner> item) { self = std::move(item); }
    bool GetCreatedThisSession() const { return createdThisSession; }
    void SetCreatedThisSession(bool created) { createdThisSession = created; }
    bool GetIsHidden() const { return isHidden; }
    void SetIsHidden(bool hidden) { isHidden = hidden; }

    // Only the hidden flag counts at this level.
    bool operator==(const EdListItemHdrType& other) const { return isHidden == other.isHidden; }
};

// How a kind keeps the header's accessors: flat kinds keep a delete count and a deleted flag; tree kinds
// also keep a sub-level and a parent.
enum class ListShape { Flat, Tree };

// The header's accessors over the kind's fields `delCount` (16 bits, of which the accessors use the low
// 8), `deleted` and, for tree kinds, `subLevel` and `parent`.
template <class Kind, ListShape Shape>
class EdListAccessors : public EdListItemHdrType {
public:
    uint8_t GetSublevel() const override {
        if constexpr (Shape == ListShape::Tree) {
            return static_cast<uint8_t>(kind().subLevel);
        } else {
            return 0;
        }
    }
    void SetSublevel(uint8_t level) override {
        if constexpr (Shape == ListShape::Tree) {
            kind().subLevel = level;
        }
    }
    int16_t GetParent() const override {
        if constexpr (Shape == ListShape::Tree) {
            return kind().parent;
        } else {
            return 0;
        }
    }
    void SetParent(int16_t parent) override {
        if constexpr (Shape == ListShape::Tree) {
            kind().parent = parent;
        }
    }
    uint8_t GetDelCount() const override { return static_cast<uint8_t>(kind().delCount & 0xFF); }
    void SetDelCount(uint8_t count) override { kind().delCount = count; }
    bool GetDeleted() const override { return kind().deleted != 0; }
    void SetDeleted(bool deleted) override { kind().deleted = deleted ? 1 : 0; }

private:
    const Kind& kind() const { return static_cast<const Kind&>(*this); }
    Kind& kind() { return static_cast<Kind&>(*this); }
};

// Adds the dirty check of a kind with its own equality: dirty exactly when not equal.
template <class Kind, ListShape Shape>
class EdListKind : public EdListAccessors<Kind, Shape> {
public:
    bool IsDirtyComparedTo(const EdListItemHdrType* other) const override {
        return IsDirtyComparedTo(dynamic_cast<const Kind*>(other));
    }
    bool IsDirtyComparedTo(const Kind* other) const {
        return other != nullptr && !(static_cast<const Kind&>(*this) == *other);
    }
};

#pragma once

// Offsets of record members, for the data dictionaries that describe records member by member.
//
// Records derive from polymorphic bases, so offsetof is not defined for them; the offset is instead
// measured on a prototype object, which is exact for any class and the same for every object of it.

#include <concepts>
#include <cstddef>

// One default-made object of the record kind, kept for the life of the process.
template <class Rec>
const Rec& RecordPrototype() {
    static const Rec prototype{};
    return prototype;
}

// Offset of a member (declared in Rec or one of its bases) from the start of a Rec:
// MemberOffset<Master>(&Master::refDoc). Elements of an array member lie at sizeof(element) apart.
template <class Rec, class Base, class M>
requires std::derived_from<Rec, Base> || std::same_as<Rec, Base> std::ptrdiff_t
MemberOffset(M Base::*member) {
    const Rec& proto = RecordPrototype<Rec>();
    const Base& base = proto;
    return reinterpret_cast<const char*>(&(base.*member)) - reinterpret_cast<const char*>(&proto);
}

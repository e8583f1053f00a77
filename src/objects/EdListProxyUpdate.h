#pragma once
// The list entries a store save touched, in the order the proxies must follow them: deletions
// children first, insertions parents first.

#include "objects/EdListItem.h"
#include "store/Context.h"

#include <optional>
#include <vector>

namespace objects {

inline constexpr int kSpecialRecNum = 32001; // the built-in record, never proxied

// The proxy class named by an entity's "objClass", or none.
std::optional<ProxyClass> proxyClassNamed(const QString& name);
bool isEdListEntity(const store::EntityDesc& entity);
// The proxy class of a name of this type (customer or job, vendor, employee, other name); none for
// any other type.
std::optional<ProxyClass> itemProxyClassForType(int nameType);

// The proxy's record of a stored entry (its parent's record number and its attributes), and the proxy
// class of the entry: its entity's, or for names the one of the name's type.
EdListItemRecord edListItemRecordOf(const store::Object& entry);
std::optional<ProxyClass> proxyClassForEntry(const store::Object& entry);

struct EdListChanges {
    std::vector<store::ObjectPtr> inserted, updated, deleted;
};

// Inserted and updated entries are the main context's objects; deleted ones the save's own.
EdListChanges collectEdListChanges(const store::SaveNotice& notice, store::Context& main);

} // namespace objects

#pragma once

// Feature locks of a shared company: what the document asks of the multi-user client. A client that
// grants locks implements this as well as TFSharedFileClient.

#include "app/base/MenuModel.h"

#include <QString>

#include <cstdint>

inline constexpr char kSingleUserModeLock[] = "single user mode";

class FeatureLockClient {
public:
    virtual ~FeatureLockClient() = default;
    // True when the server granted the lock (it tells the user who holds a refused one).
    virtual bool clientRequestLockWithName(const QString& lockName, const QString& featureName) = 0;
    virtual void clientReturnLockWithName(const QString& lockName) = 0;
};

// The menu title as a lock name: without ellipsis characters and without runs of three full stops.
QString CleanFeatureLockName(const QString& name);
// The title of the menus' item with the tag, searched through every submenu; empty when there is none.
// Without the interface's live menus, lock names come from the program's menus as data.
QString MenuTitleForTag(const MenuModel& menus, int32_t tag);
QString MainMenuTitleForTag(int32_t tag);

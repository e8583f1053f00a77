#pragma once

// Feature locks of a shared company: what the document asks of the multi-user client. A client that
// grants locks implements this as well as TFSharedFileClient.

#include <QString>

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

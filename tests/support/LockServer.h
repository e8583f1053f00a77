#pragma once

// A shared file's lock server for the feature-lock tests: it grants every lock but the ones named in
// `refuse`, and records what was asked and given back.

#include "app/document/FeatureLocks.h"
#include "users/TFSharedFileClient.h"

#include <QStringList>

namespace testsupport {

class LockServer : public TFSharedFileClient, public FeatureLockClient {
public:
    bool clientRequestLockWithName(const QString& lock, const QString&) override {
        requests << lock;
        return !refuse.contains(lock);
    }
    void clientReturnLockWithName(const QString& lock) override { returns << lock; }
    QStringList requests, returns, refuse;
};

} // namespace testsupport

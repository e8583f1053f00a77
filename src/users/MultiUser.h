#pragma once

#include "core/base/MultiUserErrors.h"

#include <QString>

// Names shared with the multi-user protocol: error domains, their codes, and the keys of a store context's
// multi-user settings (the domains the core's errors know are in core/MultiUserErrors.h). This build shares
// no company file, so nothing here ever talks to a server; the names exist so that saves, merges and alerts
// can already tell these errors and settings apart.

// Refused user actions.
inline const QString UserValidationErrorDomain = QStringLiteral("com.norvane.Tallyfold.UserValidationDomain");

// Codes of UserValidationErrorDomain.
enum : int {
    kUserNotAllowedError = 1,           // the user's roles do not allow it
    kUserNotAllowedWhenSharedError = 2, // not allowed while the company file is shared
    kUserNameInUseError = 3,
};

// Keys of a store context's multi-user settings.
inline const QString kRemoteCommitContextKey = QStringLiteral("kRemoteCommitContextKey");
inline const QString kRemoteCommitVersionAckKey = QStringLiteral("kRemoteCommitVersionAckKey");
inline const QString kShouldAckCommitsKey = QStringLiteral("kShouldAckCommitsKey");
inline const QString kShouldMergeChangesKey = QStringLiteral("kShouldMergeChangesKey");
inline const QString kShouldFailSilentlyKey = QStringLiteral("kShouldFailSilentlyKey");
inline const QString kTransactionMastersKey = QStringLiteral("kTransactionMastersKey");
inline const QString VeravorAvidaTransactionsShouldAuditKey =
    QStringLiteral("VeravorAvidaTransactionsShouldAuditKey");
// User-info key of a failed write-token error: the store context that failed.
inline const QString VeravorAvidaMultiUserErrorManagedObjectContextKey =
    QStringLiteral("VeravorAvidaMultiUserErrorManagedObjectContextKey");
// Server information key: the path of the served file.
inline const QString TFVeravorAvidaServedFilePathKey = QStringLiteral("TFVeravorAvidaServedFilePathKey");
// User default that turns on the validation of commits received from other users.
inline const QString kVeravorAvidaShouldDoCoreDataValidationDefault =
    QStringLiteral("VeravorAvidaShouldDoCoreDataValidation");

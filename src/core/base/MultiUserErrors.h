#pragma once

#include <QString>

// The error domains of the multi-user protocol and the codes the core's errors tell apart; the core's error
// table knows these domains, so they live here (the rest of the protocol's names: users/MultiUser.h).

// Errors of the talking-stick (write token) protocol.
inline const QString VeravorAvidaErrorDomain =
    QStringLiteral("com.norvane.Tallyfold.VeravorAvidaErrorDomain");
// Errors of multi-user saves and of the store entities' validation.
inline const QString VeravorAvidaMultiUserErrorDomain =
    QStringLiteral("com.norvane.Tallyfold.VeravorAvidaMultiUserErrorDomain");

// Other refusals of multi-user operation.
inline const QString GeneralMUErrorDomain = QStringLiteral("com.norvane.Tallyfold.GeneralMUErrorDomain");

// Codes of VeravorAvidaMultiUserErrorDomain.
enum : int {
    kMultiUserUnavailableError = 1,   // the company file cannot be shared by this build
    kMultiUserRecordDeletedError = 8, // 8 and 9: the record was deleted by another user
    kMultiUserRecordGoneError = 9,
};

// True for the multi-user errors that mean the record was deleted by another user.
inline bool isMultiUserDeleteError(const QString& domain, int code) {
    return domain == VeravorAvidaMultiUserErrorDomain &&
           (code == kMultiUserRecordDeletedError || code == kMultiUserRecordGoneError);
}

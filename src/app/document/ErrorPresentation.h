#pragma once

// The one way errors reach the user: the delegate puts the texts of our own in place by domain and code
// (and adds "More Info" to errors of the write token), the window's controller may change the error, and
// an alert shows it with its recovery options as buttons; the chosen one goes to the error's attempter.

#include "core/base/AlertService.h"
#include "core/base/Exceptions.h"

#include <QString>

// User-information keys of the "More Info" option.
inline const QString VeravorAvidaMoreInfoURLRecoveryIndexKey =
    QStringLiteral("VeravorAvidaMoreInfoURLRecoveryIndexKey");
inline const QString VeravorAvidaMoreInfoURLKey = QStringLiteral("VeravorAvidaMoreInfoURLKey");
inline const QString VeravorAvidaInitialRecoveryAttempterKey =
    QStringLiteral("VeravorAvidaInitialRecoveryAttempterKey");

// The store's error codes whose texts are replaced.
inline constexpr int64_t kManagedObjectValidationErrorCode = 1550;
inline constexpr int64_t kValidationMissingMandatoryPropertyError = 1570;
inline constexpr int64_t kPersistentStoreIncompatibleVersionHashError = 134100;
// The open was cancelled by the user: never shown.
inline constexpr int64_t kUserCancelledErrorCode = 3072;

// Shows the error on the window (application-modal without one). True when the chosen option's attempter
// dealt with the error; false when there was no attempter or it declined.
bool PresentError(const TFError& error, TFWindowRef window = nullptr);

// A store error as the program's error object (the domain constants of this process where they match).
TFError ErrorFromStoreError(const QString& domain, int code, const QVariantMap& userInfo);

#pragma once

// The password rules an institution publishes in the sign-on information of its profile: the sentence
// that describes them, the yes-or-no check of the change sheet and the check with messages of the set-up
// assistant. Without a sign-on record every password passes.

#include "banking/FIProfile.h"

#include <QString>

#include <optional>

namespace banking {

// The rules sentence; empty text for no record.
QString PasswordRulesString(const OFXPlainRecord* rules);
// The message of the first rule the password fails; none when it passes.
std::optional<QString> PasswordRuleFailure(const OFXPlainRecord* rules, const QString& password);
bool PasswordIsValid(const OFXPlainRecord* rules, const QString& password);
// The assistant's check: the same as the old password, a different confirmation, then the rules.
std::optional<QString> PasswordIsValidConfirm(const OFXPlainRecord* rules, const QString& password,
                                              const QString& confirmation, const QString& oldPassword);
// Whether the per-user debugging preference lets Control+Command skip the rules.
bool PasswordRulesBypassAllowed();

} // namespace banking

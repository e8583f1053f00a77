#pragma once

// The users of an other-platform company file as its conversion meets them: the program-wide next user
// number, and the question for the password of the file's Admin, which a window of the program answers
// (tests answer it themselves).

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace convert {

// The number the next new user gets; at least 1. It keeps its value for the rest of the program's run.
int32_t& NextUserID();

struct AdminPasswordRequest {
    QString fileName; // the file being converted, as the user knows it
    QString userName; // "Admin"
};

// Asks for the password until `matches` accepts one (the answer) or the user gives up (none).
using AdminPasswordPrompt = std::function<std::optional<QString>(
    const AdminPasswordRequest& request, const std::function<bool(const QString&)>& matches)>;
// The prompt the conversion uses; without one, a password cannot be given and the conversion ends.
AdminPasswordPrompt& adminPasswordPrompt();

// Whether the password (its UTF-8 bytes, at most `truncateAt` of them) gives the stored 20-byte digest of
// the user's name and password. All 20 bytes are compared, in constant time.
bool AdminPasswordMatches(const std::array<uint8_t, 20>& stored, const QString& name, const QString& password,
                          int truncateAt);

} // namespace convert

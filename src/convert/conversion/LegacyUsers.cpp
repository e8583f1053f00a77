// The walk over the user records of an other-platform file: each record is deciphered and counted for the
// next user number, and the Admin's password is asked for when the Admin has one. The users themselves do
// not become store objects; what the Admin typed stays in memory for the preference step.

#include "convert/conversion/LegacyUsers.h"

#include "convert/conversion/CIndexToDB.h"
#include "convert/legacy/LegacyRecords.h"
#include "convert/legacy/LegacyUserRecords.h"
#include "core/base/DebugLog.h"
#include "core/base/Keychain.h"
#include "records/DBBuf.h"

#include <QFileInfo>

#include <cstring>

namespace convert {

namespace {

constexpr int16_t kListIndex = 1;
constexpr int32_t kUsersKey = 30;
constexpr int kUserBytes = 98; // version, check, name, password, 34 rights, two flags
constexpr int kTruncateAt = 16;

// The record's bytes as the user record they hold.
UserDiskType userFromBytes(const uint8_t* p) {
    UserDiskType user;
    user.version = p[0];
    user.checkSumm = p[1];
    std::memcpy(user.name, p + 2, 30);
    std::memcpy(user.password, p + 32, 30);
    std::memcpy(&user.permissions, p + 62, sizeof(UserDiskType::Permissions));
    user.obsolete = p[96];
    user.isCaseSensitive = p[97];
    return user;
}

QString textOf(const uint8_t (&field)[30]) {
    const auto* bytes = reinterpret_cast<const char*>(field);
    return QString::fromUtf8(bytes, qsizetype(qstrnlen(bytes, sizeof field)));
}

} // namespace

int32_t& NextUserID() {
    static int32_t next = 1;
    return next;
}

AdminPasswordPrompt& adminPasswordPrompt() {
    static AdminPasswordPrompt prompt;
    return prompt;
}

bool AdminPasswordMatches(const std::array<uint8_t, 20>& stored, const QString& name, const QString& password,
                          int truncateAt) {
    std::array<uint8_t, 20> hash{};
    if (!HashTallyfoldPassword(name.toUtf8(), password.toUtf8().left(truncateAt), &hash))
        return false;
    uint8_t difference = 0;
    for (size_t k = 0; k < hash.size(); ++k)
        difference |= uint8_t(hash[k] ^ stored[k]);
    return difference == 0;
}

void CIndexToDB::initUserList(bool) {
    NextUserID() = 1;
    if (!PrepareToEncryptOrDecrypt(1)) {
        TF_CONVERT_ERROR(*this, QStringLiteral("The user records cannot be deciphered."));
        return;
    }
    std::array<uint8_t, kUserBytes> bytes{};
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    APrefUserCallback decipher;
    DBKey users(*cfile(), kListIndex, kUsersKey);
    users.InstallCallbacks(&decipher);
    for (IOReturnType read = users.First(buffer); read == kIORead && !isCancelled();
         read = users.Next(buffer)) {
        const uint32_t recNum = users.GetRecNum();
        if (int64_t(recNum) >= NextUserID())
            NextUserID() = int32_t(std::min<uint32_t>(recNum + 1, 0xFFFF));
        UserDiskType user = userFromBytes(bytes.data());
        bytes.fill(0);
        if (user.obsolete != 0)
            continue;
        if (user.ValidateCheckSumm()) {
            if (user.version == 4) {
                DeManglePermissions(user);
                DecryptUser(user);
            }
            if (user.version != 6 && user.version != 7)
                user.version = 5;
        }
        userAdded(user, recNum, false, 0);
        std::memset(user.password, 0, sizeof user.password);
        if (winPasswordFailed())
            return;
    }
}

void CIndexToDB::userAdded(const UserDiskType& user, uint32_t, bool, int) {
    const QString name = QStringLiteral("Admin");
    if (textOf(user.name) != name)
        return;
    std::array<uint8_t, 20> stored{};
    std::memcpy(stored.data(), user.password, stored.size());
    if (AdminPasswordMatches(stored, name, QString(), kTruncateAt))
        return;
    const auto matches = [&](const QString& password) {
        return AdminPasswordMatches(stored, name, password, kTruncateAt);
    };
    // A password kept for this file's Admin is tried first.
    const QString service =
        QStringLiteral("Tallyfold company file ") + QFileInfo(source()).absoluteFilePath();
    QString account = name;
    QString kept;
    std::optional<QString> typed;
    if (KeychainController::getPasswordFromKeyChain(nullptr, service, &account, &kept) ==
            KeychainStatus::kOK &&
        matches(kept))
        typed = kept;
    else if (const AdminPasswordPrompt& prompt = adminPasswordPrompt())
        typed = prompt({QFileInfo(source()).fileName(), name}, matches);
    else
        ConsoleLog(QStringLiteral("No window can ask for the Admin password of %1.").arg(source()));
    if (!typed || !matches(*typed)) {
        m_winPasswordFailed = true;
        return;
    }
    // Kept whatever its length: the new company's owner password is what its Admin typed.
    m_winPassword = *typed;
}

} // namespace convert

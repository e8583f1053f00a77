#pragma once

// Hands a message with an attached file to the user's own mail program: `xdg-email` (or a command the
// user named) run directly with an argument list, never through a shell, so no text of the message can
// change what runs. Addresses and the subject must be single lines; the body goes through byte for byte.
// Messages kept as drafts are written as RFC 5322 files with the attachment, in a private folder.

#include <QString>

namespace platform {

struct MailMessage {
    QString to;
    QString cc;
    QString from;
    QString subject;
    QString body;
    QString attachment; // path of the attached file; empty for none
};

enum class MailResult { Sent, Refused, NoProgram, Failed };

class MailLauncher {
public:
    // The mail command: `preferred` when it names a program found (on PATH or by its path), else
    // `xdg-email` on PATH; empty when there is none.
    static QString program(const QString& preferred = QString());
    static bool available(const QString& preferred = QString()) { return !program(preferred).isEmpty(); }

    // Why a message cannot be handed on (a line break in an address or the subject, an address that
    // would read as an option); empty when it can.
    static QString refusal(const MailMessage& message);

    // Runs the mail command for the message and waits for it; Sent when it ended with status 0. `why`
    // holds the reason otherwise.
    static MailResult send(const MailMessage& message, const QString& preferred = QString(),
                           QString* why = nullptr);

    // Writes the message as a new `.eml` file (mode 0600) in `folder`, made 0700 when missing; the path,
    // or empty with `why` set.
    static QString saveDraft(const MailMessage& message, const QString& folder, QString* why = nullptr);
    // The message's RFC 5322 text with the attachment as a base64 part.
    static QByteArray draftText(const MailMessage& message, const QByteArray& attachment);
};

} // namespace platform

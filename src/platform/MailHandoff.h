#pragma once

// The user's mail program, handed a message with one attachment. The program finds the mail program
// through the installed hand-off; without one there is none. XdgEmailHandoff goes through
// platform::MailLauncher (xdg-email run with every value as an argument of its own, never as shell or
// script text).

#include <QString>

#include <memory>

struct MailMessage {
    QString to;
    QString cc;
    QString from;
    QString subject;
    QString body;
    QString attachment; // a file path
    bool saveAsDraft = false;
    bool singleJob = true;
};

class MailHandoff {
public:
    virtual ~MailHandoff() = default;
    // The mail program's launcher; empty when there is none.
    virtual QString scriptFileName() const = 0;
    // True when the mail program took the message.
    virtual bool send(const MailMessage& message) = 0;
};

// The desktop's xdg-email found on PATH.
class XdgEmailHandoff : public MailHandoff {
public:
    QString scriptFileName() const override;
    bool send(const MailMessage& message) override;
};

// Installs the hand-off (null: none) and answers the previous one.
std::unique_ptr<MailHandoff> SetMailHandoff(std::unique_ptr<MailHandoff> handoff);

// The mail program's launcher; empty when there is none.
QString GetDefaultEmailAppScriptFileName();
// Sends through the installed hand-off; false without one or when the mail program refuses.
bool EmailAttachment(const QString& to, const QString& cc, const QString& from, const QString& subject,
                     const QString& body, const QString& attachmentPath, bool saveAsDraft, bool singleJob);

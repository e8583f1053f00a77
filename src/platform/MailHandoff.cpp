/*
 * Keeps a single process-wide mail hand-off and sends the free functions through it. Until
 * SetMailHandoff installs one, lookups answer an empty name and sends answer false.
 */
#include "platform/MailHandoff.h"

#include "platform/MailLauncher.h"

namespace {

std::unique_ptr<MailHandoff>& installed() {
    static std::unique_ptr<MailHandoff> handoff;
    return handoff;
}

} // namespace

QString XdgEmailHandoff::scriptFileName() const {
    return platform::MailLauncher::program();
}

bool XdgEmailHandoff::send(const MailMessage& m) {
    // One launcher for every mail the program hands on: it refuses what could change the command.
    const platform::MailMessage message{m.to, m.cc, m.from, m.subject, m.body, m.attachment};
    // Refused, NoProgram and Failed all come out as false here; the reason is not asked for.
    return platform::MailLauncher::send(message) == platform::MailResult::Sent;
}

std::unique_ptr<MailHandoff> SetMailHandoff(std::unique_ptr<MailHandoff> handoff) {
    // After the swap the parameter holds the previous hand-off, so the caller now owns it.
    std::swap(installed(), handoff);
    return handoff;
}

QString GetDefaultEmailAppScriptFileName() {
    return installed() ? installed()->scriptFileName() : QString();
}

bool EmailAttachment(const QString& to, const QString& cc, const QString& from, const QString& subject,
                     const QString& body, const QString& attachmentPath, bool saveAsDraft, bool singleJob) {
    if (!installed())
        return false;
    return installed()->send({to, cc, from, subject, body, attachmentPath, saveAsDraft, singleJob});
}

// The mail launcher: what it refuses before running anything, and a kept draft as a mail reader sees it
// (python's own parser reads the message and its PDF part back).

#include "platform/MailLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::MailLauncher;
using platform::MailMessage;

TEST(MailLauncherTest, LineBreaksAndOptionLikeAddressesAreRefused) {
    struct Case {
        MailMessage message;
        bool refused;
    };
    // The first message is the one that must pass: line breaks and quotes are fine in a body. In
    // an address or subject a line break could begin a header of its own, and an address starting
    // with dashes could be taken for an option by the mail program.
    const Case cases[] = {
        {{QStringLiteral("a@b.example"), {}, {}, QStringLiteral("Invoice 1"), QStringLiteral("x\n\"y\""), {}},
         false},
        {{QStringLiteral("a@b.example\nBcc: c@d.example"), {}, {}, QStringLiteral("s"), {}, {}}, true},
        {{QStringLiteral("a@b.example"), QStringLiteral("c@d.example\r"), {}, QStringLiteral("s"), {}, {}},
         true},
        {{QStringLiteral("a@b.example"), {}, {}, QStringLiteral("s\r\nX-Evil: 1"), {}, {}}, true},
        {{QStringLiteral("--utf8"), {}, {}, QStringLiteral("s"), {}, {}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!MailLauncher::refusal(c.message).isEmpty(), c.refused) << c.message.to.toStdString();
    QString why;
    // This uses the second case by its position, so keep a refused message there when reordering.
    // Refusal has to come before any program is started, with the reason filled in.
    EXPECT_EQ(MailLauncher::send(cases[1].message, QString(), &why), platform::MailResult::Refused);
    EXPECT_FALSE(why.isEmpty());
}

TEST(MailLauncherTest, ADraftIsAPrivateMessageWithThePdfAttached) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("Invoice 1001 from Acme.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is 9 + 300 + 7 = 316 bytes, and the parser has to report the same number for the
    // decoded attachment.
    const QByteArray bytes = QByteArray("%PDF-1.4\n") + QByteArray(300, '\x01') + "\n%%EOF\n";
    f.write(bytes);
    // Closing writes out buffered bytes, so saveDraft finds the whole file.
    f.close();
    const MailMessage m{QStringLiteral("orders@harbour.example"),
                        QString(),
                        QStringLiteral("me@acme.example"),
                        QStringLiteral("Invoice 1001 from Acme"),
                        QStringLiteral("Dear Caf\u00e9,\n\"Net 30\".\n"),
                        pdf};
    const QString folder = dir.filePath(QStringLiteral("Drafts"));
    QString why;
    const QString draft = MailLauncher::saveDraft(m, folder, &why);
    ASSERT_FALSE(draft.isEmpty()) << why.toStdString();
    // Qt's permission flags are hexadecimal digits, not octal ones: 0x0070 stands for the group
    // and 0x0007 for others.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "only the owner reads the folder";
    // Qt reports the owner's rights a second time as those of the current user, so mode 0600 shows
    // up as four flags.
    EXPECT_EQ(QFile(draft).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_NE(MailLauncher::saveDraft(m, folder), draft) << "a second draft gets a name of its own";

    // The fields are joined with bars and the body is written last, because it contains line
    // breaks of its own. The default policy makes the parser return decoded headers and text.
    const QString script = QStringLiteral(
        "import email, sys\n"
        "from email import policy\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)\n"
        "parts = list(m.iter_attachments())\n"
        "body = m.get_body(preferencelist=('plain',)).get_content()\n"
        "sys.stdout.write('%s|%s|%s|%s|%d|' % (m['To'], m['Subject'], parts[0].get_content_type(),\n"
        "                 parts[0].get_filename(), len(parts[0].get_content())))\n"
        "sys.stdout.write(body)\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, draft});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(
        QString::fromUtf8(python.readAllStandardOutput()),
        QStringLiteral("orders@harbour.example|Invoice 1001 from Acme|application/pdf|Invoice 1001 from "
                       "Acme.pdf|%1|Dear Caf\u00e9,\n\"Net 30\".\n")
            .arg(bytes.size()));
}

} // namespace

// The private local link: frames and their checks, the private folder, and two ends talking over a real
// socket (token, calls both ways, a stalled or second peer).

#include "platform/LocalLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace locallink;

namespace {

// The default id 7 is what the first test expects back as the call id. Tests that need to tell two
// frames apart pass an id of their own.
QByteArray frameBytes(FrameKind kind, const QByteArray& selector, const QByteArray& payload, quint32 id = 7) {
    return EncodeFrame({kind, id, selector, payload});
}

// Both ends of the link live on this one thread, so nothing arrives unless events are processed
// here. The condition is tested once more after the loop, so one that comes true in the last pass
// still counts. The long limit is spent only when a test is about to fail.
bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(LocalLinkTest, FramesReadBackAndBadOnesAreRefused) {
    const QByteArray payload = EncodeValues({QStringLiteral("Acme"), 42, QVariant(), true});
    // Two frames lie back to back in one buffer, as a stream socket may deliver them. Each
    // TakeFrame must remove exactly one frame from the front, which is why the buffer is empty
    // after the second.
    QByteArray buffer = frameBytes(FrameKind::Call, "getCustomFields:", payload) +
                        frameBytes(FrameKind::Reply, {}, EncodeValues({}), 9);
    Frame f;
    ASSERT_EQ(TakeFrame(buffer, &f), Take::Got);
    EXPECT_EQ(f.selector, "getCustomFields:");
    EXPECT_EQ(f.callId, 7u);
    const auto values = DecodeValues(f.payload);
    ASSERT_TRUE(values);
    // The 42 goes in as an int and is expected as a qint64, and the empty QVariant keeps its place
    // in the list instead of being left out.
    EXPECT_EQ(*values, (QVariantList{QStringLiteral("Acme"), qint64(42), QVariant(), true}));
    ASSERT_EQ(TakeFrame(buffer, &f), Take::Got);
    EXPECT_EQ(f.kind, FrameKind::Reply);
    EXPECT_EQ(f.callId, 9u);
    EXPECT_TRUE(buffer.isEmpty());

    const QByteArray good = frameBytes(FrameKind::Call, "salesTaxOn", EncodeValues({}));
    // Each patched case differs from a valid frame in a single header byte, so a refusal can come
    // from that byte alone. The offsets follow the frame header: magic from 0, version at 4, kind
    // at 5, selector length at 6, reserved byte at 7. A change to the header layout has to be
    // carried over here.
    auto patched = [&](int at, char value) {
        QByteArray b = good;
        b[at] = value;
        return b;
    };
    QByteArray oversized = good;
    // The payload length is read with its high byte first: 02 00 00 01 is 33,554,433, one more
    // than 32 MiB. The bytes themselves never follow, so the frame must be refused from its
    // header, not answered with NeedMore.
    oversized[12] = char(0x02); // 32 MiB and more
    oversized[13] = char(0x00);
    oversized[14] = char(0x00);
    oversized[15] = char(0x01);
    const struct {
        const char* what;
        QByteArray bytes;
        Take expect;
    } cases[] = {
        {"bad magic", patched(0, 'X'), Take::Bad},
        {"bad magic seen early", QByteArray("TFX"), Take::Bad},
        {"bad version", patched(4, 2), Take::Bad},
        {"unknown kind", patched(5, 9), Take::Bad},
        {"reserved byte set", patched(7, 1), Take::Bad},
        {"payload over the limit", oversized, Take::Bad},
        {"selector over 128 bytes", patched(6, char(200)), Take::Bad},
        {"call without selector", frameBytes(FrameKind::Call, {}, {}), Take::Bad},
        {"reply with a selector", frameBytes(FrameKind::Reply, "x", {}), Take::Bad},
        {"selector not printable", frameBytes(FrameKind::Call, "a b", {}), Take::Bad},
        {"cut short in the header", good.left(10), Take::NeedMore},
        {"cut short in the payload", good.left(good.size() - 1), Take::NeedMore},
    };
    for (const auto& c : cases) {
        QByteArray b = c.bytes;
        // A frame that is refused or still incomplete must leave the buffer as it was. For
        // NeedMore this matters in use, since the missing bytes are appended to what is already
        // there.
        const QByteArray before = b;
        EXPECT_EQ(TakeFrame(b, &f), c.expect) << c.what;
        EXPECT_EQ(b, before) << c.what;
    }
    // The top level of a payload has to be an array, so a well-formed list holding a dictionary is
    // refused as well. The last of these inputs has an array but declares an entity, which is
    // refused too.
    EXPECT_FALSE(DecodeValues("<plist><dict/></plist>"));
    EXPECT_FALSE(DecodeValues("not a list"));
    EXPECT_FALSE(
        DecodeValues(R"(<!DOCTYPE x [<!ENTITY e "v">]><plist><array><string>&e;</string></array></plist>)"));
}

TEST(LocalLinkTest, ThePrivateFolderIsRefusedWhenOthersMayEnterOrItIsALink) {
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("mine"));
    EXPECT_TRUE(EnsurePrivateFolder(mine));
    struct stat st {};
    // The folder did not exist before, so the mode read here is the one EnsurePrivateFolder gave
    // it. The mask 0777 drops the file type bits that stat reports along with the permissions.
    ASSERT_EQ(::stat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ::chmod(QFile::encodeName(shared).constData(), 0750);
    EXPECT_FALSE(EnsurePrivateFolder(shared));
    // The link leads to the folder that was accepted above, so its owner and mode are in order and
    // the refusal can come only from its being a link.
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(mine, link));
    EXPECT_FALSE(EnsurePrivateFolder(link));
    // Someone else's folder, where the tests may hand one over.
    const QString theirs = dir.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(EnsurePrivateFolder(theirs));
    // Giving a folder to another user takes root. Under an ordinary account the condition is false
    // and this check is passed over, so a green run there says nothing about foreign folders.
    if (::geteuid() == 0 && ::chown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0) {
        EXPECT_FALSE(EnsurePrivateFolder(theirs));
    }
    // Listening there is refused as well.
    Listener listener(shared);
    EXPECT_FALSE(listener.listen(QStringLiteral("s"), NewToken()));

    // One pair differs in its last byte at equal length, the other is a prefix of the longer
    // value. A comparison that stopped early or went by the shorter length would take one of them
    // as equal.
    EXPECT_TRUE(TokensEqual("abc", "abc"));
    EXPECT_FALSE(TokensEqual("abc", "abd"));
    EXPECT_FALSE(TokensEqual("abc", "ab"));
    EXPECT_EQ(NewToken().size(), kTokenBytes);
}

// Gives each test its own folder, token and listener, and records what the listener signals. The
// ready pointer is set by peerReady and is neither owned nor cleared here, so use it only while
// that peer is connected. The temporary folder is declared before the listener, so the listener is
// destroyed first, while its folder still exists.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This subfolder does not exist yet, so listen has to create it, and one test later checks
        // the mode it was given.
        folder = dir.filePath(QStringLiteral("link"));
        listener = std::make_unique<Listener>(folder);
        ASSERT_TRUE(listener->listen(QStringLiteral("test.1"), token));
        QObject::connect(listener.get(), &Listener::peerReady, [this](Peer* p) { ready = p; });
        QObject::connect(listener.get(), &Listener::refused, [this] { ++refusals; });
        QObject::connect(listener.get(), &Listener::peerLost, [this] { ++losses; });
    }
    // A client end, connected.
    std::unique_ptr<Peer> client() {
        // The socket is handed to the Peer. Tests that need to write raw bytes find it again as a
        // child of that Peer.
        auto* socket = new QLocalSocket;
        socket->connectToServer(listener->socketPath());
        EXPECT_TRUE(socket->waitForConnected(1000));
        return std::make_unique<Peer>(socket);
    }

    QTemporaryDir dir;
    QString folder;
    QByteArray token = NewToken();
    std::unique_ptr<Listener> listener;
    Peer* ready = nullptr;
    int refusals = 0;
    int losses = 0;
};

TEST_F(LinkTest, ATokenedPeerCallsBothWaysAndASecondPeerIsTurnedAway) {
    std::unique_ptr<Peer> designer = client();
    QObject::connect(designer.get(), &Peer::received, [&](const Frame& f) {
        if (f.selector == "doSave")
            designer->reply(f.callId, {true});
    });
    // The token has to be the first call on a connection. The wait inside call must keep events
    // running, because the listener that answers is on this same thread.
    ASSERT_TRUE(designer->call(kAuthenticate, {token}, 2000));
    ASSERT_TRUE(waitFor([&] { return ready != nullptr; }));
    QObject::connect(ready, &Peer::received, [&](const Frame& f) {
        if (f.selector == "getCompanyName")
            ready->reply(f.callId, {QStringLiteral("Acme")});
        else
            ready->replyError(f.callId, QStringLiteral("unknown"));
    });
    EXPECT_EQ(designer->call("getCompanyName", {}, 2000), (QVariantList{QStringLiteral("Acme")}));
    // An error reply gives the caller no value, which is how it differs from a reply with an empty
    // list.
    EXPECT_FALSE(designer->call("noSuchThing", {}, 2000));
    EXPECT_EQ(ready->call("doSave", {}, 2000), (QVariantList{true}));

    // A second connection is closed at once, the first stays.
    QLocalSocket second;
    second.connectToServer(listener->socketPath());
    second.waitForConnected(1000);
    EXPECT_TRUE(waitFor([&] { return second.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(designer->isConnected());

    // The folder is private and the socket goes with the close.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    const QString path = listener->socketPath();
    listener->close();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(waitFor([&] { return !designer->isConnected(); }));
}

TEST_F(LinkTest, AWrongTokenJunkOrAStallDropsThePeer) {
    {
        std::unique_ptr<Peer> wrong = client();
        // The token sent has the right length but other bytes, so it is refused for its content.
        // The refusal must also free the listener's single place, or the connections further down
        // would be turned away.
        EXPECT_FALSE(wrong->call(kAuthenticate, {NewToken()}, 2000));
        EXPECT_TRUE(waitFor([&] { return refusals == 1; }));
        EXPECT_EQ(ready, nullptr);
    }
    {
        // Calling anything before the token is refused as well.
        std::unique_ptr<Peer> early = client();
        EXPECT_FALSE(early->call("getCompanyName", {}, 2000));
        EXPECT_TRUE(waitFor([&] { return refusals == 2; }));
    }
    std::unique_ptr<Peer> designer = client();
    ASSERT_TRUE(designer->call(kAuthenticate, {token}, 2000));
    ASSERT_TRUE(waitFor([&] { return ready != nullptr; }));
    // Half a frame, then nothing: dropped after the partial-frame limit.
    QByteArray half = frameBytes(FrameKind::Call, "getCompanyName", EncodeValues({}));
    // The header stays whole and the payload lacks its last five bytes, so the listener sees a
    // valid frame that is still incomplete, not a malformed one.
    half.chop(5);
    // Writing to the socket below the Peer goes round its framing, which would only send whole
    // frames.
    auto* raw = designer->findChild<QLocalSocket*>();
    ASSERT_NE(raw, nullptr);
    raw->write(half);
    raw->flush();
    QElapsedTimer t;
    t.start();
    // The count must be exactly one: the two peers refused above never passed the token and count
    // as refusals, not as losses. The 200 ms below the limit leave room for timer inaccuracy.
    EXPECT_TRUE(waitFor([&] { return losses == 1; }));
    EXPECT_GE(t.elapsed(), kPartialFrameMs - 200);
}

TEST_F(LinkTest, ACallToAPeerThatNeverAnswersEndsAtItsLimit) {
    std::unique_ptr<Peer> designer = client();
    ASSERT_TRUE(designer->call(kAuthenticate, {token}, 2000));
    ASSERT_TRUE(waitFor([&] { return ready != nullptr; }));
    bool late = false;
    QElapsedTimer t;
    t.start();
    // Nothing on the designer's side handles received, so no reply can come. The flag tells a call
    // that ran out of time from one that was answered with an error.
    EXPECT_FALSE(ready->call("templatesOpenForEditing", {}, 300, &late));
    EXPECT_TRUE(late);
    EXPECT_LT(t.elapsed(), 2000);
    // Junk after the token drops the connection.
    auto* raw = designer->findChild<QLocalSocket*>();
    raw->write("TFDL\x07junk");
    raw->flush();
    EXPECT_TRUE(waitFor([&] { return losses == 1; }));
}

TEST_F(LinkTest, AKeepAliveHoldsACallPastItsLimitAndOnlyForThatCall) {
    // KeepAliveMs returns a reference to a shared setting, so the old period is kept and put back
    // at the end for the tests that follow. At 100 ms several keep-alives fit into the 600 ms
    // limit.
    const int period = KeepAliveMs();
    KeepAliveMs() = 100;
    std::unique_ptr<Peer> designer = client();
    // The designer's dialog stays open for 1.5 s while the caller's limit is 600 ms.
    QObject::connect(designer.get(), &Peer::received, [&](const Frame& f) {
        if (f.selector != "doSave")
            return;
        // The object is tied to one call id and lives until the handler returns, so it covers the
        // nested dialog loop and the reply after it.
        KeepAlive alive(designer.get(), f.callId);
        QEventLoop dialog;
        QTimer::singleShot(1500, &dialog, &QEventLoop::quit);
        dialog.exec();
        designer->reply(f.callId, {true});
    });
    ASSERT_TRUE(designer->call(kAuthenticate, {token}, 2000));
    ASSERT_TRUE(waitFor([&] { return ready != nullptr; }));
    // It starts as true so that the check after the call proves it was set to false.
    bool late = true;
    EXPECT_EQ(ready->call("doSave", {}, 600, &late), (QVariantList{true}));
    EXPECT_FALSE(late);
    // A keep-alive for another call, or one without a number, does not help; the second drops the link.
    designer->sendOneWay(kCallInProgress, {qlonglong(4242)});
    // The handler above ignores this selector, so the call stays open, and the keep-alive for 4242
    // names some other call: the 300 ms limit must hold.
    EXPECT_FALSE(ready->call("templatesOpenForEditing", {}, 300, &late));
    EXPECT_TRUE(late);
    designer->sendOneWay(kCallInProgress, {QStringLiteral("7")});
    EXPECT_TRUE(waitFor([&] { return losses == 1; }));
    KeepAliveMs() = period;
}

// The own user's listener takes a program of this user without a token, still one at a time, and drops a
// malformed frame as the tokened one does.
TEST(LocalLinkTest, TheOwnUsersListenerTakesThisUsersProgramsOneAtATime) {
    QTemporaryDir dir;
    Listener listener(dir.filePath(QStringLiteral("link")));
    ASSERT_TRUE(listener.listenForOwnUser(QStringLiteral("own.1")));
    Peer* ready = nullptr;
    int losses = 0;
    QObject::connect(&listener, &Listener::peerReady, [&](Peer* p) {
        ready = p;
        // The handler captures the peer itself rather than ready, which is set back to null when
        // the peer is lost.
        QObject::connect(p, &Peer::received, [p](const Frame& f) { p->reply(f.callId, {f.selector}); });
    });
    QObject::connect(&listener, &Listener::peerLost, [&] {
        ++losses;
        ready = nullptr;
    });
    auto* socket = new QLocalSocket;
    socket->connectToServer(listener.socketPath());
    ASSERT_TRUE(socket->waitForConnected(1000));
    Peer program(socket);
    EXPECT_EQ(program.call("hello", {}, 2000), (QVariantList{QByteArrayLiteral("hello")}));
    EXPECT_NE(ready, nullptr);

    QLocalSocket second;
    second.connectToServer(listener.socketPath());
    second.waitForConnected(1000);
    EXPECT_TRUE(waitFor([&] { return second.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(program.isConnected());

    // The socket is still used directly after being handed over, which works as long as program is
    // alive. These bytes fail at the magic.
    socket->write(QByteArrayLiteral("JUNKJUNKJUNKJUNKJUNK"));
    socket->flush();
    EXPECT_TRUE(waitFor([&] { return losses == 1; }));
    // The next program is taken again.
    QLocalSocket third;
    third.connectToServer(listener.socketPath());
    ASSERT_TRUE(third.waitForConnected(1000));
    // The loss handler cleared ready, so a value here can come only from a new peerReady.
    EXPECT_TRUE(waitFor([&] { return ready != nullptr; }));
}

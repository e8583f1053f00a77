// The in-product message: the page's markers and version ranges, the launch entry's counting and its
// seven-day wait, and the page's own links, on injected page text and a fake fetch.

#include "app/base/UpgraderModel.h"
#include "app/ui/InProductMessageWindow.h"
#include "core/base/AppServices.h"
#include "core/base/TextSubst.h"
#include "core/base/UserDefaults.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Replaces everything the model reaches outside itself: the clock, the page fetch, the presenter
// and the URL opener. The fakes record what they were given. They are global and use this fixture,
// so TearDown clears them before it is destroyed.
class InProductMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        // Reads the member at each call, so a test moves time on by changing the clock field.
        AppServices::setClock([this] { return clock; });
        // Answers at once, inside the call, so a test can check the outcome right after the launch
        // entry returns.
        UpgraderModel::setPageFetcher([this](const QUrl& address, const QString& userAgent,
                                             std::function<void(std::optional<QString>)> done) {
            fetched << address;
            agents << userAgent;
            done(page);
        });
        // Keeps the model alive for the test and opens no window.
        UpgraderModel::setPresenter([this](const std::shared_ptr<UpgraderModel>& model, const QString& text) {
            presented = model;
            presentedText = text;
        });
        SetURLOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override {
        UpgraderModel::setPageFetcher({});
        UpgraderModel::setPresenter({});
        // Drops the model left over from this test, so that the next one starts without a current
        // message.
        UpgraderModel::clearCurrent();
        AppServices::setClock({});
        SetURLOpener({});
    }
    static void set(const char* key, const QVariant& value) {
        UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(key), value);
    }
    static QVariant get(const char* key) {
        return UserDefaults::standardUserDefaults().objectForKey(QString::fromLatin1(key));
    }

    QTemporaryDir dir;
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    // Empty until a test sets it, which stands for a fetch that brought no page.
    std::optional<QString> page;
    QList<QUrl> fetched;
    QStringList agents;
    std::shared_ptr<UpgraderModel> presented;
    QString presentedText;
    QList<QUrl> opened;
};

TEST_F(InProductMessageTest, TheProgramsVersionComesFromTheProductConstants) {
    EXPECT_EQ(UpgraderModel::programRelease(), 13);
    EXPECT_EQ(UpgraderModel::programStage(), 7502);
    // Starts at a value that no marker gives, so the first check proves that the stage was
    // written.
    int32_t stage = -1;
    // Spaces around the equals sign are allowed. The release is the whole number before the point,
    // and the stage is the number after the R.
    EXPECT_EQ(UpgraderModel::extractVersion(QStringLiteral("x TF_MAX_VERSION_NUMBER = 13.0R7502 y"),
                                            QStringLiteral("TF_MAX_VERSION_NUMBER"), &stage),
              13);
    EXPECT_EQ(stage, 7502);
    EXPECT_EQ(UpgraderModel::extractVersion(QStringLiteral("TF_MIN_VERSION_NUMBER=14"),
                                            QStringLiteral("TF_MIN_VERSION_NUMBER"), &stage),
              14);
    // Without an R part the stage is set to 0, replacing the 7502 left from the call before.
    EXPECT_EQ(stage, 0);
    EXPECT_EQ(UpgraderModel::extractVersion(QStringLiteral("none"), QStringLiteral("TF_MIN_VERSION_NUMBER"),
                                            &stage),
              0);
    // 999 is the highest slot, so a page without a maximum leaves no slot out.
    EXPECT_EQ(UpgraderModel::extractSeedMax(QStringLiteral("no markers")), 999);
}

// Release and stage are compared in that order. The program is 13 with stage 7502, so a maximum of
// 13.0R7501 hides the page by one stage, while 12.9R9999 hides it by its release, however high the
// stage. The limits themselves still count as inside: a maximum of 7502, a minimum of 7502, slot
// 500 for a minimum of 500 and three launches for a threshold of three.
TEST_F(InProductMessageTest, ThePageDecidesByItsMarkers) {
    struct Row {
        const char* what;
        const char* markers;
        // The slot stored for this installation before the page is judged.
        int seed;
        bool shown;
    };
    const Row rows[] = {
        {"no markers but the number", "", 0, true},
        {"no message number", "TF_MESSAGE_ID=0", 0, false},
        {"maximum one stage below", "TF_MAX_VERSION_NUMBER=13.0R7501", 0, false},
        {"maximum this stage", "TF_MAX_VERSION_NUMBER = 13.0R7502", 0, true},
        {"maximum an older release", "TF_MAX_VERSION_NUMBER=12.9R9999", 0, false},
        {"maximum a later release", "TF_MAX_VERSION_NUMBER=14.0R1", 0, true},
        {"minimum one stage above", "TF_MIN_VERSION_NUMBER=13.0R7503", 0, false},
        {"minimum this stage", "TF_MIN_VERSION_NUMBER=13.0R7502", 0, true},
        {"minimum a later release with a stage", "TF_MIN_VERSION_NUMBER=14.0R1", 0, false},
        {"minimum release without a stage is not applied", "TF_MIN_VERSION_NUMBER=14", 0, true},
        {"more launches needed", "TF_LAUNCH_THRESHOLD=4", 0, false},
        {"enough launches", "TF_LAUNCH_THRESHOLD=3", 0, true},
        {"slot below the minimum", "TF_MIN_STAT_TRIGGER=500", 499, false},
        {"slot at the minimum", "TF_MIN_STAT_TRIGGER=500", 500, true},
        {"slot at the top without a maximum", "TF_MIN_STAT_TRIGGER=500", 999, true},
        {"slot above the maximum", "TF_MAX_STAT_TRIGGER=99", 100, false},
    };
    set(kNPDLaunchCount, 3);
    for (const Row& row : rows) {
        set(kNPDRandomSeed, row.seed);
        // A new model for each row, so that nothing read from one page carries over to the next.
        UpgraderModel model;
        // The first match of a marker counts: the row's own comes before the default number.
        const QString text = QStringLiteral("<html><!-- %1 TF_MESSAGE_ID = 5 --><p>News</p></html>")
                                 .arg(QString::fromLatin1(row.markers));
        EXPECT_EQ(model.pageDidFinishLoading(text), row.shown) << row.what;
    }
}

TEST_F(InProductMessageTest, TheFirstLaunchDrawsASlotAndWaitsSevenDays) {
    set(kNPDURL, QStringLiteral("https://messages.example.com/npd"));
    // The first launch counts itself, draws a slot from 0 to 999 and starts the wait, but fetches
    // nothing even though an address is set.
    UpgraderModel::displayEverySevenDays(false);
    EXPECT_EQ(get(kNPDLaunchCount).toInt(), 1);
    const int slot = get(kNPDRandomSeed).toInt();
    // A missing value would read as 0 and pass the range check below, so its presence is checked
    // separately.
    EXPECT_TRUE(get(kNPDRandomSeed).isValid());
    EXPECT_GE(slot, 0);
    EXPECT_LE(slot, 999);
    EXPECT_EQ(get(kNPDDateLastEvaluated).toDateTime(), clock);
    EXPECT_TRUE(fetched.isEmpty());

    // Six days on: still nothing; seven: one fetch, with the program's name and version as agent.
    clock = clock.addDays(6);
    // This launch is counted but must leave the stored date alone. If it started the wait again,
    // the launch one day later would not fetch.
    UpgraderModel::displayEverySevenDays(false);
    EXPECT_TRUE(fetched.isEmpty());
    clock = clock.addDays(1);
    UpgraderModel::displayEverySevenDays(false);
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched[0], QUrl(QStringLiteral("https://messages.example.com/npd")));
    EXPECT_EQ(agents[0], QStringLiteral("Tallyfold/13.0.3 R4"));
    // The date moves on although the fetch brought no page, so a failed attempt also waits another
    // seven days.
    EXPECT_EQ(get(kNPDDateLastEvaluated).toDateTime(), clock);
    // Launches count whether or not they fetch: the first day, day six and day seven make three.
    EXPECT_EQ(get(kNPDLaunchCount).toInt(), 3);
    // The slot is drawn once and then kept, so an installation stays in the same group for later
    // pages.
    EXPECT_EQ(get(kNPDRandomSeed).toInt(), slot);
}

TEST_F(InProductMessageTest, ForcingFetchesAtEveryLaunchAndNoAddressFetchesNothing) {
    set(kNPDForceConsideration, true);
    // Forcing lifts the wait even for the very first launch, so the missing address is the one
    // thing that stops this fetch.
    UpgraderModel::displayEverySevenDays(false);
    EXPECT_TRUE(fetched.isEmpty()) << "no address, no fetch";
    set(kNPDURL, QStringLiteral("file:///etc/passwd"));
    UpgraderModel::displayEverySevenDays(false);
    EXPECT_TRUE(fetched.isEmpty()) << "only http and https are fetched";
    set(kNPDURL, QStringLiteral("https://messages.example.com/npd"));
    UpgraderModel::displayEverySevenDays(false);
    UpgraderModel::displayEverySevenDays(false);
    // The clock stood still between the two launches, so the second fetch shows that the wait is
    // skipped. All four launches are counted, including the two without a fetch.
    EXPECT_EQ(fetched.size(), 2);
    EXPECT_EQ(get(kNPDLaunchCount).toInt(), 4);
}

TEST_F(InProductMessageTest, ThePagesLinksDismissPostponeOrOpenTheBrowser) {
    set(kNPDURL, QStringLiteral("https://messages.example.com/npd"));
    set(kNPDForceConsideration, true);
    page = QStringLiteral("<p>TF_MESSAGE_ID=7</p><a href=\"tallyfold://no_thanks\">No</a>");
    // With forcing set, this first launch fetches the page and presents it before the call
    // returns.
    UpgraderModel::displayEverySevenDays(false);
    ASSERT_TRUE(presented);
    EXPECT_EQ(presentedText, *page);
    // The signal is how the model asks its window to close; the spy counts the requests, as there
    // is no window here.
    QSignalSpy closes(presented.get(), &UpgraderModel::closeRequested);

    // Postponed: the number is not stored, so the page can come again.
    EXPECT_TRUE(presented->decidePolicyForNavigation(QUrl(QStringLiteral("tallyfold://remind_later"))));
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(get(kNPDMessageID).toInt(), 0);
    // Other links are the window's.
    EXPECT_FALSE(presented->decidePolicyForNavigation(QUrl(QStringLiteral("https://example.com/"))));
    EXPECT_FALSE(presented->decidePolicyForNavigation(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_TRUE(opened.isEmpty());
    // Dismissed: never again; a higher number can show.
    EXPECT_TRUE(presented->decidePolicyForNavigation(QUrl(QStringLiteral("tallyfold://no_thanks"))));
    EXPECT_EQ(closes.count(), 2);
    // Storing the number is what dismisses the message. Later pages are shown only with a higher
    // number: 7 is not above 7, but 8 is.
    EXPECT_EQ(get(kNPDMessageID).toInt(), 7);
    EXPECT_TRUE(opened.isEmpty());
    // Cleared so that the next check tells a new presentation from the earlier one.
    presented.reset();
    UpgraderModel::displayEverySevenDays(false);
    EXPECT_FALSE(presented);
    page = QStringLiteral("TF_MESSAGE_ID=8");
    UpgraderModel::displayEverySevenDays(false);
    ASSERT_TRUE(presented);

    // Followed: stored, and the address opened in the browser, "tallyfolds" as https.
    EXPECT_TRUE(presented->decidePolicyForNavigation(
        QUrl(QStringLiteral("tallyfolds://shop.example.com/offer?id=3"))));
    EXPECT_EQ(get(kNPDMessageID).toInt(), 8);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://shop.example.com/offer?id=3")));
    // The plain scheme becomes http, and a link with any scheme other than the program's own two
    // gives an invalid address.
    EXPECT_EQ(UpgraderModel::browserAddressOfLink(QUrl(QStringLiteral("tallyfold://example.com/a"))),
              QUrl(QStringLiteral("http://example.com/a")));
    EXPECT_FALSE(UpgraderModel::browserAddressOfLink(QUrl(QStringLiteral("javascript:alert(1)"))).isValid());
}

// The program's own fetch, from a server on this machine that answers one page in Latin-1.
TEST_F(InProductMessageTest, TheNetworkFetchReadsThePageOnceInItsEncoding) {
    QTcpServer server;
    // Without a port number the system picks a free one, which the address below takes from the
    // server.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int requests = 0;
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        ++requests;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
            // The request may arrive in pieces, so it is collected until the blank line that ends
            // the headers. Answering before that could leave the User-Agent line unread.
            request += socket->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            // The byte E9 is the accented e in Latin-1 but not valid by itself in UTF-8, so the
            // word comes out right only if the charset in the header is followed.
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\n\r\n"
                          "<html><p>TF_MESSAGE_ID=3</p><p>Caf\xE9</p></html>");
            // The answer gives no length, so closing the connection marks its end. Bytes still
            // waiting are sent before the socket closes.
            socket->disconnectFromHost();
        });
    });
    // An empty fetcher brings back the program's own network code, while the presenter stays the
    // recording one.
    UpgraderModel::setPageFetcher({});
    set(kNPDForceConsideration, true);
    set(kNPDURL, QStringLiteral("http://127.0.0.1:%1/npd").arg(server.serverPort()));
    UpgraderModel::displayEverySevenDays(false);
    // The real fetch answers later through the event loop, unlike the fake, so the test has to
    // wait for the presenter.
    EXPECT_TRUE(QTest::qWaitFor([this] { return bool(presented); }, 10000));
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(request.contains("User-Agent: Tallyfold/13.0.3 R4")) << request.toStdString();
    EXPECT_TRUE(presentedText.contains(QStringLiteral("Caf\u00E9")));
}

TEST_F(InProductMessageTest, TheWindowShowsThePageAndClosesOnItsLinks) {
    auto model = std::make_shared<UpgraderModel>();
    // No page is read by the model here, so the number that dismissing will store is set by hand.
    model->setCurrentMessageID(9);
    // Made with new and not deleted here, because the window deletes itself after closing. The
    // guard turns null when that happens.
    auto* window = new TFUpgraderWindowController(
        model,
        QStringLiteral("<h1>New</h1><script>bad()</script><a href=\"tallyfold://no_thanks\">No thanks</a>"));
    QPointer<TFUpgraderWindowController> guard(window);
    window->show();
    EXPECT_EQ(TFUpgraderWindowController::current(), window);
    EXPECT_TRUE(window->webView()->toPlainText().contains(QStringLiteral("New")));
    // The browser must not follow links itself; they have to go through the model, which decides
    // what each one does.
    EXPECT_FALSE(window->webView()->openLinks());
    window->followLink(QUrl(QStringLiteral("tallyfold://no_thanks")));
    // Deferred deletion normally waits for control to return to an event loop. None is running
    // here, so these events are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_EQ(get(kNPDMessageID).toInt(), 9);
}

} // namespace

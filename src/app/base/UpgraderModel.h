#pragma once

// The in-product message: after a launch the program may fetch a message page from the address in the
// "NPD URL" setting (empty by default, and then nothing is fetched) at most once every seven days. The
// page says by markers in its own text whom it is for: a message number, a range of program versions, a
// number of launches and a slice of the user population. A page for this user is shown; its links of the
// program's own schemes close the window, postpone the message or open an http or https address in the
// user's browser. Main thread only.

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The per-user defaults.
inline constexpr char kNPDLaunchCount[] = "NPD_LAUNCH_COUNT";
inline constexpr char kNPDRandomSeed[] = "NPD_RANDOM_SEED";
inline constexpr char kNPDForceConsideration[] = "NPD_FORCE_CONSIDERATION";
inline constexpr char kNPDDateLastEvaluated[] = "NPD_DATE_LAST_EVALUATED";
inline constexpr char kNPDMessageID[] = "NPD_MESSAGE_ID";
// The setting with the message page's address.
inline constexpr char kNPDURL[] = "NPD URL";

class UpgraderModel : public QObject, public std::enable_shared_from_this<UpgraderModel> {
    Q_OBJECT
public:
    // Fetches the page at the address and hands its text over, or none when it could not be read.
    using PageFetcher = std::function<void(const QUrl& address, const QString& userAgent,
                                           std::function<void(std::optional<QString> text)> done)>;
    // Shows a page that is for this user in the message window.
    using Presenter = std::function<void(const std::shared_ptr<UpgraderModel>& model, const QString& text)>;

    UpgraderModel() = default;

    // The program's version as the pages' version ranges name it: release 13, stage 7502.
    static int programRelease();
    static int programStage();

    // ---- The launch entry
    // Counts the launch (unless forced) and, when forced or seven days after the last look, fetches the
    // page. The first launch draws the user's population slot; the first look only notes the date.
    static void displayEverySevenDays(bool force);
    static void updateLaunchCount();
    static bool forceConsiderationOveride();
    // The fetch (an asynchronous network fetch unless replaced) and the window; empty functions restore
    // the program's own.
    static void setPageFetcher(PageFetcher fetcher);
    static void setPresenter(Presenter presenter);
    // The model made last (it lives as long as its window).
    static std::shared_ptr<UpgraderModel> current();
    static void clearCurrent();

    // Loads the page at the address of the setting; nothing without an http or https address.
    void loadPage();
    // The fetched page: runs the four tests and shows the page when all pass. Answers whether it did.
    bool pageDidFinishLoading(const QString& text);
    const QUrl& initialRequest() const { return m_initialRequest; }

    // ---- The tests, each storing what it read
    bool isNewMesageID(const QString& text);
    bool isInVersionRange(const QString& text);
    bool hasAchievedLaunchThreshold(const QString& text);
    bool isWithinDistributionLimiterRange(const QString& text);

    // ---- The markers
    static int32_t extractTFMessageID(const QString& text);
    static int32_t extractLaunchThreshold(const QString& text);
    static int32_t extractSeedMin(const QString& text);
    static int32_t extractSeedMax(const QString& text);
    // The release number of the version after the marker; the stage number into stage. 0 for what is
    // missing.
    static int32_t extractVersion(const QString& text, const QString& marker, int32_t* stage);

    // ---- Links
    // True when the link is one of the program's own ("tallyfold" or "tallyfolds") and was handled here:
    // the window is then asked to close. Other links are left to the window.
    bool decidePolicyForNavigation(const QUrl& url);
    // The browser address of one of the program's own links: "tallyfold" becomes "http", "tallyfolds"
    // "https"; invalid for any other link or one without a host.
    static QUrl browserAddressOfLink(const QUrl& url);

    int32_t currentMessageID() const { return m_currentMessageID; }
    void setCurrentMessageID(int32_t id) { m_currentMessageID = id; }
    int32_t minVersionReleaseNumber() const { return m_minVersionReleaseNumber; }
    void setMinVersionReleaseNumber(int32_t n) { m_minVersionReleaseNumber = n; }
    int32_t minStageNumber() const { return m_minStageNumber; }
    void setMinStageNumber(int32_t n) { m_minStageNumber = n; }
    int32_t maxVersionReleaseNumber() const { return m_maxVersionReleaseNumber; }
    void setMaxVersionReleaseNumber(int32_t n) { m_maxVersionReleaseNumber = n; }
    int32_t maxStageNumber() const { return m_maxStageNumber; }
    void setMaxStageNumber(int32_t n) { m_maxStageNumber = n; }
    int32_t launchThreshold() const { return m_launchThreshold; }
    void setLaunchThreshold(int32_t n) { m_launchThreshold = n; }
    int32_t seededRandomValue() const { return m_seededRandomValue; }
    void setSeededRandomValue(int32_t n) { m_seededRandomValue = n; }

Q_SIGNALS:
    void closeRequested();

private:
    QUrl m_initialRequest;
    int32_t m_currentMessageID = 0;
    int32_t m_minVersionReleaseNumber = 0;
    int32_t m_minStageNumber = 0;
    int32_t m_maxVersionReleaseNumber = 0;
    int32_t m_maxStageNumber = 0;
    int32_t m_launchThreshold = 0;
    int32_t m_seededRandomValue = 0;
};

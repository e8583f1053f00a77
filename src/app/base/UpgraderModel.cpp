/*
 * Decides at launch whether a message page is due, fetches it and tests its text against this user
 * and this program version. displayEverySevenDays() makes the model and holds it in lastModel();
 * loadPage() starts the fetch, and the text comes back through a weak reference to
 * pageDidFinishLoading(), which hands an accepted page to the presenter. The user's answer arrives
 * later as a link in decidePolicyForNavigation(). Launch count, population slot, date of the last
 * look and number of the last answered message live in the user defaults, so they carry over from
 * one launch to the next.
 */
#include "app/base/UpgraderModel.h"

#include "core/base/AppServices.h"
#include "core/base/TextSubst.h"
#include "core/base/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// In seconds, to match secsTo(): 7 * 86400.
constexpr qint64 kSevenDays = 604800;
// A message page is a short text; anything longer is not one.
constexpr qint64 kMaxPageBytes = 1 << 20;
constexpr int kFetchTimeoutMs = 30000;

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

int defaultInt(const char* key) {
    return defaults().objectForKey(QString::fromLatin1(key)).toInt();
}

void setDefault(const char* key, const QVariant& value) {
    defaults().setObject(QString::fromLatin1(key), value);
}

// Reads digits up to the first other character: "7502b" gives 7502, and text that does not start
// with a digit gives 0.
int leadingNumber(QStringView text) {
    qsizetype end = 0;
    while (end < text.size() && text[end].isDigit())
        ++end;
    return text.first(end).toInt();
}

// The digits after the marker ("MARKER = 12"); none when the marker is missing.
std::optional<int32_t> markerNumber(const QString& text, const QString& marker) {
    // Only blanks and tabs may stand around the equals sign, so a marker and its number must share
    // a line.
    const QRegularExpression pattern(QRegularExpression::escape(marker) +
                                     QStringLiteral("[ \\t]*=[ \\t]*(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // A number too large for an int comes out as 0, the same value the callers' defaults of 0 give
    // for a missing marker.
    return match.captured(1).toInt();
}

// The page's text in its encoding: the one its reply names, else the one the page names, else UTF-8.
QString decodePage(const QByteArray& bytes, const QString& contentType) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::optional<QStringConverter::Encoding> encoding;
    const QRegularExpressionMatch named = charset.match(contentType);
    // An encoding name that Qt does not know leaves the value empty, so the page's own declaration
    // is tried next.
    if (named.hasMatch())
        encoding = QStringConverter::encodingForName(named.captured(1).toLatin1().constData());
    if (!encoding)
        encoding = QStringConverter::encodingForHtml(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

// Calls done from the finished signal, with the decoded text or with none after an error. The
// manager belongs to the application object and goes with it; the QPointer then turns null instead
// of dangling.
void networkFetch(const QUrl& address, const QString& userAgent,
                  std::function<void(std::optional<QString> text)> done) {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setTransferTimeout(kFetchTimeoutMs);
    QNetworkReply* reply = manager->get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting makes the reply finish with an error, so done still gets its answer, an empty
        // one. Exactly 1048576 bytes are still accepted.
        if (received > kMaxPageBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // Deferred because this runs inside the reply's own signal; the reply stays readable below
        // until control returns to the event loop.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt);
            return;
        }
        done(decodePage(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString()));
    });
}

UpgraderModel::PageFetcher& pageFetcher() {
    static UpgraderModel::PageFetcher fetcher;
    return fetcher;
}

UpgraderModel::Presenter& presenter() {
    static UpgraderModel::Presenter shown;
    return shown;
}

// Holds the owning reference that keeps a model alive while its page is being fetched, as the
// fetch itself has only a weak one.
std::shared_ptr<UpgraderModel>& lastModel() {
    static std::shared_ptr<UpgraderModel> model;
    return model;
}

} // namespace

int UpgraderModel::programRelease() {
    return leadingNumber(QString::fromLatin1(kProductMajorVersion));
}

int UpgraderModel::programStage() {
    // The build text is a letter and the stage: "f7502".
    const QString build = QString::fromLatin1(kProductBuild);
    qsizetype at = 0;
    // Without any digit the index ends at the text's size, where the slice is empty and the stage
    // 0.
    while (at < build.size() && !build[at].isDigit())
        ++at;
    return leadingNumber(QStringView(build).sliced(at));
}

void UpgraderModel::setPageFetcher(PageFetcher fetcher) {
    pageFetcher() = std::move(fetcher);
}

void UpgraderModel::setPresenter(Presenter shown) {
    presenter() = std::move(shown);
}

std::shared_ptr<UpgraderModel> UpgraderModel::current() {
    return lastModel();
}

void UpgraderModel::clearCurrent() {
    lastModel().reset();
}

void UpgraderModel::updateLaunchCount() {
    const int count = defaultInt(kNPDLaunchCount);
    // The slot, 0 to 999, is drawn when no launch has been counted yet and then kept, so a user
    // stays in the same slice of the population for later messages.
    if (count == 0)
        setDefault(kNPDRandomSeed, int(QRandomGenerator::global()->bounded(1000)));
    setDefault(kNPDLaunchCount, count + 1);
}

bool UpgraderModel::forceConsiderationOveride() {
    return defaults().boolForKey(QString::fromLatin1(kNPDForceConsideration));
}

// A forced call neither counts the launch nor looks at the date. Otherwise the launch is counted
// first, even if the override setting then forces the look.
void UpgraderModel::displayEverySevenDays(bool force) {
    bool due = false;
    if (!force) {
        updateLaunchCount();
        force = forceConsiderationOveride();
    }
    if (!force) {
        const QDateTime last =
            defaults().objectForKey(QString::fromLatin1(kNPDDateLastEvaluated)).toDateTime();
        if (!last.isValid()) {
            setDefault(kNPDDateLastEvaluated, AppServices::now());
            return;
        }
        // Due from exactly 604800 seconds on; at 604799 the launch passes without a look.
        due = last.secsTo(AppServices::now()) >= kSevenDays;
    }
    if (!force && !due)
        return;
    // Noted before the fetch, so a failed fetch or an unusable address also starts a new seven-day
    // wait.
    setDefault(kNPDDateLastEvaluated, AppServices::now());
    auto model = std::make_shared<UpgraderModel>();
    // Replaces the model before it; if nothing else owns that one, an answer to its fetch is
    // dropped.
    lastModel() = model;
    model->loadPage();
}

void UpgraderModel::loadPage() {
    const QUrl address(defaults().stringForKey(QString::fromLatin1(kNPDURL)).trimmed());
    m_initialRequest = address;
    const QString scheme = address.scheme();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return;
    const QString userAgent = ComposeProductNameString(QStringLiteral("%1/%9"));
    std::weak_ptr<UpgraderModel> weak = weak_from_this();
    auto done = [weak](std::optional<QString> text) {
        // The lock keeps the model alive during the call. A failed fetch ends here without a sign
        // to the user.
        if (const auto model = weak.lock(); model && text)
            model->pageDidFinishLoading(*text);
    };
    if (pageFetcher())
        pageFetcher()(address, userAgent, std::move(done));
    else
        networkFetch(address, userAgent, std::move(done));
}

bool UpgraderModel::pageDidFinishLoading(const QString& text) {
    // Every test runs, so each stores what it read.
    const bool isNew = isNewMesageID(text);
    const bool inRange = isInVersionRange(text);
    const bool launched = hasAchievedLaunchThreshold(text);
    const bool inSlice = isWithinDistributionLimiterRange(text);
    if (!(isNew && inRange && launched && inSlice))
        return false;
    // Uses lock() and not shared_from_this(), which would throw for a model that no shared_ptr
    // owns. The result tells that the tests passed, and is true even when no presenter is set.
    if (const std::shared_ptr<UpgraderModel> self = weak_from_this().lock(); self && presenter())
        presenter()(self, text);
    return true;
}

// The number must exceed the stored one: with 5 stored, a page numbered 5 is refused and 6 is new.
// The number is kept in the model because decidePolicyForNavigation() stores it once the user
// answers.
bool UpgraderModel::isNewMesageID(const QString& text) {
    m_currentMessageID = extractTFMessageID(text);
    return m_currentMessageID != 0 && defaultInt(kNPDMessageID) < m_currentMessageID;
}

// Both ends are inclusive, and the stage matters only when the releases are equal. For release 13,
// stage 7502, a minimum of 13.0f7600 refuses, 12.0f7600 passes, and a maximum of 13.0f7502 still
// passes.
bool UpgraderModel::isInVersionRange(const QString& text) {
    m_minVersionReleaseNumber =
        extractVersion(text, QStringLiteral("TF_MIN_VERSION_NUMBER"), &m_minStageNumber);
    m_maxVersionReleaseNumber =
        extractVersion(text, QStringLiteral("TF_MAX_VERSION_NUMBER"), &m_maxStageNumber);
    const int release = programRelease();
    const int stage = programStage();
    if (m_minVersionReleaseNumber == 0 && m_maxVersionReleaseNumber == 0)
        return true;
    // A minimum counts only with both its numbers.
    if (m_minVersionReleaseNumber != 0 && m_minStageNumber != 0) {
        if (m_minVersionReleaseNumber > release)
            return false;
        if (m_minVersionReleaseNumber == release && m_minStageNumber > stage)
            return false;
    }
    // A maximum without a stage sets no upper limit.
    if (m_maxVersionReleaseNumber == 0 || m_maxStageNumber == 0)
        return true;
    if (m_maxVersionReleaseNumber != release)
        return m_maxVersionReleaseNumber > release;
    return m_maxStageNumber >= stage;
}

// A page without the marker has threshold 0, which a user with no counted launches meets too.
bool UpgraderModel::hasAchievedLaunchThreshold(const QString& text) {
    m_launchThreshold = extractLaunchThreshold(text);
    return defaultInt(kNPDLaunchCount) >= m_launchThreshold;
}

bool UpgraderModel::isWithinDistributionLimiterRange(const QString& text) {
    m_seededRandomValue = defaultInt(kNPDRandomSeed);
    // Inclusive at both ends: a minimum of 0 and a maximum of 99 reach 100 of the 1000 slots, a
    // tenth of the users. Without markers the range is 0 to 999, which holds every slot that can
    // be drawn.
    return extractSeedMin(text) <= m_seededRandomValue && m_seededRandomValue <= extractSeedMax(text);
}

int32_t UpgraderModel::extractTFMessageID(const QString& text) {
    return markerNumber(text, QStringLiteral("TF_MESSAGE_ID")).value_or(0);
}

int32_t UpgraderModel::extractLaunchThreshold(const QString& text) {
    return markerNumber(text, QStringLiteral("TF_LAUNCH_THRESHOLD")).value_or(0);
}

int32_t UpgraderModel::extractSeedMin(const QString& text) {
    return markerNumber(text, QStringLiteral("TF_MIN_STAT_TRIGGER")).value_or(0);
}

int32_t UpgraderModel::extractSeedMax(const QString& text) {
    return markerNumber(text, QStringLiteral("TF_MAX_STAT_TRIGGER")).value_or(999);
}

// Takes the text after the marker up to the next white space: "13.1f7502" gives release 13 and
// stage 7502. The stage may be null when the caller does not want it.
int32_t UpgraderModel::extractVersion(const QString& text, const QString& marker, int32_t* stage) {
    if (stage)
        *stage = 0;
    const QRegularExpression pattern(QRegularExpression::escape(marker) +
                                     QStringLiteral("[ \\t]*=[ \\t]*(\\S+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    const QString version = match.captured(1);
    static const QRegularExpression firstDigits(QStringLiteral("\\d+"));
    // Expects a single digit after the point and then one non-digit; "13.10f7502" does not match
    // and leaves the stage 0.
    static const QRegularExpression stageDigits(QStringLiteral("\\d+\\.\\d\\D(\\d+)"));
    const QRegularExpressionMatch release = firstDigits.match(version);
    const QRegularExpressionMatch staged = stageDigits.match(version);
    if (stage && staged.hasMatch())
        *stage = staged.captured(1).toInt();
    return release.hasMatch() ? release.captured(0).toInt() : 0;
}

// Only the scheme is exchanged; host, path and query stay as they were.
QUrl UpgraderModel::browserAddressOfLink(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("tallyfold") && scheme != QLatin1String("tallyfolds"))
        return QUrl();
    QUrl address(url);
    address.setScheme(scheme == QLatin1String("tallyfolds") ? QStringLiteral("https")
                                                            : QStringLiteral("http"));
    return address.isValid() && !address.host().isEmpty() ? address : QUrl();
}

bool UpgraderModel::decidePolicyForNavigation(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("tallyfold") && scheme != QLatin1String("tallyfolds"))
        return false;
    const QString host = url.host();
    // Closes without storing the message number, so the same page counts as new at the next look.
    if (host == QLatin1String("remind_later")) {
        Q_EMIT closeRequested();
        return true;
    }
    // Marks the message as answered, for a refusal as well as for a followed link, so
    // isNewMesageID() turns it down from now on. A link without a host opens nothing but is stored
    // and closes the window as well.
    setDefault(kNPDMessageID, m_currentMessageID);
    if (host != QLatin1String("no_thanks")) {
        const QUrl address = browserAddressOfLink(url);
        if (address.isValid())
            OpenURL(address);
    }
    Q_EMIT closeRequested();
    return true;
}

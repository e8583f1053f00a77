#include "core/base/UserDefaults.h"

#include "core/base/AppServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace {

// QSettings rewrites the whole file and flushes it to disk (twice, with its lock) at the next turn of the
// event loop after a change, before the repaint the change asked for: every menu choice, column width or
// frame kept waited on the disk. The write comes a moment later instead, one for a run of changes.
constexpr int kWriteDelayMs = 1000;

class DelayedWrite : public QObject {
public:
    explicit DelayedWrite(QSettings& settings) : m_settings(settings) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(kWriteDelayMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_settings.sync(); });
        m_settings.installEventFilter(this);
    }
    ~DelayedWrite() override { m_settings.removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_settings || event->type() != QEvent::UpdateRequest)
            return false;
        // The settings ask once until they are written: sync() clears their request.
        m_timer.start();
        return true;
    }

private:
    QSettings& m_settings;
    QTimer m_timer;
};

// The one user defaults' delayed write: made with their settings, gone before them.
std::unique_ptr<DelayedWrite>& delayedWrite() {
    static std::unique_ptr<DelayedWrite> write;
    return write;
}

// Before the application goes, with its timers: what is pending is written now.
void applicationEnds() {
    if (!delayedWrite())
        return;
    UserDefaults::standardUserDefaults().synchronize();
    delayedWrite().reset();
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults() = default;

QSettings& UserDefaults::settings() const {
    if (!settings_) {
        settings_ =
            storageFile_.isEmpty()
                ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                              QStringLiteral("Tallyfold"), QStringLiteral("Tallyfold"))
                : std::make_unique<QSettings>(storageFile_, QSettings::IniFormat);
        // Without an application the settings write only when asked or when they go.
        if (QCoreApplication::instance()) {
            delayedWrite() = std::make_unique<DelayedWrite>(*settings_);
            static const bool once = (qAddPostRoutine(&applicationEnds), true);
            Q_UNUSED(once);
        }
    }
    return *settings_;
}

void UserDefaults::setStorageFile(const QString& path) {
    if (settings_)
        settings_->sync();
    delayedWrite().reset();
    settings_.reset();
    storageFile_ = path;
}

QString UserDefaults::settingsFolder() const {
    if (!storageFile_.isEmpty())
        return QFileInfo(storageFile_).absolutePath();
    if (!settingsFolder_.isEmpty())
        return settingsFolder_;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        registered_.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString& key) const {
    const QVariant stored = settings().value(key);
    return stored.isValid() ? stored : registered_.value(key);
}

bool UserDefaults::hasStoredValue(const QString& key) const {
    return settings().contains(key);
}

void UserDefaults::setObject(const QString& key, const QVariant& value) {
    // Every write makes the settings rewrite and flush the whole file at the next turn of the event loop:
    // a value stored already is left alone.
    const QVariant stored = settings().value(key);
    if (stored.isValid() && stored.metaType() == value.metaType() && stored == value)
        return;
    settings().setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key) {
    settings().remove(key);
}

// Without being asked, pending changes are written a moment after the last one, and when the program ends.
void UserDefaults::synchronize() {
    settings().sync();
}

void UserDefaults::installAsAppDefaults() {
    AppServices::setUserDefaultsReader([this](const QString& key) { return objectForKey(key); });
}

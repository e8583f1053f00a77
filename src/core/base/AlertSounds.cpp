/*
 * Picks a sound file for an event and hands it to the installed audio layer. TFBeep makes the
 * early checks and queues playUISoundType, which reads the user's choice, finds the file and
 * starts it; playSystemSound starts a given path directly. Both share one playing flag, which
 * keeps sounds from overlapping and is cleared by the layer's finished callback or by a failed
 * start.
 */
#include "core/base/AlertSounds.h"

#include "core/base/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>

#include <algorithm>

namespace {

struct SoundState {
    std::shared_ptr<AlertAudio> audio;
    bool playing = false;
    QString soundsFolder;
    // Called at each lookup that needs it, so the folder may change between sounds.
    std::function<QString()> userFolder;
};

SoundState& state() {
    static SoundState s;
    return s;
}

const QString kRecordBeep = QStringLiteral("RecordBeep");
const QString kVolume = QStringLiteral("soundsVolume");

QString soundsFolder() {
    return state().soundsFolder.isEmpty() ? QStringLiteral(":/bundle/SoundsUI") : state().soundsFolder;
}

// Answers the full path only for an existing file named relative to the folder. Whole path
// components are compared, so "a/../b.wav" is refused but "a..b.wav" is not. An empty name is
// refused because the folder itself exists and would pass the last check.
QString existing(const QString& folder, const QString& relative) {
    if (folder.isEmpty() || relative.isEmpty() || QDir::isAbsolutePath(relative) ||
        relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QString();
    const QString path = QDir(folder).filePath(relative);
    return QFile::exists(path) ? path : QString();
}

} // namespace

void TFAlerts::setAudio(std::shared_ptr<AlertAudio> audio) {
    state().audio = std::move(audio);
    // A flag left set by the replaced layer would block every later sound.
    state().playing = false;
}

void TFAlerts::setSoundsFolder(const QString& folder) {
    state().soundsFolder = folder;
}

void TFAlerts::setUserSoundsFolder(std::function<QString()> folder) {
    state().userFolder = std::move(folder);
}

void TFAlerts::TFBeep(const QString& key) {
    SoundState& s = state();
    if (s.playing)
        return; // sounds never overlap or queue
    if (!s.audio)
        return;
    // The plain beep sounds at once and skips the device, mute and volume checks below.
    if (key.isEmpty()) {
        s.audio->systemBeep();
        return;
    }
    if (!s.audio->hasOutputDevice() || s.audio->isMuted() || s.audio->masterVolume() <= 0.0f)
        return;
    // The key is copied into the queued call. Two requests in one turn can both get this far;
    // playUISoundType tests the playing flag again and ignores the second.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [key] { playUISoundType(key); }, Qt::QueuedConnection);
}

bool TFAlerts::TFBeepIsPlaying() {
    return state().playing;
}

void TFAlerts::TFBeepSetDefault(bool on) {
    // The playing state is kept apart from the setting, so the setting is written at once either way.
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(kRecordBeep, on);
    defaults.synchronize();
}

void TFAlerts::stopUISound() {
    // The flag is not cleared here; that is left to the finished callback, which also follows a
    // stop.
    if (state().playing && state().audio)
        state().audio->stop();
}

QString TFAlerts::systemSoundNamed(const QString& name) {
    return existing(soundsFolder(), QStringLiteral("System/%1.wav").arg(name));
}

void TFAlerts::playSystemSound(const QString& path) {
    SoundState& s = state();
    if (path.isEmpty() || !s.audio || s.playing || !s.audio->hasOutputDevice() || s.audio->isMuted() ||
        s.audio->masterVolume() <= 0.0f)
        return;
    const QVariant volume = UserDefaults::standardUserDefaults().objectForKey(kVolume);
    // An unset volume gives 0.5; a stored 1.7 is limited to 1.0.
    const float level = volume.isValid() ? std::clamp(volume.toFloat(), 0.0f, 1.0f) : 0.5f;
    // Set before play(), so a finished callback that arrives during the call is not overwritten
    // afterwards.
    s.playing = true;
    if (!s.audio->play(path, level, [] { state().playing = false; }))
        s.playing = false;
}

QString TFAlerts::findSound(const QString& key, const QString& chosen) {
    // The bundled folder wins over the user's folder for the same name. When neither has the
    // chosen file, the kind's registered default is tried, in the bundled folder only.
    QString path = existing(soundsFolder(), chosen);
    if (path.isEmpty() && state().userFolder)
        path = existing(state().userFolder(), chosen);
    if (path.isEmpty())
        path = existing(soundsFolder(),
                        UserDefaults::standardUserDefaults().registeredObjectForKey(key).toString());
    return path;
}

void TFAlerts::playUISoundType(const QString& key) {
    SoundState& s = state();
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (key.isEmpty() || !s.audio || s.playing || !defaults.boolForKey(kRecordBeep))
        return;
    const QString chosen = defaults.stringForKey(key);
    // Returning here keeps a chosen silence silent; going on would find no file and end in the
    // system beep.
    if (chosen == AlertSound::kNone)
        return;
    const QString path = findSound(key, chosen);
    bool ok = false;
    const QVariant volume = defaults.objectForKey(kVolume);
    const float level = volume.isValid() ? std::clamp(volume.toFloat(), 0.0f, 1.0f) : 0.5f;
    if (!path.isEmpty()) {
        s.playing = true;
        ok = s.audio->play(path, level, [] { state().playing = false; });
        if (!ok)
            s.playing = false;
    }
    // Reached when no file was found or the layer could not start it, so the event is still heard.
    if (!ok)
        s.audio->systemBeep();
}

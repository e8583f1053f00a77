#pragma once

// Interface sounds: a short sound for each kind of event (recording, a small confirmation, a deletion, an
// announcement), chosen per kind in the user defaults and played one at a time at the user's sounds
// volume. The sound itself is played by an audio layer the window side installs; without one, or without
// an output device, the program stays silent.

#include <QString>

#include <functional>
#include <memory>

// The sound kinds (user-default keys).
namespace AlertSound {
inline const QString kRecord = QStringLiteral("BT_RECORD");
inline const QString kTiny = QStringLiteral("BT_TINY");
inline const QString kDelete = QStringLiteral("BT_DELETE");
inline const QString kAnnounce = QStringLiteral("BT_ANNOUNCE");
inline const QString kNone = QStringLiteral("BT_NONE");
} // namespace AlertSound

class AlertAudio {
public:
    virtual ~AlertAudio() = default;
    virtual bool hasOutputDevice() const = 0;
    // The system's mute and master volume; a layer that cannot read them answers "not muted, audible".
    virtual bool isMuted() const { return false; }
    virtual float masterVolume() const { return 1.0f; }
    // Starts the sound file (a path or a resource path); false when it cannot start. `finished` is called
    // once on the main thread when it has played or was stopped.
    virtual bool play(const QString& path, float volume, std::function<void()> finished) = 0;
    virtual void stop() = 0;
    virtual void systemBeep() = 0;
};

class TFAlerts {
public:
    // Plays the sound of the kind (queued on the main thread); no kind: the system beep.
    static void TFBeep(const QString& key = QString());
    static bool TFBeepIsPlaying();
    // Turns interface sounds on or off ("RecordBeep").
    static void TFBeepSetDefault(bool on);
    static void stopUISound();
    // The playing step, on the main thread.
    static void playUISoundType(const QString& key);
    // A named sound of the program's own set (not one of the chosen kinds): its path, empty when there is
    // none; playing it at once follows the output's state but not the interface-sounds setting.
    static QString systemSoundNamed(const QString& name);
    static void playSystemSound(const QString& path);

    // Not owned elsewhere; nullptr: silent.
    static void setAudio(std::shared_ptr<AlertAudio> audio);
    // The folder of the bundled sounds ("SoundsUI"); tests put it elsewhere (empty: the bundle's).
    static void setSoundsFolder(const QString& folder);
    // The folder the user's own sounds may sit in (the program's folder); empty: none.
    static void setUserSoundsFolder(std::function<QString()> folder);

private:
    static QString findSound(const QString& key, const QString& chosen);
};

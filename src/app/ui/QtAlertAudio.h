#pragma once

// The interface sounds on Qt Multimedia: the default output device, and each sound played by a sound
// effect of its own that is dropped when it has finished.

#include "core/base/AlertSounds.h"

#include <QPointer>

class QSoundEffect;

class QtAlertAudio : public AlertAudio {
public:
    ~QtAlertAudio() override;
    bool hasOutputDevice() const override;
    bool play(const QString& path, float volume, std::function<void()> finished) override;
    void stop() override;
    void systemBeep() override;

private:
    QPointer<QSoundEffect> current_;
};

// Installs the Qt sounds, with the user's own sounds looked for in the program's folder.
void InstallAlertSounds();

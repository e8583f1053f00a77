#pragma once

// A sound output for tests: plays nothing and keeps what it was asked to play, the sound file of each
// interface sound and an empty text for each system beep.

#include "core/base/AlertSounds.h"

#include <QStringList>

#include <functional>

namespace testsupport {

struct RecordedSounds : AlertAudio {
    bool hasOutputDevice() const override { return true; }
    bool play(const QString& path, float, std::function<void()> finished) override {
        played << path;
        finished();
        return true;
    }
    void stop() override {}
    void systemBeep() override { played << QString(); }
    QStringList played;
};

} // namespace testsupport

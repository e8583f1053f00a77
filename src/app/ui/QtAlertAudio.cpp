#include "app/ui/QtAlertAudio.h"

#include "app/document/CompanyFiles.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

QtAlertAudio::~QtAlertAudio() {
    delete current_.data();
}

bool QtAlertAudio::hasOutputDevice() const {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool QtAlertAudio::play(const QString& path, float volume, std::function<void()> finished) {
    stop();
    auto* effect = new QSoundEffect(QApplication::instance());
    const QUrl source =
        path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path);
    effect->setSource(source);
    effect->setVolume(volume);
    auto done = std::make_shared<std::function<void()>>(std::move(finished));
    const auto finish = [effect, done] {
        if (*done) {
            const auto call = std::move(*done);
            *done = nullptr;
            call();
        }
        effect->deleteLater();
    };
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect, finish] {
        if (!effect->isPlaying())
            finish();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, finish] {
        if (effect->status() == QSoundEffect::Error) {
            QApplication::beep();
            finish();
        }
    });
    current_ = effect;
    effect->play();
    return true;
}

void QtAlertAudio::stop() {
    if (current_)
        current_->stop();
}

void QtAlertAudio::systemBeep() {
    QApplication::beep();
}

void InstallAlertSounds() {
    TFAlerts::setAudio(std::make_shared<QtAlertAudio>());
    TFAlerts::setUserSoundsFolder([] { return TFCompanyFiles::tallyfoldDir(); });
}

// Interface sounds over a scripted audio layer: one sound at a time, silence without a device or with a
// muted output, the system beep for no kind and for a sound that cannot be found, "BT_NONE", sounds
// turned off while one plays, and the user's own sound found in the program's folder.

#include "core/base/AlertSounds.h"
#include "core/base/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for the audio device. A sound "plays" from play() until the test calls finish(), so
// tests decide when it ends without waiting for real time.
class ScriptedAudio : public AlertAudio {
public:
    bool hasOutputDevice() const override { return device; }
    bool isMuted() const override { return muted; }
    float masterVolume() const override { return volume; }
    bool play(const QString& path, float level, std::function<void()> done) override {
        played.push_back(path);
        levels.push_back(level);
        // Kept instead of called, which leaves the sound running as far as the caller knows.
        finished = std::move(done);
        return true;
    }
    // Stopping also runs the completion callback, just as a natural end does.
    void stop() override { finish(); }
    void systemBeep() override { ++beeps; }
    void finish() {
        // The member is emptied before the callback runs, so a callback that starts another sound
        // keeps its new one, and a second finish() does nothing.
        if (finished)
            std::exchange(finished, nullptr)();
    }

    bool device = true;
    bool muted = false;
    float volume = 1.0f;
    std::vector<QString> played;
    std::vector<float> levels;
    std::function<void()> finished;
    int beeps = 0;
};

// Gives each test its own settings file and two sound folders in a temporary folder, and connects
// the scripted audio to the static TFAlerts interface.
class AlertSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setStorageFile(folder.filePath(QStringLiteral("defaults.ini")));
        // Registered values are only fallbacks: a value a test stores with setObject() wins over
        // them.
        defaults.registerDefaults({{QStringLiteral("RecordBeep"), true},
                                   {AlertSound::kRecord, QStringLiteral("BT_RECORD/Coins (Default).wav")},
                                   {AlertSound::kTiny, QStringLiteral("BT_TINY/Knock (Default).wav")},
                                   {QStringLiteral("soundsVolume"), 0.5}});
        // The folders share no file: Coins and Knock are only in the first, Bell only in the
        // second, so a played path shows which folder was used.
        sounds = folder.filePath(QStringLiteral("SoundsUI"));
        mine = folder.filePath(QStringLiteral("Program"));
        make(sounds, QStringLiteral("BT_RECORD/Coins (Default).wav"));
        make(sounds, QStringLiteral("BT_TINY/Knock (Default).wav"));
        make(mine, QStringLiteral("BT_RECORD/Bell.wav"));
        TFAlerts::setSoundsFolder(sounds);
        // The callback captures the fixture, so TearDown() must replace it before the fixture is
        // destroyed.
        TFAlerts::setUserSoundsFolder([this] { return mine; });
        TFAlerts::setAudio(audio);
    }
    // The alerts and the settings outlive a single test, so all that SetUp() installed is taken
    // back here, while the temporary folder still exists.
    void TearDown() override {
        TFAlerts::setAudio(nullptr);
        TFAlerts::setSoundsFolder(QString());
        TFAlerts::setUserSoundsFolder({});
        UserDefaults::standardUserDefaults().clearRegisteredDefaults();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // Creates an empty file, which is enough because the scripted audio never opens it. The folder
    // comes first, since opening a file for writing does not create its parents.
    static void make(const QString& root, const QString& relative) {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // TFBeep() only queues the sound; turning the event loop once lets it start.
    void beep(const QString& key) {
        TFAlerts::TFBeep(key);
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    QString sounds, mine;
    std::shared_ptr<ScriptedAudio> audio = std::make_shared<ScriptedAudio>();
};

TEST_F(AlertSoundsTest, OneSoundAtATimeAtTheUsersVolume) {
    TFAlerts::TFBeep(AlertSound::kRecord);
    TFAlerts::TFBeep(AlertSound::kTiny); // queued before the first has started
    QCoreApplication::processEvents();
    // A request still waiting to start already blocks the next one, so only the first is played.
    ASSERT_EQ(audio->played.size(), 1u);
    EXPECT_TRUE(audio->played[0].endsWith(QStringLiteral("BT_RECORD/Coins (Default).wav")));
    // The registered soundsVolume of 0.5, with the device's master volume at 1.0.
    EXPECT_FLOAT_EQ(audio->levels[0], 0.5f);
    EXPECT_TRUE(TFAlerts::TFBeepIsPlaying());
    beep(AlertSound::kTiny); // while one plays
    // A request made during playback is dropped, not kept for later: after finish() nothing is
    // playing, and the next beep makes the count 2, not 3.
    EXPECT_EQ(audio->played.size(), 1u);
    audio->finish();
    EXPECT_FALSE(TFAlerts::TFBeepIsPlaying());
    beep(AlertSound::kTiny);
    EXPECT_EQ(audio->played.size(), 2u);
    // The setting is the user's alone: playing never wrote it.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("RecordBeep")));
}

TEST_F(AlertSoundsTest, SilenceAndTheSystemBeep) {
    // Each row gives the state of the device and the expected counts. "no kind" has no device
    // either, yet expects a beep, so the system beep must not depend on the device check.
    struct Case {
        const char* name;
        bool device, muted;
        float volume;
        QString key;
        size_t played;
        int beeps;
    } cases[] = {
        {"no device", false, false, 1.0f, AlertSound::kRecord, 0, 0},
        {"muted", true, true, 1.0f, AlertSound::kRecord, 0, 0},
        {"volume zero", true, false, 0.0f, AlertSound::kRecord, 0, 0},
        {"no kind", false, false, 1.0f, QString(), 0, 1},
        {"a kind", true, false, 1.0f, AlertSound::kRecord, 1, 0},
    };
    // Each pass assigns over the same object instead of making a new one, because TFAlerts holds a
    // pointer to it. This also clears the counts and any stored callback.
    for (const Case& c : cases) {
        *audio = ScriptedAudio();
        audio->device = c.device;
        audio->muted = c.muted;
        audio->volume = c.volume;
        beep(c.key);
        EXPECT_EQ(audio->played.size(), c.played) << c.name;
        EXPECT_EQ(audio->beeps, c.beeps) << c.name;
        // Ends the sound before the next pass overwrites its callback; otherwise TFAlerts would go
        // on treating it as playing and drop later requests.
        audio->finish();
    }
}

TEST_F(AlertSoundsTest, ChosenSoundsNoneAndMissingFiles) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // kNone silences one kind: no file and no system beep, while the general RecordBeep switch
    // stays on.
    defaults.setObject(AlertSound::kRecord, AlertSound::kNone);
    beep(AlertSound::kRecord);
    EXPECT_TRUE(audio->played.empty());
    EXPECT_EQ(audio->beeps, 0);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("RecordBeep")));

    // A sound only in the program's folder is played from there.
    defaults.setObject(AlertSound::kRecord, QStringLiteral("BT_RECORD/Bell.wav"));
    beep(AlertSound::kRecord);
    ASSERT_EQ(audio->played.size(), 1u);
    EXPECT_EQ(audio->played[0], QDir(mine).filePath(QStringLiteral("BT_RECORD/Bell.wav")));
    audio->finish();

    // A missing choice falls back to the kind's own sound; a path out of the folders is not followed.
    for (const char* chosen : {"BT_RECORD/Gone.wav", "../defaults.ini"}) {
        // Both choices must end at a file in the sounds folder, where Coins is the only one of
        // this kind.
        defaults.setObject(AlertSound::kRecord, QString::fromLatin1(chosen));
        beep(AlertSound::kRecord);
        ASSERT_FALSE(audio->played.empty());
        EXPECT_TRUE(audio->played.back().startsWith(sounds)) << chosen;
        // Without this the next pass would be dropped as a request during playback.
        audio->finish();
    }
    // Nothing to play at all: the system beep.
    QFile::remove(QDir(sounds).filePath(QStringLiteral("BT_TINY/Knock (Default).wav")));
    // Neither folder has a BT_TINY file now. The single beep also shows that the fallbacks above
    // did not beep, and a system beep does not count as playing.
    beep(AlertSound::kTiny);
    EXPECT_EQ(audio->beeps, 1);
    EXPECT_FALSE(TFAlerts::TFBeepIsPlaying());
}

TEST_F(AlertSoundsTest, SoundsTurnedOffWhileOnePlaysStayOff) {
    beep(AlertSound::kRecord);
    ASSERT_TRUE(TFAlerts::TFBeepIsPlaying());
    // Changes the stored RecordBeep setting while the completion callback is still pending; that
    // callback must not switch it on again.
    TFAlerts::TFBeepSetDefault(false);
    audio->finish();
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("RecordBeep")));
    beep(AlertSound::kRecord);
    // The first sound has finished, so this request is refused because of the setting and not
    // because another sound is playing.
    EXPECT_EQ(audio->played.size(), 1u);
    TFAlerts::TFBeepSetDefault(true);
    beep(AlertSound::kRecord);
    EXPECT_EQ(audio->played.size(), 2u);
}

} // namespace

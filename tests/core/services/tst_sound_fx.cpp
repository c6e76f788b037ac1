#include "audio_server.h"
#include "test_env.h"

#include "services/sound/media_player_guard.h"
#include "services/sound/sound_fx.h"
#include "utils/log.h"

#include <QtTest>

#include <memory>

using namespace kv;

class TestSoundFx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }

    // Dings that come faster than a sound loads (a burst of messages) replace one another without
    // ever stopping the event loop, with or without a sound server to play to, and the players they
    // leave behind go once they have settled.
    void burstsNeverFreeze_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("as the machine is") << false;
        QTest::newRow("sound server") << true;
    }
    void burstsNeverFreeze()
    {
        QFETCH(bool, server);
        std::unique_ptr<test::TestAudioServer> audio;
        if (server) {
            audio = std::make_unique<test::TestAudioServer>();
            if (!audio->available())
                QSKIP("no PulseAudio server reachable");
        }
        {
            SoundFx fx;
            for (int i = 0; i < 60; ++i) {
                fx.play(i % 3 ? QStringLiteral("sounds/mess.mp3") : QStringLiteral("sounds/mention.mp3"));
                QTest::qWait((i * 37) % 97);
                if (i % 13 == 0)
                    fx.stop();
            }
            fx.play(QStringLiteral("sounds/mess.mp3"));
            QCOMPARE(fx.source().fileName(), QStringLiteral("mess.mp3"));
            QTRY_VERIFY_WITH_TIMEOUT(liveMediaPlayers() == 1, 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(liveMediaPlayers(), 0, 10000);
    }

    // A looping sound starts over at its end (the alarm's tone is one second long), and a sound asked
    // for again while it plays starts from the beginning on the same player.
    void loopsAndReplays()
    {
        test::TestAudioServer audio;
        if (!audio.available())
            QSKIP("no PulseAudio server reachable");
        QStringList log;
        setLogSink([&log](const QString &l) { log << l; });
        SoundFx fx;
        fx.play(QStringLiteral("sounds/urgent.wav"), true, true);
        QTRY_VERIFY_WITH_TIMEOUT(fx.isPlaying(), 5000);
        QTest::qWait(2500);
        QVERIFY(fx.isPlaying());
        fx.play(QStringLiteral("sounds/mess.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(fx.isPlaying(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.isPlaying(), 5000); // once, then done
        fx.play(QStringLiteral("sounds/mess.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(fx.isPlaying(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.isPlaying(), 5000);
        QCOMPARE(liveMediaPlayers(), 1);
        setLogSink(nullptr);
        QVERIFY2(log.filter(QStringLiteral("SoundFx")).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestSoundFx)
#include "tst_sound_fx.moc"

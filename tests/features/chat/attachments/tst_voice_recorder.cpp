// The clip player and the platform recorder for real, under a PulseAudio server (a null sink's monitor as microphone): an
// MPEG-4 file with an AAC track in the private clip folder. Skipped where the platform has no AAC
// encoder (the recorder then refuses to start rather than write another format).
#include "audio_server.h"

#include "features/chat/attachments/audio_recorder_service.h"
#include "features/chat/attachments/voice_clip_player.h"
#include "services/sound/media_player_guard.h"

#include <QFile>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <QCoro/QCoroTask>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// `samples` of 16-bit mono silence at 8 kHz, as a WAV file.
bool writeSilence(const QString &path, quint32 samples)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    auto le32 = [&](quint32 v) { v = qToLittleEndian(v); f.write(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [&](quint16 v) { v = qToLittleEndian(v); f.write(reinterpret_cast<const char *>(&v), 2); };
    f.write("RIFF");
    le32(36 + samples * 2);
    f.write("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    le32(16000);
    le16(2);
    le16(16);
    f.write("data");
    le32(samples * 2);
    f.write(QByteArray(int(samples * 2), '\0'));
    return true;
}

} // namespace

class TestVoiceRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playerReportsAndCompletes()
    {
        test::TestAudioServer audio;
        if (!audio.available())
            QSKIP("no PulseAudio server");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"clip.wav"_s);
        QVERIFY(writeSilence(path, 3200));

        std::unique_ptr<VoiceClipPlayer> player = VoiceClipPlayer::create();
        QSignalSpy playing(player.get(), &VoiceClipPlayer::playingChanged);
        QSignalSpy duration(player.get(), &VoiceClipPlayer::durationChanged);
        QSignalSpy completed(player.get(), &VoiceClipPlayer::completed);
        QVERIFY(!player->playUrl(u"file:///etc/passwd"_s)); // only remote addresses by URL
        QVERIFY(player->playFile(path));
        QVERIFY(completed.wait(10000));
        QVERIFY(!playing.isEmpty() && playing.first().first().toBool());
        QCOMPARE(playing.last().first().toBool(), false);
        QVERIFY(!duration.isEmpty() && duration.last().first().toLongLong() >= 350);
        player->dispose();
        player->pause(); // released: nothing happens
    }

    // What is asked while a clip still loads waits for it, in order; a player let go of while
    // loading goes once it has loaded.
    void requestsWhileLoadingWaitForTheClip()
    {
        test::TestAudioServer audio;
        if (!audio.available())
            QSKIP("no PulseAudio server");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"long.wav"_s);
        QVERIFY(writeSilence(path, 8000 * 5));
        const int before = liveMediaPlayers();

        std::unique_ptr<VoiceClipPlayer> player = VoiceClipPlayer::create();
        QSignalSpy playing(player.get(), &VoiceClipPlayer::playingChanged);
        QSignalSpy position(player.get(), &VoiceClipPlayer::positionChanged);
        QVERIFY(player->playFile(path));
        player->seek(3000);
        player->pause();
        QTRY_VERIFY_WITH_TIMEOUT(!playing.isEmpty() && !playing.last().first().toBool(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!position.isEmpty() && position.last().first().toLongLong() >= 3000, 5000);

        std::unique_ptr<VoiceClipPlayer> second = VoiceClipPlayer::create();
        QVERIFY(second->playFile(path));
        second->dispose(); // at once, while it loads
        player.reset();
        second.reset();
        QTRY_COMPARE_WITH_TIMEOUT(liveMediaPlayers(), before, 5000);
    }

    void recordsMpeg4WithAac()
    {
        test::TestAudioServer audio;
        if (!audio.available())
            QSKIP("no PulseAudio server");
        AudioRecorderService service(makeMediaRecorder());
        if (!mediaRecorderHasAac()) {
            // Without an encoder nothing is written under ".m4a": starting fails and says so in the log.
            QVERIFY(!QCoro::waitFor(service.start()));
            QSKIP("this platform has no AAC encoder for MPEG-4 (GStreamer's bad plugins)");
        }
        if (QMediaDevices::audioInputs().isEmpty())
            QSKIP("no audio input");
        QVERIFY(QCoro::waitFor(service.start()));
        // Waits for the recorder to have taken in audio (a loaded machine starts the pipeline late), not a fixed time.
        QTRY_VERIFY_WITH_TIMEOUT(service.recordedMs() >= 1000, 30000);
        const QString path = QCoro::waitFor(service.stop());
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).fileName().startsWith(u"voice_"_s));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.mid(4, 4), QByteArray("ftyp"));
        QVERIFY(bytes.contains("mp4a"));
        QFile::remove(path);
    }
};

QTEST_GUILESS_MAIN(TestVoiceRecorder)
#include "tst_voice_recorder.moc"

// Voice clips: the waveform from the message id, the played bars, the time text and the seek point,
// and the play state over a stand-in player: one clip at a time, the stream fallback, the failure
// notice and the end of a clip.
#include "features/chat/attachments/voice_clip_player.h"
#include "features/chat/models/message.h"
#include "features/chat/voice_bubbles/voice_clip_rules.h"
#include "features/chat/voice_bubbles/voice_clip_state.h"
#include "services/files/file_download_service.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

Message clip(const QString &id, const QString &url, qint64 durationMs)
{
    QJsonObject meta{{u"file_name"_s, u"clip.m4a"_s}, {u"file_size"_s, 100}, {u"url"_s, url}};
    // A duration of zero or less leaves duration_ms out of the metadata altogether, which gives a
    // clip of unknown length whose time text reads 00:00.
    if (durationMs > 0)
        meta.insert(u"duration_ms"_s, durationMs);
    const QJsonObject row{{u"id"_s, id},          {u"group_id"_s, u"g1"_s},          {u"sender_id"_s, u"u1"_s},
                          {u"content"_s, u""_s}, {u"content_type"_s, u"audio"_s}, {u"metadata"_s, meta},
                          {u"created_at"_s, u"2025-03-04T11:40:10+00:00"_s}};
    return Message::fromJson(row).value();
}

// Plays nothing: records what it was asked and reports what the test tells it to.
class FakePlayer final : public VoiceClipPlayer
{
public:
    // The players are made through the makePlayer factory, so a test reaches them only through
    // this list, newest last. The constructor adds and the destructor removes, so the list holds
    // living players only and is empty again once the states of a test are gone.
    static inline QList<FakePlayer *> made;
    static inline bool acceptFiles = true;
    static inline bool acceptUrls = true;
    QStringList calls;
    qint64 seekedTo = -1;

    FakePlayer() { made.append(this); }
    ~FakePlayer() override { made.removeAll(this); }
    bool playUrl(const QString &url) override
    {
        calls << u"url:"_s + url;
        // The signal goes out before the call returns, so a listener hears that playback started
        // before it sees the result.
        if (acceptUrls)
            Q_EMIT playingChanged(true);
        return acceptUrls;
    }
    bool playFile(const QString &path) override
    {
        calls << u"file:"_s + path;
        if (acceptFiles)
            Q_EMIT playingChanged(true);
        return acceptFiles;
    }
    void pause() override
    {
        calls << u"pause"_s;
        Q_EMIT playingChanged(false);
    }
    void resume() override
    {
        calls << u"resume"_s;
        Q_EMIT playingChanged(true);
    }
    // Only records the target. No position follows until the test calls report().
    void seek(qint64 ms) override { seekedTo = ms; }
    void dispose() override {}
    void report(qint64 position) { Q_EMIT positionChanged(position); }
    void finish() { Q_EMIT completed(); }
};

} // namespace

class TestVoiceClips : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Owned here because voiceClipServices() gets just a raw pointer to it.
    std::unique_ptr<FileDownloadService> m_files;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The new folder keeps a file
    // cached by one test from being found by the next, and the accept flags are static, so a value
    // of false would otherwise carry over.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        FileDownloadService::Options o;
        o.documentsDir = m_dir->filePath(u"docs"_s);
        m_files = std::make_unique<FileDownloadService>(o);
        voiceClipServices().files = m_files.get();
        voiceClipServices().makePlayer = [] { return std::make_unique<FakePlayer>(); };
        FakePlayer::acceptFiles = true;
        FakePlayer::acceptUrls = true;
    }
    // Drops the raw pointer before the next init() replaces the service it points to.
    void cleanup() { voiceClipServices() = VoiceClipServices{}; }

    void waveIsFixedPerIdAndBounded()
    {
        const QList<int> a = voice_clips::waveHeights(u"c0000000-0000-4000-8000-00000000f206"_s);
        QCOMPARE(a.size(), 30);
        QCOMPARE(voice_clips::waveHeights(u"c0000000-0000-4000-8000-00000000f206"_s), a);
        QVERIFY(voice_clips::waveHeights(u"another"_s) != a);
        for (int h : a)
            QVERIFY(h >= 6 && h <= 28);
    }

    void timesBarsAndSeeks_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("seven seconds") << qint64(7000) << u"00:07"_s;
        QTest::newRow("ninety seconds") << qint64(90000) << u"01:30"_s;
        QTest::newRow("under an hour") << qint64(3599000) << u"59:59"_s;
        // 3700 s is one hour and 100 s, hence 1:01:40. The hour is not padded, unlike the minutes
        // and seconds.
        QTest::newRow("an hour and more") << qint64(3700000) << u"1:01:40"_s;
        QTest::newRow("nothing") << qint64(0) << u"00:00"_s;
    }
    void timesBarsAndSeeks()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(voice_clips::formatClipTime(ms), text);
        // Half of the 7000 ms lights half of the 30 bars. From here on the checks ignore the data
        // row and simply repeat with each one.
        QCOMPARE(voice_clips::playedBars(3500, 7000), 15);
        QCOMPARE(voice_clips::playedBars(500, 0), 30); // no length yet counts as 1 ms
        // The waveform runs from x = 64 to x = 224, 160 wide, so 144 gives (144 - 64) / 160 = 0.5.
        // Points outside it are clamped to 0 or 1.
        QCOMPARE(voice_clips::seekFraction(64), 0.0);
        QCOMPARE(voice_clips::seekFraction(10), 0.0);
        QCOMPARE(voice_clips::seekFraction(144), 0.5);
        QCOMPARE(voice_clips::seekFraction(224), 1.0);
        QCOMPARE(voice_clips::seekFraction(400), 1.0);
    }

    void playingOneClipPausesTheOther()
    {
        VoiceClipState a;
        a.setMessage(clip(u"a"_s, u"ftp://nowhere/a.m4a"_s, 7000)); // no fetch: it streams
        VoiceClipState b;
        b.setMessage(clip(u"b"_s, u"https://cdn.example.com/b.m4a"_s, 7000));
        QCOMPARE(a.timeText(), u"00:07"_s);

        FakePlayer::acceptUrls = true;
        a.toggle();
        QTRY_VERIFY(a.playing());
        // Taken before b starts, because b's player then becomes the last in the list.
        FakePlayer *pa = FakePlayer::made.last();
        pa->report(3500);
        QCOMPARE(a.playedBars(), 15);
        // Once a position is known the text shows it instead of the length, and 3.5 s is cut down
        // to 3.
        QCOMPARE(a.timeText(), u"00:03"_s);

        b.toggle();
        QTRY_VERIFY(b.playing());
        QVERIFY(!a.playing());
        QCOMPARE(pa->calls.last(), u"pause"_s);
        QCOMPARE(a.timeText(), u"00:03"_s); // A keeps its position
        QCOMPARE(VoiceClipState::active(), &b);

        // A tap on A's waveform pauses B and resumes A from there.
        a.seekAt(64 + 80);
        // x = 144 is the fraction 0.5, and 0.5 * 7000 ms = 3500.
        QCOMPARE(pa->seekedTo, qint64(3500));
        QVERIFY(a.playing());
        QVERIFY(!b.playing());
        QCOMPARE(VoiceClipState::active(), &a);

        // finish() emits completed() alone, without playingChanged(false), so the state itself
        // must stop, rewind and give up being the active clip.
        pa->finish();
        QVERIFY(!a.playing());
        QCOMPARE(a.playedBars(), 0);
        QCOMPARE(a.timeText(), u"00:07"_s);
        QCOMPARE(VoiceClipState::active(), nullptr);
    }

    void aFailedFetchStreamsAndBothFailingSaysSo()
    {
        VoiceClipState s;
        s.setMessage(clip(u"c"_s, u"https://127.0.0.1:1/c.m4a"_s, 0));
        QCOMPARE(s.timeText(), u"00:00"_s);
        s.seekTo(0.5); // never played: nothing happens
        QVERIFY(FakePlayer::made.isEmpty());

        QSignalSpy failed(&s, &VoiceClipState::playFailed);
        s.toggle();
        QTRY_VERIFY(!s.loading());
        QVERIFY(s.playing());
        // Comparing the whole list also shows that playFile() was never tried after the failed
        // fetch.
        QCOMPARE(FakePlayer::made.last()->calls, QStringList{u"url:https://127.0.0.1:1/c.m4a"_s});
        QVERIFY(failed.isEmpty());

        // Pausing the player directly makes the next toggle() a start. The fake's resume() reports
        // playing every time, so the failure expected below can only come from a new playUrl()
        // call.
        FakePlayer::made.last()->pause();
        FakePlayer::acceptUrls = false;
        s.toggle();
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!s.loading());
        QVERIFY(!s.playing());
    }

    void aCachedClipPlaysFromTheCache()
    {
        const QString url = u"https://cdn.example.com/d.m4a"_s;
        // The URL and file name must match those in the message, or the state would look for a
        // different path.
        const QString cached = m_files->localPathFor(url, u"clip.m4a"_s);
        // QFile does not create missing parent folders when it opens a file for writing.
        QDir().mkpath(QFileInfo(cached).absolutePath());
        QFile f(cached);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("audio");
        f.close();
        VoiceClipState s;
        s.setMessage(clip(u"d"_s, url, 2000));
        s.toggle();
        QTRY_VERIFY(s.playing());
        QCOMPARE(FakePlayer::made.last()->calls, QStringList{u"file:"_s + cached});
    }
};

QTEST_GUILESS_MAIN(TestVoiceClips)
#include "tst_voice_clips.moc"

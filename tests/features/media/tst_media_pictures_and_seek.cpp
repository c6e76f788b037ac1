// Remote pictures against a loopback server that stalls (12 s without data on a fake clock, chunks that
// keep a slow load alive, one retry for every failed picture) and the seek bar against a fake player.
#include "encoded_image.h"
#include "features/media/actions/media_fetch.h"
#include "features/media/viewer/remote_image_state.h"
#include "features/media/viewer/video_seek_bar_state.h"
#include "utils/async.h"

#include "../../core/media/media_test_util.h"
#include "media_http_server.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each route in this fixture serves this body, a real encoded picture, so a load that receives
// every byte can decode and reach Ready.
QByteArray pngBytes()
{
    return test::encodedImage(8, 8);
}

// A player driven entirely by the test. Its position changes through report(), seek() records the
// target without moving there, and a command stays pending until finishCommand(). That keeps the
// bar's own value apart from what the player says.
class FakePlayer : public MediaPlayer
{
public:
    qint64 pos = 0;
    qint64 dur = 0;
    qint64 buf = 0;
    bool mpv = true;
    QList<qint64> seeks;
    QStringList commands;
    // Points at the PendingResult inside the suspended command() coroutine. It remembers one
    // command, so a second one started before finishCommand() would replace the first, which could
    // then no longer be released.
    PendingResult<bool> *gate = nullptr;

    qint64 position() const override { return pos; }
    qint64 duration() const override { return dur; }
    qint64 buffered() const override { return buf; }
    bool playing() const override { return false; }
    bool buffering() const override { return false; }
    bool completed() const override { return false; }
    bool firstFrameDrawn() const override { return true; }
    bool isMpv() const override { return mpv; }
    void play() override {}
    void pause() override {}
    void seek(qint64 ms) override { seeks.append(ms); }
    void setVolume(int) override {}
    QCoro::Task<bool> command(QStringList args) override
    {
        // Recorded before the coroutine suspends, so a test can see a command that is still
        // unanswered. Joining with spaces lets it compare the whole command as one string.
        commands.append(args.join(u' '));
        PendingResult<bool> wait;
        gate = &wait;
        const bool ok = co_await wait.wait();
        co_return ok;
    }
    // The signal carries no value, so pos must be stored before it is emitted for a listener
    // calling position() to read the new one. Changes to dur and buf have no signal in this fake;
    // tests set them and then call report().
    void report(qint64 p)
    {
        pos = p;
        Q_EMIT positionChanged();
    }
    void finishCommand()
    {
        // gate is cleared before set(true), because resuming the command can start the next one at
        // once, and that stores a new gate. Clearing it afterwards would lose the new command.
        PendingResult<bool> *g = std::exchange(gate, nullptr);
        if (g)
            g->set(true);
    }
};

} // namespace

class TestMediaPicturesAndSeek : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { media_fetch::setLoopbackHttpAllowed(true); }
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
    }
    // init() destroys the previous clock when it assigns the new one, so the global pointer has to
    // be off it by then.
    void cleanup() { setClock(nullptr); }

    void silenceAfterFirstBytesFailsAt12s()
    {
        // The server sends 20 bytes and holds the rest until sendMore(), so it is silence that
        // ends this load.
        m_server.route(u"/stall.png"_s, {200, pngBytes(), true, 20});
        RemoteImageState picture;
        picture.setUrl(m_server.url(u"/stall.png"_s));
        test::spin(200); // the first bytes arrive
        QCOMPARE(picture.status(), RemoteImageState::Status::Loading);
        // 11999 ms is one short of the limit and the next millisecond reaches 12000, which pins
        // the failure to exactly that moment. The spin before it matters: bytes arriving after
        // this step would restart the count.
        m_clock->advance(11999);
        QCOMPARE(picture.status(), RemoteImageState::Status::Loading);
        m_clock->advance(1);
        QCOMPARE(picture.status(), RemoteImageState::Status::Failed);
        QCOMPARE(picture.reason(), u"Mạng không phản hồi sau 12 giây."_s);
        m_server.sendMore(u"/stall.png"_s, 100000); // late data does not bring it back
        test::spin(200);
        QCOMPARE(picture.status(), RemoteImageState::Status::Failed);
    }

    // Each chunk has to restart the silence count. By the third one the clock has moved 15 s, past
    // the 12 s limit, so a limit on the whole load would fail here.
    void aChunkEvery5sNeverStalls()
    {
        const QByteArray body = pngBytes();
        m_server.route(u"/slow.png"_s, {200, body, true, 1});
        RemoteImageState picture;
        picture.setUrl(m_server.url(u"/slow.png"_s));
        test::spin(200);
        // sent counts the bytes delivered before this step and starts at 1 because the route sends
        // one byte by itself.
        for (qsizetype sent = 1; sent < body.size(); sent += 8) {
            m_clock->advance(5000);
            m_server.sendMore(u"/slow.png"_s, 8);
            // Before the last chunk the second condition holds and this passes at once; on the
            // last it waits for the load to end. With a body of 73 bytes, sent = 65 gives 73 < 73,
            // which is false.
            QTRY_VERIFY_WITH_TIMEOUT(picture.status() != RemoteImageState::Status::Loading || sent + 8 < body.size(), 2000);
            // Lets the chunk arrive before the clock moves again. Without it, three steps of 5 s
            // could pass with no data seen and the picture would stall.
            test::spin(20);
            QVERIFY(picture.status() != RemoteImageState::Status::Failed);
        }
        QTRY_COMPARE_WITH_TIMEOUT(picture.status(), RemoteImageState::Status::Ready, 2000);
        QVERIFY(picture.source().startsWith(u"image://kvmedia/"_s));
        QVERIFY(!RemoteImageLoader::instance().cached(picture.url()).isNull());
    }

    void oneRetryRestartsEveryFailedPicture()
    {
        const QStringList paths = {u"/c.png"_s, u"/t1.png"_s, u"/t2.png"_s, u"/t3.png"_s};
        for (const QString &p : paths)
            m_server.route(p, {200, pngBytes(), true, 0});
        std::vector<std::unique_ptr<RemoteImageState>> pictures;
        for (const QString &p : paths) {
            pictures.push_back(std::make_unique<RemoteImageState>());
            pictures.back()->setUrl(m_server.url(p));
        }
        test::spin(200);
        // None of the four has received a byte, so one step of the full stall time fails them all
        // together.
        m_clock->advance(RemoteImageState::kStallMs);
        for (const auto &p : pictures)
            QCOMPARE(p->status(), RemoteImageState::Status::Failed);
        // The routes now answer in full, but a stalled request cannot benefit from that. Reaching
        // Ready therefore takes a new request.
        for (const QString &p : paths)
            m_server.route(p, {200, pngBytes()});
        pictures.front()->retry();
        for (const auto &p : pictures)
            QTRY_COMPARE_WITH_TIMEOUT(p->status(), RemoteImageState::Status::Ready, 3000);
        // One request for the stalled load and one for the restart. A third would mean that a
        // picture was started twice by the single retry.
        for (const QString &p : paths)
            QCOMPARE(m_server.hits(p), 2);
    }

    void reason_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("160 whole") << QString(160, u'a') << QString(160, u'a');
        // The limit counts the kept text and not the mark: 161 characters become 160 plus the
        // ellipsis. The last row shows that "\r\n" turns into one space, not two.
        QTest::newRow("161 cut") << QString(161, u'a') << QString(160, u'a') + u"…"_s;
        QTest::newRow("line breaks") << u"a\nb\r\nc"_s << u"a b c"_s;
    }
    void reason()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QCOMPARE(RemoteImageState::reasonFor(error), shown);
    }

    void format_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("65 s") << qint64(65000) << u"01:05"_s;
        // 3725 s is 3600 + 2 × 60 + 5. The hour is written without padding, while minutes and
        // seconds keep two digits.
        QTest::newRow("3725 s") << qint64(3725000) << u"1:02:05"_s;
        QTest::newRow("none") << qint64(0) << u"00:00"_s;
    }
    void format()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(VideoSeekBarState::format(ms), text);
    }

    void noDurationRunsTo1ms()
    {
        FakePlayer player;
        VideoSeekBarState bar;
        bar.setPlayer(&player);
        // Without a duration the range still has a length, 1 instead of 0.
        QCOMPARE(bar.maximum(), 1.0);
        QCOMPARE(bar.elapsedText(), u"00:00"_s);
        QCOMPARE(bar.durationText(), u"00:00"_s);
        player.dur = 100000;
        player.buf = 5000;
        player.report(20000);
        QCOMPARE(bar.buffered(), 20000.0); // behind the thumb: at the thumb
        player.buf = 500000;
        // The position is the same as before; the report is just the notification that follows the
        // new buffer value.
        player.report(20000);
        QCOMPARE(bar.buffered(), 100000.0); // beyond the end: at the end
    }

    void releaseHoldsUntilThePlayerCatchesUp()
    {
        FakePlayer player;
        player.dur = 120000;
        VideoSeekBarState bar;
        bar.setPlayer(&player);
        player.report(10000);
        bar.dragStart(10000);
        bar.dragEnd(90000);
        QCOMPARE(player.seeks, QList<qint64>{90000});
        // A position from before the seek can still come in. 10000 is 80000 ms from the target and
        // is ignored, while 89500 is 500 ms away and counts as having arrived.
        player.report(10000);
        QCOMPARE(bar.value(), 90000.0);
        player.report(89500);
        QCOMPARE(bar.value(), 89500.0);

        bar.dragStart(0);
        bar.dragEnd(50000);
        player.report(12000);
        QCOMPARE(bar.value(), 50000.0);
        // The hold also ends with time, or a seek that lands elsewhere would freeze the thumb.
        // 12100 is far from 50000, yet it is accepted once 1501 ms have passed.
        m_clock->advance(1501);
        player.report(12100);
        QCOMPARE(bar.value(), 12100.0);
    }

    // The next item's player starts clean: no held position and no drag carried over from the last one.
    void aNewPlayerStartsClean()
    {
        FakePlayer first, next;
        first.dur = next.dur = 120000;
        VideoSeekBarState bar;
        bar.setPlayer(&first);
        bar.dragStart(10000);
        bar.dragEnd(90000);
        QCOMPARE(bar.value(), 90000.0);
        // The switch happens while 90000 is still being held, so reading 0 afterwards shows that
        // the hold went with the old player.
        bar.setPlayer(&next);
        QCOMPARE(bar.value(), 0.0);
        QCOMPARE(bar.elapsedText(), u"00:00"_s);
        next.report(3000);
        QCOMPARE(bar.value(), 3000.0);

        bar.dragStart(40000);
        // This switch comes in the middle of a drag, with no dragEnd(). The abandoned drag must
        // not turn into a seek on the player being left, which the last check confirms.
        bar.setPlayer(&first);
        QVERIFY(!bar.dragging());
        first.report(7000);
        QCOMPARE(bar.value(), 7000.0);
        QVERIFY(next.seeks.isEmpty());
    }

    void scrubbingIsSingleFlightWithTheNewestValue()
    {
        FakePlayer player;
        player.dur = 120000;
        VideoSeekBarState bar;
        bar.setPlayer(&player);
        bar.dragStart(1000);
        bar.dragMove(1000);
        // The first move is still unanswered, so these ten send nothing and replace one another as
        // the waiting value. The last is 1000 + 10 × 1234.5678 = 13345.678 ms, sent as 13.346 s
        // once the first command finishes.
        for (int i = 1; i <= 10; ++i)
            bar.dragMove(1000 + i * 1234.5678);
        QCOMPARE(player.commands, QStringList{u"seek 1.000 absolute+keyframes"_s});
        player.finishCommand();
        QCOMPARE(player.commands.size(), 2);
        QCOMPARE(player.commands.last(), u"seek 13.346 absolute+keyframes"_s);
        // Nothing newer is waiting now, so finishing the second command must not send a third.
        player.finishCommand();
        QCOMPARE(player.commands.size(), 2);
        // The release goes through seek() in whole milliseconds, rounded from 13345.678 to 13346,
        // and not through another keyframe command.
        bar.dragEnd(13345.678);
        QCOMPARE(player.seeks, QList<qint64>{13346});
        QCOMPARE(player.commands.size(), 2); // no keyframe seek after release

        FakePlayer other;
        // For a player that is not mpv, dragging sends no commands and the release makes the one
        // seek.
        other.mpv = false;
        bar.setPlayer(&other);
        bar.dragStart(0);
        bar.dragMove(5000);
        bar.dragEnd(6000);
        QVERIFY(other.commands.isEmpty());
        QCOMPARE(other.seeks, QList<qint64>{6000});
    }

private:
    // One server serves all the tests, so routes and hit counts last for the whole run. Each test
    // uses paths of its own to keep the counts apart.
    MediaHttpServer m_server;
    std::unique_ptr<FakeClock> m_clock;
};

QTEST_GUILESS_MAIN(TestMediaPicturesAndSeek)
#include "tst_media_pictures_and_seek.moc"

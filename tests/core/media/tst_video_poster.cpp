/*
 * Drives the video poster service, which turns a video URL into JPEG bytes and answers with an
 * empty array when there is no poster. Most cases put a hand-driven capturer behind it: they call
 * get(), look at which captures started, then hand in the answer with finish(). Two cases use real
 * libmpv on fixture files instead. The service is one shared instance, so init() gives it a new
 * capturer, resets it and empties the poster folder before each case. Cases about time limits
 * install a fake clock before their first request, and cleanup() takes it out again.
 */
#include "manual_poster_capturer.h"
#include "media_test_util.h"
#include "services/media/poster_image.h"
#include "services/media/video_poster_service.h"
#include "services/media/video_tuning.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using kv::test::Running;

namespace {

// Makes a one-colour JPEG of the given size. Tests compare the bytes they get back with these for
// equality, so a poster handed in by a capturer must come out of memory and disk unchanged.
QByteArray jpegOf(int w, int h, QColor color = Qt::darkCyan)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 90);
    return out;
}

// The real libmpv capturer, counted.
class CountingCapturer final : public PosterCapturer
{
public:
    QCoro::Task<Result<QByteArray>> capture(QUrl url) override
    {
        // Counted before the wait, so a capture that never finishes still counts as one start.
        ++count;
        QCoro::Task<Result<QByteArray>> capturing = m_real.capture(std::move(url));
        co_return co_await std::move(capturing);
    }
    int count = 0;

private:
    MpvPosterCapturer m_real;
};

// KV_SOURCE_DIR is a string literal and is joined to the path at compile time. The result is a
// file: URL, which the service takes only after setLocalVideoSourcesAllowedForTesting(true).
QString fixtureUrl(const QString &name)
{
    return QUrl::fromLocalFile(QStringLiteral(KV_SOURCE_DIR "/tests/core/media/data/") + name).toString();
}

} // namespace

class TestVideoPoster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Qt takes its temporary directory from TMPDIR on Unix. Setting it before the first
        // request makes the service write below m_tmp, where posterDir() looks.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        setLogSink([this](const QString &line) { m_log << line; });
    }
    // The sink captures this, so it must go before the test object does.
    void cleanupTestCase() { setLogSink(nullptr); }

    void init()
    {
        m_capturer = std::make_shared<test::ManualPosterCapturer>();
        auto &service = VideoPosterService::instance();
        service.setCapturerForTesting(m_capturer);
        service.resetForTesting();
        // A poster left on disk by an earlier case would answer a request that the next case
        // expects to be captured.
        QDir(posterDir()).removeRecursively();
        // Some cases switch the allowance on and leave it on; switching it off here keeps them
        // from affecting the next one, even if they stopped at a failed check.
        setLocalVideoSourcesAllowedForTesting(false);
        m_log.clear();
    }
    void cleanup()
    {
        // The clock is uninstalled before it is destroyed, so the global pointer never refers to a
        // dead object. QtTest calls cleanup() after a failed case too.
        setClock(nullptr);
        m_clock.reset();
    }

    void sameUrlTwiceCapturesOnce()
    {
        auto &service = VideoPosterService::instance();
        const QString url = QStringLiteral("https://cdn.example.com/chat/v1.mp4");
        Running<QByteArray> first(service.get(url));
        Running<QByteArray> second(service.get(url));
        // Both requests are open and the URL was started once, so the second one joined the
        // capture of the first.
        QCOMPARE(m_capturer->started, QStringList{url});

        const QByteArray poster = jpegOf(480, 270);
        m_capturer->finish(url, poster);
        QVERIFY(first.wait() && second.wait());
        QCOMPARE(first.value(), poster);
        QCOMPARE(second.value(), poster);
        QCOMPARE(service.cached(url), poster);

        // Stored on disk under the SHA-1 of the URL.
        const QString sha1 = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
        QFile stored(posterDir() + u'/' + sha1 + QStringLiteral(".jpg"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), poster);
        // The masked bits must all be clear: a folder with mode 0700 passes, one with 0755 fails
        // on the read bits for group and others.
        QCOMPARE(QFileInfo(posterDir()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFile::Permissions());

        // Later requests come from memory, still asynchronously.
        Running<QByteArray> third(service.get(url));
        QVERIFY(!third.done());
        QVERIFY(third.wait());
        QCOMPARE(third.value(), poster);
        QCOMPARE(m_capturer->started.size(), 1);
    }

    void neverDecodingVideoGivesNullAfterLimitThenAtOnce()
    {
        useFakeClock();
        auto &service = VideoPosterService::instance();
        const QString url = QStringLiteral("https://cdn.example.com/stuck.mp4");
        Running<QByteArray> r(service.get(url));
        QCOMPARE(m_capturer->started.size(), 1);

        // One millisecond short of the limit the request must still be open. The spin lets a timer
        // that fired too early show itself.
        m_clock->advance(VideoPosterService::kCaptureLimitMs - 1);
        test::spin();
        QVERIFY(!r.done());
        m_clock->advance(1);
        QVERIFY(r.wait(2000));
        QVERIFY(r.value().isEmpty());
        QCOMPARE(service.runningCaptures(), 0);
        QVERIFY2(m_log.isEmpty(), qPrintable(m_log.join(u'\n'))); // a time-out is not logged

        // The failure is remembered: the second request for this URL ends empty with no further
        // time on the clock and no second capture.
        Running<QByteArray> again(service.get(url));
        QVERIFY(again.wait(2000));
        QVERIFY(again.value().isEmpty());
        QCOMPARE(m_capturer->started.size(), 1);
        m_capturer->finish(url, jpegOf(10, 10)); // a late answer changes nothing
        QVERIFY(service.cached(url).isEmpty());
    }

    // A failed capture reaches the caller as empty bytes, not as an error; the reason goes to the
    // log only. The whole log is compared, so there must be exactly one line, with both
    // "?token=secret123" and "#t" cut from the URL.
    void failedCaptureIsLoggedWithoutQuery()
    {
        auto &service = VideoPosterService::instance();
        const QString url = QStringLiteral("https://cdn.example.com/v.mp4?token=secret123#t");
        Running<QByteArray> r(service.get(url));
        m_capturer->finish(url, Error::other(QStringLiteral("hỏng")));
        QVERIFY(r.wait());
        QVERIFY(r.value().isEmpty());
        QCOMPARE(m_log, QStringList{QStringLiteral("VideoPosterService: chụp lỗi https://cdn.example.com/v.mp4 — hỏng")});
    }

    // Follows four requests through two slots. At 0 s a and b start; at 10 s b finishes and c
    // starts; at 20 s a has passed its limit and d starts, while c is only 10 s old and goes on.
    // The steps fit a kCaptureLimitMs above 10000 and up to 20000; a limit outside that range
    // needs other clock steps here.
    void atMostTwoCapturesAtOnce()
    {
        useFakeClock();
        auto &service = VideoPosterService::instance();
        const QStringList urls = {QStringLiteral("https://h/a.mp4"), QStringLiteral("https://h/b.mp4"),
                                  QStringLiteral("https://h/c.mp4"), QStringLiteral("https://h/d.mp4")};
        std::vector<std::unique_ptr<Running<QByteArray>>> runs;
        for (const QString &u : urls)
            runs.push_back(std::make_unique<Running<QByteArray>>(service.get(u)));
        QCOMPARE(m_capturer->started, urls.mid(0, 2));

        // A finished capture hands its slot to the first waiter.
        m_clock->advance(10000);
        m_capturer->finish(urls[1], jpegOf(100, 50));
        QCOMPARE(m_capturer->started, urls.mid(0, 3));
        QCOMPARE(service.runningCaptures(), 2);

        // So does one that overran its limit, although its player may still be closing.
        m_clock->advance(10000);
        QCOMPARE(m_capturer->started, urls);
        QCOMPARE(service.runningCaptures(), 2);
        // This capture began at 10 s on the fake clock, so its answer at 20 s is still in time and
        // gives a poster.
        m_capturer->finish(urls[2], jpegOf(100, 50));
        m_capturer->finish(urls[3], Result<QByteArray>(QByteArray()));
        for (auto &r : runs)
            QVERIFY(r->wait(2000));
        QCOMPARE(service.runningCaptures(), 0);
        QVERIFY(runs[0]->value().isEmpty());
        QVERIFY(!runs[1]->value().isEmpty());
        QVERIFY(!runs[2]->value().isEmpty());
        QVERIFY(runs[3]->value().isEmpty()); // an empty frame counts as no poster
    }

    // None of these may reach the capturer. The loopback row depends on init() having switched the
    // local allowance off; allowedVideoUrls() covers the same kind of address with it on.
    void refusedUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain http") << QStringLiteral("http://cdn.example.com/v.mp4");
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("loopback http without the test allowance") << QStringLiteral("http://127.0.0.1:8080/v.mp4");
        QTest::newRow("custom scheme") << QStringLiteral("ytdl://something");
        QTest::newRow("data") << QStringLiteral("data:video/mp4;base64,AAAA");
        QTest::newRow("relative") << QStringLiteral("/tmp/v.mp4");
        QTest::newRow("empty") << QString();
    }
    void refusedUrls()
    {
        QFETCH(QString, url);
        Running<QByteArray> r(VideoPosterService::instance().get(url));
        QVERIFY(r.wait(2000));
        QVERIFY(r.value().isEmpty());
        // An empty answer alone could also come from a failed capture; the empty start list shows
        // that the URL was turned down before one began.
        QVERIFY(m_capturer->started.isEmpty());
    }

    void diskCache()
    {
        auto &service = VideoPosterService::instance();
        const QString kept = QStringLiteral("https://h/kept.mp4");
        const QString empty = QStringLiteral("https://h/empty.mp4");
        QVERIFY(QDir().mkpath(posterDir()));
        const QByteArray onDisk = jpegOf(64, 36);
        // The files are laid down before the service has seen either URL, so nothing is in memory
        // and the first request has to look on disk.
        writeFile(posterDir() + u'/' + VideoPosterService::posterFileName(kept), onDisk);
        writeFile(posterDir() + u'/' + VideoPosterService::posterFileName(empty), QByteArray());

        Running<QByteArray> fromDisk(service.get(kept));
        QVERIFY(fromDisk.wait(2000));
        QCOMPARE(fromDisk.value(), onDisk);

        // A zero-byte poster file is ignored: captured again and rewritten.
        Running<QByteArray> recaptured(service.get(empty));
        // The list holds only the second URL, which also proves that the first poster was read
        // from disk without a capture.
        QCOMPARE(m_capturer->started, QStringList{empty});
        const QByteArray fresh = jpegOf(80, 45);
        m_capturer->finish(empty, fresh);
        QVERIFY(recaptured.wait());
        QCOMPARE(recaptured.value(), fresh);
        QFile f(posterDir() + u'/' + VideoPosterService::posterFileName(empty));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), fresh);
    }

    // Only the width is limited, to 480. 1920x1080 is divided by 4 and gives 480x270, while
    // 480x800 stays as it is although it is taller than wide. Smaller pictures are not enlarged.
    void shrink_data()
    {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1920 wide becomes 480") << QSize(1920, 1080) << QSize(480, 270);
        QTest::newRow("320 wide is kept") << QSize(320, 240) << QSize(320, 240);
        QTest::newRow("exactly 480 is kept") << QSize(480, 800) << QSize(480, 800);
    }
    void shrink()
    {
        QFETCH(QSize, input);
        QFETCH(QSize, expected);
        const QByteArray out = shrinkPosterBytes(jpegOf(input.width(), input.height()));
        // These are the first three bytes of a JPEG file, so the result is JPEG also when the size
        // did not change.
        QCOMPARE(out.left(3), QByteArray("\xFF\xD8\xFF"));
        QCOMPARE(QImage::fromData(out).size(), expected);
    }
    void shrinkUndecodableGivesNothing() { QVERIFY(shrinkPosterBytes(QByteArrayLiteral("not an image")).isEmpty()); }

    void realCapture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QColor>("color");
        QTest::newRow("1920x1080 video gives a 480 wide poster") << QStringLiteral("blue_1920x1080.mp4") << QSize(480, 270)
                                                                << QColor(0x33, 0x66, 0xcc);
        QTest::newRow("320x240 video keeps its width") << QStringLiteral("orange_320x240.mp4") << QSize(320, 240)
                                                       << QColor(0xcc, 0x66, 0x33);
    }
    void realCapture()
    {
        QFETCH(QString, file);
        QFETCH(QSize, expected);
        QFETCH(QColor, color);
        // Needed for the file: URL of the fixture; without it the service would refuse the request
        // and nothing would be captured.
        setLocalVideoSourcesAllowedForTesting(true);
        auto counting = std::make_shared<CountingCapturer>();
        auto &service = VideoPosterService::instance();
        service.setCapturerForTesting(counting);

        const QString url = fixtureUrl(file);
        Running<QByteArray> a(service.get(url));
        Running<QByteArray> b(service.get(url));
        // The long wait is real time for libmpv to load and decode. The second request shares that
        // capture, so it needs only a short one.
        QVERIFY(a.wait(30000));
        QVERIFY(b.wait(2000));
        QVERIFY2(!a.value().isEmpty(), qPrintable(m_log.join(u'\n')));
        QCOMPARE(b.value(), a.value());
        QCOMPARE(counting->count, 1);

        const QImage poster = QImage::fromData(a.value(), "JPEG");
        QCOMPARE(poster.size(), expected);
        const QColor mid = poster.pixelColor(poster.width() / 2, poster.height() / 2);
        // Video coding and JPEG both shift colours a little, so each channel may be off by up to
        // 23. An expected red of 0x33, which is 51, accepts 28 to 74.
        QVERIFY2(qAbs(mid.red() - color.red()) < 24 && qAbs(mid.green() - color.green()) < 24
                     && qAbs(mid.blue() - color.blue()) < 24,
                 qPrintable(mid.name()));
        QVERIFY(QFile::exists(posterDir() + u'/' + VideoPosterService::posterFileName(url)));
    }

    // An audio-only file stays pending until the limit ends it, and is then remembered as having
    // no poster like any other time-out. Two kinds of time are in play: libmpv runs in real time
    // during the spin, while the limit moves only with the fake clock.
    void realVideoWithoutFrameGivesNullAfterLimit()
    {
        setLocalVideoSourcesAllowedForTesting(true);
        useFakeClock();
        auto counting = std::make_shared<CountingCapturer>();
        auto &service = VideoPosterService::instance();
        service.setCapturerForTesting(counting);

        const QString url = fixtureUrl(QStringLiteral("tone_audio_only.m4a"));
        Running<QByteArray> r(service.get(url));
        test::spin(1500); // libmpv opens the file and finds no picture
        QVERIFY(!r.done());
        m_clock->advance(VideoPosterService::kCaptureLimitMs);
        QVERIFY(r.wait(5000));
        QVERIFY(r.value().isEmpty());

        Running<QByteArray> again(service.get(url));
        QVERIFY(again.wait(2000));
        QVERIFY(again.value().isEmpty());
        QCOMPARE(counting->count, 1);
    }

    void playerTuning()
    {
        const QList<MpvOption> expected = {
            {"hwdec", "no"}, {"stream-buffer-size", "4MiB"}, {"hr-seek-framedrop", "yes"}};
        // The whole list is compared, order included, so adding or moving an option means changing
        // this test. The lockdown list below is only searched for three entries and may hold more.
        QCOMPARE(videoPlayerOptions(), expected);
        const QList<MpvOption> lockdown = mpvLockdownOptions();
        for (const char *name : {"config", "load-scripts", "ytdl"})
            QVERIFY2(lockdown.contains(MpvOption{name, "no"}), name);
    }

    void allowedVideoUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowedNormally");
        QTest::addColumn<bool>("allowedInTests");
        QTest::newRow("https") << QStringLiteral("https://cdn.example.com/v.mp4") << true << true;
        // QUrl turns the scheme into lower case when it parses, so this is the same scheme as in
        // the row above.
        QTest::newRow("HTTPS upper case") << QStringLiteral("HTTPS://cdn.example.com/v.mp4") << true << true;
        QTest::newRow("http elsewhere") << QStringLiteral("http://cdn.example.com/v.mp4") << false << false;
        QTest::newRow("http loopback") << QStringLiteral("http://127.0.0.1:9/v.mp4") << false << true;
        QTest::newRow("http localhost") << QStringLiteral("http://localhost:9/v.mp4") << false << true;
        QTest::newRow("local file") << QStringLiteral("file:///tmp/v.mp4") << false << true;
        QTest::newRow("smb") << QStringLiteral("smb://host/v.mp4") << false << false;
        QTest::newRow("https without host") << QStringLiteral("https:///v.mp4") << false << false;
    }
    // Judges the same URL twice, first with the allowance off as init() left it, then with it on.
    // The allowance opens file: and loopback http only; other hosts over http, smb and https
    // without a host stay refused.
    void allowedVideoUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowedNormally);
        QFETCH(bool, allowedInTests);
        QCOMPARE(isAllowedVideoUrl(QUrl(url)), allowedNormally);
        setLocalVideoSourcesAllowedForTesting(true);
        QCOMPARE(isAllowedVideoUrl(QUrl(url)), allowedInTests);
    }

private:
    QString posterDir() const { return m_tmp.filePath(VideoPosterService::folderName()); }
    // Call it before the request whose limit is to be measured. setClock() gets a bare pointer, so
    // m_clock must keep the object alive until cleanup() has uninstalled it.
    void useFakeClock()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_tmp;
    // Shared with the service; the test keeps its own handle to read the start list and to finish
    // captures.
    std::shared_ptr<test::ManualPosterCapturer> m_capturer;
    std::unique_ptr<FakeClock> m_clock;
    QStringList m_log;
};

QTEST_MAIN(TestVideoPoster)
#include "tst_video_poster.moc"

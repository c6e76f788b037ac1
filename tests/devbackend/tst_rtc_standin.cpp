// The call service's browser stand-in end to end: two web pages (Qt WebEngine, no view) load it, join one
// channel of the local backend with tokens from its "agora-token" function, publish Chromium's fake
// microphone and camera, and see and hear each other directly over loopback.
//
// The program runs in a network namespace of its own, where loopback is the only network, so that the
// peers' media cannot take any other address.
#include "devbackend_process.h"
#include "rtc_signal_client.h"
#include "seed_ids.h"
#include "test_env.h"

#include "config/deployment.h"

#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <cmath>
#include <memory>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Generous: on a machine busy building, the web engine's first media can take well over half a minute;
// the waits end as soon as what they wait for arrives.
constexpr int kMediaWaitMs = 120000;
constexpr int kEventWaitMs = 60000;

// Moves this process (before any thread starts) into a new network namespace and brings its loopback up.
// Empty on success, else why not.
QString isolateNetwork()
{
    if (unshare(CLONE_NEWNET) != 0) {
        // Without the right to, a user namespace of our own gives it.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return u"no network namespace: "_s + QString::fromLocal8Bit(strerror(errno));
        const auto write = [](const char *path, const QByteArray &text) {
            const int fd = open(path, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
            if (fd >= 0)
                close(fd);
            return ok;
        };
        write("/proc/self/setgroups", "deny");
        if (!write("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !write("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return u"no user mapping in the new namespace"_s;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &ifr) == 0
                    && (ifr.ifr_flags |= IFF_UP | IFF_RUNNING, ioctl(fd, SIOCSIFFLAGS, &ifr) == 0);
    if (fd >= 0)
        close(fd);
    return up ? QString() : u"loopback would not come up"_s;
}

// One second of a 440 Hz tone, 16-bit mono PCM at 48 kHz: what the fake microphone plays, over and over.
bool writeTone(const QString &path)
{
    constexpr int kRate = 48000;
    QByteArray pcm;
    QDataStream samples(&pcm, QIODevice::WriteOnly);
    samples.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < kRate; ++i)
        samples << qint16(std::lround(12000 * std::sin(2 * M_PI * 440 * i / kRate)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    return file.error() == QFileDevice::NoError;
}

// The test page: the stand-in, and a small driver that records what the client reports.
const char *kPage = R"(<!doctype html>
<html><body>
<div id="local" style="width:160px;height:120px"></div><div id="remote" style="width:160px;height:120px"></div>
<script>window.kestrovaneRtcSignalUrl = %1;</script>
<script src="%2"></script>
<script>
window.events = [];
window.levels = {};
async function start(appId, channel, token, uid) {
  const client = AgoraRTC.createClient({ mode: "rtc", codec: "vp8" });
  window.client = client;
  client.on("user-joined", (u) => events.push("joined " + u.uid));
  client.on("user-left", (u, reason) => events.push("left " + u.uid + " " + reason));
  client.on("user-published", async (u, kind) => {
    events.push("published " + u.uid + " " + kind);
    try {
      const track = await client.subscribe(u, kind);
      if (kind === "video") track.play("remote", { fit: "contain" }); else track.play();
      events.push("subscribed " + u.uid + " " + kind);
    } catch (e) {
      events.push("subscribe failed " + e.code);
    }
  });
  client.on("user-unpublished", (u, kind) => events.push("unpublished " + u.uid + " " + kind));
  client.on("user-info-updated", (uid, msg) => events.push("info " + uid + " " + msg));
  client.on("connection-state-change", (cur, prev, reason) => events.push("state " + cur + (reason ? " " + reason : "")));
  client.on("token-privilege-will-expire", () => events.push("token will expire"));
  client.on("volume-indicator", (list) => list.forEach((v) => { levels[v.uid] = Math.max(levels[v.uid] || 0, v.level); }));
  client.enableAudioVolumeIndicator();
  const joined = await client.join(appId, channel, token, uid);
  window.mic = await AgoraRTC.createMicrophoneAudioTrack();
  window.cam = await AgoraRTC.createCameraVideoTrack();
  cam.play("local");
  await client.publish([mic, cam]);
  return "joined " + joined;
}
function remoteVideoWidth() {
  const v = document.querySelector("#remote video");
  return v ? v.videoWidth : 0;
}
</script>
</body></html>)";

} // namespace

class TestRtcStandin : public QObject
{
    Q_OBJECT

public:
    explicit TestRtcStandin(QString isolation) : m_isolation(std::move(isolation)) {}

private Q_SLOTS:
    void initTestCase()
    {
        // Without a namespace of its own the pages still meet over loopback (the stand-in offers only
        // loopback candidates); the namespace only keeps Chromium from trying the machine's other networks.
        if (!m_isolation.isEmpty())
            qInfo("running on the machine's own network: %s", qPrintable(m_isolation));
        QVERIFY2(m_backend.start(), "the local backend did not start");
        QVERIFY(m_dir.isValid());
        const QString script = QUrl::fromLocalFile(QStringLiteral(KV_SOURCE_DIR "/tools/devbackend/rtc/standin-rtc.js")).toString();
        const QString signal = QString::fromUtf8(QJsonDocument(QJsonArray{kv::test::relayUrl(m_backend).toString()}).toJson(QJsonDocument::Compact));
        QFile page(m_dir.filePath(u"call.html"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QString::fromUtf8(kPage).arg(signal.mid(1, signal.size() - 2), script).toUtf8());
        page.close();
        m_pageUrl = QUrl::fromLocalFile(page.fileName());
        m_profile = std::make_unique<QWebEngineProfile>(); // off the record
    }
    void cleanupTestCase()
    {
        m_pages.clear();
        m_profile.reset();
    }

    void twoPeersSeeAndHearEachOther();
    void aTokenForAnotherUserIsRefusedAtTheJoin();
    void aClientIsWarnedRenewsAndComesBackAfterADrop();

private:
    // A page of our own, loaded; camera and microphone are granted to its own origin alone.
    QWebEnginePage *openPage()
    {
        auto page = std::make_unique<QWebEnginePage>(m_profile.get());
        page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        QWebEnginePage *p = page.get();
        connect(p, &QWebEnginePage::featurePermissionRequested, p, [this, p](const QUrl &origin, QWebEnginePage::Feature feature) {
            const bool own = origin.scheme() == m_pageUrl.scheme() && origin.host() == m_pageUrl.host();
            const bool media = feature == QWebEnginePage::MediaAudioCapture || feature == QWebEnginePage::MediaVideoCapture
                               || feature == QWebEnginePage::MediaAudioVideoCapture;
            p->setFeaturePermission(origin, feature,
                                    own && media ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
        });
        QSignalSpy loaded(p, &QWebEnginePage::loadFinished);
        p->load(m_pageUrl);
        if (!loaded.wait(kMediaWaitMs) || !loaded.first().first().toBool())
            return nullptr;
        m_pages.push_back(std::move(page));
        return p;
    }

    // The value of a script in the page (waiting up to a minute for it).
    static QVariant evaluate(QWebEnginePage *page, const QString &script)
    {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, kEventWaitMs);
        return result;
    }

    // Starts the page's client and waits for the outcome: "joined <uid>" or "error <code> <message>".
    static QString start(QWebEnginePage *page, const QString &channel, const kv::test::MediaGrant &grant, qint64 uid)
    {
        const QString args = QString::fromUtf8(QJsonDocument(QJsonArray{kv::builtInDeployment().callAppId, channel, grant.token, double(uid)})
                                                   .toJson(QJsonDocument::Compact));
        page->runJavaScript(u"window.outcome = null; start(...%1).then((r) => { window.outcome = r; },"
                            u" (e) => { window.outcome = 'error ' + e.code + ' ' + e.message; });"_s.arg(args));
        QString outcome;
        (void)QTest::qWaitFor([&] {
            outcome = evaluate(page, u"window.outcome"_s).toString();
            return !outcome.isEmpty();
        }, kMediaWaitMs);
        return outcome;
    }

    static QStringList events(QWebEnginePage *page) { return evaluate(page, u"window.events"_s).toStringList(); }
    static int levelOf(QWebEnginePage *page, qint64 uid)
    {
        return evaluate(page, u"window.levels[%1] || 0"_s.arg(uid)).toInt();
    }

    QString m_isolation;
    kv::test::DevBackendProcess m_backend;
    QTemporaryDir m_dir;
    QUrl m_pageUrl;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::vector<std::unique_ptr<QWebEnginePage>> m_pages;
};

void TestRtcStandin::twoPeersSeeAndHearEachOther()
{
    QVERIFY(m_backend.resetData());
    const QString channel = kv::test::placeCall(m_backend, u"binh.tran"_s, kv::test::seed::kBoardGroup);
    QVERIFY(!channel.isEmpty());
    const kv::test::MediaGrant an = kv::test::mediaGrant(m_backend, u"an.nguyen"_s, channel);
    const kv::test::MediaGrant binh = kv::test::mediaGrant(m_backend, u"binh.tran"_s, channel);
    QVERIFY(!an.token.isEmpty() && !binh.token.isEmpty());

    QWebEnginePage *anPage = openPage();
    QWebEnginePage *binhPage = openPage();
    QVERIFY(anPage && binhPage);
    QCOMPARE(start(anPage, channel, an, an.uid), u"joined %1"_s.arg(an.uid));
    QCOMPARE(start(binhPage, channel, binh, binh.uid), u"joined %1"_s.arg(binh.uid));

    const auto published = [](qint64 uid, const char *kind) { return u"subscribed %1 %2"_s.arg(uid).arg(QLatin1String(kind)); };
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).contains(published(binh.uid, "audio")) && events(anPage).contains(published(binh.uid, "video")), kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).contains(published(an.uid, "audio")) && events(binhPage).contains(published(an.uid, "video")), kMediaWaitMs);
    QVERIFY(events(anPage).contains(u"joined %1"_s.arg(binh.uid)));
    // The users already there are told once the join has succeeded, as the vendor's SDK does.
    const QStringList binhSaw = events(binhPage);
    QVERIFY(binhSaw.indexOf(u"state CONNECTED"_s) >= 0);
    QVERIFY(binhSaw.indexOf(u"state CONNECTED"_s) < binhSaw.indexOf(u"joined %1"_s.arg(an.uid)));
    // Pictures arrive, and the tone is heard on both sides, the own one included.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(anPage, u"remoteVideoWidth()"_s).toInt() > 0, kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(levelOf(anPage, binh.uid) > 0 && levelOf(binhPage, an.uid) > 0, kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(levelOf(anPage, an.uid) > 0, kEventWaitMs);

    // A muted microphone is told as such and its sound is no longer offered.
    evaluate(anPage, u"mic.setMuted(true); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).contains(u"info %1 mute-audio"_s.arg(an.uid))
                                 && events(binhPage).contains(u"unpublished %1 audio"_s.arg(an.uid)),
                             kEventWaitMs);
    // A camera turned off lets go of the device; turned on again it is captured anew and its picture offered.
    const QString anVideo = u"subscribed %1 video"_s.arg(an.uid);
    evaluate(anPage, u"window.camOff = null; cam.setEnabled(false).then(() => { camOff = cam.getMediaStreamTrack() === null; }); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).contains(u"unpublished %1 video"_s.arg(an.uid)), kEventWaitMs);
    QTRY_COMPARE(evaluate(anPage, u"window.camOff"_s).toBool(), true);
    evaluate(anPage, u"cam.setEnabled(true); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).count(anVideo) == 2, kEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(binhPage, u"remoteVideoWidth()"_s).toInt() > 0, kMediaWaitMs);
    // The fake devices are listed with their names.
    evaluate(anPage, u"window.cameras = null; AgoraRTC.getCameras().then((l) => { cameras = l.map((d) => d.label); }); true"_s);
    QTRY_VERIFY(!evaluate(anPage, u"window.cameras"_s).toStringList().value(0).isEmpty());

    evaluate(binhPage, u"client.leave(); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).contains(u"left %1 Quit"_s.arg(binh.uid)), kEventWaitMs);
    QVERIFY(events(binhPage).contains(u"state DISCONNECTED LEAVE"_s));
    evaluate(anPage, u"client.leave(); mic.close(); cam.close(); true"_s);
}

void TestRtcStandin::aTokenForAnotherUserIsRefusedAtTheJoin()
{
    QVERIFY(m_backend.resetData());
    const QString channel = kv::test::placeCall(m_backend, u"binh.tran"_s, kv::test::seed::kBoardGroup);
    const kv::test::MediaGrant an = kv::test::mediaGrant(m_backend, u"an.nguyen"_s, channel);
    const kv::test::MediaGrant binh = kv::test::mediaGrant(m_backend, u"binh.tran"_s, channel);
    QWebEnginePage *page = openPage();
    QVERIFY(page);
    const QString outcome = start(page, channel, binh, an.uid);
    QVERIFY2(outcome.startsWith(u"error CAN_NOT_GET_GATEWAY_SERVER "_s) && outcome.contains(u"INVALID_TOKEN"_s), qPrintable(outcome));
    QCOMPARE(evaluate(page, u"client.connectionState"_s).toString(), u"DISCONNECTED"_s);
}

// The token's warning reaches the page, a renewal with the page's own new token is taken and one with
// someone else's refused; after a drop of the relay's connections both clients come back by themselves
// and receive each other's media again.
void TestRtcStandin::aClientIsWarnedRenewsAndComesBackAfterADrop()
{
    QVERIFY(m_backend.resetData());
    const QString channel = kv::test::placeCall(m_backend, u"binh.tran"_s, kv::test::seed::kBoardGroup);
    QVERIFY(kv::test::setMediaTokenTtl(m_backend, 20));
    const kv::test::MediaGrant an = kv::test::mediaGrant(m_backend, u"an.nguyen"_s, channel);
    QVERIFY(kv::test::setMediaTokenTtl(m_backend, -1));
    const kv::test::MediaGrant binh = kv::test::mediaGrant(m_backend, u"binh.tran"_s, channel);
    QWebEnginePage *anPage = openPage();
    QWebEnginePage *binhPage = openPage();
    QVERIFY(anPage && binhPage);
    QCOMPARE(start(anPage, channel, an, an.uid), u"joined %1"_s.arg(an.uid));
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).contains(u"token will expire"_s), kEventWaitMs);

    const auto renew = [&](const QString &token) {
        anPage->runJavaScript(u"window.renewal = null; client.renewToken(%1).then(() => { window.renewal = 'ok'; },"
                              u" (e) => { window.renewal = e.code; });"_s
                                  .arg(QString::fromUtf8(QJsonDocument(QJsonArray{token}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
        QString outcome;
        (void)QTest::qWaitFor([&] { return !(outcome = evaluate(anPage, u"window.renewal"_s).toString()).isEmpty(); }, kEventWaitMs);
        return outcome;
    };
    QCOMPARE(renew(binh.token), u"INVALID_PARAMS"_s);
    QCOMPARE(renew(kv::test::mediaGrant(m_backend, u"an.nguyen"_s, channel).token), u"ok"_s);

    QCOMPARE(start(binhPage, channel, binh, binh.uid), u"joined %1"_s.arg(binh.uid));
    const QString anVideo = u"subscribed %1 video"_s.arg(an.uid);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).contains(anVideo), kMediaWaitMs);
    QCOMPARE(m_backend.call("POST", u"/__test/rtc/drop"_s, {}), 204);
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).contains(u"state RECONNECTING NETWORK_ERROR"_s), kEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).count(u"state CONNECTED"_s) == 2 && events(binhPage).count(u"state CONNECTED"_s) == 2, kMediaWaitMs);
    // Whichever came back first, each gets the other's media anew (the renewed token served the way back).
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).count(anVideo) == 2, kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).count(u"subscribed %1 video"_s.arg(binh.uid)) == 2, kMediaWaitMs);
    evaluate(anPage, u"client.leave(); mic.close(); cam.close(); true"_s);
    evaluate(binhPage, u"client.leave(); mic.close(); cam.close(); true"_s);
}

int main(int argc, char **argv)
{
    // Before anything starts a thread: a namespace applies to the thread that makes it and what it starts.
    const QString isolation = qEnvironmentVariableIsSet("KV_RTC_TEST_SHARED_NETWORK") ? u"asked not to"_s : isolateNetwork();
    static QTemporaryDir media;
    const QString tone = media.filePath(u"tone.wav"_s);
    if (!writeTone(tone))
        qFatal("cannot write the fake microphone's tone");
    // Chromium leaves loopback out of the networks a peer connection may use unless told to, and hides the
    // other addresses behind mDNS names; the stand-in offers nothing else, so without the last two flags the
    // peers signal but no media flows (the call window's program says the same).
    const QByteArray flags = "--use-fake-device-for-media-stream --use-file-for-fake-audio-capture=" + tone.toLocal8Bit()
                             + " --disable-gpu --allow-loopback-in-peer-connection"
                               " --disable-features=WebRtcHideLocalIpsWithMdns";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The pages are our own; Chromium's sandbox does not start as root nor inside these namespaces.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    kv::test::initTestEnvironment();
    TestRtcStandin test(isolation);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rtc_standin.moc"

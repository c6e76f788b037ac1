// The call service's browser stand-in end to end: two web pages (Qt WebEngine, no view) load it, join one
// channel of the local backend with tokens from its "agora-token" function, publish Chromium's fake
// microphone and camera, and see and hear each other directly over loopback.
//
// The program runs in a network namespace of its own, where loopback is the only network, so that the
// peers' media cannot take any other address.
#include "devbackend_process.h"
#include "rtc_signal_client.h"
#include "rtc_standin_page.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;
using kv::test::kRtcEventWaitMs;
using kv::test::kRtcMediaWaitMs;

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
        QVERIFY(m_pages.setUp(kv::test::relayUrl(m_backend)));
    }
    void cleanupTestCase() { m_pages.tearDown(); }

    void twoPeersSeeAndHearEachOther();
    void aTokenForAnotherUserIsRefusedAtTheJoin();
    void aClientIsWarnedRenewsAndComesBackAfterADrop();

private:
    QWebEnginePage *openPage() { return m_pages.open(); }
    static QVariant evaluate(QWebEnginePage *page, const QString &script) { return kv::test::RtcStandinPages::evaluate(page, script); }
    static QString start(QWebEnginePage *page, const QString &channel, const kv::test::MediaGrant &grant, qint64 uid)
    {
        return kv::test::RtcStandinPages::start(page, channel, grant, uid);
    }
    static QStringList events(QWebEnginePage *page) { return kv::test::RtcStandinPages::events(page); }
    static int levelOf(QWebEnginePage *page, qint64 uid) { return kv::test::RtcStandinPages::levelOf(page, uid); }

    QString m_isolation;
    kv::test::DevBackendProcess m_backend;
    kv::test::RtcStandinPages m_pages;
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
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).contains(published(binh.uid, "audio")) && events(anPage).contains(published(binh.uid, "video")), kRtcMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).contains(published(an.uid, "audio")) && events(binhPage).contains(published(an.uid, "video")), kRtcMediaWaitMs);
    QVERIFY(events(anPage).contains(u"joined %1"_s.arg(binh.uid)));
    // The users already there are told once the join has succeeded, as the vendor's SDK does.
    const QStringList binhSaw = events(binhPage);
    QVERIFY(binhSaw.indexOf(u"state CONNECTED"_s) >= 0);
    QVERIFY(binhSaw.indexOf(u"state CONNECTED"_s) < binhSaw.indexOf(u"joined %1"_s.arg(an.uid)));
    // Pictures arrive, and the tone is heard on both sides, the own one included.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(anPage, u"remoteVideoWidth()"_s).toInt() > 0, kRtcMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(levelOf(anPage, binh.uid) > 0 && levelOf(binhPage, an.uid) > 0, kRtcMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(levelOf(anPage, an.uid) > 0, kRtcEventWaitMs);

    // A muted microphone is told as such and its sound is no longer offered.
    evaluate(anPage, u"mic.setMuted(true); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).contains(u"info %1 mute-audio"_s.arg(an.uid))
                                 && events(binhPage).contains(u"unpublished %1 audio"_s.arg(an.uid)),
                             kRtcEventWaitMs);
    // A camera turned off lets go of the device; turned on again it is captured anew and its picture offered.
    const QString anVideo = u"subscribed %1 video"_s.arg(an.uid);
    evaluate(anPage, u"window.camOff = null; cam.setEnabled(false).then(() => { camOff = cam.getMediaStreamTrack() === null; }); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).contains(u"unpublished %1 video"_s.arg(an.uid)), kRtcEventWaitMs);
    QTRY_COMPARE(evaluate(anPage, u"window.camOff"_s).toBool(), true);
    evaluate(anPage, u"cam.setEnabled(true); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).count(anVideo) == 2, kRtcEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(binhPage, u"remoteVideoWidth()"_s).toInt() > 0, kRtcMediaWaitMs);
    // The fake devices are listed with their names.
    evaluate(anPage, u"window.cameras = null; AgoraRTC.getCameras().then((l) => { cameras = l.map((d) => d.label); }); true"_s);
    QTRY_VERIFY(!evaluate(anPage, u"window.cameras"_s).toStringList().value(0).isEmpty());

    evaluate(binhPage, u"client.leave(); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).contains(u"left %1 Quit"_s.arg(binh.uid)), kRtcEventWaitMs);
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
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).contains(u"token will expire"_s), kRtcEventWaitMs);

    const auto renew = [&](const QString &token) {
        anPage->runJavaScript(u"window.renewal = null; client.renewToken(%1).then(() => { window.renewal = 'ok'; },"
                              u" (e) => { window.renewal = e.code; });"_s
                                  .arg(QString::fromUtf8(QJsonDocument(QJsonArray{token}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
        QString outcome;
        (void)QTest::qWaitFor([&] { return !(outcome = evaluate(anPage, u"window.renewal"_s).toString()).isEmpty(); }, kRtcEventWaitMs);
        return outcome;
    };
    QCOMPARE(renew(binh.token), u"INVALID_PARAMS"_s);
    QCOMPARE(renew(kv::test::mediaGrant(m_backend, u"an.nguyen"_s, channel).token), u"ok"_s);

    QCOMPARE(start(binhPage, channel, binh, binh.uid), u"joined %1"_s.arg(binh.uid));
    const QString anVideo = u"subscribed %1 video"_s.arg(an.uid);
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).contains(anVideo), kRtcMediaWaitMs);
    QCOMPARE(m_backend.call("POST", u"/__test/rtc/drop"_s, {}), 204);
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).contains(u"state RECONNECTING NETWORK_ERROR"_s), kRtcEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).count(u"state CONNECTED"_s) == 2 && events(binhPage).count(u"state CONNECTED"_s) == 2, kRtcMediaWaitMs);
    // Whichever came back first, each gets the other's media anew (the renewed token served the way back).
    QTRY_VERIFY_WITH_TIMEOUT(events(binhPage).count(anVideo) == 2, kRtcMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(events(anPage).count(u"subscribed %1 video"_s.arg(binh.uid)) == 2, kRtcMediaWaitMs);
    evaluate(anPage, u"client.leave(); mic.close(); cam.close(); true"_s);
    evaluate(binhPage, u"client.leave(); mic.close(); cam.close(); true"_s);
}

int main(int argc, char **argv)
{
    // Before anything starts a thread: a namespace applies to the thread that makes it and what it starts.
    const QString isolation = qEnvironmentVariableIsSet("KV_RTC_TEST_SHARED_NETWORK") ? u"asked not to"_s : kv::test::isolateNetwork();
    static QTemporaryDir media;
    if (!kv::test::useFakeMediaDevices(media.path()))
        qFatal("cannot write the fake microphone's tone");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    kv::test::initTestEnvironment();
    TestRtcStandin test(isolation);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rtc_standin.moc"

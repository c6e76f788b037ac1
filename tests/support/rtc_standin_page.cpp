#include "rtc_standin_page.h"

#include "config/deployment.h"
#include "rtc_signal_client.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <cmath>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kv::test {

namespace {

// One second of a 440 Hz tone, 16-bit mono PCM at 48 kHz: what the fake microphone plays, over and over.
bool writeTone(const QString &path)
{
    constexpr int kRate = 48000;
    QByteArray pcm;
    QDataStream samples(&pcm, QIODevice::WriteOnly);
    samples.setByteOrder(QDataStream::LittleEndian);
    // 440 whole periods fit into the 48000 samples, so the end meets the beginning without a click
    // when the file repeats. The peak of 12000 stays well inside the 16-bit limit of 32767.
    for (int i = 0; i < kRate; ++i)
        samples << qint16(std::lround(12000 * std::sin(2 * M_PI * 440 * i / kRate)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // Raw writes, since `<<` on a C string would put a length in front of the tag.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header gives 36, plus 96000 bytes
    // of samples, 96036 in all.
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, 48000 samples and 96000 bytes a second, 2
    // bytes a frame, 16 bits a sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    return file.error() == QFileDevice::NoError;
}

// The test page: the stand-in, and a small driver that records what the client reports. Each other
// user's picture plays in a box of its own.
const char *kPage = R"(<!doctype html>
<html><body>
<div id="local" style="width:160px;height:120px"></div><div id="remote"></div>
<script>window.kestrovaneRtcSignalUrl = %1;</script>
<script src="%2"></script>
<script>
window.events = [];
window.levels = {};
window.current = {};
function boxOf(uid) {
  let box = document.getElementById("remote-" + uid);
  if (!box) {
    box = document.createElement("div");
    box.id = "remote-" + uid;
    box.style = "width:160px;height:120px";
    document.getElementById("remote").appendChild(box);
  }
  return box;
}
async function start(appId, channel, token, uid) {
  const client = AgoraRTC.createClient({ mode: "rtc", codec: "vp8" });
  window.client = client;
  client.on("user-joined", (u) => events.push("joined " + u.uid));
  client.on("user-left", (u, reason) => events.push("left " + u.uid + " " + reason));
  client.on("user-published", async (u, kind) => {
    events.push("published " + u.uid + " " + kind);
    try {
      const track = await client.subscribe(u, kind);
      if (kind === "video") track.play(boxOf(u.uid), { fit: "contain" }); else track.play();
      events.push("subscribed " + u.uid + " " + kind);
    } catch (e) {
      events.push("subscribe failed " + e.code);
    }
  });
  client.on("user-unpublished", (u, kind) => events.push("unpublished " + u.uid + " " + kind));
  client.on("user-info-updated", (uid, msg) => events.push("info " + uid + " " + msg));
  client.on("connection-state-change", (cur, prev, reason) => events.push("state " + cur + (reason ? " " + reason : "")));
  client.on("token-privilege-will-expire", () => events.push("token will expire"));
  client.on("volume-indicator", (list) => {
    window.current = {};
    list.forEach((v) => { levels[v.uid] = Math.max(levels[v.uid] || 0, v.level); current[v.uid] = v.level; });
  });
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
function framesOf(uid) {
  const all = document.querySelectorAll("#remote-" + uid + " video");
  const v = all.length ? all[all.length - 1] : null;
  return v && v.getVideoPlaybackQuality ? v.getVideoPlaybackQuality().totalVideoFrames : 0;
}
</script>
</body></html>)";

} // namespace

// Returns an empty string on success, otherwise the reason. Call it while the process has a single
// thread: unshare() moves just the calling thread to the new network, threads started later
// inherit it, and a new user namespace is refused to a multithreaded process.
QString isolateNetwork()
{
    if (unshare(CLONE_NEWNET) != 0) {
        // Without the right to, a user namespace of our own gives it.
        const uid_t uid = getuid();
        // Both ids are read before unshare(), because inside an unmapped user namespace they would
        // read as the overflow id.
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return u"no network namespace: "_s + QString::fromLocal8Bit(strerror(errno));
        const auto write = [](const char *path, const QByteArray &text) {
            const int fd = open(path, O_WRONLY);
            // The kernel takes an id map in one write() only, so a short write counts as failure.
            const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
            if (fd >= 0)
                close(fd);
            return ok;
        };
        // An unprivileged process must give up setgroups before the kernel accepts its gid_map.
        write("/proc/self/setgroups", "deny");
        // Inside id, outside id, count: for user 1000 the line is "0 1000 1", so the process
        // appears as root within its namespace.
        if (!write("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !write("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return u"no user mapping in the new namespace"_s;
    }
    // A new network namespace has only a loopback interface, and that one is down. The socket
    // merely gives the ioctl calls a descriptor.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // Reads the flags, adds the two bits and writes them back, each step only if the one before
    // worked. The comma expression sets the bits and yields the second ioctl's result.
    const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &ifr) == 0
                    && (ifr.ifr_flags |= IFF_UP | IFF_RUNNING, ioctl(fd, SIOCSIFFLAGS, &ifr) == 0);
    if (fd >= 0)
        close(fd);
    return up ? QString() : u"loopback would not come up"_s;
}

bool useFakeMediaDevices(const QString &dir)
{
    const QString tone = QDir(dir).filePath(u"tone.wav"_s);
    if (!writeTone(tone))
        return false;
    // The web engine reads these variables when it starts, so later changes have no effect, and
    // the tone file must outlive the capture. Loopback has to be allowed for peer connections
    // because an isolated process has no other interface.
    const QByteArray flags = "--use-fake-device-for-media-stream --use-file-for-fake-audio-capture=" + tone.toLocal8Bit()
                             + " --disable-gpu --allow-loopback-in-peer-connection --disable-features=WebRtcHideLocalIpsWithMdns";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // After isolateNetwork() the process may appear as root, and Chromium does not start as root
    // with its sandbox on.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

RtcStandinPages::RtcStandinPages() = default;

RtcStandinPages::~RtcStandinPages()
{
    tearDown();
}

bool RtcStandinPages::setUp(const QUrl &relay)
{
    if (!m_dir.isValid())
        return false;
    const QString script = QUrl::fromLocalFile(QStringLiteral(KV_SOURCE_DIR "/tools/devbackend/rtc/standin-rtc.js")).toString();
    const QString signal = QString::fromUtf8(QJsonDocument(QJsonArray{relay.toString()}).toJson(QJsonDocument::Compact));
    QFile page(m_dir.filePath(u"call.html"_s));
    if (!page.open(QIODevice::WriteOnly))
        return false;
    // The two-argument arg() fills both places in one pass, so a percent sign in the URL is not
    // taken for a placeholder.
    page.write(QString::fromUtf8(kPage).arg(signal.mid(1, signal.size() - 2), script).toUtf8());
    page.close();
    m_pageUrl = QUrl::fromLocalFile(page.fileName());
    m_profile = std::make_unique<QWebEngineProfile>(); // off the record
    return true;
}

void RtcStandinPages::tearDown()
{
    // Pages go first: a profile must outlive the pages made with it.
    m_pages.clear();
    m_profile.reset();
}

// The page stays owned by this object and is valid until tearDown(). Null means setUp() has not
// succeeded, or loading failed or took too long.
QWebEnginePage *RtcStandinPages::open()
{
    if (!m_profile)
        return nullptr;
    auto page = std::make_unique<QWebEnginePage>(m_profile.get());
    // Nobody clicks in these pages, so playback has to start without a gesture.
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    QWebEnginePage *p = page.get();
    QObject::connect(p, &QWebEnginePage::featurePermissionRequested, p, [this, p](const QUrl &origin, QWebEnginePage::Feature feature) {
        // For a local file this compares the "file" scheme and an empty host. Anything but camera
        // and microphone is denied, even to the page itself.
        const bool own = origin.scheme() == m_pageUrl.scheme() && origin.host() == m_pageUrl.host();
        const bool media = feature == QWebEnginePage::MediaAudioCapture || feature == QWebEnginePage::MediaVideoCapture
                           || feature == QWebEnginePage::MediaAudioVideoCapture;
        p->setFeaturePermission(origin, feature,
                                own && media ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
    });
    // Watching begins before load(), so the signal cannot be missed; its first argument tells
    // whether loading worked.
    QSignalSpy loaded(p, &QWebEnginePage::loadFinished);
    p->load(m_pageUrl);
    if (!loaded.wait(kRtcMediaWaitMs) || !loaded.first().first().toBool())
        return nullptr;
    m_pages.push_back(std::move(page));
    return p;
}

// Spins the event loop until the answer comes. On a timeout the value is an invalid QVariant,
// which the readers below turn into 0, an empty string or an empty list.
QVariant RtcStandinPages::evaluate(QWebEnginePage *page, const QString &script)
{
    // Shared with the callback: an answer that comes after the wait has given up must not write into
    // this function's finished frame.
    struct Answer
    {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant &v) {
        answer->value = v;
        answer->done = true;
    });
    (void)QTest::qWaitFor([&] { return answer->done; }, kRtcEventWaitMs);
    return answer->value;
}

QString RtcStandinPages::start(QWebEnginePage *page, const QString &channel, const MediaGrant &grant, qint64 uid)
{
    // The array is spread into the call, as in start(...["app", "room", "token", 7]). `uid` is
    // separate from grant.uid, so a test can join with a uid other than the granted one.
    const QString args = QString::fromUtf8(QJsonDocument(QJsonArray{builtInDeployment().callAppId, channel, grant.token, double(uid)})
                                               .toJson(QJsonDocument::Compact));
    // runJavaScript() does not wait for a promise, so its outcome is parked in `window` and
    // polled. It is null at first, which reads as an empty string and keeps the loop going.
    page->runJavaScript(u"window.outcome = null; start(...%1).then((r) => { window.outcome = r; },"
                        u" (e) => { window.outcome = 'error ' + e.code + ' ' + e.message; });"_s.arg(args));
    QString outcome;
    (void)QTest::qWaitFor([&] {
        outcome = evaluate(page, u"window.outcome"_s).toString();
        return !outcome.isEmpty();
    }, kRtcMediaWaitMs);
    // "joined " and the uid on success, "error " with code and message on failure, empty when time
    // ran out.
    return outcome;
}

QStringList RtcStandinPages::events(QWebEnginePage *page)
{
    return evaluate(page, u"window.events"_s).toStringList();
}

// The highest level reported for `uid` since the page loaded, so it does not fall when the user
// goes silent; currentLevelOf() does.
int RtcStandinPages::levelOf(QWebEnginePage *page, qint64 uid)
{
    return evaluate(page, u"window.levels[%1] || 0"_s.arg(uid)).toInt();
}

// Each volume report replaces the whole table, so a user absent from the latest one reads as 0.
int RtcStandinPages::currentLevelOf(QWebEnginePage *page, qint64 uid)
{
    return evaluate(page, u"window.current[%1] || 0"_s.arg(uid)).toInt();
}

// Counts on the last video element in the user's box, so the number can start again when the
// picture is played anew; compare two readings to see whether frames still flow.
int RtcStandinPages::framesOf(QWebEnginePage *page, qint64 uid)
{
    return evaluate(page, u"framesOf(%1)"_s.arg(uid)).toInt();
}

// Looks at the first remote video only, and gives 0 until its size is known.
int RtcStandinPages::remoteVideoWidth(QWebEnginePage *page)
{
    return evaluate(page, u"remoteVideoWidth()"_s).toInt();
}

void RtcStandinPages::leave(QWebEnginePage *page)
{
    // leave() is not awaited, so the page may still be leaving when this returns. The closing
    // `true` gives evaluate() a plain value to bring back.
    evaluate(page, u"client.leave(); mic.close(); cam.close(); true"_s);
}

} // namespace kv::test

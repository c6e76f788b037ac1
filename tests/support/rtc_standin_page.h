#pragma once

// Headless web pages running the call service's local stand-in (tools/devbackend/rtc/standin-rtc.js), each
// a client of one media channel that publishes Chromium's fake microphone and camera and records what it
// sees of the others: their events, their audio levels and their pictures.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <vector>

class QWebEnginePage;
class QWebEngineProfile;

namespace kv::test {

struct MediaGrant;

// Generous: on a machine busy building, the web engine's first media can take well over half a minute;
// the waits end as soon as what they wait for arrives.
constexpr int kRtcMediaWaitMs = 120000;
constexpr int kRtcEventWaitMs = 60000;

// Moves this process (before any thread starts) into a new network namespace with its loopback up, so
// that the peers' media cannot take any other address and loopback ports are its own. Empty on success,
// else why not.
QString isolateNetwork();

// Before the application exists: Chromium's fake camera, and a fake microphone playing a 440 Hz tone
// (written to `dir`), for every web engine of this process and of the processes it starts. Chromium
// leaves loopback out of the networks a peer connection may use unless told, and hides the other addresses
// behind mDNS names; the stand-in offers nothing else. Also turns Chromium's sandbox off, which does not
// start as root nor inside those namespaces.
// False when the tone could not be written.
bool useFakeMediaDevices(const QString &dir);

class RtcStandinPages
{
public:
    RtcStandinPages();
    ~RtcStandinPages();

    // Writes the page, speaking to the relay at `relay` (ws://.../rtc/v1/signal).
    bool setUp(const QUrl &relay);
    // Closes every page (leaving its channel) and the profile.
    void tearDown();

    // A page of our own, loaded; camera and microphone are granted to its own origin alone. Null on failure.
    QWebEnginePage *open();

    // The value of a script in the page (waiting up to a minute for it).
    static QVariant evaluate(QWebEnginePage *page, const QString &script);
    // Starts the page's client and waits for the outcome: "joined <uid>" or "error <code> <message>".
    static QString start(QWebEnginePage *page, const QString &channel, const MediaGrant &grant, qint64 uid);
    // What the page's client was told, in order ("joined <uid>", "subscribed <uid> video", ...).
    static QStringList events(QWebEnginePage *page);
    // The loudest level a user was heard at, ever.
    static int levelOf(QWebEnginePage *page, qint64 uid);
    // The level a user is heard at now (the last report; 0 when the user's sound is not offered).
    static int currentLevelOf(QWebEnginePage *page, qint64 uid);
    // Frames of a user's picture shown so far (0 while none is shown).
    static int framesOf(QWebEnginePage *page, qint64 uid);
    // Width of the picture of the first other user shown, 0 while none.
    static int remoteVideoWidth(QWebEnginePage *page);
    // Leaves the channel and lets go of the devices.
    static void leave(QWebEnginePage *page);

private:
    QTemporaryDir m_dir;
    QUrl m_pageUrl;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::vector<std::unique_ptr<QWebEnginePage>> m_pages;
};

} // namespace kv::test

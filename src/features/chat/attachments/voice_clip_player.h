#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace kv {

// Plays one voice clip (a remote https address or a local file) with pause, resume and seek, and
// reports its position, length, playing state and each end of playback. Every player is independent.
class VoiceClipPlayer : public QObject
{
    Q_OBJECT

public:
    static std::unique_ptr<VoiceClipPlayer> create(QObject *parent = nullptr);
    ~VoiceClipPlayer() override = default;

    // Only http(s) addresses are played; false for anything else.
    virtual bool playUrl(const QString &url) = 0;
    virtual bool playFile(const QString &path) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void seek(qint64 positionMs) = 0;
    // Releases the platform player; later calls do nothing.
    virtual void dispose() = 0;

Q_SIGNALS:
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void playingChanged(bool playing);
    void completed();

protected:
    using QObject::QObject;
};

} // namespace kv

#pragma once

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace kv {

// What the views need of a video player: its times (milliseconds), its states, the exact seek and, on
// the libmpv back end, raw commands. The libmpv item implements it; tests use a fake.
class MediaPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(qint64 buffered READ buffered NOTIFY positionChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY stateChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY stateChanged)
    Q_PROPERTY(bool firstFrameDrawn READ firstFrameDrawn NOTIFY firstFrameDrawnChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    using QObject::QObject;

    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual qint64 buffered() const = 0;
    virtual bool playing() const = 0;
    virtual bool buffering() const = 0;
    virtual bool completed() const = 0;
    virtual bool firstFrameDrawn() const = 0;
    // Whether raw commands reach libmpv (keyframe scrubbing needs them).
    virtual bool isMpv() const = 0;
    // Why the video cannot be played (Vietnamese, for the view), once the player gave up on it; "" while
    // it plays or loads.
    virtual QString errorText() const { return {}; }

    Q_INVOKABLE virtual void play() = 0;
    Q_INVOKABLE virtual void pause() = 0;
    Q_INVOKABLE virtual void seek(qint64 ms) = 0;
    Q_INVOKABLE virtual void setVolume(int volume) = 0;
    // Runs a raw command; true once it finished without error.
    virtual QCoro::Task<bool> command(QStringList args) = 0;

    // Seeks to 0 and plays at the end; otherwise toggles playing and paused.
    Q_INVOKABLE void togglePlay()
    {
        if (completed()) {
            seek(0);
            play();
        } else if (playing()) {
            pause();
        } else {
            play();
        }
    }

Q_SIGNALS:
    void positionChanged();
    void durationChanged();
    void stateChanged();
    void firstFrameDrawnChanged();
};

} // namespace kv

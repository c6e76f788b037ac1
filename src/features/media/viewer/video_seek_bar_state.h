#pragma once

#include "services/media/media_player.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace kv {

// The seek slider of one player: follows its position; while dragged it scrubs to keyframes with one
// request in flight (the newest position waiting); on release it seeks exactly and holds the released
// position until the player reports within 700 ms of it, or 1.5 s have passed.
class VideoSeekBarState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::MediaPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(qreal value READ value NOTIFY changed)
    Q_PROPERTY(qreal maximum READ maximum NOTIFY changed)
    Q_PROPERTY(qreal buffered READ buffered NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY changed)

public:
    static constexpr qint64 kHoldMs = 1500;
    static constexpr qint64 kCaughtUpMs = 700;

    explicit VideoSeekBarState(QObject *parent = nullptr);

    MediaPlayer *player() const { return m_player; }
    void setPlayer(MediaPlayer *player);

    qreal value() const;
    qreal maximum() const;
    qreal buffered() const;
    QString elapsedText() const;
    QString durationText() const;
    bool dragging() const { return m_dragging; }

    Q_INVOKABLE void dragStart(qreal v);
    Q_INVOKABLE void dragMove(qreal v);
    Q_INVOKABLE void dragEnd(qreal v);

    // "mm:ss", or "h:mm:ss" from one hour on.
    static QString format(qint64 ms);

Q_SIGNALS:
    void playerChanged();
    void changed();

private:
    void onPosition();
    QCoro::Task<> scrub(qreal v);

    QPointer<MediaPlayer> m_player;
    bool m_dragging = false;
    qreal m_dragValue = 0;
    bool m_scrubbing = false;
    std::optional<qreal> m_pendingScrub;
    std::optional<qreal> m_heldValue;
    qint64 m_holdUntilMs = 0;
};

} // namespace kv

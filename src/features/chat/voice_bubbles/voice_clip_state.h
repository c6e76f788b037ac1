#pragma once

#include "features/chat/models/message.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kv {

class FileDownloadService;
class VoiceClipPlayer;

// What voice clip bubbles use: the download cache and the player. The process has one set; tests
// replace it.
struct VoiceClipServices
{
    FileDownloadService *files = nullptr; // nullptr: the process's download service
    std::function<std::unique_ptr<VoiceClipPlayer>()> makePlayer; // empty: VoiceClipPlayer::create
};
VoiceClipServices &voiceClipServices();

// The state of one voice clip bubble: play and pause, the waveform's bars and the time shown. Its
// player is made on the first play. Across the process one clip plays at a time: starting one pauses
// the one that played before (which keeps its position).
class VoiceClipState : public QObject
{
    Q_OBJECT
    // The message (a kv::Message; the list's rows hand it over untyped).
    Q_PROPERTY(QVariant message READ messageValue WRITE setMessageValue NOTIFY messageChanged)
    Q_PROPERTY(QVariantList waveHeights READ waveHeights NOTIFY messageChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY stateChanged)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY stateChanged)
    Q_PROPERTY(int playedBars READ playedBars NOTIFY stateChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY stateChanged)

public:
    static inline const QString kPlayFailed = QStringLiteral("Không phát được tin nhắn thoại");

    explicit VoiceClipState(QObject *parent = nullptr);
    ~VoiceClipState() override;

    const Message &message() const { return m_message; }
    void setMessage(const Message &message);
    QVariant messageValue() const { return QVariant::fromValue(m_message); }
    void setMessageValue(const QVariant &v) { setMessage(v.value<Message>()); }
    QVariantList waveHeights() const;
    bool playing() const { return m_playing; }
    bool loading() const { return m_loading; }
    qint64 positionMs() const { return m_position; }
    qint64 durationMs() const { return m_duration; }
    int playedBars() const;
    QString timeText() const;

    // The button: pause while playing, else hand the clip to the player again.
    Q_INVOKABLE void toggle();
    // Seek to a fraction of the clip (once played), resuming a paused clip there.
    Q_INVOKABLE void seekTo(double fraction);
    // A tap on the waveform at `x` from the bubble view's left edge.
    Q_INVOKABLE void seekAt(double x);

    // The clip that may be playing now, or nullptr.
    static VoiceClipState *active();

Q_SIGNALS:
    void messageChanged();
    void stateChanged();
    // Neither the cached file nor the address could be played: the view shows kPlayFailed.
    void playFailed();

private:
    QCoro::Task<> start();
    VoiceClipPlayer *ensurePlayer();
    void pauseFromOutside();
    void takeSlot();
    void releaseSlot();

    Message m_message;
    QString m_url;
    std::unique_ptr<VoiceClipPlayer> m_player;
    bool m_playing = false;
    bool m_loading = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kv

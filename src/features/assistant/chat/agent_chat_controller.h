#pragma once

#include "features/assistant/chat/agent_chat_channel.h"
#include "features/assistant/chat/agent_records.h"
#include "features/assistant/chat/agent_session_store.h"
#include "utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>

namespace kv::assistant {

class AgentConfigController;

// The assistant chat: the user's sessions with the agent, one event stream to the configured bridge,
// sending, replies filed under their sessions, reply time-outs, permission answers and the stored
// sessions. Every new configuration and every change of user starts it over from what is stored.
class AgentChatController final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kSaveDelayMs = 600;
    static constexpr qint64 kReconnectMs = 3000;
    static constexpr qint64 kReplyTimeoutMs = 300000;
    static constexpr int kTitleLength = 40;

    static inline const QString kSendError = QStringLiteral("Không gửi được tin. Kiểm tra kết nối.");
    static inline const QString kPermissionError = QStringLiteral("Không gửi được phản hồi quyền. Thử lại.");
    static inline const QString kTokenError = QStringLiteral("Token không đúng. Kiểm tra lại trong phần cài đặt.");
    static inline const QString kImageOnly = QStringLiteral("[Đã gửi ảnh]");
    static inline const QString kCtxLostNotice = QStringLiteral(
        "⚠️ Không nối lại được ngữ cảnh cuộc cũ (phiên Claude trên máy đã mất hoặc đổi thư mục làm việc) — bắt đầu "
        "mạch mới. Lịch sử phía trên vẫn còn để bạn xem lại.");
    static inline const QString kTimeoutNotice = QStringLiteral(
        "⚠️ Chưa nhận được phản hồi từ agent sau 5 phút. Agent có thể đang bận xử lý lâu, hoặc kết nối bị gián "
        "đoạn. Chờ thêm một chút, hoặc thử gửi lại.");

    struct Parts
    {
        AgentChannelFactory channels; // the bridge client when empty
        AgentSessionStore store;
        QString userId; // the signed-in user at the start
    };

    // `config` must outlive the controller.
    AgentChatController(AgentConfigController *config, Parts parts, QObject *parent = nullptr);
    ~AgentChatController() override;

    const AgentChatState &state() const { return m_state; }
    bool configured() const { return m_channel != nullptr; }
    // The signed-in user ("" when nobody); a change starts the chat over.
    void setUserId(const QString &userId);
    int buildCount() const { return m_builds; }
    qint64 lastSeq() const { return m_lastSeq; }
    QString sessionsKey() const { return AgentSessionStore::keyFor(m_userId); }

    QCoro::Task<> sendMessage(QString text, std::optional<QByteArray> imageBytes = std::nullopt,
                              QString imageName = {});
    QCoro::Task<> respondPermission(QString requestId, bool allow);
    void newSession();
    void selectSession(const QString &id);
    void deleteSession(const QString &id);
    void reconnect();

    // The title a first message gives a session.
    static QString snippet(const QString &text);
    static QString uuidV4();

Q_SIGNALS:
    void stateChanged();
    // Each stored state's save has been handed to the disk (tests wait on it).
    void saved();

private:
    void build();
    void cancelAll();
    QCoro::Task<> loadThenConnect(quint64 build);
    void connectStream();
    void scheduleReconnect();
    void onStreamEnded(quint64 stream, const std::optional<Error> &error);
    void onEvent(const AgentEvent &event);
    void applyReply(const AgentReply &reply);
    void persist();
    void saveNow();
    // A save still waiting for its delay is written at once.
    void flushPendingSave();
    void startReplyTimeout(const QString &sessionId);
    void stopReplyTimeout(const QString &sessionId);
    AgentSession freshSession() const;
    QString nextId(const QString &prefix);
    AgentSession *find(const QString &id);
    void setState(AgentChatState next);
    void patch(const QString &id, const std::function<void(AgentSession &)> &change);

    AgentConfigController *m_config;
    AgentChannelFactory m_factory;
    AgentSessionStore m_store;
    QString m_userId;
    std::shared_ptr<AgentChatChannel> m_channel;
    AgentChatState m_state;
    QPointer<QObject> m_stream;
    quint64 m_streamGen = 0;
    quint64 m_buildGen = 0;
    int m_builds = 0;
    qint64 m_lastSeq = 0;
    qint64 m_lastIdMicros = 0;
    Timer m_reconnect;
    Timer m_persist;
    std::map<QString, std::unique_ptr<Timer>> m_replyTimers;
    // Permission requests answered during this run never come back as cards.
    QSet<QString> m_answered;
};

} // namespace kv::assistant

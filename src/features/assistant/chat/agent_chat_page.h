#pragma once

#include "features/assistant/chat/agent_chat_models.h"
#include "services/media/pasted_image.h"
#include "utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <memory>

namespace kv {
class ProviderContainer;
}

namespace kv::assistant {

class AgentChatController;
class AgentConfigController;

// What the assistant page shows of the chat and what it keeps of its own: the title and connection
// dot, the session list, the active session's items, the composer's waiting images and the session's
// status line (context used, age). Errors of the chat come out once each as errorRaised.
class AgentChatPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString activeId READ activeId NOTIFY changed)
    Q_PROPERTY(bool hasActive READ hasActive NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool awaitingReply READ awaitingReply NOTIFY changed)
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY changed)
    Q_PROPERTY(int contextPercent READ contextPercent NOTIFY changed)
    Q_PROPERTY(double contextFraction READ contextFraction NOTIFY changed)
    Q_PROPERTY(ContextLevel contextLevel READ contextLevel NOTIFY changed)
    Q_PROPERTY(QString contextTooltip READ contextTooltip NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY canSendChanged)
    Q_PROPERTY(QObject *sessions READ sessions CONSTANT)
    Q_PROPERTY(QObject *items READ items CONSTANT)
    Q_PROPERTY(QObject *pendingImages READ pendingImages CONSTANT)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY canSendChanged)
    // Picked pictures still being read and scaled (each shows as a waiting tile).
    Q_PROPERTY(int preparingImages READ preparingImages NOTIFY canSendChanged)
public:
    enum ContextLevel { ContextOk, ContextWarn, ContextFull };
    Q_ENUM(ContextLevel)

    static constexpr qint64 kStatusRefreshMs = 30000;
    static constexpr int kPictureSide = 1600;
    static inline const QString kDefaultTitle = QStringLiteral("Trợ lý AI");
    static inline const QString kPickerError = QStringLiteral("Không mở được thư viện ảnh");

    explicit AgentChatPage(QObject *parent = nullptr);
    ~AgentChatPage() override;

    // Finds the chat in the window's providers (keeping it alive for the run).
    void attach(ProviderContainer *container);
    // Directly (tests).
    void attachTo(AgentConfigController *config, AgentChatController *chat);

    bool configured() const;
    bool connected() const;
    QString title() const;
    QString activeId() const;
    bool hasActive() const;
    bool sending() const;
    bool awaitingReply() const;
    bool showWelcome() const;
    int contextPercent() const;
    double contextFraction() const;
    ContextLevel contextLevel() const;
    QString contextTooltip() const;
    QString elapsedText() const;
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool canSend() const;
    QString draft() const { return m_draft; }
    void setDraft(const QString &text);
    QObject *sessions() const { return m_sessions; }
    QObject *items() const { return m_items; }
    QObject *pendingImages() const { return m_pending; }
    int pendingCount() const { return m_pending->rowCount(); }
    int preparingImages() const { return m_preparing; }
    const QList<PastedImage> &pendingList() const { return m_pending->images(); }

    // The session age: minutes and "m" under an hour, else hours, "h" and two-digit minutes.
    static QString formatElapsed(qint64 minutes);
    // n% of a fraction, halves away from zero.
    static int percentOf(double fraction);

    Q_INVOKABLE void newSession();
    Q_INVOKABLE void selectSession(const QString &id);
    Q_INVOKABLE void deleteSession(const QString &id);
    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void respond(const QString &requestId, bool allow);
    // Sends the text with the waiting images (each image one message, the text with the first) and
    // clears both at once. False when there was nothing to send or a send is in flight.
    Q_INVOKABLE bool send(const QString &text);
    // A picked file, read and scaled to fit 1600 × 1600 on a worker thread (preparingImages counts it
    // meanwhile), then waiting with the others; "Không mở được thư viện ảnh" when unreadable.
    Q_INVOKABLE void attachFile(const QUrl &file);
    // The worker's part: the file's bytes when it fits kPictureSide, else decoded, scaled to fit and
    // encoded again (a JPEG as JPEG, anything else as PNG). Empty when it does not read.
    static QByteArray preparePicture(const QString &path);
    Q_INVOKABLE void addPastedImages(const QVariantList &images);
    // The composer menu's "Dán ảnh": the pictures on the clipboard (copied picture files, else the
    // clipboard's own picture) wait with the others; without any, nothing happens.
    Q_INVOKABLE void pasteImagesFromClipboard();
    void addImages(const QList<PastedImage> &images);
    Q_INVOKABLE void removeImage(int index);
    // Opens a link of agent text outside when it is http, https or mailto. True when it was opened.
    Q_INVOKABLE bool openLink(const QString &link);

Q_SIGNALS:
    void changed();
    void elapsedChanged();
    void darkChanged();
    void canSendChanged();
    void errorRaised(const QString &text);
    void snackRequested(const QString &text);
    // The composer is to be cleared and focused (a new session).
    void composerReset();

private:
    void refresh();
    QCoro::Task<> sendAll(QString text, QList<PastedImage> images);
    QCoro::Task<> prepareThenAdd(QString path);

    QPointer<AgentConfigController> m_config;
    QPointer<AgentChatController> m_chat;
    std::shared_ptr<AgentChatController> m_chatHold;
    std::shared_ptr<AgentConfigController> m_configHold;
    AgentSessionsModel *m_sessions;
    AgentChatItemsModel *m_items;
    AgentPendingImagesModel *m_pending;
    std::optional<QString> m_lastError;
    QString m_draft;
    bool m_dark = false;
    int m_preparing = 0;
    quint64 m_prepareGeneration = 0;
    Timer m_tick;
};

} // namespace kv::assistant

#pragma once

#include "services/media/pasted_image.h"
#include "state/provider.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// The unsent text of every chat of the signed-in user (group id → text, only non-blank drafts), kept in
// the preferences under "chat_drafts_<user id>" as a JSON object and written 600 ms after the last change,
// on flush() and when the user changes.
class ChatDraftsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap drafts READ draftsForView NOTIFY draftsChanged)

public:
    static constexpr qint64 kWriteDelayMs = 600;

    // Starts reading the stored drafts of `userId` (empty: none) without waiting.
    explicit ChatDraftsController(QString userId, QObject *parent = nullptr);
    ~ChatDraftsController() override;

    // Ends this user's build: the pending write is done now under this user's key. Final.
    void dispose();

    // The preference key of a user's drafts.
    static QString keyFor(const QString &userId);

    const QHash<QString, QString> &drafts() const { return m_drafts; }
    QVariantMap draftsForView() const;
    // The draft, or "" when there is none.
    Q_INVOKABLE QString draftOf(const QString &groupId) const { return m_drafts.value(groupId); }
    // A blank text removes the draft; any other text is kept as typed.
    Q_INVOKABLE void setDraft(const QString &groupId, const QString &text);
    // Done once the stored drafts have been read.
    QCoro::Task<> ensureLoaded();
    bool isLoaded() const { return m_restored.isSet(); }
    // Writes now.
    QCoro::Task<> flush();
    Q_INVOKABLE void flushNow() { flush(); }

Q_SIGNALS:
    void draftsChanged();

private:
    QCoro::Task<> restore(QString key);
    // Takes the stored drafts into the map once (a draft typed before wins), so that no write ever
    // replaces stored drafts that were not read yet.
    void mergeStored();
    void write() const;

    QHash<QString, QString> m_drafts;
    Timer m_writeTimer;
    std::optional<QString> m_key;
    PendingResult<bool> m_restored;
    bool m_disposed = false;
    bool m_merged = false;
};

// One picked or dropped file waiting to be sent.
struct ChatDraftFile
{
    QString path;
    QString name;
    qint64 size = 0;
    QString mime;
    bool operator==(const ChatDraftFile &other) const = default;
};

// The unsent attachments of one chat.
struct ChatDraftAttachments
{
    QList<PastedImage> images;
    QList<ChatDraftFile> files;

    bool isEmpty() const { return images.isEmpty() && files.isEmpty(); }
    // The chat list's draft line: "📷 Hình ảnh" / "📷 n hình ảnh", "📎 <name>" / "📎 n tệp", joined by " · ".
    QString previewLabel() const;
    bool operator==(const ChatDraftAttachments &other) const = default;
};

// The unsent attachments of every chat, in memory only, for the signed-in user.
class ChatDraftAttachmentsController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const QHash<QString, ChatDraftAttachments> &attachments() const { return m_map; }
    // The group's attachments, or the empty value.
    ChatDraftAttachments of(const QString &groupId) const { return m_map.value(groupId); }
    Q_INVOKABLE QString previewLabelOf(const QString &groupId) const { return of(groupId).previewLabel(); }
    // Replaces the group's attachments; two empty lists remove them.
    void setAttachments(const QString &groupId, const QList<ChatDraftFile> &files, const QList<PastedImage> &images);

Q_SIGNALS:
    void attachmentsChanged();

private:
    QHash<QString, ChatDraftAttachments> m_map;
};

// Both live as long as the container and start afresh when the signed-in user changes.
extern const Provider<ChatDraftsController> chatDraftsProvider;
extern const Provider<ChatDraftAttachmentsController> chatDraftAttachmentsProvider;

} // namespace kv

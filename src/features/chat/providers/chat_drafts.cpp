/*
 * Keeps each chat's unsent text and attachments for the signed-in user, both in maps by group id.
 * Text changes go into the map at once and reach QSettings later, through a timer that every
 * change restarts; flush() and dispose() write without waiting for it. A write replaces the whole
 * stored object, so each path to write() first calls mergeStored(), which brings in what was
 * stored before. Attachments stay in memory, and both providers watch the user id so that a new
 * user gets new controllers.
 */
#include "features/chat/providers/chat_drafts.h"

#include "providers/current_user.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>

namespace kv {

namespace {

void writeDrafts(const QString &key, const QHash<QString, QString> &drafts)
{
    QSettings prefs;
    if (drafts.isEmpty()) {
        prefs.remove(key);
        return;
    }
    QJsonObject o;
    for (auto it = drafts.constBegin(); it != drafts.constEnd(); ++it)
        o.insert(it.key(), it.value());
    prefs.setValue(key, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// Missing text, malformed JSON and JSON that is not an object all read as no drafts.
QJsonObject readStored(const QString &key)
{
    QSettings prefs;
    const QString text = prefs.value(key).toString();
    if (text.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

ChatDraftsController::ChatDraftsController(QString userId, QObject *parent) : QObject(parent)
{
    if (!userId.isEmpty())
        m_key = keyFor(userId);
    restore(m_key.value_or(QString()));
}

ChatDraftsController::~ChatDraftsController()
{
    dispose();
}

QString ChatDraftsController::keyFor(const QString &userId)
{
    return QStringLiteral("chat_drafts_") + userId;
}

void ChatDraftsController::dispose()
{
    if (m_disposed)
        return;
    // Set before the rest, so that a restore() still waiting for its turn gives up and a later
    // setDraft() or flush() does nothing.
    m_disposed = true;
    m_writeTimer.stop();
    if (m_key) {
        mergeStored();
        write();
    }
    // Releases callers of ensureLoaded() that restore() will no longer answer.
    m_restored.set(false);
}

QVariantMap ChatDraftsController::draftsForView() const
{
    QVariantMap out;
    for (auto it = m_drafts.constBegin(); it != m_drafts.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QCoro::Task<> ChatDraftsController::restore(QString key)
{
    QPointer<ChatDraftsController> self(this);
    if (key.isEmpty()) {
        m_restored.set(true);
        co_return;
    }
    co_await nextEventLoopTurn(); // the store is read after the build, like any other wait
    // `self` is tested first: the controller may have been destroyed during the wait, and then no
    // member may be read.
    if (!self || m_disposed || m_key != key)
        co_return;
    mergeStored();
    m_restored.set(true);
}

void ChatDraftsController::mergeStored()
{
    if (m_merged || !m_key)
        return;
    // One merge is enough, and a second would bring back drafts removed since. With "a" typed for
    // g1 and g1 "b", g2 "c" stored, the map ends as g1 "a", g2 "c".
    m_merged = true;
    const QJsonObject stored = readStored(*m_key);
    bool added = false;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        const QString text = it.value().toString();
        if (!it.value().isString() || text.isEmpty() || m_drafts.contains(it.key()))
            continue; // a draft typed before the restore finished wins
        m_drafts.insert(it.key(), text);
        added = true;
    }
    if (added)
        Q_EMIT draftsChanged();
}

QCoro::Task<> ChatDraftsController::ensureLoaded()
{
    // Waits on a copy held by the coroutine, so the wait does not go through a member of a
    // controller that may be gone.
    const PendingResult<bool> restored = m_restored;
    co_await restored.wait();
}

void ChatDraftsController::setDraft(const QString &groupId, const QString &text)
{
    if (m_disposed)
        return;
    const QString next = text.trimmed().isEmpty() ? QString() : text;
    // An absent draft reads as an empty string, so blanking a chat without one emits nothing and
    // leaves the timer alone.
    if (next == m_drafts.value(groupId))
        return;
    if (next.isEmpty())
        m_drafts.remove(groupId);
    else
        m_drafts.insert(groupId, next);
    Q_EMIT draftsChanged();
    // Changes at 0, 300 and 500 ms give one write, at 1100 ms.
    m_writeTimer.stop();
    m_writeTimer.start(kWriteDelayMs, [this] { flush(); });
}

QCoro::Task<> ChatDraftsController::flush()
{
    m_writeTimer.stop();
    if (m_key && !m_disposed) {
        mergeStored();
        write();
    }
    co_return;
}

// Needs a key; both callers test m_key first.
void ChatDraftsController::write() const
{
    writeDrafts(*m_key, m_drafts);
}

// Pictures come before files: two images and the file "a.pdf" give "📷 2 hình ảnh · 📎 a.pdf"; with
// neither, the label is empty.
QString ChatDraftAttachments::previewLabel() const
{
    QStringList parts;
    if (images.size() == 1)
        parts << QStringLiteral("📷 Hình ảnh");
    else if (images.size() > 1)
        parts << QStringLiteral("📷 %1 hình ảnh").arg(images.size());
    if (files.size() == 1)
        parts << QStringLiteral("📎 ") + files.first().name;
    else if (files.size() > 1)
        parts << QStringLiteral("📎 %1 tệp").arg(files.size());
    return parts.join(QStringLiteral(" · "));
}

void ChatDraftAttachmentsController::setAttachments(const QString &groupId, const QList<ChatDraftFile> &files,
                                                    const QList<PastedImage> &images)
{
    if (files.isEmpty() && images.isEmpty()) {
        if (!m_map.remove(groupId))
            return;
    } else {
        // The struct lists images first, the parameters files first.
        m_map.insert(groupId, ChatDraftAttachments{images, files});
    }
    Q_EMIT attachmentsChanged();
}

const Provider<ChatDraftsController> chatDraftsProvider{
    QStringLiteral("chatDraftsProvider"),
    [](Ref &ref) {
        auto controller = std::make_shared<ChatDraftsController>(*ref.watch(currentUserIdProvider));
        std::weak_ptr<ChatDraftsController> weak = controller;
        // The weak pointer keeps the callback from holding the controller alive; dispose() is
        // called here because another owner could delay the destructor.
        ref.onDispose([weak] {
            if (auto c = weak.lock())
                c->dispose();
        });
        return controller;
    },
    ProviderLifetime::KeepAlive};

const Provider<ChatDraftAttachmentsController> chatDraftAttachmentsProvider{
    QStringLiteral("chatDraftAttachmentsProvider"),
    [](Ref &ref) {
        ref.watch(currentUserIdProvider); // a new user starts without attachments
        return std::make_shared<ChatDraftAttachmentsController>();
    },
    ProviderLifetime::KeepAlive};

} // namespace kv

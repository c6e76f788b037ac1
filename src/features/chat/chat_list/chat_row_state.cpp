/*
 * Derives what one chat row shows from its group entry, the current user, drafts, profiles and the
 * peer's presence. attach subscribes to the sources; their callbacks store the input and rerun the
 * steps that depend on it, while setGroup reruns them for a new entry. Each update step compares
 * its result with the stored one and signals only a difference, so unrelated changes leave the row
 * alone. attach and setGroup may come in either order, since both call watchPeer, which needs a
 * container and a peer.
 */
#include "features/chat/chat_list/chat_row_state.h"

#include "features/chat/chat_list/chat_row_text.h"
#include "features/chat/providers/chat_drafts.h"
#include "providers/current_user.h"
#include "providers/presence.h"
#include "providers/profiles_providers.h"
#include "utils/minute_tick.h"
#include "utils/text/formatters.h"

#include <QVariantMap>

namespace kv {

QList<ChatRowReader> chatRowReaders(const GroupWithPreview &group, const QString &me, const QList<Profile> &profiles)
{
    QList<ChatRowReader> out;
    // The check on `me` matters: before the user is known, an empty sender id would otherwise
    // equal it and pass as the user's own message.
    if (group.seenBy().isEmpty() || me.isEmpty() || group.lastMessageSenderIdText() != me)
        return out;
    if (group.isDm()) {
        // Name and avatar come from the entry itself, so a direct chat's readers do not wait for
        // the profiles.
        QString name = group.dmPeerNameText();
        if (name.isEmpty())
            name = Profile::kDefaultDisplayName;
        for (const QString &id : group.seenBy())
            out.append({id, name, group.dmPeerAvatarUrlText()});
        return out;
    }
    // The order follows seenBy, not the profiles: seen by u1, u2, u3 with profiles u3, u1 gives
    // u1, u3.
    for (const QString &id : group.seenBy()) {
        for (const Profile &p : profiles) {
            if (p.id() == id) {
                out.append({id, p.displayName(), p.avatarUrl().value_or(QString())});
                break;
            }
        }
    }
    return out;
}

ChatRowState::ChatRowState(QObject *parent) : QObject(parent)
{
    // The text depends on the current time, so it must be refreshed even when the entry does not
    // change.
    connect(&MinuteTick::instance(), &MinuteTick::ticked, this, &ChatRowState::updateTime);
}

ChatRowState::~ChatRowState() = default;

void ChatRowState::attach(ProviderContainer *container)
{
    // Attaches once, as a second pass would double the subscriptions; a null container leaves a
    // later call free to attach.
    if (m_container || !container)
        return;
    m_container = container;
    QPointer<ChatRowState> self(this);
    m_subs.push_back(container->listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &id) {
        if (!self)
            return;
        self->m_me = id ? *id : QString();
        self->updatePreview();
        self->updateReaders();
    }, true));
    m_subs.push_back(container->listen<ChatDraftsController>(
        chatDraftsProvider, [self](const std::shared_ptr<ChatDraftsController> &d) { if (self) self->watchDrafts(d); }, true));
    m_subs.push_back(container->listen<ChatDraftAttachmentsController>(
        chatDraftAttachmentsProvider,
        [self](const std::shared_ptr<ChatDraftAttachmentsController> &a) { if (self) self->watchAttachments(a); }, true));
    m_subs.push_back(container->listen<AsyncValue<QList<Profile>>>(
        allProfilesProvider, [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self)
                return;
            // Without a value the profiles count as unknown, and readers outside direct chats are
            // empty until one arrives.
            self->m_profiles = v && v->hasValue() ? std::optional(v->value()) : std::nullopt;
            self->updateReaders();
        }, true));
    watchPeer();
}

void ChatRowState::watchDrafts(const std::shared_ptr<ChatDraftsController> &drafts)
{
    // The replaced controller may live on elsewhere, so its signal must stop reaching this row.
    if (m_drafts)
        disconnect(m_drafts, nullptr, this, nullptr);
    m_drafts = drafts.get();
    if (m_drafts)
        connect(m_drafts, &ChatDraftsController::draftsChanged, this, &ChatRowState::readDraft);
    readDraft();
}

void ChatRowState::watchAttachments(const std::shared_ptr<ChatDraftAttachmentsController> &attachments)
{
    if (m_attachments)
        disconnect(m_attachments, nullptr, this, nullptr);
    m_attachments = attachments.get();
    if (m_attachments)
        connect(m_attachments, &ChatDraftAttachmentsController::attachmentsChanged, this, &ChatRowState::readDraft);
    readDraft();
}

// Only this group's entries: another chat's draft leaves the row as it is.
void ChatRowState::readDraft()
{
    // A controller that is missing or already destroyed reads as no draft, since the QPointer is
    // then null.
    const QString text = m_drafts ? m_drafts->draftOf(m_group.id()) : QString();
    const QString label = m_attachments ? m_attachments->of(m_group.id()).previewLabel() : QString();
    if (text == m_draftText && label == m_draftLabel)
        return;
    m_draftText = text;
    m_draftLabel = label;
    updatePreview();
}

void ChatRowState::watchPeer()
{
    const QString peer = m_group.isDm() ? m_group.dmPeerIdText() : QString();
    // The same peer is skipped only while its subscription is active. If setGroup ran before
    // attach, the id is already stored but nothing is subscribed, so attach gets past this check.
    if (peer == m_peerId && (peer.isEmpty() || m_peerSub.isActive()))
        return;
    m_peerId = peer;
    // The old subscription goes before the flag is cleared, so the previous peer can no longer set
    // it.
    m_peerSub = {};
    const bool wasOnline = m_peerOnline;
    m_peerOnline = false;
    if (m_container && !peer.isEmpty()) {
        QPointer<ChatRowState> self(this);
        m_peerSub = m_container->listen<bool>(isUserOnlineProvider(peer), [self](const std::shared_ptr<bool> &v) {
            if (!self)
                return;
            const bool online = v && *v;
            if (online != self->m_peerOnline) {
                self->m_peerOnline = online;
                Q_EMIT self->peerOnlineChanged();
            }
        }, true);
    }
    // The reset above was silent. If the listener has already set the flag again it sent its own
    // signal; otherwise going from an online peer to an offline one is signalled here.
    if (wasOnline && !m_peerOnline)
        Q_EMIT peerOnlineChanged();
}

void ChatRowState::setGroup(const GroupWithPreview &group)
{
    if (group == m_group)
        return;
    // Compared before m_group is overwritten, as afterwards the ids would match.
    const bool otherGroup = group.id() != m_group.id();
    m_group = group;
    Q_EMIT groupChanged();
    if (otherGroup) {
        // The previous chat's draft must not show in this one. If the new chat has no draft,
        // readDraft finds nothing changed and returns, and the updatePreview below refreshes the
        // line.
        m_draftText.clear();
        m_draftLabel.clear();
        readDraft();
    }
    watchPeer();
    updatePreview();
    updateReaders();
    updateTime();
}

void ChatRowState::updatePreview()
{
    const ChatPreviewLine line = chatPreviewLine(m_group, m_me, m_draftText, m_draftLabel);
    // The flag counts as well as the text: a draft worded exactly like the last message must still
    // switch the row to its draft look.
    if (line.text == m_preview.text && line.draft == m_preview.draft)
        return;
    m_preview = {line.text, line.draft};
    Q_EMIT previewChanged();
}

void ChatRowState::updateReaders()
{
    static const QList<Profile> none;
    const QList<ChatRowReader> next = chatRowReaders(m_group, m_me, m_profiles ? *m_profiles : none);
    if (next == m_readers)
        return;
    m_readers = next;
    Q_EMIT readersChanged();
}

QVariantList ChatRowState::readersForView() const
{
    QVariantList out;
    // Five readers give three entries here; the other two are named by moreReaderNames, which
    // starts at the same limit.
    for (qsizetype i = 0; i < m_readers.size() && i < kShownReaders; ++i) {
        QVariantMap m;
        m.insert(QStringLiteral("displayName"), m_readers.at(i).displayName);
        m.insert(QStringLiteral("avatarUrl"), m_readers.at(i).avatarUrl);
        out.append(m);
    }
    return out;
}

QString ChatRowState::moreReaderNames() const
{
    QStringList names;
    for (qsizetype i = kShownReaders; i < m_readers.size(); ++i)
        names.append(m_readers.at(i).displayName);
    return names.join(QStringLiteral(", "));
}

QString ChatRowState::kindLabel() const
{
    return groupKindLabel(m_group.type());
}

void ChatRowState::updateTime()
{
    // A group without a last message shows no time.
    const QString text = m_group.lastMessageAt() ? Formatters::chatListTime(*m_group.lastMessageAt()) : QString();
    if (text == m_timeText)
        return;
    m_timeText = text;
    Q_EMIT timeTextChanged();
}

} // namespace kv

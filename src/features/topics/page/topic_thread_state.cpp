/*
 * Holds the state of one open topic thread and keeps it in step with its providers. attach() and
 * setGroupId() lead to watch(), which subscribes to the user, group, members and messages; changes
 * there end in rebuild(), which derives the thread again and refreshes the root, the comment rows
 * and the reply target. Other methods look messages up in that derived thread or pass actions on
 * to the messages notifier. Subscriptions need both a container and a group id, which may arrive
 * in either order.
 */
#include "features/topics/page/topic_thread_state.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room_actions/message_action_items.h"
#include "features/topics/content/topic_content.h"
#include "features/topics/thread/topic_thread.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "utils/text/text_format_utils.h"

#include <QClipboard>
#include <QJsonObject>
#include <QGuiApplication>

namespace kv {

using namespace Qt::Literals::StringLiterals;

TopicThreadState::TopicThreadState(QObject *parent)
    : QObject(parent), m_comments(new TopicCommentsModel(this)), m_pending(new TopicPendingModel(this))
{
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(kHighlightMs);
    // When the time is up, the rebuild draws the rows again without the highlight.
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] {
        m_highlightId.clear();
        Q_EMIT highlightChanged();
        rebuild();
    });
}

// Clearing the shared flag tells suspended sends, edits and zips to stop before they touch
// members.
TopicThreadState::~TopicThreadState()
{
    *m_alive = false;
    // The image bytes sit in a static table that outlives the model, so they are removed here.
    m_pending->setList({});
}

void TopicThreadState::attach(ProviderContainer *container)
{
    // The first container stays; later calls are ignored.
    if (m_container || !container)
        return;
    m_container = container;
    watch();
}

void TopicThreadState::setGroupId(const QString &id)
{
    if (id == m_groupId)
        return;
    m_groupId = id;
    Q_EMIT groupIdChanged();
    watch();
}

void TopicThreadState::setPost(const Message &post)
{
    m_post = post;
    rebuild();
}

void TopicThreadState::setPostVariant(const QVariant &v)
{
    if (v.canConvert<Message>())
        setPost(v.value<Message>());
}

// Opens a thread from an id alone by building a message with just the ids and an empty sender. It
// takes m_groupId as it stands, so the group should be set first.
void TopicThreadState::setPostId(const QString &id)
{
    // Naming the current post again must not replace its full message with the bare one.
    if (id.isEmpty() || id == m_post.id())
        return;
    const std::optional<Message> stub = Message::fromJson(
        QJsonObject{{u"id"_s, id}, {u"group_id"_s, m_groupId}, {u"sender_id"_s, QString()}});
    if (stub)
        setPost(*stub);
}

QString TopicThreadState::title() const
{
    // Until the group's type is known, the topic wording is used.
    return m_groupType == u"bot"_s ? u"Bình luận"_s : u"Chủ đề"_s;
}

// Drops the old group's subscriptions and signal connections before making new ones; otherwise
// their callbacks would keep changing this state after a switch. Without a container or group it
// stops there, with m_messages null.
void TopicThreadState::watch()
{
    m_subs.clear();
    m_messagesSub.reset();
    if (m_messages)
        disconnect(m_messages, nullptr, this, nullptr);
    m_messages = nullptr;
    if (!m_container || m_groupId.isEmpty())
        return;
    ProviderContainer &c = *m_container;
    QPointer<TopicThreadState> self(this);
    m_subs.push_back(c.listen<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &id) {
        if (self) {
            // The user id decides isMine and canEdit, so the rows are rebuilt when it changes.
            self->m_userId = id ? *id : QString();
            self->rebuild();
        }
    }, true));
    m_subs.push_back(c.listen<std::optional<GroupWithPreview>>(
        groupByIdProvider(m_groupId), [self](const std::shared_ptr<std::optional<GroupWithPreview>> &g) {
            if (!self)
                return;
            self->m_groupType = g && *g ? (*g)->type() : QString();
            Q_EMIT self->groupChanged();
        }, true));
    m_subs.push_back(c.listen<AsyncValue<QList<Profile>>>(
        groupMembersProvider(m_groupId), [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (self)
                self->setMembers(v && v->hasValue() && !v->isLoading() && !v->hasError() ? std::optional(v->value())
                                                                                       : std::nullopt);
        }, true));
    m_messagesSub = c.listen<MessagesNotifier>(messagesProvider(m_groupId), [self](const std::shared_ptr<MessagesNotifier> &n) {
        if (!self)
            return;
        // The provider may deliver another notifier, so the earlier one is disconnected first. A
        // null one leaves no messages and the rebuild below runs without data.
        if (self->m_messages)
            disconnect(self->m_messages, nullptr, self, nullptr);
        self->m_messages = n.get();
        if (n) {
            // The model signals and stateChanged share one handler that only queues a rebuild,
            // because they can come in quick succession.
            auto changed = [self] {
                if (self)
                    self->scheduleRebuild();
            };
            connect(n.get(), &QAbstractItemModel::rowsInserted, self, changed);
            connect(n.get(), &QAbstractItemModel::rowsRemoved, self, changed);
            connect(n.get(), &QAbstractItemModel::rowsMoved, self, changed);
            connect(n.get(), &QAbstractItemModel::dataChanged, self, changed);
            connect(n.get(), &QAbstractItemModel::modelReset, self, changed);
            connect(n.get(), &QAbstractItemModel::layoutChanged, self, changed);
            connect(n.get(), &MessagesNotifier::stateChanged, self, changed);
        }
        self->rebuild();
    }, true);
}

void TopicThreadState::setMembers(std::optional<QList<Profile>> members)
{
    // Kept apart from the list so that "not loaded" differs from "loaded but empty".
    m_membersLoaded = members.has_value();
    m_members = members.value_or(QList<Profile>());
    refreshCandidates();
}

void TopicThreadState::scheduleRebuild()
{
    // A burst of list changes (a page, a catch-up) derives the thread once.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // A 0 ms timer fires once control is back in the event loop, so 50 inserts in one pass cost
    // one rebuild. The flag is cleared before rebuilding, so changes raised during it can queue
    // the next.
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

void TopicThreadState::rebuild()
{
    // Outside the Data status the thread is derived from an empty list and m_post.
    const bool hasData = m_messages && m_messages->status() == MessagesNotifier::Status::Data;
    const TopicThread thread = deriveTopicThread(hasData ? m_messages->messages() : QList<Message>(), m_post, hasData);
    // Kept for findMessage(), startReply() and jumpTo(), which search the same comments the rows
    // show.
    m_thread = thread.comments;
    const QString author = thread.root.senderId();
    // The root gets an empty author id and no answered comment, so it does not carry the author
    // badge.
    m_root = TopicItem::describe(thread.root, m_userId, QString(), std::nullopt, false);
    QList<TopicItem> items;
    items.reserve(thread.comments.size());
    for (const Message &c : thread.comments)
        items.append(TopicItem::describe(c, m_userId, author, thread.answeredOf(c), c.id() == m_highlightId));
    m_comments->setItems(items);
    // Keep the targets of the banners current (an edit, a recall, a reaction on them).
    if (m_replyingTo) {
        const qsizetype i = thread.indexOf(m_replyingTo->id());
        // A target no longer in the thread keeps its last known copy.
        if (i >= 0)
            m_replyingTo = thread.comments.at(i);
    }
    Q_EMIT threadChanged();
    Q_EMIT composerChanged();
}

// Searches the root first, then the comments; nothing else is found.
std::optional<Message> TopicThreadState::findMessage(const QString &id) const
{
    if (id == m_root.id)
        return m_root.message;
    for (const Message &m : m_thread) {
        if (m.id() == id)
            return m;
    }
    return std::nullopt;
}

// Scrolls to a comment and highlights it for a while. An id outside the thread is ignored, as
// happens with the target of a QuoteMissing item.
void TopicThreadState::jumpTo(const QString &commentId)
{
    bool inThread = false;
    for (const Message &m : m_thread)
        inThread = inThread || m.id() == commentId;
    if (!inThread)
        return;
    Q_EMIT scrollToCommentRequested(commentId);
    m_highlightId = commentId;
    // One timer, started again by each jump: every highlight lasts its full time.
    m_highlightTimer.start();
    Q_EMIT highlightChanged();
    // The highlight is part of each TopicItem, so the rows must be described again to show it.
    rebuild();
}

void TopicThreadState::react(const QString &messageId, const QString &key)
{
    if (m_messages)
        m_messages->addReaction(messageId, key);
}

void TopicThreadState::recall(const QString &messageId)
{
    if (m_messages)
        m_messages->recall(messageId);
}

void TopicThreadState::deleteComment(const QString &messageId)
{
    if (m_messages)
        m_messages->deleteMessage(messageId);
}

void TopicThreadState::hideForMe(const QString &messageId)
{
    if (m_messages)
        m_messages->hideForMe(messageId);
}

void TopicThreadState::copyText(const QString &messageId)
{
    const std::optional<Message> m = findMessage(messageId);
    if (!m)
        return;
    // The clipboard needs a GUI application; under a plain QCoreApplication nothing is copied.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->clipboard()->setText(messagePlainText(*m));
}

// Lists the actions for a message in display order. One's own text comment gives react, reply,
// copy, edit, recall, hide; another person's image gives react, reply, hide; a recalled or unknown
// message gives hide alone.
QStringList TopicThreadState::menuEntries(const QString &messageId) const
{
    const std::optional<Message> m = findMessage(messageId);
    if (!m)
        return {u"hide"_s};
    const bool mine = !m_userId.isEmpty() && m->senderId() == m_userId;
    const bool text = m->contentType() == Message::kTypeText || m->contentType() == Message::kTypeHtml;
    QStringList entries;
    if (!m->recalled()) {
        entries << u"react"_s << u"reply"_s;
        if (text)
            entries << u"copy"_s;
        if (mine && text)
            entries << u"edit"_s;
        if (mine)
            entries << u"recall"_s;
    }
    entries << u"hide"_s;
    return entries;
}

// Gives the menu entries labels and icons for the sheet. "react" is left out because
// sheetReactions() supplies the reactions separately, and only "recall" is marked as dangerous.
QVariantList TopicThreadState::sheetEntries(const QString &messageId) const
{
    QVariantList rows;
    for (const QString &id : menuEntries(messageId)) {
        QVariantMap row{{u"id"_s, id}, {u"danger"_s, false}};
        if (id == u"react"_s)
            continue;
        if (id == u"reply"_s) {
            row.insert(u"label"_s, replyLabel(messageId));
            row.insert(u"icon"_s, u"reply"_s);
        } else if (id == u"copy"_s) {
            row.insert(u"label"_s, u"Sao chép"_s);
            row.insert(u"icon"_s, u"content-copy"_s);
        } else if (id == u"edit"_s) {
            row.insert(u"label"_s, u"Chỉnh sửa"_s);
            row.insert(u"icon"_s, u"pencil"_s);
        } else if (id == u"recall"_s) {
            row.insert(u"label"_s, u"Thu hồi"_s);
            row.insert(u"icon"_s, u"replay"_s);
            row.insert(u"danger"_s, true);
        } else {
            row.insert(u"label"_s, u"Gỡ ở phía tôi"_s);
            row.insert(u"icon"_s, u"eye-off"_s);
        }
        rows.append(row);
    }
    return rows;
}

QVariantList TopicThreadState::sheetReactions() const
{
    QVariantList list;
    for (const QString &key : topics::pickerKeys())
        list.append(QVariantMap{{u"key"_s, key}, {u"glyph"_s, reactionGlyph(key)}});
    return list;
}

void TopicThreadState::runSheetAnswer(const QString &messageId, const QString &answer)
{
    // The prefix is 6 characters long, so "react:like" passes on "like". Unknown answers do
    // nothing.
    if (answer.startsWith(u"react:"_s))
        react(messageId, answer.mid(6));
    else if (answer == u"reply"_s)
        replyToPost();
    else if (answer == u"copy"_s)
        copyText(messageId);
    else if (answer == u"edit"_s)
        startEdit(messageId);
    else if (answer == u"recall"_s)
        recall(messageId);
    else if (answer == u"hide"_s)
        hideForMe(messageId);
}

QString TopicThreadState::replyLabel(const QString &messageId) const
{
    const std::optional<Message> m = findMessage(messageId);
    // A message without replyTo(), or an id that is not found, gets the topic wording.
    return m && m->replyTo() ? u"Phản hồi bình luận"_s : u"Phản hồi chủ đề"_s;
}

} // namespace kv

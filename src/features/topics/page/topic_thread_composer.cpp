/*
 * Runs the comment composer: text with its mention ranges, the member list that opens while a
 * mention is typed, the reply and edit targets, and sending. Text comes in through setValue(),
 * which keeps the ranges in step and looks for a mention at the caret; changes made by the code go
 * through replaceText() so the editor hears of them. Sending and saving are coroutines that share
 * m_sending as their lock and check m_alive after each wait, because the state may be destroyed
 * meanwhile.
 */
#include "features/chat/providers/messages_notifier.h"
#include "features/topics/composer/topic_mentions.h"
#include "features/topics/content/topic_content.h"
#include "features/topics/page/topic_thread_state.h"
#include "utils/text/message_size.h"
#include "utils/text/text_format_utils.h"

#include <QSet>
#include <QVariantMap>

namespace kv {

using namespace Qt::Literals::StringLiterals;

// ---- text and mentions

void TopicThreadState::setValue(const QString &text, int caret)
{
    // If the editor reports back a text and caret that replaceText() has just set, the call ends
    // here and no signals repeat.
    if (text == m_text && caret == m_caret)
        return;
    if (text != m_text) {
        // Must run before m_text is overwritten, since the ranges are moved by comparing the old
        // text with the new.
        m_ranges = updateMentionRanges(m_text, text, m_ranges);
        m_text = text;
        Q_EMIT textChanged();
        Q_EMIT composerChanged();
    }
    m_caret = caret;
    detectMention();
}

// Stores the text before telling the editor. Plain typing goes to setValue() alone, so it does not
// trigger textReplaced.
void TopicThreadState::replaceText(const QString &text, int caret)
{
    setValue(text, caret);
    Q_EMIT textReplaced(text, caret);
}

// Compares the mention state before and after and refreshes the candidates only on a difference. A
// new query or a new start puts the selection back on the first row. After closeMention() the next
// change of text or caret may open the list again.
void TopicThreadState::detectMention()
{
    const int before = m_mentionStart;
    const QString beforeQuery = m_mentionQuery;
    const int beforeIndex = m_mentionIndex;
    const std::optional<MentionQuery> q = detectMentionQuery(m_text, m_caret);
    if (!q) {
        m_mentionQuery.clear();
        m_mentionStart = -1;
    } else if (q->query != m_mentionQuery || m_mentionStart < 0) {
        m_mentionQuery = q->query;
        m_mentionStart = q->start;
        m_mentionIndex = 0;
    } else if (q->start != m_mentionStart) {
        m_mentionStart = q->start;
        m_mentionIndex = 0;
    }
    if (before != m_mentionStart || beforeQuery != m_mentionQuery || beforeIndex != m_mentionIndex)
        refreshCandidates();
}

void TopicThreadState::refreshCandidates()
{
    m_candidates = mentionOpen() && m_membersLoaded
                       ? topics::mentionCandidates(m_members, m_mentionQuery, m_userId)
                       : QList<MentionCandidate>();
    // An index of 4 with 3 candidates left becomes 2. The empty list is skipped because its upper
    // bound of -1 would lie below the lower one, which std::clamp does not allow.
    if (!m_candidates.isEmpty())
        m_mentionIndex = std::clamp(m_mentionIndex, 0, int(m_candidates.size()) - 1);
    Q_EMIT mentionChanged();
}

QVariantList TopicThreadState::mentionCandidatesVariant() const
{
    QVariantList list;
    for (const MentionCandidate &c : m_candidates)
        list.append(QVariantMap{{u"id"_s, c.id}, {u"name"_s, c.displayName}, {u"avatarUrl"_s, c.avatarUrl}});
    return list;
}

// Replaces the text from the mention's start to the caret with the token. With start 3, caret 6, a
// token of 6 characters and a rangeLength of 5, characters 3 to 5 go, the caret lands at 9 and the
// new range is {3, 8}.
void TopicThreadState::insertMention(int index)
{
    if (index < 0 || index >= m_candidates.size() || m_mentionStart < 0)
        return;
    const MentionInsert token = topics::mentionToken(m_candidates.at(index));
    const int caret = std::clamp(m_caret, 0, int(m_text.size()));
    const int start = std::min(m_mentionStart, caret);
    const QString next = m_text.left(start) + token.text + m_text.mid(caret);
    const int newCaret = start + int(token.text.size());
    replaceText(next, newCaret);
    // Added after replaceText(), which shifts the existing ranges through the edit; this one is
    // already in the new text's positions. Sorting keeps the list ordered by start.
    m_ranges.append({start, start + token.rangeLength});
    std::sort(m_ranges.begin(), m_ranges.end(), [](const MentionRange &a, const MentionRange &b) { return a.start < b.start; });
    // replaceText() has just searched for a mention at the new caret, so the state is cleared
    // again to keep the list closed.
    m_mentionQuery.clear();
    m_mentionStart = -1;
    refreshCandidates();
    Q_EMIT focusComposerRequested();
}

void TopicThreadState::closeMention()
{
    m_mentionQuery.clear();
    m_mentionStart = -1;
    m_mentionIndex = 0;
    refreshCandidates();
}

// Returns true when the key was used here. An open list with candidates takes Up, Down, Tab,
// Escape and Enter first, and the selection stops at both ends instead of wrapping. Otherwise
// Enter sends, while Shift+Enter is left to the caller.
bool TopicThreadState::handleKey(int key, int modifiers, bool keypad)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (mentionOpen() && !m_candidates.isEmpty()) {
        const int last = int(m_candidates.size()) - 1;
        switch (key) {
        case Qt::Key_Down:
            m_mentionIndex = std::clamp(m_mentionIndex + 1, 0, last);
            Q_EMIT mentionChanged();
            return true;
        case Qt::Key_Up:
            m_mentionIndex = std::clamp(m_mentionIndex - 1, 0, last);
            Q_EMIT mentionChanged();
            return true;
        case Qt::Key_Tab:
            insertMention(m_mentionIndex);
            return true;
        case Qt::Key_Escape:
            closeMention();
            return true;
        default:
            break;
        }
        if (enter) {
            // The keypad's Enter does nothing while the list shows.
            if (!keypad)
                insertMention(m_mentionIndex);
            return true;
        }
        return false;
    }
    if (enter && !(modifiers & Qt::ShiftModifier)) {
        send();
        return true;
    }
    return false;
}

// ---- reply and edit

void TopicThreadState::startReply(const QString &commentId)
{
    // Only comments are searched, so the root's id or an unknown id changes nothing. Replying ends
    // an edit, and startEdit() ends a reply.
    for (const Message &m : m_thread) {
        if (m.id() == commentId) {
            m_replyingTo = m;
            m_editing.reset();
            Q_EMIT composerChanged();
            Q_EMIT focusComposerRequested();
            return;
        }
    }
}

void TopicThreadState::cancelReply()
{
    m_replyingTo.reset();
    Q_EMIT composerChanged();
}

void TopicThreadState::replyToPost()
{
    m_replyingTo.reset();
    Q_EMIT composerChanged();
    Q_EMIT focusComposerRequested();
}

void TopicThreadState::startEdit(const QString &messageId)
{
    const std::optional<Message> m = findMessage(messageId);
    if (!m)
        return;
    m_editing = m;
    m_replyingTo.reset();
    // saveEdit() sends text only, so waiting files are dropped from both the list and its model.
    m_pendingList.clear();
    m_pending->setList({});
    m_mentionQuery.clear();
    m_mentionStart = -1;
    // The stored HTML is edited as Markdown; saveEdit() converts it back.
    const QString text = TextFormatUtils::htmlToMarkdown(m->content());
    replaceText(text, int(text.size()));
    refreshCandidates();
    Q_EMIT composerChanged();
    Q_EMIT focusComposerRequested();
}

void TopicThreadState::cancelEdit()
{
    m_editing.reset();
    replaceText(QString(), 0);
    Q_EMIT composerChanged();
}

bool TopicThreadState::canSend() const
{
    // Attachments may go without text, but blanks alone do not count as text.
    return !m_sending && (!m_text.trimmed().isEmpty() || !m_pendingList.isEmpty());
}

QString TopicThreadState::editingPreview() const
{
    if (!m_editing)
        return {};
    QString t = TextFormatUtils::htmlToMarkdown(m_editing->content());
    t.replace(u'\n', u' ');
    return t.trimmed();
}

QString TopicThreadState::replyingName() const
{
    return m_replyingTo ? m_replyingTo->sender().displayName() : QString();
}

QString TopicThreadState::replyingPreview() const
{
    return m_replyingTo ? topics::quotePreview(*m_replyingTo).simplified() : QString();
}

void TopicThreadState::setSending(bool v)
{
    if (m_sending == v)
        return;
    m_sending = v;
    Q_EMIT composerChanged();
}

topics::SendOps TopicThreadState::ops() const
{
    // Operations set for tests take precedence over the real ones.
    if (m_testOps)
        return *m_testOps;
    return topics::sendOpsFor(m_messages, m_groupId, m_post.id());
}

// ---- sending

bool TopicThreadState::refusedAsTooLong(const QString &trimmed)
{
    // What would be stored: formatted text goes out as HTML.
    const QString content = TextFormatUtils::hasMarkdown(trimmed) ? TextFormatUtils::markdownToHtml(trimmed) : trimmed;
    // The limit counts UTF-8 bytes of the converted content, so "ế" counts as 3 and the HTML tags
    // count too.
    if (utf8Size(content) <= kMaxMessageBytes)
        return false;
    Q_EMIT toastRequested(u"Bình luận quá dài (tối đa 1 MB), chưa gửi. Hãy chia thành nhiều bình luận."_s, true);
    return true;
}

void TopicThreadState::send()
{
    // A QCoro task starts at once and keeps running after its Task object is dropped.
    QCoro::Task<> task = sendNow();
    Q_UNUSED(task);
}

QCoro::Task<> TopicThreadState::sendNow()
{
    if (m_editing) {
        QCoro::Task<> saving = saveEdit();
        co_await std::move(saving);
        co_return;
    }
    const QString text = m_text.trimmed();
    if ((text.isEmpty() && m_pendingList.isEmpty()) || m_sending || refusedAsTooLong(text))
        co_return;
    // This copy of the shared flag outlives the object. The destructor sets it to false, so it is
    // read after the wait before members are touched.
    std::shared_ptr<bool> alive = m_alive;
    // Set before the first wait, so a second send() meanwhile stops at the check above.
    setSending(true);
    const QList<topics::PendingAttachment> copy = m_pendingList;
    const std::optional<QString> reply = m_replyingTo ? std::optional(m_replyingTo->id()) : std::nullopt;
    if (copy.isEmpty()) {
        // Without files the composer empties at once. On failure the text returns only if nothing
        // new was typed, and the reply target is kept until success.
        replaceText(QString(), 0);
        QCoro::Task<bool> sending = topics::sendTextOnly(ops(), text, reply);
        const bool ok = co_await std::move(sending);
        if (!*alive)
            co_return;
        setSending(false);
        if (ok) {
            m_replyingTo.reset();
            Q_EMIT composerChanged();
            Q_EMIT scrollToBottomRequested();
        } else if (m_text.isEmpty()) {
            replaceText(text, int(text.size()));
        }
        co_return;
    }
    QCoro::Task<topics::SendOutcome> sending = topics::sendWithAttachments(ops(), text, reply, copy);
    const topics::SendOutcome out = co_await std::move(sending);
    if (!*alive)
        co_return;
    setSending(false);
    // Only what went out leaves the composer: files added during the send, and any part that failed, stay.
    const QSet<int> gone(out.sentIds.cbegin(), out.sentIds.cend());
    QList<topics::PendingAttachment> kept;
    for (const topics::PendingAttachment &a : std::as_const(m_pendingList)) {
        if (!gone.contains(a.id))
            kept.append(a);
    }
    m_pendingList = kept;
    m_pending->setList(m_pendingList);
    // A failed send that still reports firstSent also clears the text and reply target, leaving
    // just the remaining files to try again.
    if (out.ok || out.firstSent) {
        replaceText(QString(), 0);
        m_replyingTo.reset();
    }
    Q_EMIT composerChanged();
    if (out.ok)
        Q_EMIT scrollToBottomRequested();
    else
        Q_EMIT toastRequested(u"Gửi bình luận thất bại"_s, true);
}

QCoro::Task<> TopicThreadState::saveEdit()
{
    if (!m_editing || m_sending)
        co_return;
    const QString text = m_text.trimmed();
    // Saving an emptied text leaves edit mode without changing the message.
    if (text.isEmpty()) {
        cancelEdit();
        co_return;
    }
    if (!m_messages || refusedAsTooLong(text))
        co_return;
    std::shared_ptr<bool> alive = m_alive;
    setSending(true);
    const bool markdown = TextFormatUtils::hasMarkdown(text);
    QString content = markdown ? TextFormatUtils::markdownToHtml(text) : text;
    // The type follows the new text, so an HTML comment whose formatting was removed is saved as
    // plain text.
    std::optional<QString> type = markdown ? Message::kTypeHtml : Message::kTypeText;
    QString id = m_editing->id();
    QCoro::Task<Result<void>> editing = m_messages->edit(std::move(id), std::move(content), std::move(type));
    const Result<void> done = co_await std::move(editing);
    if (!*alive)
        co_return;
    setSending(false);
    if (done.ok()) {
        m_editing.reset();
        replaceText(QString(), 0);
        Q_EMIT composerChanged();
    } else {
        // The edit target and text stay in place, so the user can try again.
        Q_EMIT toastRequested(u"Sửa bình luận thất bại"_s, true);
    }
}

} // namespace kv

/*
 * Runs the search inside a chat: it debounces the typed text, asks the server, steps through the
 * results and tints the loaded messages that contain the query. An edit goes from textEdited()
 * through the timer to run(), while openAt() calls run() at once; goToCurrent() then loads the
 * current result if needed and asks for it to be shown. Results come from the server but tints are
 * worked out locally, so the two sets can differ. State changes call changed() and then
 * recomputeHits(), as the tints depend on the query and the current result.
 */
#include "features/chat/room_nav/in_chat_search.h"

#include "features/chat/providers/message_search.h"
#include "features/chat/providers/messages_notifier.h"

#include <QStringMatcher>

namespace kv {

namespace {
QCoro::Task<Result<QList<Message>>> serverSearch(QString query, QString groupId, int limit)
{
    auto task = searchMessages(std::move(query), std::move(groupId), limit);
    co_return co_await task;
}
} // namespace

InChatSearch::InChatSearch(QObject *parent) : QObject(parent), m_search(serverSearch) {}

InChatSearch::~InChatSearch()
{
    if (m_debounce)
        clock().cancel(*m_debounce);
}

void InChatSearch::setMessages(MessagesNotifier *messages)
{
    if (m_messages == messages)
        return;
    if (m_messages)
        disconnect(m_messages, nullptr, this, nullptr);
    m_messages = messages;
    // The cache is indexed by position in the store, so entries of the previous store mean nothing
    // for the new one.
    m_lowered.clear();
    if (messages)
        connect(messages, &MessagesNotifier::messagesChanged, this, &InChatSearch::recomputeHits);
    recomputeHits();
}

QString InChatSearch::currentId() const
{
    return m_index >= 0 && m_index < m_results.size() ? m_results.at(m_index) : QString();
}

QString InChatSearch::statusText() const
{
    if (m_query.isEmpty() || spinnerShown())
        return {};
    if (m_error)
        return QStringLiteral("Lỗi");
    if (m_results.isEmpty())
        return QStringLiteral("Không có");
    // The index counts from 0, so the first of 200 results reads "1 / 200+"; at the limit the
    // server may have more.
    QString s = QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(m_results.size());
    if (m_results.size() >= kLimit)
        s += u'+';
    return s;
}

// Drops a waiting request and makes the answer of a running one stale, since run() compares its
// number with m_seq. Call it before taking the number for a new request.
void InChatSearch::bumpSeq()
{
    if (m_debounce) {
        clock().cancel(*m_debounce);
        m_debounce.reset();
    }
    ++m_seq;
}

void InChatSearch::setFieldText(const QString &text)
{
    if (m_fieldText == text)
        return;
    m_fieldText = text;
    Q_EMIT fieldTextChanged();
}

void InChatSearch::reset(bool open)
{
    bumpSeq();
    m_open = open;
    m_query.clear();
    m_results.clear();
    m_index = 0;
    m_searching = false;
    m_error = false;
    setFieldText({});
    changed();
    recomputeHits();
}

void InChatSearch::openSearch()
{
    reset(true);
}

void InChatSearch::prefill(const QString &text)
{
    reset(true);
    setFieldText(text);
}

void InChatSearch::closeSearch()
{
    reset(false);
}

void InChatSearch::textEdited(const QString &text)
{
    // Set without fieldTextChanged, as the edit came from the field, which already shows this
    // text.
    m_fieldText = text;
    const QString trimmed = text.trimmed();
    bumpSeq();
    const quint64 seq = m_seq;
    // The old results and index stay until the new answer arrives, so the count does not flicker
    // to a spinner. A shorter text, such as "a" with spaces around it, clears them at once.
    if (trimmed.size() >= 2) {
        m_query = trimmed.toLower();
        m_searching = true;
        m_error = false;
        QPointer<InChatSearch> self(this);
        m_debounce = clock().schedule(kDebounceMs, [self, trimmed, seq] {
            if (!self)
                return;
            // The timer has fired, so its id is forgotten before the search starts; bumpSeq()
            // would otherwise cancel a spent timer.
            self->m_debounce.reset();
            self->run(trimmed, seq, {});
        });
    } else {
        m_query.clear();
        m_results.clear();
        m_index = 0;
        m_searching = false;
        m_error = false;
    }
    changed();
    recomputeHits();
}

void InChatSearch::openAt(const QString &query, const QString &focusId)
{
    const QString trimmed = query.trimmed();
    if (trimmed.size() < 2)
        return;
    bumpSeq();
    m_open = true;
    setFieldText(query);
    m_query = trimmed.toLower();
    m_searching = true;
    m_error = false;
    changed();
    recomputeHits();
    run(trimmed, m_seq, focusId);
}

QCoro::Task<> InChatSearch::run(QString query, quint64 seq, QString focusId)
{
    QPointer<InChatSearch> self(this);
    // A copy in the coroutine's frame keeps the function object alive through the wait, even if
    // setSearchFunction() replaces the member.
    const SearchFn search = m_search;
    const QString groupId = m_groupId;
    auto task = search(query, groupId, kLimit);
    const Result<QList<Message>> r = co_await task;
    // If this search started as number 5 and an edit has raised m_seq to 6, its answer, or its
    // error, is dropped without touching the state.
    if (!self || seq != self->m_seq)
        co_return;
    if (!r) {
        self->m_results.clear();
        self->m_index = 0;
        self->m_searching = false;
        self->m_error = true;
        self->changed();
        self->recomputeHits();
        co_return;
    }
    QStringList ids;
    for (const Message &m : r.value())
        ids << m.id();
    self->m_results = ids;
    // A focusId that is not among the results gives -1, and the first result becomes the current
    // one.
    const int focus = focusId.isEmpty() ? -1 : int(ids.indexOf(focusId));
    self->m_index = focus >= 0 ? focus : 0;
    self->m_searching = false;
    self->m_error = false;
    self->changed();
    self->recomputeHits();
    if (!ids.isEmpty())
        self->goToCurrent();
}

void InChatSearch::step(int delta)
{
    if (m_results.isEmpty())
        return;
    // With three results, a step of +1 from index 2 stays at 2, and the result is still brought
    // into view again.
    m_index = std::clamp(m_index + delta, 0, int(m_results.size()) - 1);
    changed();
    recomputeHits();
    goToCurrent();
}

QCoro::Task<> InChatSearch::goToCurrent()
{
    const QString id = currentId();
    if (id.isEmpty())
        co_return;
    if (m_messages && m_messages->messageById(id)) {
        Q_EMIT bringIntoView(id);
        co_return;
    }
    QPointer<InChatSearch> self(this);
    QPointer<MessagesNotifier> messages = m_messages;
    if (!messages)
        co_return;
    m_searching = true;
    changed();
    auto load = messages->jumpToMessage(id);
    co_await load;
    if (!self)
        co_return;
    self->m_searching = false;
    self->changed();
    // The user may have stepped on or typed during the load, so the row is shown only if it is
    // still the current result and was really loaded.
    if (self->currentId() == id && self->m_messages && self->m_messages->messageById(id))
        Q_EMIT self->bringIntoView(id);
}

InChatSearch::Tint InChatSearch::tintOf(const QString &messageId) const
{
    // A result of the server whose loaded content does not contain the query gets no tint, even
    // when it is the current one.
    if (!m_hits.contains(messageId))
        return NoTint;
    return messageId == currentId() ? Current : Faint;
}

void InChatSearch::recomputeHits()
{
    QSet<QString> hits;
    if (!m_query.isEmpty() && m_messages) {
        const MessageStore &store = m_messages->store();
        const int n = store.count();
        const QStringMatcher matcher(m_query);
        m_lowered.resize(size_t(n));
        hits.reserve(m_hits.size());
        for (int i = 0; i < n; ++i) {
            const Message &m = store.at(i);
            if (m.recalled() || m.contentType() == Message::kTypeSystem)
                continue;
            Lowered &l = m_lowered[size_t(i)];
            // Compares the strings' shared data instead of their text. The cached copies hold on
            // to that data, so its address cannot pass to another string; when messages shift
            // position, the entries no longer match and are lowered again.
            if (!l.id.isSharedWith(m.id()) || !l.content.isSharedWith(m.content()))
                l = {m.id(), m.content(), m.content().toLower()};
            if (matcher.indexIn(l.lower) >= 0)
                hits.insert(m.id());
        }
    }
    // Only going from no hits to no hits is silent. An unchanged set still raises the revision,
    // because step() may have moved the current result and with it the stronger tint.
    if (hits.isEmpty() && m_hits.isEmpty())
        return;
    m_hits = std::move(hits);
    ++m_tintRevision;
    Q_EMIT tintsChanged();
}

void InChatSearch::changed()
{
    Q_EMIT stateChanged();
}

} // namespace kv

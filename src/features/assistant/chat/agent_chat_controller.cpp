/*
 * Runs the assistant chat: it keeps the sessions, follows the bridge's event stream, sends
 * messages and saves the result. A new configuration or user goes through build, which cancels the
 * running work, shows a fresh session, loads the stored ones and only then connects. Events pass
 * onEvent, which drops repeats by sequence number and routes the rest to a session. Two counters
 * guard late work: m_buildGen for coroutines that resume after a rebuild, and m_streamGen for
 * callbacks of a stream already replaced. Changes are announced by stateChanged, and message
 * changes are saved after a delay.
 */
#include "features/assistant/chat/agent_chat_controller.h"

#include "features/assistant/chat/agent_config_controller.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QUuid>

namespace kv::assistant {

// An empty channel factory in `parts` falls back to the real bridge client. The config object is
// only pointed to and is read on each build.
AgentChatController::AgentChatController(AgentConfigController *config, Parts parts, QObject *parent)
    : QObject(parent),
      m_config(config),
      m_factory(parts.channels ? std::move(parts.channels) : bridgeChannelFactory()),
      m_store(std::move(parts.store)),
      m_userId(std::move(parts.userId))
{
    connect(m_config, &AgentConfigController::configChanged, this, &AgentChatController::build);
    build();
}

AgentChatController::~AgentChatController()
{
    cancelAll();
}

void AgentChatController::setUserId(const QString &userId)
{
    if (userId == m_userId)
        return;
    flushPendingSave(); // under the key of the user it was asked for
    m_userId = userId;
    // Sessions are stored under a key of their own per user, so a new user needs a full reload.
    build();
}

QString AgentChatController::uuidV4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Makes a session title from the first line of the trimmed text: "  Hello\nworld" gives "Hello". A
// longer line is cut to kTitleLength, loses blanks at the cut and gets an ellipsis.
QString AgentChatController::snippet(const QString &text)
{
    QString line = text.trimmed();
    const qsizetype nl = line.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        line = line.left(nl);
    line = line.trimmed();
    if (line.size() <= kTitleLength)
        return line;
    QString cut = line.left(kTitleLength);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + QChar(0x2026);
}

QString AgentChatController::nextId(const QString &prefix)
{
    // Microseconds since the epoch; never the same twice, so list keys stay unique under a still clock.
    const qint64 micros = qMax(clock().nowMs() * 1000, m_lastIdMicros + 1);
    // After an id of 5000, a call with the clock still at 5 ms takes max(5000, 5001) and gives
    // 5001.
    m_lastIdMicros = micros;
    return prefix + QString::number(micros);
}

AgentSession AgentChatController::freshSession() const
{
    AgentSession s;
    s.id = uuidV4();
    s.createdAt = clock().now().toLocalTime();
    return s;
}

void AgentChatController::setState(AgentChatState next)
{
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

// Returns null for an unknown id. The pointer goes into the session list, so it must not be kept
// across a change of that list or across a wait.
AgentSession *AgentChatController::find(const QString &id)
{
    for (AgentSession &s : m_state.sessions)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Looks the session up afresh and does nothing if it is gone, which suits the code after a wait,
// when the user may have deleted it.
void AgentChatController::patch(const QString &id, const std::function<void(AgentSession &)> &change)
{
    AgentSession *s = find(id);
    if (!s)
        return;
    change(*s);
    Q_EMIT stateChanged();
}

void AgentChatController::cancelAll()
{
    // deleteLater leaves the old stream alive until the event loop runs; the new number makes its
    // callbacks fail their check in the meantime.
    ++m_streamGen;
    if (m_stream)
        m_stream->deleteLater();
    m_stream = nullptr;
    m_reconnect.stop();
    m_persist.stop();
    m_replyTimers.clear();
}

// Starts over for the present configuration and user. The order matters: the pending save is
// flushed first, because cancelAll stops the timer that shows a save is owed.
void AgentChatController::build()
{
    // What changed in the last moments before a rebuild is stored now, so that the load after it
    // (queued behind this write) brings it back.
    flushPendingSave();
    cancelAll();
    ++m_buildGen;
    ++m_builds;
    // A new build asks for events from the beginning; applyReply recognizes the replies that the
    // loaded sessions already hold.
    m_lastSeq = 0;
    const AgentConfig config = m_config->config();
    // Without a URL and token there is no channel, and the null channel is what makes sending,
    // reconnecting and adding sessions return early.
    m_channel = config.isConfigured() ? m_factory(config.url->trimmed(), config.token->trimmed()) : nullptr;
    if (!m_channel) {
        setState(AgentChatState{});
        return;
    }
    AgentChatState next;
    AgentSession fresh = freshSession();
    next.activeId = fresh.id;
    next.sessions = {std::move(fresh)};
    // The chat has an active session to show while the stored ones are still loading.
    setState(std::move(next));
    loadThenConnect(m_buildGen);
}

QCoro::Task<> AgentChatController::loadThenConnect(quint64 buildGen)
{
    const QPointer<AgentChatController> self = this;
    // Several rebuilds in one turn each start this coroutine; after the turn only the newest still
    // has the current number, so the others end without loading.
    co_await nextEventLoopTurn();
    if (!self || buildGen != m_buildGen)
        co_return;
    const QString key = sessionsKey();
    const QDateTime now = clock().now();
    QCoro::Task<std::optional<QList<AgentSession>>> loading = m_store.load(key, now);
    std::optional<QList<AgentSession>> loaded = co_await std::move(loading);
    if (!self || buildGen != m_buildGen)
        co_return;
    if (loaded && !loaded->isEmpty()) {
        const QString base = m_config->url().trimmed();
        const QString token = m_config->token().trimmed();
        // The loaded image addresses pass through withToken with the configuration's present URL
        // and token before they are shown.
        for (AgentSession &s : *loaded)
            for (AgentMessage &m : s.messages)
                for (QString &u : m.imageUrls)
                    u = AgentSessionStore::withToken(u, base, token);
        AgentChatState next = m_state;
        next.sessions = std::move(*loaded);
        next.activeId = next.sessions.first().id;
        setState(std::move(next));
    }
    // Connecting waits for the load, since replayed replies are compared with the messages it
    // brings.
    connectStream();
}

void AgentChatController::connectStream()
{
    if (!m_channel)
        return;
    // A manual reconnect may come while a retry is waiting; stopping the timer keeps it from
    // replacing the new stream later.
    m_reconnect.stop();
    ++m_streamGen;
    if (m_stream)
        m_stream->deleteLater();
    const quint64 gen = m_streamGen;
    const QPointer<AgentChatController> self = this;
    m_stream = m_channel->openEvents(
        m_lastSeq,
        [self, gen](const AgentEvent &e) {
            if (self && gen == self->m_streamGen)
                self->onEvent(e);
        },
        [self, gen](const std::optional<Error> &error) {
            if (self && gen == self->m_streamGen)
                self->onStreamEnded(gen, error);
        },
        this);
    AgentChatState next = m_state;
    next.error.reset();
    // Set as soon as the stream is opened, before anything has arrived; onStreamEnded takes it
    // back if the attempt fails.
    next.connected = true;
    setState(std::move(next));
}

void AgentChatController::scheduleReconnect()
{
    const QPointer<AgentChatController> self = this;
    m_reconnect.start(kReconnectMs, [self] {
        if (self)
            self->connectStream();
    });
}

void AgentChatController::onStreamEnded(quint64 stream, const std::optional<Error> &error)
{
    Q_UNUSED(stream);
    // Retires the ended stream's number, so nothing more from it is accepted. The stream is
    // removed by deleteLater because this call can come from one of its own signals.
    ++m_streamGen;
    if (m_stream)
        m_stream->deleteLater();
    m_stream = nullptr;
    AgentChatState next = m_state;
    next.connected = false;
    // A refused token would be refused again, so no retry is scheduled; a manual reconnect or a
    // new configuration starts the next attempt. Other endings, with or without an error, retry
    // after kReconnectMs.
    if (error && error->kind == Error::Kind::Http && error->httpStatus == 401) {
        next.error = kTokenError;
        setState(std::move(next));
        return;
    }
    setState(std::move(next));
    scheduleReconnect();
}

// Connects at once on request, also after a token error. m_lastSeq is kept, so the stream
// continues after the last event taken.
void AgentChatController::reconnect()
{
    if (!m_channel)
        return;
    m_reconnect.stop();
    AgentChatState next = m_state;
    next.error.reset();
    setState(std::move(next));
    connectStream();
}

void AgentChatController::onEvent(const AgentEvent &event)
{
    const qint64 seq = seqOf(event);
    // With m_lastSeq at 7, events 5 and 7 are dropped, while 8 is taken and becomes the new mark.
    // Events numbered 0 or less skip this test and leave the mark alone.
    if (seq > 0) {
        if (seq <= m_lastSeq)
            return;
        m_lastSeq = seq;
    }
    if (const auto *permission = std::get_if<AgentPermission>(&event)) {
        QString target;
        // A request that names a conversation goes there or nowhere: an unknown id leaves target
        // empty and the request is dropped. Only a request without a conversation falls back to
        // the active session, then to the first.
        if (permission->conv) {
            if (find(*permission->conv))
                target = *permission->conv;
        } else if (const AgentSession *a = m_state.active()) {
            target = a->id;
        } else if (!m_state.sessions.isEmpty()) {
            target = m_state.sessions.first().id;
        }
        if (target.isEmpty() || m_answered.contains(permission->requestId))
            return;
        // A repeated request is looked for in all sessions, so it shows once even if the active
        // session has changed since it first came.
        bool known = false;
        for (const AgentSession &s : m_state.sessions)
            for (const AgentPermission &p : s.pending)
                known = known || p.requestId == permission->requestId;
        if (!known)
            find(target)->pending.append(*permission);
        m_state.connected = true;
        Q_EMIT stateChanged();
        return;
    }
    applyReply(std::get<AgentReply>(event));
}

void AgentChatController::applyReply(const AgentReply &reply)
{
    QString target;
    if (reply.conv) {
        if (find(*reply.conv))
            target = *reply.conv;
    } else if (const AgentSession *a = m_state.active()) {
        target = a->id;
    } else if (!m_state.sessions.isEmpty()) {
        target = m_state.sessions.first().id;
    }
    if (target.isEmpty())
        return;
    // The reference holds because no session is added or removed below, and it is last used before
    // stateChanged, whose receivers may change the list.
    AgentSession &session = *find(target);
    // A reply replayed after a restart that this session already holds.
    if (reply.seq > 0)
        for (const AgentMessage &m : session.messages)
            if (!m.fromUser && m.seq == reply.seq && m.text == reply.text)
                return;

    QStringList images;
    for (const AgentFile &f : reply.files)
        images.append(m_channel->fileUrl(f.id));
    const QDateTime now = clock().now().toLocalTime();
    const QString micros = nextId(QString()); // one time value for the notice and the reply
    // The notice goes in ahead of the reply it explains. Both ids share one number, and the
    // prefixes "sys_" and "a_" keep them apart.
    if (reply.ctxLost)
        session.messages.append(
            AgentMessage{QStringLiteral("sys_") + micros, false, kCtxLostNotice, {}, now, 0});
    session.messages.append(AgentMessage{QStringLiteral("a_") + micros, false, reply.text, images, now, reply.seq});
    // The answer has come, so the timeout must not add its notice later.
    stopReplyTimeout(target);
    session.awaitingReply = false;
    if (!m_state.activeId || *m_state.activeId != target)
        session.hasUnread = true;
    // A reply without usage figures leaves the last known ones in place.
    if (reply.ctxUsed)
        session.contextUsed = reply.ctxUsed;
    if (reply.ctxWindow)
        session.contextWindow = reply.ctxWindow;
    m_state.connected = true;
    Q_EMIT stateChanged();
    persist();
}

// Delays the save by kSaveDelayMs. The running timer is also the record that a save is owed, which
// flushPendingSave checks.
void AgentChatController::persist()
{
    const QPointer<AgentChatController> self = this;
    m_persist.start(kSaveDelayMs, [self] {
        if (self)
            self->saveNow();
    });
}

void AgentChatController::saveNow()
{
    const QFuture<bool> done = m_store.save(sessionsKey(), m_state.sessions);
    Q_UNUSED(done);
    // Emitted once the sessions are handed to the store, without waiting for the returned future.
    Q_EMIT saved();
}

void AgentChatController::flushPendingSave()
{
    if (!m_persist.isActive())
        return;
    m_persist.stop();
    saveNow();
}

void AgentChatController::startReplyTimeout(const QString &sessionId)
{
    auto &timer = m_replyTimers[sessionId];
    // A second message in the same session replaces the timer, so the wait counts from the latest
    // send.
    timer = std::make_unique<Timer>();
    const QPointer<AgentChatController> self = this;
    timer->start(kReplyTimeoutMs, [self, sessionId] {
        if (!self)
            return;
        AgentSession *s = self->find(sessionId);
        // A reply can arrive before the send itself returns, and the timer then starts after the
        // answer. awaitingReply is already false in that case, so no notice is added.
        if (s && s->awaitingReply) {
            s->messages.append(AgentMessage{self->nextId(QStringLiteral("sys_")), false, kTimeoutNotice, {},
                                            clock().now().toLocalTime(), 0});
            s->awaitingReply = false;
            Q_EMIT self->stateChanged();
        }
        // Last: this erases the timer that runs this call.
        self->m_replyTimers.erase(sessionId);
    });
}

void AgentChatController::stopReplyTimeout(const QString &sessionId)
{
    m_replyTimers.erase(sessionId);
}

// Shows the message first and sends it second. The user's text stays in the session whatever the
// outcome; the flags and the error tell how it went.
QCoro::Task<> AgentChatController::sendMessage(QString text, std::optional<QByteArray> imageBytes, QString imageName)
{
    if (!m_channel)
        co_return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && !imageBytes)
        co_return;
    if (!m_state.active()) {
        // The message needs a session to go into, so one is made when none is active.
        AgentSession fresh = freshSession();
        m_state.activeId = fresh.id;
        m_state.sessions.prepend(std::move(fresh));
    }
    AgentSession &session = *find(*m_state.activeId);
    // Copied because `session` must not be used once stateChanged has run or the coroutine has
    // waited; the code after the wait finds the session by this id.
    const QString conv = session.id;
    // Read before the message is appended: false for the first message of a session, true from the
    // second on.
    const bool resume = !session.messages.isEmpty();
    // An image without text shows kImageOnly in the chat, while the channel still receives the
    // empty text.
    AgentMessage message{nextId(QStringLiteral("u_")), true, trimmed.isEmpty() ? kImageOnly : trimmed, {},
                         clock().now().toLocalTime(), 0};
    if (session.title == AgentSession::kNewTitle && !message.text.isEmpty())
        session.title = snippet(message.text);
    session.messages.append(std::move(message));
    session.sending = true;
    session.awaitingReply = true;
    m_state.error.reset();
    Q_EMIT stateChanged();
    persist();

    const QPointer<AgentChatController> self = this;
    const quint64 buildGen = m_buildGen;
    // This copy keeps the channel alive during the send even if a rebuild replaces m_channel.
    const std::shared_ptr<AgentChatChannel> channel = m_channel;
    QCoro::Task<Result<void>> sending = channel->send(trimmed, conv, imageBytes, imageName, resume);
    const Result<void> sent = co_await std::move(sending);
    // After a rebuild the sessions, the error and the timers belong to another build, so the
    // result is discarded.
    if (!self || buildGen != m_buildGen)
        co_return;
    if (sent) {
        // No timer is started for a session deleted while the message was on its way.
        if (find(conv))
            startReplyTimeout(conv);
    } else {
        stopReplyTimeout(conv);
        patch(conv, [](AgentSession &s) { s.awaitingReply = false; });
        m_state.error = kSendError;
    }
    patch(conv, [](AgentSession &s) { s.sending = false; });
    // If the session is gone, neither patch emits, and this signal is what announces a changed
    // error.
    Q_EMIT stateChanged();
}

QCoro::Task<> AgentChatController::respondPermission(QString requestId, bool allow)
{
    if (!m_channel)
        co_return;
    // Recorded before the wait, so a replay of the same request in the meantime is not shown again
    // by onEvent.
    m_answered.insert(requestId);
    for (AgentSession &s : m_state.sessions)
        s.pending.removeIf([&](const AgentPermission &p) { return p.requestId == requestId; });
    Q_EMIT stateChanged();
    const QPointer<AgentChatController> self = this;
    const quint64 buildGen = m_buildGen;
    const std::shared_ptr<AgentChatChannel> channel = m_channel;
    QCoro::Task<Result<void>> answering = channel->respondPermission(requestId, allow);
    const Result<void> answered = co_await std::move(answering);
    // A successful answer needs no further change, because the request was already removed above.
    if (!self || buildGen != m_buildGen || answered)
        co_return;
    AgentChatState next = m_state;
    next.error = kPermissionError;
    setState(std::move(next));
}

void AgentChatController::newSession()
{
    if (!m_channel)
        return;
    AgentSession fresh = freshSession();
    m_state.activeId = fresh.id;
    m_state.sessions.prepend(std::move(fresh));
    Q_EMIT stateChanged();
}

void AgentChatController::selectSession(const QString &id)
{
    if (m_state.activeId && *m_state.activeId == id)
        return;
    AgentSession *s = find(id);
    if (!s)
        return;
    m_state.activeId = id;
    // Opening a session counts as reading it; applyReply sets the flag again only for replies to a
    // session that is not active.
    s->hasUnread = false;
    Q_EMIT stateChanged();
}

void AgentChatController::deleteSession(const QString &id)
{
    stopReplyTimeout(id);
    // Worked out before the removal, since it decides whether another session must become active.
    const bool wasActive = m_state.activeId && *m_state.activeId == id;
    m_state.sessions.removeIf([&](const AgentSession &s) { return s.id == id; });
    // The list is not left empty: deleting the last session puts a fresh one in its place. With A,
    // B and C listed, deleting an active A makes B active, while deleting C leaves A active.
    if (m_state.sessions.isEmpty()) {
        AgentSession fresh = freshSession();
        m_state.activeId = fresh.id;
        m_state.sessions = {std::move(fresh)};
        m_state.error.reset();
    } else if (wasActive) {
        m_state.activeId = m_state.sessions.first().id;
    }
    Q_EMIT stateChanged();
    persist();
}

} // namespace kv::assistant

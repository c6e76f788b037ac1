/*
 * Opens a chat's media or a given list of items in a separate window, and serves that window's
 * requests from the main window. The open calls build a payload and hand it to send(), which waits
 * for ensureWindow() and then delivers it as "open" over the channel. Calls coming back go through
 * handle(): "ready" gets the last payload again, "forward" inserts a message row. These paths
 * share m_window, m_pending and m_last, and attach() has to run first, since send() gives up when
 * there is no channel.
 */
#include "features/media/window/media_window_controller.h"

#include "features/chat/models/group.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_media.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"

#include <QJsonValue>
#include <QPointer>

#include <algorithm>

namespace kv {

namespace {

QString isoText(const QDateTime &t)
{
    return t.toString(Qt::ISODateWithMs);
}

// Waits until the chat's gallery has loaded (or failed).
QCoro::Task<Result<ChatMediaBundle>> awaitGallery(ProviderContainer *container, QString groupId)
{
    const Provider<AsyncValue<ChatMediaBundle>> provider = chatMediaProvider(groupId);
    PendingResult<Result<ChatMediaBundle>> done;
    // A loading or missing value is skipped and the wait goes on; an error or a value ends it. The
    // lambda holds a copy of `done` that shares its state with the one awaited below.
    auto settle = [done](const std::shared_ptr<AsyncValue<ChatMediaBundle>> &v) mutable {
        if (!v || v->isLoading())
            return;
        if (v->hasError())
            done.set(*v->error());
        else
            done.set(v->value());
    };
    // Listening starts before the read, so a gallery that finishes loading later is caught by the
    // listener and one that is already loaded settles through the read. The subscription is a
    // local of the coroutine and so lasts for the whole wait.
    ProviderSubscription sub = container->listen<AsyncValue<ChatMediaBundle>>(provider, settle);
    settle(container->read(provider));
    Result<ChatMediaBundle> result = co_await done.wait();
    co_return result;
}

} // namespace

MediaWindowController::MediaWindowController(Ref ref, Host host, InsertMessage insert, std::optional<Sources> sources)
    : m_ref(std::move(ref)), m_host(std::move(host)), m_insert(std::move(insert))
{
    m_sources = sources ? *sources : providerSources();
}

MediaWindowController::Sources MediaWindowController::providerSources()
{
    Sources s;
    Ref ref = m_ref;
    // The lambdas capture a copy of the Ref and not the controller, so a gallery still loading
    // does not depend on `this`.
    s.gallery = [ref](QString groupId) -> QCoro::Task<Result<QList<ChatMediaItem>>> {
        ProviderContainer *container = ref.container();
        if (!container)
            co_return Error::cancelled();
        const Result<ChatMediaBundle> gallery = co_await awaitGallery(container, groupId);
        if (!gallery.ok())
            co_return gallery.error();
        co_return gallery.value().media;
    };
    // Reads what the chat list holds now and does not wait for it. While it has no data the result
    // is empty, so a payload built then has no forward targets.
    s.chats = [ref]() mutable {
        const std::shared_ptr<AsyncValue<QList<GroupWithPreview>>> groups = ref.read(chatGroupsProvider);
        if (!groups || !groups->hasValue())
            return QList<GroupWithPreview>();
        return groups->value();
    };
    return s;
}

MediaWindowController::~MediaWindowController() = default;

MediaWindowController::Host MediaWindowController::defaultHost()
{
    Host h;
    h.createHidden = []() -> QCoro::Task<Result<qint64>> {
        // The app's window dispatch starts the media window application, hidden, for these arguments.
        co_return WindowRegistry::instance().createWindow(mediaWindowArguments());
    };
    // The media window shows itself when its "open" arrives.
    h.show = [](qint64) {};
    return h;
}

// The client is looked up at each insert, so a missing one turns into an error result for that
// message and does not prevent the controller from being built.
MediaWindowController::InsertMessage MediaWindowController::backendInsert()
{
    return [](QJsonObject row) -> QCoro::Task<Result<void>> {
        const QPointer<supabase::SupabaseClient> c = supabase::supabaseClient();
        if (!c)
            co_return Error::other(QStringLiteral("máy chủ chưa được khởi tạo"));
        supabase::PostgrestQuery q = c->from(QStringLiteral("messages"));
        q.insert(row);
        const Result<supabase::PostgrestResponse> r = co_await q.execute();
        if (!r.ok())
            co_return r.error();
        co_return Result<void>{};
    };
}

// Until this has run, "ready" and "forward" have no handler here. A call that arrives after the
// controller is gone still gets an empty reply.
void MediaWindowController::attach()
{
    m_channel = std::make_unique<WindowChannel>(WindowRegistry::kMainWindowId, mediaWindowChannelName());
    QPointer self(this);
    m_channel->setMethodHandler([self](const WindowCall &call, WindowReply reply) {
        if (self)
            self->handle(call, reply);
        else
            reply.send();
    });
}

// Dropping the channel also stops a send() in progress: its next round finds m_channel null and
// returns cancelled.
void MediaWindowController::dispose()
{
    m_channel.reset();
}

// The call and the reply are taken by value because the coroutine still uses them after it has
// suspended, when the handler's own arguments are gone.
QCoro::Task<> MediaWindowController::handle(WindowCall call, WindowReply reply)
{
    QPointer self(this);
    if (call.method == u"ready") {
        // "ready" is answered before the payload goes out, so the media window's call does not
        // wait for the "open" it leads to.
        reply.send();
        // After a mere warm-up there is no payload to resend. "ready" may also come before the
        // creation has reported its id; the attempts in send() then make the delivery.
        if (!m_last || !m_window || !m_channel)
            co_return;
        const QString text = m_last->encode();
        (void)co_await m_channel->invokeMethod(*m_window, QStringLiteral("open"), text);
        co_return;
    }
    if (call.method == u"forward") {
        std::optional<QString> text;
        if (call.arguments.isString())
            text = call.arguments.toString();
        // The reply is held back until the insert is over, so a successful answer tells the media
        // window that the row was written. Arguments that are not a string arrive here as nullopt
        // and fail in forward().
        const Result<void> done = co_await forward(text);
        if (done.ok())
            reply.send();
        else
            reply.fail(done.error().message);
        co_return;
    }
    reply.send();
}

// Returns the known id, joins a creation in progress or starts one. If the warm-up is still
// creating the window when the user opens an image, both calls wait for the same result and one
// window is made.
QCoro::Task<Result<qint64>> MediaWindowController::ensureWindow()
{
    QPointer self(this);
    if (m_window)
        co_return *m_window;
    PendingResult<Result<qint64>> pending = m_pending.value_or(PendingResult<Result<qint64>>());
    if (!m_pending) {
        // The slot is filled before the creation starts, so a call made meanwhile finds it taken.
        // The coroutine below gets its values as parameters, which are copied into its frame;
        // captures would die with the temporary lambda at the first suspension.
        m_pending = pending;
        // Concurrent callers share this one creation; a failed one is tried again by the next caller.
        [](QPointer<MediaWindowController> self, PendingResult<Result<qint64>> pending) -> QCoro::Task<> {
            Result<qint64> created = co_await self->m_host.createHidden();
            if (self) {
                if (created.ok())
                    self->m_window = created.value();
                // The id is stored and the slot emptied before the waiters are woken, so a waiter
                // that calls ensureWindow() again sees the finished state.
                self->m_pending.reset();
            }
            pending.set(created);
        }(self, pending);
    }
    // Waits on the local copy, since m_pending is already empty if the creation finished at once.
    Result<qint64> window = co_await pending.wait();
    co_return window;
}

// An error means that the window could not be created or the controller went away. Success does
// not prove delivery, because running out of attempts also ends in success.
QCoro::Task<Result<void>> MediaWindowController::send(MediaWindowPayload payload)
{
    QPointer self(this);
    // Stored before the first wait, so that a "ready" arriving between the attempts can already
    // deliver this payload. The window may then get it twice, and the second simply replaces the
    // first.
    m_last = payload;
    const Result<qint64> window = co_await ensureWindow();
    if (!window.ok())
        co_return window.error();
    if (!self)
        co_return Error::cancelled();
    m_host.show(window.value());
    const QString text = payload.encode();
    // A failed call is repeated after a pause, since the new window may not have its handler yet.
    // If all five fail, the pauses after attempts 1 to 4 add up to 800 ms, and the fifth has none.
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        // Checked in each round, because the controller can be destroyed or disposed during the
        // call or the pause before it.
        if (!self || !m_channel)
            co_return Error::cancelled();
        const Result<QJsonValue> answer = co_await m_channel->invokeMethod(window.value(), QStringLiteral("open"), text);
        if (answer.ok())
            co_return Result<void>{};
        if (attempt < kOpenAttempts)
            co_await sleepFor(kOpenRetryMs);
    }
    co_return Result<void>{}; // given up silently; "ready" may still deliver the last payload
}

// An empty `excludedGroupId` excludes nothing, which openForItems() relies on; openForGroup()
// passes the chat being viewed. The list's order is kept.
QList<MediaWindowForwardTarget> MediaWindowController::forwardTargets(const QList<GroupWithPreview> &groups,
                                                                      const QString &excludedGroupId)
{
    QList<MediaWindowForwardTarget> out;
    for (const GroupWithPreview &g : groups) {
        if (!excludedGroupId.isEmpty() && g.group().id() == excludedGroupId)
            continue;
        out.append(MediaWindowForwardTarget{g.group().id(), g.displayName(), g.displayAvatar()});
    }
    return out;
}

QList<MediaWindowItem> MediaWindowController::itemsFromGallery(const QList<ChatMediaItem> &media)
{
    QList<MediaWindowItem> items;
    items.reserve(media.size());
    // Walks the gallery backwards to turn newest first into oldest first: c, b, a becomes a, b, c.
    for (auto it = media.crbegin(); it != media.crend(); ++it) {
        items.append(mediaWindowFallbackItem(it->createdAt, it->metadata, it->id, it->avatarUrl, it->displayName,
                                             it->isVideo() ? QStringLiteral("video") : QStringLiteral("image")));
    }
    return items;
}

QCoro::Task<Result<QList<MediaWindowItem>>> MediaWindowController::buildItems(QString groupId)
{
    const Result<QList<ChatMediaItem>> gallery = co_await m_sources.gallery(groupId);
    if (!gallery.ok())
        co_return gallery.error();
    co_return itemsFromGallery(gallery.value());
}

// The fallback stands in for a tapped message that the loaded gallery does not contain. With
// neither gallery items nor a usable fallback the call succeeds without opening anything.
QCoro::Task<Result<void>> MediaWindowController::openForGroup(std::optional<MediaWindowItem> fallback, QString groupId,
                                                              QString firstId)
{
    QPointer self(this);
    const Result<QList<MediaWindowItem>> built = co_await buildItems(groupId);
    if (!built.ok())
        co_return built.error();
    if (!self)
        co_return Error::cancelled();
    QList<MediaWindowItem> items = built.value();
    // Gives -1 for an id that is not in the list, which is what decides whether the fallback is
    // needed.
    const auto indexOf = [&firstId](const QList<MediaWindowItem> &list) {
        const auto it = std::find_if(list.cbegin(), list.cend(), [&firstId](const MediaWindowItem &i) { return i.id == firstId; });
        return it == list.cend() ? -1 : int(it - list.cbegin());
    };
    int index = indexOf(items);
    // The fallback is added just when it is the item asked for. With a at 10:00 and c at 10:02 in
    // the gallery, a fallback b of 10:01 is appended as a, c, b, sorted to a, b, c, and the index
    // becomes 1.
    if (index < 0 && fallback && fallback->id == firstId) {
        items.append(*fallback);
        // The stable sort leaves items of equal time in their order, so the fallback follows
        // gallery items that share its time.
        std::stable_sort(items.begin(), items.end(), [](const MediaWindowItem &a, const MediaWindowItem &b) {
            return a.createdAtDate() < b.createdAtDate();
        });
        index = indexOf(items);
    }
    if (items.isEmpty())
        co_return Result<void>{};
    const QList<GroupWithPreview> groups = m_sources.chats();
    MediaWindowPayload payload;
    // This title remains when the chat is not in the list, for instance because the list has no
    // data yet.
    payload.title = QStringLiteral("Phương tiện");
    for (const GroupWithPreview &g : groups) {
        if (g.group().id() == groupId) {
            payload.title = g.displayName();
            break;
        }
    }
    payload.groupId = groupId;
    // An id found nowhere leaves -1, which becomes 0: the window then starts at the oldest item.
    payload.initialIndex = qMax(index, 0);
    payload.items = items;
    payload.forwardTargets = forwardTargets(groups, groupId);
    Result<void> sent = co_await send(payload);
    co_return sent;
}

// The items keep the caller's order, and the first one with a matching id is the start. No chat is
// excluded from the forward targets, as the items belong to no particular chat here.
QCoro::Task<Result<void>> MediaWindowController::openForItems(QList<MediaWindowItem> items, QString firstId,
                                                              QString title)
{
    if (items.isEmpty())
        co_return Result<void>{};
    MediaWindowPayload payload;
    payload.title = title;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).id == firstId) {
            payload.initialIndex = i;
            break;
        }
    }
    payload.items = items;
    payload.forwardTargets = forwardTargets(m_sources.chats(), QString());
    Result<void> sent = co_await send(payload);
    co_return sent;
}

// Each check returns before the insert, so a missing text, a signed-out user or an unreadable
// request writes nothing. The sender is the user signed in here and is not read from the request.
QCoro::Task<Result<void>> MediaWindowController::forward(std::optional<QString> requestText)
{
    if (!requestText)
        co_return Error::other(QStringLiteral("thiếu yêu cầu chuyển tiếp"));
    const std::shared_ptr<QString> userId = m_ref.read(currentUserIdProvider);
    if (!userId || userId->isEmpty())
        co_return Error::other(QStringLiteral("chưa đăng nhập"));
    const std::optional<MediaForwardRequest> request = MediaForwardRequest::decode(*requestText);
    if (!request)
        co_return Error::other(QStringLiteral("yêu cầu chuyển tiếp không đọc được"));
    QJsonObject row;
    row.insert(QStringLiteral("group_id"), request->targetGroupId);
    row.insert(QStringLiteral("sender_id"), *userId);
    row.insert(QStringLiteral("content"), request->content);
    row.insert(QStringLiteral("content_type"), request->contentType);
    row.insert(QStringLiteral("metadata"), request->metadata);
    Result<void> inserted = co_await m_insert(row);
    co_return inserted;
}

const Provider<MediaWindowController> mediaWindowControllerProvider{
    QStringLiteral("mediaWindowControllerProvider"),
    [](Ref &ref) {
        auto controller = std::make_shared<MediaWindowController>(ref);
        controller->attach();
        std::weak_ptr<MediaWindowController> weak = controller;
        // The callback holds a weak pointer, so it does not keep the controller alive by itself.
        ref.onDispose([weak] {
            if (auto c = weak.lock())
                c->dispose();
        });
        return controller;
    },
    ProviderLifetime::KeepAlive};

// itemsFromGallery() builds its items here too, so a fallback merged into a gallery has the same
// form as its neighbours.
MediaWindowItem mediaWindowFallbackItem(const QDateTime &createdAt, const FileMetadata &metadata, const QString &id,
                                        const std::optional<QString> &senderAvatarUrl, const QString &senderName,
                                        const QString &type)
{
    MediaWindowItem item;
    item.id = id;
    item.type = type;
    item.url = metadata.url();
    item.fileName = metadata.fileName();
    item.fileSize = metadata.fileSize();
    item.mimeType = metadata.mimeType();
    item.width = metadata.width();
    item.height = metadata.height();
    item.metadata = metadata.toJson();
    item.senderName = senderName;
    item.senderAvatarUrl = senderAvatarUrl;
    item.createdAt = isoText(createdAt);
    return item;
}

QCoro::Task<Result<void>> openChatMediaWindow(ProviderContainer &container, std::optional<MediaWindowItem> fallback,
                                              QString groupId, QString firstId)
{
    // The shared pointer lives in the coroutine's frame and keeps the controller alive until the
    // open is over. The container is used before the first wait and not after it.
    const std::shared_ptr<MediaWindowController> c = container.read(mediaWindowControllerProvider);
    Result<void> r = co_await c->openForGroup(std::move(fallback), std::move(groupId), std::move(firstId));
    co_return r;
}

QCoro::Task<Result<void>> openMediaWindowForItems(ProviderContainer &container, QList<MediaWindowItem> items,
                                                  QString firstId, QString title)
{
    const std::shared_ptr<MediaWindowController> c = container.read(mediaWindowControllerProvider);
    Result<void> r = co_await c->openForItems(std::move(items), std::move(firstId), std::move(title));
    co_return r;
}

void warmUpMediaWindow(ProviderContainer &container)
{
    const std::shared_ptr<MediaWindowController> c = container.read(mediaWindowControllerProvider);
    // The result is dropped on purpose: after a failed creation m_window stays empty, and the next
    // open tries again.
    c->ensureWindow();
}

} // namespace kv

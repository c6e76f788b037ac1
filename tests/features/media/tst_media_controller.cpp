// The main window's controller against a fake media window on the real window channels, a fake clock,
// a fake gallery and chat list, and a fake insert.
#include "features/media/window/media_window_controller.h"
#include "providers/current_user.h"

#include "../../core/media/media_test_util.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// What the controller's surroundings answer and what they recorded. init() makes a new one for
// each row, and a test changes the fields before or between calls.
struct Fakes
{
    int creations = 0;
    // Used while createAtOnce is false: creation stays pending until the test sets the id, which
    // leaves room for a second caller.
    PendingResult<Result<qint64>> creation;
    bool createAtOnce = true;
    QList<ChatMediaItem> gallery;
    QList<GroupWithPreview> chats;
    QList<QJsonObject> inserted;
    bool insertFails = false;
};
// The provider below is a global constant whose lambdas capture nothing, so they reach the current
// test's state through this pointer.
Fakes *g_fakes = nullptr;

// The fixed id "u1" is what a forwarded row must carry as sender_id.
class FakeUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return u"u1"_s; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

// Wires the real controller to the fakes. KeepAlive makes repeated reads from one container return
// the same controller, and init() gets a new one by making a new container.
const Provider<MediaWindowController> testControllerProvider{u"testMediaWindowController"_s, [](Ref &ref) {
    MediaWindowController::Host host;
    host.createHidden = []() -> QCoro::Task<Result<qint64>> {
        // Counted before any waiting, so a second creation would show up even while the first is
        // pending.
        ++g_fakes->creations;
        if (g_fakes->createAtOnce)
            co_return WindowRegistry::instance().createWindow(mediaWindowArguments());
        Result<qint64> r = co_await g_fakes->creation.wait();
        co_return r;
    };
    host.show = [](qint64) {};
    MediaWindowController::Sources sources;
    sources.gallery = [](QString) -> QCoro::Task<Result<QList<ChatMediaItem>>> { co_return g_fakes->gallery; };
    sources.chats = [] { return g_fakes->chats; };
    auto insert = [](QJsonObject row) -> QCoro::Task<Result<void>> {
        // Gives up one turn of the event loop, so the insert ends later than the call, as a
        // request would. An answer sent without waiting for it would then be wrong in the refused
        // case.
        co_await nextEventLoopTurn();
        if (g_fakes->insertFails)
            co_return Error::other(u"permission denied"_s);
        g_fakes->inserted.append(row);
        co_return Result<void>{};
    };
    auto c = std::make_shared<MediaWindowController>(ref, host, insert, sources);
    // Attached before it is handed out, so that "ready" and "forward" from the window find it
    // listening.
    c->attach();
    return c;
}, ProviderLifetime::KeepAlive};

// The MIME type is image/png for each item, even for a video: the content type is what makes an
// item a video in the payload.
ChatMediaItem media(const QString &id, const QString &type, const QDateTime &at)
{
    ChatMediaItem m;
    m.id = id;
    m.contentType = type;
    m.metadata = FileMetadata(id + u".bin"_s, 10, u"image/png"_s, u"https://cdn.example/"_s + id);
    m.createdAt = at;
    return m;
}

// Goes through Group::fromJson, so the values must form a valid group. Without a peer, a "dm"
// stands for a private chat whose other member is unknown.
GroupWithPreview chat(const QString &id, const QString &type, const QString &name, const QJsonObject &peer = {})
{
    const std::optional<Group> g = Group::fromJson(QJsonObject{{u"id"_s, id}, {u"name"_s, name}, {u"type"_s, type}});
    return GroupWithPreview::fromLoad(*g, {}, GroupMemberSettings{id}, peer, false);
}

// The media window's end of the channel: refuses the first `failures` opens.
struct FakeMediaWindow
{
    explicit FakeMediaWindow(qint64 id) : channel(id, mediaWindowChannelName())
    {
        channel.setMethodHandler([this](const WindowCall &call, WindowReply reply) {
            if (call.method == u"open") {
                // Noted before the refusal, so attemptsAtMs counts each try while `opened` holds
                // just the accepted payloads.
                attemptsAtMs.append(kv::clock().nowMs());
                if (failures > 0) {
                    --failures;
                    reply.fail(u"not ready"_s);
                    return;
                }
                opened.append(*MediaWindowPayload::decode(call.arguments.toString()));
            }
            // Methods other than "open" are answered with success and not recorded.
            reply.send();
        });
    }
    WindowChannel channel;
    int failures = 0;
    QList<qint64> attemptsAtMs;
    QList<MediaWindowPayload> opened;
};

const QDateTime kNow(QDate(2025, 3, 5), QTime(8, 0), Qt::LocalTime);

} // namespace

// Drives one controller per row through the real registry and channels. A test usually fills the
// fakes, calls windowOf() to create the window and put a FakeMediaWindow on its id, then opens
// something and reads what that window received.
class TestMediaController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setCurrentUserSource([](Ref &) { return std::make_shared<FakeUser>(); });
    }

    // The clock and the fakes are in place before the container, because the controller it creates
    // uses both.
    void init()
    {
        m_clock = std::make_unique<FakeClock>(kNow);
        setClock(m_clock.get());
        m_fakes = std::make_unique<Fakes>();
        g_fakes = m_fakes.get();
        m_container = std::make_unique<ProviderContainer>();
    }
    // The window and the controller go first and the clock last, so that nothing still waiting on
    // the fake clock outlives its installation.
    void cleanup()
    {
        m_window.reset();
        m_container.reset();
        setClock(nullptr);
    }

    void concurrentOpensShareOneCreation()
    {
        m_fakes->createAtOnce = false;
        auto c = controller();
        test::Running<Result<qint64>> a(c->ensureWindow());
        test::Running<Result<qint64>> b(c->ensureWindow());
        // Both calls are waiting on the same pending creation; the second has joined the first.
        QCOMPARE(m_fakes->creations, 1);
        const qint64 id = WindowRegistry::instance().createWindow(mediaWindowArguments());
        m_fakes->creation.set(id);
        // No waiting is needed: setting the id resumes both callers at once.
        QVERIFY(a.done() && b.done());
        QCOMPARE(a.value().value(), id);
        QCOMPARE(b.value().value(), id);
        // Answered from the known id, so the count of creations stays at 1.
        test::Running<Result<qint64>> later(c->ensureWindow());
        QCOMPARE(later.value().value(), id);
        QCOMPARE(m_fakes->creations, 1);
    }

    // With 4 failures, tries one to four are refused and the fifth is delivered. With 9, the
    // controller stops after five tries and nothing is delivered.
    void openIsTriedFiveTimes200msApart_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("delivered");
        QTest::newRow("second attempt works") << 1 << 2 << 1;
        QTest::newRow("fifth attempt works") << 4 << 5 << 1;
        QTest::newRow("all fail") << 9 << 5 << 0;
    }
    void openIsTriedFiveTimes200msApart()
    {
        QFETCH(int, failures);
        QFETCH(int, attempts);
        QFETCH(int, delivered);
        auto c = controller();
        m_fakes->gallery = {media(u"m1"_s, u"image"_s, kNow)};
        // Comes before `failures` is set, because windowOf() creates m_window.
        const qint64 id = windowOf(c);
        m_window->failures = failures;
        test::Running<Result<void>> open(c->openForGroup(std::nullopt, u"g1"_s, u"m1"_s));
        // Ten rounds are more than the five tries need, so the loop ends by itself if the open
        // never finishes.
        for (int i = 0; i < 10 && !open.done(); ++i) {
            test::spin(5);
            // The next try is set on the clock once the last one has failed: on a loaded machine that takes
            // longer than the spin, and a step of the clock before it would stretch the gap.
            QVERIFY(QTest::qWaitFor([&] { return open.done() || m_clock->pendingCount() > 0; }, 5000));
            // Moves by one retry interval at a time, so the gaps recorded by the fake window are
            // exactly 200 ms.
            m_clock->advance(MediaWindowController::kOpenRetryMs);
        }
        QVERIFY(open.done());
        // The result is ok in the "all fail" row too: an open that was not delivered is not
        // reported as an error.
        QVERIFY(open.value().ok());
        QCOMPARE(m_window->attemptsAtMs.size(), attempts);
        for (int i = 1; i < attempts; ++i)
            QCOMPARE(m_window->attemptsAtMs.at(i) - m_window->attemptsAtMs.at(i - 1), 200);
        QCOMPARE(m_window->opened.size(), delivered);
        Q_UNUSED(id);

        // "ready" resends the last payload once, without retries.
        m_window->failures = 0;
        m_window->opened.clear();
        ready();
        // The payload is kept even when each try was refused, so in that row "ready" is what first
        // brings it to the window.
        QCOMPARE(m_window->opened.size(), 1);
        QCOMPARE(m_window->opened.first().items.first().id, u"m1"_s);
    }

    void readyWithoutPayloadSendsNothing()
    {
        auto c = controller();
        windowOf(c);
        ready();
        // Refused tries would be listed too, so an empty list means that nothing was sent.
        QVERIFY(m_window->attemptsAtMs.isEmpty());
    }

    // The payload runs from oldest to newest: a (4 days old), b (2 days), c (now). A fallback 3
    // days old falls between a and b, which gives index 1. In the last row the fallback's id "x"
    // is not the requested "old", so it is left out, and the index falls back to 0 because "old"
    // is not found.
    void groupPayloadOrderFallbackTitleAndTargets_data()
    {
        QTest::addColumn<QString>("fallbackId");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("index");
        QTest::newRow("item in the gallery") << QString() << u"b"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 1;
        QTest::newRow("older fallback placed by time") << u"old"_s << u"old"_s
                                                       << QStringList{u"a"_s, u"old"_s, u"b"_s, u"c"_s} << 1;
        QTest::newRow("fallback of another id") << u"x"_s << u"old"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 0;
    }
    void groupPayloadOrderFallbackTitleAndTargets()
    {
        QFETCH(QString, fallbackId);
        QFETCH(QString, firstId);
        QFETCH(QStringList, ids);
        QFETCH(int, index);
        auto c = controller();
        // The gallery is newest first.
        m_fakes->gallery = {media(u"c"_s, u"video"_s, kNow), media(u"b"_s, u"image"_s, kNow.addDays(-2)),
                            media(u"a"_s, u"image"_s, kNow.addDays(-4))};
        // g1 is the chat being viewed: it gives the title and is left out of the targets, so two
        // of the three chats remain.
        m_fakes->chats = {chat(u"g1"_s, u"normal"_s, u"Nhóm dự án"_s), chat(u"d1"_s, u"dm"_s, u"x"_s),
                          chat(u"g2"_s, u"normal"_s, u"Kế toán"_s)};
        windowOf(c);
        std::optional<MediaWindowItem> fallback;
        if (!fallbackId.isEmpty())
            fallback = mediaWindowFallbackItem(kNow.addDays(-3), FileMetadata(u"o.png"_s, 1, u"image/png"_s, u"https://o"_s),
                                               fallbackId, std::nullopt, u"An"_s, u"image"_s);
        test::Running<Result<void>> open(c->openForGroup(fallback, u"g1"_s, firstId));
        QVERIFY(open.wait(2000));
        QCOMPARE(m_window->opened.size(), 1);
        const MediaWindowPayload &p = m_window->opened.first();
        QStringList got;
        for (const MediaWindowItem &i : p.items)
            got << i.id;
        QCOMPARE(got, ids);
        QCOMPARE(p.initialIndex, index);
        QCOMPARE(p.title, u"Nhóm dự án"_s);
        QCOMPARE(p.groupId, u"g1"_s);
        QVERIFY(p.items.last().isVideo());
        QCOMPARE(p.forwardTargets.size(), 2);
        QCOMPARE(p.forwardTargets.at(0).name, u"Tin nhắn riêng"_s); // a dm whose peer is unknown
        QCOMPARE(p.forwardTargets.at(1).groupId, u"g2"_s);
    }

    // With an empty gallery and no fallback there is nothing to show, so the open ends before a
    // window is created and no payload is kept for a later "ready".
    void noMediaNoWindow()
    {
        auto c = controller();
        test::Running<Result<void>> open(c->openForGroup(std::nullopt, u"g1"_s, u"m1"_s));
        QVERIFY(open.wait(2000));
        QCOMPARE(m_fakes->creations, 0);
        QVERIFY(!c->lastPayload());
    }

    void unknownChatAndItemsPayload()
    {
        auto c = controller();
        m_fakes->gallery = {media(u"m1"_s, u"image"_s, kNow)};
        m_fakes->chats = {chat(u"g1"_s, u"normal"_s, u"A"_s), chat(u"g2"_s, u"normal"_s, u"B"_s)};
        windowOf(c);
        // This id is not in the chat list, so the title is the general one and there is no chat to
        // leave out of the targets.
        test::Running<Result<void>> open(c->openForGroup(std::nullopt, u"bot-channel"_s, u"m1"_s));
        QVERIFY(open.wait(2000));
        QCOMPARE(m_window->opened.last().title, u"Phương tiện"_s);
        QCOMPARE(m_window->opened.last().forwardTargets.size(), 2);

        const QList<MediaWindowItem> items = {mediaWindowFallbackItem(kNow, FileMetadata(), u"t1"_s, {}, {}, u"image"_s),
                                              mediaWindowFallbackItem(kNow, FileMetadata(), u"t2"_s, {}, {}, u"image"_s)};
        // openForItems has no chat behind it: the group id is empty and the title is the one
        // passed in. The unknown id "nope" selects the first item.
        test::Running<Result<void>> forItems(c->openForItems(items, u"nope"_s, u"Tệp đính kèm"_s));
        QVERIFY(forItems.wait(2000));
        const MediaWindowPayload &p = m_window->opened.last();
        QCOMPARE(p.groupId, QString());
        QCOMPARE(p.initialIndex, 0);
        QCOMPARE(p.title, u"Tệp đính kèm"_s);
        QCOMPARE(p.forwardTargets.size(), 2); // every chat

        test::Running<Result<void>> none(c->openForItems({}, u"t1"_s, u"x"_s));
        // Still the two payloads from above: an empty item list sends nothing.
        QCOMPARE(m_window->opened.size(), 2);
    }

    // The content type is left empty in the rows that are refused, since no row is written to
    // compare it with.
    void forwardWritesTheRowAndAnswersItsOutcome_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("insertFails");
        QTest::addColumn<bool>("answeredOk");
        QTest::addColumn<QString>("contentType");
        QTest::newRow("video") << uR"({"targetGroupId":"g2","content":"a.mp4","contentType":"video","metadata":{"url":"u"}})"_s
                               << false << true << u"video"_s;
        // A request without a content type is written as an image, and metadata that is not an
        // object still ends as an object in the row.
        QTest::newRow("no content type") << uR"({"targetGroupId":"g2","metadata":"x"})"_s << false << true << u"image"_s;
        QTest::newRow("insert refused") << uR"({"targetGroupId":"g2"})"_s << true << false << QString();
        // Without a target the request is refused before the insert, which would have succeeded
        // here.
        QTest::newRow("no target") << uR"({"content":"a"})"_s << false << false << QString();
        QTest::newRow("not json") << u"nope"_s << false << false << QString();
    }
    void forwardWritesTheRowAndAnswersItsOutcome()
    {
        QFETCH(QString, request);
        QFETCH(bool, insertFails);
        QFETCH(bool, answeredOk);
        QFETCH(QString, contentType);
        auto c = controller();
        windowOf(c);
        m_fakes->insertFails = insertFails;
        test::Running<Result<QJsonValue>> call(
            m_window->channel.invokeMethod(WindowRegistry::kMainWindowId, u"forward"_s, request));
        QVERIFY(call.wait(2000));
        QCOMPARE(call.value().ok(), answeredOk);
        QCOMPARE(m_fakes->inserted.size(), answeredOk ? 1 : 0);
        if (!answeredOk)
            return;
        const QJsonObject row = m_fakes->inserted.first();
        // QJsonObject returns its keys sorted, hence this order. The exact list also shows that
        // "content" is written when the request has none.
        QCOMPARE(row.keys(), (QStringList{u"content"_s, u"content_type"_s, u"group_id"_s, u"metadata"_s, u"sender_id"_s}));
        QCOMPARE(row.value(u"sender_id"_s).toString(), u"u1"_s);
        QCOMPARE(row.value(u"content_type"_s).toString(), contentType);
        QVERIFY(row.value(u"metadata"_s).isObject());
    }

private:
    std::shared_ptr<MediaWindowController> controller() { return m_container->read(testControllerProvider); }

    // Reads the id without waiting, which works because creation finishes at once by default;
    // createAtOnce must therefore still be true. The fake window joins the channel after the id is
    // known.
    qint64 windowOf(const std::shared_ptr<MediaWindowController> &c)
    {
        test::Running<Result<qint64>> w(c->ensureWindow());
        const qint64 id = w.value().value();
        m_window = std::make_unique<FakeMediaWindow>(id);
        return id;
    }

    void ready()
    {
        test::Running<Result<QJsonValue>> call(m_window->channel.invokeMethod(WindowRegistry::kMainWindowId, u"ready"_s));
        QVERIFY(call.wait(2000));
        // The resent payload may arrive after "ready" itself was answered, so the event loop gets
        // a little more time.
        test::spin(20);
    }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Fakes> m_fakes;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<FakeMediaWindow> m_window;
};

QTEST_GUILESS_MAIN(TestMediaController)
#include "tst_media_controller.moc"

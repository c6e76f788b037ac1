// The chat data layer across a dead link, with real parts: the signed-in client reaches the local backend
// through a loopback proxy that goes silent for a minute (connections kept open, nothing forwarded) while
// a colleague posts three messages straight to the backend. Once the link is back, noticed by the
// heartbeat or told by the network, the group list, the unread badge and an open chat hold the three
// messages once and in order, and a later live message counts once. Catch-ups that keep failing after
// the channels come back (member read states, chat tags) are tried again until they get through.
#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/group_read_states.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/tags/chat_tags_notifier.h"
#include "devbackend_process.h"
#include "group_list_fixture.h"
#include "loopback_proxy.h"
#include "seed_ids.h"
#include "test_env.h"

#include "services/backend/link_watch.h"
#include "services/backend/realtime_guard.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

namespace tst_link_loss {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTech = u"b0000000-0000-4000-8000-000000000001"_s; // an and cuong are members
const QString kDm = u"b0000000-0000-4000-8000-000000000003"_s;   // an and binh
const QString kImportantTag = u"e1000000-0000-4000-8000-000000000001"_s; // an's "Quan trọng"

// Oldest first.
QStringList chronological(const MessagesNotifier &n)
{
    QStringList out;
    for (const Message &m : n.messages())
        out.prepend(m.id());
    return out;
}

} // namespace

class TestLinkLoss : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    GroupListFixture m_fx;
    std::vector<ProviderSubscription> m_keep;

    // Posts as cuong straight to the backend, past the proxy; the stored row's id.
    QString post(const QString &content)
    {
        const QJsonObject row{{u"group_id"_s, kTech}, {u"sender_id"_s, seed::kCuongId}, {u"content"_s, content}};
        QByteArray body;
        const QString token = m_backend.signIn(u"cuong.le"_s, u"kestrovane-demo"_s);
        const int status = m_backend.request("POST", u"/rest/v1/messages"_s, QJsonDocument(row).toJson(),
                                             {{"Authorization", "Bearer " + token.toUtf8()}, {"Prefer", "return=representation"}},
                                             &body);
        return status == 201 ? QJsonDocument::fromJson(body).array().first().toObject().value(u"id"_s).toString() : QString();
    }

    // Lets the fake clock follow real time until `done`, for at most `ms`: what happens within that time
    // on a real clock happens here, and nothing that waits longer (a time-out, a retry) can help.
    bool inRealTime(const std::function<bool()> &done, qint64 ms)
    {
        QElapsedTimer real;
        real.start();
        qint64 followed = 0;
        while (!done() && real.elapsed() < ms) {
            QTest::qWait(5);
            const qint64 now = std::min(real.elapsed(), ms);
            m_fx.clock.advance(now - followed);
            followed = now;
        }
        return done();
    }

    qint64 chatBadge() { return *m_fx.container->read(chatUnreadCountProvider); }

    MessagesNotifier *openChat(const QString &groupId)
    {
        m_keep.push_back(m_fx.container->listen(messagesProvider(groupId), {}));
        MessagesNotifier *n = m_fx.container->read(messagesProvider(groupId)).get();
        const bool ready = QTest::qWaitFor([&] { return !n->isLoading() && m_fx.joined(u"messages:"_s + groupId); }, 15000);
        return ready ? n : nullptr;
    }

    // The backend drops every realtime socket; the fake clock runs (the failures meanwhile are the
    // test's) until the channels named are joined again.
    bool dropAndRejoin(const QStringList &channels, const std::function<void()> &meanwhile)
    {
        if (m_backend.request("POST", u"/__test/realtime/drop"_s) / 100 != 2)
            return false;
        if (!QTest::qWaitFor([&] { return !m_fx.joined(channels.first()); }, 5000))
            return false;
        meanwhile();
        const auto allJoined = [&] {
            return std::all_of(channels.cbegin(), channels.cend(), [&](const QString &c) { return m_fx.joined(c); });
        };
        QDeadlineTimer deadline(20000);
        while (!allJoined() && !deadline.hasExpired())
            m_fx.advance(500, 500);
        return allJoined();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    void init()
    {
        QVERIFY(m_backend.resetData());
        AllGroupsNotifier::setRejoinDelayForTesting([] { return 0; });
        RealtimeGuard::setJitterForTesting([] { return 0; });
    }

    void cleanup()
    {
        m_keep.clear();
        RealtimeGuard::setJitterForTesting(nullptr);
        m_fx.tearDown();
    }

    void missedMessagesArriveOnceTheLinkIsBack_data()
    {
        QTest::addColumn<bool>("toldByTheNetwork");
        QTest::newRow("heartbeat finds it") << false;
        QTest::newRow("network back") << true;
    }

    void missedMessagesArriveOnceTheLinkIsBack()
    {
        QFETCH(bool, toldByTheNetwork);
        LoopbackProxy proxy(quint16(m_backend.port()));
        QVERIFY(proxy.listen());
        QVERIFY(m_fx.start(proxy.url(), m_backend.anonKey(), u"an.nguyen"_s));
        LinkWatch watch(QDBusConnection(u"no bus"_s), false);
        connect(&watch, &LinkWatch::linkChanged, m_fx.me.client.get(), &supabase::SupabaseClient::reconnectNow);
        watch.reachabilityChanged(QNetworkInformation::Reachability::Online);
        m_keep.push_back(m_fx.container->listen(chatUnreadCountProvider, {}));
        QVERIFY(m_fx.waitReady());
        MessagesNotifier *chat = openChat(kTech);
        QVERIFY(chat);
        const qint64 unread = m_fx.entry(kTech)->unreadCount();
        const qint64 badge = chatBadge();
        const QStringList shown = chronological(*chat);

        proxy.blackhole();
        if (toldByTheNetwork)
            watch.reachabilityChanged(QNetworkInformation::Reachability::Disconnected);
        QStringList missed;
        for (int i = 1; i <= 3; ++i)
            missed << post(u"Tin lúc mất mạng %1"_s.arg(i));
        QVERIFY(!missed.contains(QString()));
        m_fx.advance(60000); // a minute of dead link: the heartbeat misses, reconnects hang

        proxy.restore();
        if (toldByTheNetwork) {
            watch.reachabilityChanged(QNetworkInformation::Reachability::Online);
        } else { // the client finds out by itself: its reconnect waits run on the clock
            QDeadlineTimer deadline(20000);
            while (!(m_fx.joined(u"groups-preview:"_s) && m_fx.joined(u"messages:"_s + kTech)) && !deadline.hasExpired())
                m_fx.advance(250);
        }
        // Within 5 s the list, the badge and the chat are right.
        QVERIFY(inRealTime([&] { return chatBadge() == badge + 3 && chat->count() == shown.size() + 3; }, 5000));
        QCOMPARE(m_fx.entry(kTech)->lastMessageContent(), std::optional(u"Tin lúc mất mạng 3"_s));
        QCOMPARE(m_fx.entry(kTech)->unreadCount(), unread + 3);
        QCOMPARE(chronological(*chat), shown + missed);
        QVERIFY(proxy.connectionsSinceRestore() >= 2); // a fresh socket and a fresh HTTP connection

        const QString live = post(u"Tin sau khi có mạng"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx.entry(kTech)->unreadCount(), unread + 4, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(chat->count(), shown.size() + 4, 5000);
        m_fx.settle(300);
        QCOMPARE(chatBadge(), badge + 4);
        QCOMPARE(chronological(*chat), shown + missed + QStringList{live});
    }

    // A chat opened while the backend does not answer shows its error, and its messages without a tap
    // on "Thử lại" once the backend answers again: the first page is tried again like a catch-up.
    void aChatThatFailedToLoadLoadsOnceTheBackendAnswers()
    {
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        QVERIFY(m_fx.waitReady());
        const QString pages = u"GET /rest/v1/messages"_s;
        m_fx.me.http->failKeys.insert(pages);
        m_keep.push_back(m_fx.container->listen(messagesProvider(kTech), {}));
        MessagesNotifier *chat = m_fx.container->read(messagesProvider(kTech)).get();
        QTRY_VERIFY(chat->hasError());
        const int before = m_fx.me.http->count(pages);
        m_fx.advance(60000, 500); // a minute of outage: tried again, with growing delays ...
        QVERIFY2(m_fx.me.http->count(pages) - before >= 4, qPrintable(QString::number(m_fx.me.http->count(pages) - before)));
        QVERIFY(chat->hasError());

        m_fx.me.http->failKeys.clear(); // ... and shown once the backend answers
        m_fx.advance(31000, 500);
        QTRY_VERIFY(!chat->hasError() && !chat->isLoading() && chat->count() > 0);
        QCOMPARE(m_fx.container->read(messagesProvider(kTech)).get(), chat); // the same list, not a new one
        const int done = m_fx.me.http->count(pages);
        m_fx.advance(65000, 1000);
        QCOMPARE(m_fx.me.http->count(pages), done); // and nothing more
    }

    // What changed while the channels were down reaches the lists whose catch-up failed for a minute.
    void failedCatchUpsAreTriedAgain_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("read states of an open chat") << u"GET /rest/v1/group_members"_s;
        QTest::newRow("chat tags") << u"GET /rest/v1/chat_tags"_s;
    }

    void failedCatchUpsAreTriedAgain()
    {
        QFETCH(QString, failing);
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        QVERIFY(m_fx.waitReady());
        m_keep.push_back(m_fx.container->listen(groupReadStatesProvider(kDm), {}));
        GroupReadStatesNotifier *reads = m_fx.container->read(groupReadStatesProvider(kDm)).get();
        ChatTagsNotifier *tags = m_fx.container->read(chatTagsProvider).get();
        QTRY_VERIFY(reads->state().hasValue() && !reads->isLoading() && !tags->isLoading());
        const QString tagsChannel = u"chat-tags:"_s + m_fx.me.userId();
        QTRY_VERIFY(m_fx.joined(tagsChannel));

        Device binh;
        QVERIFY(binh.connect(m_backend.baseUrl(), m_backend.anonKey(), u"binh.tran"_s));
        Device otherDevice;
        QVERIFY(otherDevice.connect(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        const auto binhsRead = [&]() -> std::optional<QDateTime> {
            for (const MemberRead &m : reads->state().valueOrNull().value_or(QList<MemberRead>()))
                if (m.userId == binh.userId())
                    return m.lastReadAt;
            return std::nullopt;
        };
        const std::optional<QDateTime> readBefore = binhsRead();
        const auto caughtUp = [&] {
            if (failing.endsWith(u"chat_tags"_s))
                return tags->tagById(kImportantTag)->name() == u"Đổi lúc mất mạng"_s;
            return binhsRead() && (!readBefore || *binhsRead() > *readBefore);
        };

        m_fx.me.http->failKeys.insert(failing);
        QVERIFY(dropAndRejoin({u"groups-preview:"_s, tagsChannel}, [&] {
            // Binh reads the direct chat; an renames a tag on another device.
            QVERIFY(!binh.run(binh.client->rpc(u"mark_group_read"_s, QJsonObject{{u"p_group_id"_s, kDm}})).isUndefined());
            supabase::PostgrestQuery rename = otherDevice.client->from(u"chat_tags"_s);
            rename.update(QJsonObject{{u"name"_s, u"Đổi lúc mất mạng"_s}}).eq(u"id"_s, kImportantTag);
            QVERIFY(!otherDevice.run(rename).isUndefined());
        }));
        const int before = m_fx.me.http->count(failing);
        m_fx.advance(60000, 500); // a minute of failures: the catch-up keeps trying ...
        QVERIFY2(m_fx.me.http->count(failing) - before >= 4, qPrintable(QString::number(m_fx.me.http->count(failing) - before)));
        QVERIFY(!caughtUp());

        m_fx.me.http->failKeys.clear(); // ... and gets through once the backend answers
        m_fx.advance(31000, 500);
        QTRY_VERIFY(caughtUp());
        const int done = m_fx.me.http->count(failing);
        m_fx.advance(65000, 1000);
        QCOMPARE(m_fx.me.http->count(failing), done); // and nothing more
    }
};

} // namespace tst_link_loss

QTEST_GUILESS_MAIN(tst_link_loss::TestLinkLoss)
#include "tst_link_loss.moc"

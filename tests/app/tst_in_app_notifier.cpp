// The in-app notifier: its row decisions (preview, mention, body) as tables, the filter chain driven by
// change rows against the local backend's group list with the notifications reaching a notification
// service on the real session bus, urgent alerts and ended calls, and once end to end: a row inserted
// through the backend's REST reaches the notifier over its realtime channel.

#include "app/app_features.h"
#include "fake_notification_daemon.h"
#include "presence_fixture.h"

#include "app/alerts/alert_payloads.h"
#include "app/notifier/in_app_notifier.h"
#include "features/calls/providers/call_providers.h"
#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "router/router_provider.h"
#include "services/push/desktop_notifications.h"
#include "services/push/push_service.h"
#include "services/sound/alarm_service.h"
#include "test_env.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QtTest>

using namespace kv;
using namespace kv::test;
using notifier::AlertOutcome;
using notifier::MessageOutcome;

namespace {

const QString kBoard = QStringLiteral("00000000-0000-4000-8000-000000000b0a"); // normal, Bình is a member
const QString kDm = QStringLiteral("b0000000-0000-4000-8000-000000000003");    // An and Bình
const QString kTopic = QStringLiteral("b0000000-0000-4000-8000-000000000005");
// Well-formed, but not in An's group list, so a row for it ends as GroupNotListed.
const QString kUnknownGroup = QStringLiteral("b0000000-0000-4000-8000-0000000000ff");
// The zero-width space that closes a mention token: a name runs from '@' to this character, which
// lets it contain blanks.
const QString kZw = QString(QChar(0x200B));

// Builds a row of the messages table as the realtime channel would deliver it. The same object
// serves as the body of a REST insert in the end-to-end test.
QJsonObject messageRow(QAnyStringView groupId, QAnyStringView senderId, QAnyStringView content,
                       QAnyStringView type = u"text", const QJsonObject &metadata = {})
{
    QJsonObject row{{QStringLiteral("group_id"), groupId.toString()},
                    {QStringLiteral("sender_id"), senderId.toString()},
                    {QStringLiteral("content"), content.toString()},
                    {QStringLiteral("metadata"), metadata}};
    // An empty type leaves the key out altogether, which is how the "no type" rows get a message
    // without content_type. An empty sender, by contrast, stays in the row as an empty string.
    if (!type.isEmpty())
        row.insert(QStringLiteral("content_type"), type.toString());
    return row;
}

// A buzz is an ordinary text message apart from this metadata, so the kind is what the notifier
// has to go by.
QJsonObject buzzMeta()
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("buzz")}};
}

} // namespace

// Lets the enum be a column of a data table: QTest::addColumn and QFETCH carry their values
// through the metatype system.
Q_DECLARE_METATYPE(kv::notifier::MessageOutcome)

class TestInAppNotifier : public QObject
{
    Q_OBJECT

    DevBackendProcess m_backend;
    // Owns the provider container, the HTTP double and the window visibility. It is rebuilt for
    // each run of a test, so no provider state passes from one row to the next.
    std::unique_ptr<PresenceFixture> m_fx;
    // Records what arrives over the session bus: notifies holds the notifications shown, closed
    // the server ids of those taken down.
    std::unique_ptr<FakeNotificationDaemon> m_daemon;
    // Holds the subscriptions that keep the group list, the router and the notifier in use.
    // Clearing it, together with m_notifier, is how a test lets the notifier be disposed.
    std::vector<ProviderSubscription> m_keep;
    std::shared_ptr<InAppNotifier> m_notifier;
    // Collected through the log sink and printed by cleanup() when the test has failed.
    QStringList m_log;

    AppRouter *router() { return m_fx->container->read(routerProvider).get(); }

    // Signed in as An with the group list loaded, the router and the notifier alive.
    void signInAsAn()
    {
        QVERIFY(m_fx->signIn(QStringLiteral("an.nguyen")));
        ProviderContainer &c = *m_fx->container;
        // The callbacks are empty: the subscriptions are made just to keep the providers alive,
        // not to watch them.
        m_keep.push_back(c.listen(allGroupsProvider, {}));
        m_keep.push_back(c.listen(routerProvider, {}));
        m_keep.push_back(c.listen(inAppNotifierProvider, {}));
        auto groups = c.read(allGroupsProvider);
        // The list is loaded over HTTP. A row handled before it has arrived would end as
        // GroupNotListed whatever its group.
        QTRY_VERIFY_WITH_TIMEOUT(groups->hasList(), 10000);
        m_notifier = c.read(inAppNotifierProvider);
        QVERIFY(m_notifier);
    }

    // A call placed by `caller` through the backend; its id.
    QString place(const QString &caller, const QString &group, const QString &type)
    {
        QJsonValue placed;
        const int status = m_backend.call("POST", QStringLiteral("/functions/v1/dev-place-call"), m_backend.tokenOf(caller),
                                          QJsonObject{{QStringLiteral("group_id"), group}, {QStringLiteral("call_type"), type}}, &placed);
        // A refused call gives a warning here, and an answer without call_id gives an empty id.
        // The test then fails at its next check, with the status in the log.
        if (status != 200)
            qWarning() << "placing the call answered" << status;
        return placed[QStringLiteral("call_id")].toString();
    }
    // An's own participant row for the call, read straight from the backend and not from the
    // notifier's state. When there is no such row the lookup falls through to an empty string.
    QString ownStatus(const QString &callId)
    {
        return m_backend.getAsService(QStringLiteral("/rest/v1/call_participants?call_id=eq.") + callId + QStringLiteral("&user_id=eq.") + kAnId)
            .toArray().at(0)[QStringLiteral("status")].toString();
    }

    // Passes a row to the notifier directly, without the realtime channel, and waits for its
    // decision. A task that gives no result is reported as NotifyFailed, an outcome that no test
    // expects, so it cannot pass for a decision.
    MessageOutcome handle(const QJsonObject &row)
    {
        const auto outcome = awaitTask(m_notifier->onInsert(row));
        return outcome.value_or(MessageOutcome::NotifyFailed);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The features are installed once for the whole run; the backend process is shared as
        // well, and init() resets its data.
        installAppFeatures();
        initTestEnvironment();
        KV_REQUIRE_SESSION_BUS(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_backend.start());
        // Registered at run time as well, next to the declaration above, before the tables that
        // use the type are filled.
        qRegisterMetaType<kv::notifier::MessageOutcome>();
    }

    // Qt Test calls this before each row of a table, not just once per test function, so each row
    // starts from fresh data, a fresh bus service and a fresh container.
    void init()
    {
        QVERIFY(m_backend.resetData());
        setLogSink([this](const QString &l) { m_log << l; });
        PushService::resetForTesting();
        // The notification service has to be on the bus before a test shows anything; PushService
        // was reset just before, so it holds nothing from the service of an earlier row.
        m_daemon = std::make_unique<FakeNotificationDaemon>();
        QVERIFY(m_daemon->start());
        m_fx = std::make_unique<PresenceFixture>();
        QVERIFY(m_fx->connect(m_backend));
        m_fx->visibility.windowStateChanged(true, false, true); // resumed
    }

    // Runs after each row, also after a failed one. Users go before what they use: first the
    // notifier and the subscriptions, then the container they came from, then the bus service. The
    // log sink goes last, so that lines written during the teardown still have a place to go.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_log.join(QLatin1Char('\n'));
        // The alarm is one instance for the whole process. Left ringing by a test that failed
        // midway, it would make the next test's alerts end as AlarmRinging.
        AlarmService::instance().stop();
        // The open chat is kept outside the container too, so a new fixture would not clear it.
        // kBoard is the one group these tests open.
        clearActiveChatGroupId(kBoard);
        m_notifier.reset();
        m_keep.clear();
        m_fx->tearDown();
        m_fx.reset();
        PushService::resetForTesting();
        m_daemon.reset();
        setLogSink(nullptr);
        m_log.clear();
    }

    // ---- row decisions

    void previewOfRows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("preview");
        // The two sides of the length limit: 150 characters pass unchanged, 151 are cut to 147 and
        // an ellipsis, 148 in all.
        const QString x150(150, QLatin1Char('x'));
        const QString x151(151, QLatin1Char('x'));
        // For the media types the content, here a link, is left out of the preview and a fixed
        // label stands in for it.
        QTest::newRow("image") << "image" << "https://a/b.png" << "Hình ảnh";
        QTest::newRow("video") << "video" << "" << "Video";
        QTest::newRow("file") << "file" << "a.pdf" << "Tệp đính kèm";
        QTest::newRow("audio") << "audio" << "" << "Tin nhắn thoại";
        QTest::newRow("poll") << "poll" << "" << "Bình chọn mới";
        // Each tag leaves a blank behind. Without it the closing tag between the two words would
        // vanish and they would read as "Chàobạn".
        QTest::newRow("html tags blanked") << "html" << "<p><b>Chào</b>bạn</p>" << "Chào bạn";
        // Tags have to go before the entities are decoded. The other way round, the <b> that the
        // sender typed as text would be removed as markup.
        QTest::newRow("html typed markup reads as typed") << "html" << "<p>&lt;b&gt;dam2&lt;/b&gt; &amp; x</p>" << "<b>dam2</b> & x";
        QTest::newRow("text trimmed") << "text" << "  xin chào \n" << "xin chào";
        QTest::newRow("no type is text") << "" << " hi " << "hi";
        QTest::newRow("empty") << "text" << "   " << "Tin nhắn mới";
        // Nothing is left once the tag is gone, so the fallback is chosen on the finished text and
        // not on the raw content.
        QTest::newRow("empty html") << "html" << "<br/>" << "Tin nhắn mới";
        QTest::newRow("150 whole") << "text" << x150 << x150;
        QTest::newRow("151 cut") << "text" << x151 << QString(147, QLatin1Char('x')) + QChar(0x2026);
        // The cut falls inside an emoji (a surrogate pair at 146/147): it moves back before it.
        const QString emoji = QString(146, QLatin1Char('y')) + QString::fromUcs4(U"\U0001F600") + QString(10, QLatin1Char('z'));
        // 146 + 2 + 10 is 158 code units, over the limit. A cut at 147 would keep the first half
        // of the emoji, so 146 letters and the ellipsis remain.
        QTest::newRow("cut never splits a pair") << "text" << emoji << QString(146, QLatin1Char('y')) + QChar(0x2026);
    }
    void previewOfRows()
    {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(QString, preview);
        QCOMPARE(notifier::previewOf(messageRow(kBoard, kBinhId, content, type)), preview);
    }

    void mentions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("myName");
        QTest::addColumn<bool>("mentioned");
        const QString an = QStringLiteral("Nguyễn Văn An");
        QTest::newRow("@all + zero-width space") << "text" << QStringLiteral("hi @all") + kZw + QStringLiteral("x") << an << true;
        QTest::newRow("@all as a word") << "text" << "họp nhé @all" << an << true;
        QTest::newRow("@all at the start") << "html" << "@all mai nghỉ" << an << true;
        // A digit in front of @all still lets it count, while a letter, as in the next row, does
        // not: that keeps text shaped like an address from mentioning everyone.
        QTest::newRow("@all after a digit") << "text" << "5@all" << an << true;
        QTest::newRow("x@all") << "text" << "x@all" << an << false;
        // What follows matters as well: the zero-width space, a blank or the end of the text is
        // accepted, a full stop is not.
        QTest::newRow("@all.") << "text" << "@all." << an << false;
        QTest::newRow("my token") << "text" << QStringLiteral("@Nguyễn Văn An") + kZw + QStringLiteral(" xem giúp") << an << true;
        QTest::newRow("token in other case") << "text" << QStringLiteral("@nguyễn văn AN") + kZw << an << true;
        // Blanks at both ends of the name are dropped before the comparison, but a doubled blank
        // inside it, as in the next row, makes it a different name.
        QTest::newRow("token with blanks trimmed") << "text" << QStringLiteral("@ Nguyễn Văn An ") + kZw << an << true;
        QTest::newRow("token with extra inner blank") << "text" << QStringLiteral("@Nguyễn  Văn An") + kZw << an << false;
        // The search must go on after a token that names somebody else.
        QTest::newRow("second token") << "text" << QStringLiteral("@Bình") + kZw + QStringLiteral(" và @Nguyễn Văn An") + kZw << an << true;
        QTest::newRow("someone else") << "text" << QStringLiteral("@Trần Thị Bình") + kZw << an << false;
        QTest::newRow("no type can mention") << "" << "@all" << an << true;
        QTest::newRow("image cannot") << "image" << "@all" << an << false;
        // The token's name is empty here and so is the profile name. The two are equal, yet that
        // must not count as a mention.
        QTest::newRow("no profile name") << "text" << QStringLiteral("@") + kZw << "" << false;
    }
    void mentions()
    {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(QString, myName);
        QFETCH(bool, mentioned);
        QCOMPARE(notifier::mentionsMe(messageRow(kBoard, kBinhId, content, type), myName), mentioned);
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("groupType");
        QTest::addColumn<bool>("mentioned");
        QTest::addColumn<QString>("body");
        // The sender's name is put in front only for a normal group. In the other two kinds the
        // body is the preview alone.
        QTest::newRow("normal") << "normal" << false << "Bình: Hình ảnh";
        QTest::newRow("dm") << "dm" << false << "Hình ảnh";
        QTest::newRow("topic") << "topic" << false << "Hình ảnh";
        // A mention takes the place of the preview, whatever the message contained, and it does so
        // in a direct chat too.
        QTest::newRow("mention") << "dm" << true << "Bình đã nhắc tới bạn";
    }
    void bodies()
    {
        QFETCH(QString, groupType);
        QFETCH(bool, mentioned);
        QFETCH(QString, body);
        QCOMPARE(notifier::messageBody(QStringLiteral("Bình"), QStringLiteral("Hình ảnh"), mentioned, groupType), body);
    }

    // ---- the filter chain, with the real group list and the bus

    void newMessages_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("setup"); // "", "mute", "viewing", "hidden"
        QTest::addColumn<MessageOutcome>("outcome");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        const QString binh = QStringLiteral("Trần Thị Bình");
        // Arrives when An writes from another device: the channel delivers her own rows as well,
        // and they must not notify her.
        QTest::newRow("own message (other device)") << messageRow(kBoard, kAnId, "hi") << "" << MessageOutcome::OwnMessage << "" << "";
        QTest::newRow("no sender") << messageRow(kBoard, "", "hi") << "" << MessageOutcome::MissingIds << "" << "";
        QTest::newRow("system") << messageRow(kBoard, kBinhId, "x đã vào nhóm", "system") << "" << MessageOutcome::SystemMessage << "" << "";
        QTest::newRow("group not loaded") << messageRow(kUnknownGroup, kBinhId, "hi") << "" << MessageOutcome::GroupNotListed << "" << "";
        // The one row on kTopic: the "mute" setup mutes exactly that group, so the two have to
        // stay in step.
        QTest::newRow("muted group") << messageRow(kTopic, kBinhId, "hi") << "mute" << MessageOutcome::GroupMuted << "" << "";
        QTest::newRow("chat on screen") << messageRow(kBoard, kBinhId, "hi") << "viewing" << MessageOutcome::ViewingChat << "" << "";
        // The chat is still the active one, but with the window hidden An cannot see it, so the
        // message is announced after all.
        QTest::newRow("chat open, window hidden") << messageRow(kBoard, kBinhId, "hi") << "hidden" << MessageOutcome::Notified
                                                 << "Ban giám đốc" << binh + QStringLiteral(": hi");
        QTest::newRow("image in a normal group") << messageRow(kBoard, kBinhId, "u.png", "image") << "" << MessageOutcome::Notified
                                                 << "Ban giám đốc" << binh + QStringLiteral(": Hình ảnh");
        // In a direct chat the title is the other person's name, which is why the body can leave
        // it out. A normal group shows the group's name as title.
        QTest::newRow("image in a direct chat") << messageRow(kDm, kBinhId, "u.png", "image") << "" << MessageOutcome::Notified
                                                << binh << "Hình ảnh";
        QTest::newRow("mention") << messageRow(kDm, kBinhId, "@all") << "" << MessageOutcome::Notified << binh
                                 << binh + QStringLiteral(" đã nhắc tới bạn");
    }
    void newMessages()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, setup);
        QFETCH(MessageOutcome, outcome);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        signInAsAn();
        if (setup == QLatin1String("mute")) {
            // The pointer is handed over as a parameter, which is copied into the coroutine's
            // frame. A capture would live in the lambda object alone.
            awaitTask([](AllGroupsNotifier *g) -> QCoro::Task<bool> {
                co_await g->setMute(kTopic, true);
                co_return true;
            }(m_fx->container->read(allGroupsProvider).get()));
            // Makes sure the mute has reached the loaded list, since that list is what the filter
            // looks at.
            QVERIFY(m_fx->container->read(allGroupsProvider)->groupById(kTopic)->isMuted());
        }
        // "hidden" opens the chat just as "viewing" does; the window state below is the single
        // difference between the two rows.
        if (setup == QLatin1String("viewing") || setup == QLatin1String("hidden"))
            setActiveChatGroupId(kBoard);
        if (setup == QLatin1String("hidden"))
            m_fx->visibility.windowStateChanged(false, false, false); // hidden to the tray

        QCOMPARE(handle(row), outcome);
        // An empty summary marks a row that is filtered out: beyond the right outcome, nothing may
        // have reached the bus.
        if (summary.isEmpty()) {
            QVERIFY(m_daemon->notifies.isEmpty());
            return;
        }
        QCOMPARE(m_daemon->notifies.size(), 1);
        QCOMPARE(m_daemon->notifies.first().summary, summary);
        QCOMPARE(m_daemon->notifies.first().body, body);
    }

    void senderNamesAreCachedAndFallBack()
    {
        signInAsAn();
        QCOMPARE(awaitTask(m_notifier->senderName(kBinhId)).value_or(QString()), QStringLiteral("Trần Thị Bình"));
        // Counted after the first lookup, so the second one has to leave the number unchanged to
        // show that it made no request.
        const int reads = m_fx->count(kProfilesRead);
        QCOMPARE(awaitTask(m_notifier->senderName(kBinhId)).value_or(QString()), QStringLiteral("Trần Thị Bình"));
        QCOMPARE(m_fx->count(kProfilesRead), reads); // cached
        // A well-formed id without a profile: the read succeeds but finds nobody, and the general
        // name is used.
        const QString nobody = QStringLiteral("a0000000-0000-4000-8000-0000000000ff");
        QCOMPARE(awaitTask(m_notifier->senderName(nobody)).value_or(QString()), QStringLiteral("Ai đó"));
        // A failed read is "Ai đó" too, and asked again next time.
        const QString dung = QStringLiteral("a0000000-0000-4000-8000-000000000004");
        // Makes reads of the profiles fail. Dung has not been looked up before, so no cached name
        // can hide the failure.
        m_fx->http->failPaths.insert(QStringLiteral("/rest/v1/profiles"));
        QCOMPARE(awaitTask(m_notifier->senderName(dung)).value_or(QString()), QStringLiteral("Ai đó"));
        m_fx->http->failPaths.clear();
        // The real name now appears, so the fallback of the failed read was not put in the cache.
        QCOMPARE(awaitTask(m_notifier->senderName(dung)).value_or(QString()), QStringLiteral("Phạm Thị Dung"));
    }

    void buzzOpensOneScreenAtATime()
    {
        signInAsAn();
        // The board is muted and, below, opened on screen. Either would hold back an ordinary
        // message, and neither may hold back a buzz.
        QVERIFY(awaitTask([](AllGroupsNotifier *g) -> QCoro::Task<bool> {
            co_await g->setMute(kBoard, true);
            co_return true;
        }(m_fx->container->read(allGroupsProvider).get())));
        setActiveChatGroupId(kBoard); // open and on screen: a buzz shows all the same

        QCOMPARE(handle(messageRow(kBoard, kBinhId, "", "text", buzzMeta())), MessageOutcome::BuzzShown);
        QCOMPARE(router()->currentPath(), QStringLiteral("/buzz"));
        // The payload travels as the extra of the topmost route, which is where the buzz page
        // finds the sender and the group.
        const BuzzPayload payload = router()->stack().constLast().extra.value<BuzzPayload>();
        QCOMPARE(payload.senderName, QStringLiteral("Trần Thị Bình"));
        QCOMPARE(payload.groupId, kBoard);
        QVERIFY(m_notifier->isBuzzShowing());
        // The page takes the place of a desktop notification, so nothing may have gone over the
        // bus.
        QVERIFY(m_daemon->notifies.isEmpty());

        // From another group on purpose: what blocks it is that a buzz screen is showing, not
        // which group the first one came from.
        QCOMPARE(handle(messageRow(kDm, kBinhId, "", "text", buzzMeta())), MessageOutcome::BuzzSkipped);
        // Two entries: the page An was on and the first buzz.
        QCOMPARE(router()->stack().size(), 2);

        // Another page pushed over the buzz does not end it; its own pop does.
        router()->push(QStringLiteral("/search"));
        QVERIFY(m_notifier->isBuzzShowing());
        router()->pop();
        // The first pop removed /search and uncovered the buzz; this one removes the buzz itself
        // and lets the next one through.
        router()->pop();
        QVERIFY(!m_notifier->isBuzzShowing());
        QCOMPARE(handle(messageRow(kDm, kBinhId, "", "text", buzzMeta())), MessageOutcome::BuzzShown);
    }

    void urgentAlerts()
    {
        signInAsAn();
        const QJsonObject forBinh{{QStringLiteral("target_user_id"), kBinhId}, {QStringLiteral("title"), QStringLiteral("X")}};
        QCOMPARE(m_notifier->onUrgentAlert(forBinh), AlertOutcome::NotForMe);
        // An alert without a target is treated as somebody else's, not as one for all users.
        QCOMPARE(m_notifier->onUrgentAlert(QJsonObject{}), AlertOutcome::NotForMe);

        // The title holds blanks alone and the body is null: the first is replaced by the standard
        // title, the second becomes an empty string.
        const QJsonObject blank{{QStringLiteral("target_user_id"), kAnId},
                                {QStringLiteral("title"), QStringLiteral("   ")},
                                {QStringLiteral("body"), QJsonValue::Null}};
        QCOMPARE(m_notifier->onUrgentAlert(blank), AlertOutcome::AlarmShown);
        QCOMPARE(router()->currentPath(), QStringLiteral("/alarm"));
        const AlarmPayload payload = router()->stack().constLast().extra.value<AlarmPayload>();
        QCOMPARE(payload.title, QStringLiteral("Thông báo khẩn cấp"));
        QCOMPARE(payload.body, QString());

        // While the alarm rings (its screen started it), later alerts are dropped.
        AlarmService::instance().start();
        const QJsonObject second{{QStringLiteral("target_user_id"), kAnId}, {QStringLiteral("title"), QStringLiteral(" Cháy ")}};
        QCOMPARE(m_notifier->onUrgentAlert(second), AlertOutcome::AlarmRinging);
        // Still the start page and the first alarm: the dropped alert has not opened a page.
        QCOMPARE(router()->stack().size(), 2);
        AlarmService::instance().stop();
        QCOMPARE(m_notifier->onUrgentAlert(second), AlertOutcome::AlarmShown);
        // Trimming serves only to find out whether a title is blank. One with text in it is passed
        // on with its blanks.
        QCOMPARE(router()->stack().constLast().extra.value<AlarmPayload>().title, QStringLiteral(" Cháy ")); // untrimmed
    }

    void ringingCallsAreDismissed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("dismissed");
        const auto call = [](const char *status) {
            return QJsonObject{{QStringLiteral("id"), QStringLiteral("call-1")},
                               {QStringLiteral("group_id"), kDm},
                               {QStringLiteral("caller_id"), kBinhId},
                               {QStringLiteral("status"), QString::fromLatin1(status)}};
        };
        const auto participant = [](const QString &user, const QJsonValue &status) {
            return QJsonObject{{QStringLiteral("call_id"), QStringLiteral("call-1")},
                               {QStringLiteral("user_id"), user},
                               {QStringLiteral("status"), status}};
        };
        QTest::newRow("call ended") << "calls" << call("ended") << true;
        QTest::newRow("call cancelled") << "calls" << call("cancelled") << true;
        QTest::newRow("call active") << "calls" << call("active") << false;
        // The status is compared with its case, so "Ended" is not an end.
        QTest::newRow("call Ended (case)") << "calls" << call("Ended") << false;
        // A row that lacks its caller, and here its group as well, is ignored although its status
        // says ended.
        QTest::newRow("call without caller") << "calls" << QJsonObject{{QStringLiteral("id"), QStringLiteral("call-1")},
                                                                      {QStringLiteral("status"), QStringLiteral("ended")}} << false;
        // An's own participant row has left "ringing", so one of her other devices has dealt with
        // the call and this one must stop.
        QTest::newRow("answered on another device") << "participants" << participant(kAnId, QStringLiteral("joined")) << true;
        QTest::newRow("still ringing") << "participants" << participant(kAnId, QStringLiteral("ringing")) << false;
        // A missing status is not taken as an answer: the call goes on ringing.
        QTest::newRow("no status") << "participants" << participant(kAnId, QJsonValue::Null) << false;
        QTest::newRow("someone else's row") << "participants" << participant(kBinhId, QStringLiteral("joined")) << false;
    }
    void ringingCallsAreDismissed()
    {
        QFETCH(QString, table);
        QFETCH(QJsonObject, row);
        QFETCH(bool, dismissed);
        signInAsAn();
        // Needed before notifications() is used below. The value_or turns a task that gave no
        // result into an error, so it fails the check.
        QVERIFY(awaitTask(PushService::init()).value_or(Error::other({})).ok());
        // The incoming-call notification is on the desktop (as a tap on a call payload would show it).
        QVERIFY(awaitTask(PushService::notifications()->show(PushService::kIncomingCallNotificationId,
                                                             QStringLiteral("Cuộc gọi đến"), QString(),
                                                             NotificationDetails::message(),
                                                             QStringLiteral("call:call-1")))
                    .value_or(Error::other({})).ok());
        // nextId is the number the next notification will get, so the one just shown has the
        // number before it.
        const uint serverId = m_daemon->nextId - 1;
        auto incoming = m_fx->container->read(incomingCallProvider);
        // A ringing call leaves three traces: this provider's state, its id among the shown calls
        // and the notification on the desktop. A dismissal has to remove all three, and a row that
        // does not dismiss has to leave them alone.
        incoming->setStateForTesting(QStringLiteral("call-1"));
        PushService::shownIncomingCallIds().insert(QStringLiteral("call-1"));
        if (table == QLatin1String("calls"))
            m_notifier->onCallEnded(row);
        else
            m_notifier->onMyParticipantChanged(row);
        QCOMPARE(!incoming->state().has_value(), dismissed);
        QCOMPARE(!PushService::shownIncomingCallIds().contains(QStringLiteral("call-1")), dismissed);
        // The close request travels over the bus and is waited for. The call's state and the set
        // of ids are already up to date when the handler returns.
        if (dismissed)
            QTRY_COMPARE(m_daemon->closed, QList<uint>{serverId});
        else
            QVERIFY(m_daemon->closed.isEmpty());
        // Another call's id stays.
        incoming->setStateForTesting(QStringLiteral("call-2"));
        // A late end of call-1 must not silence call-2, which has begun to ring since. This runs
        // after each row, whatever the row did.
        m_notifier->onCallEnded(QJsonObject{{QStringLiteral("id"), QStringLiteral("call-1")},
                                            {QStringLiteral("group_id"), kDm},
                                            {QStringLiteral("caller_id"), kBinhId},
                                            {QStringLiteral("status"), QStringLiteral("ended")}});
        QCOMPARE(incoming->state(), std::optional<QString>(QStringLiteral("call-2")));
    }

    // A call placed for An rings on her desktop: with her window in front the incoming-call page opens in
    // it, otherwise one notification shows (the incoming call's, whose click opens that page); her own
    // call, or one she no longer rings for, shows nothing.
    void incomingCallIsAnnounced_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("ownStatus"); // An's participant row before the notifier sees the call
        QTest::addColumn<bool>("inFront");      // the window is focused
        QTest::addColumn<QString>("summary");   // empty: nothing shown
        QTest::addColumn<QString>("body");
        QTest::newRow("one-to-one voice") << QStringLiteral("binh.tran") << kDm << QStringLiteral("voice") << QStringLiteral("ringing") << false << QStringLiteral("Trần Thị Bình")
                                          << QStringLiteral("📞 Cuộc gọi thoại đến");
        // For a group call the group's name follows the kind of call. The one-to-one row above has
        // none, as the title already names the caller.
        QTest::newRow("group video") << QStringLiteral("binh.tran") << kBoard << QStringLiteral("video") << QStringLiteral("ringing") << false << QStringLiteral("Trần Thị Bình")
                                     << QStringLiteral("📹 Cuộc gọi video đến · Ban giám đốc");
        QTest::newRow("window in front") << QStringLiteral("binh.tran") << kDm << QStringLiteral("voice") << QStringLiteral("ringing") << true << QString() << QString();
        // The window is in front, so a call from somebody else would open the page here: that
        // nothing happens is due to the caller being An herself.
        QTest::newRow("her own call") << QStringLiteral("an.nguyen") << kDm << QStringLiteral("voice") << QStringLiteral("ringing") << true << QString() << QString();
        // Behind another window: the new row's own announcement, before the answer lands, opens no page.
        QTest::newRow("answered elsewhere") << QStringLiteral("binh.tran") << kDm << QStringLiteral("voice") << QStringLiteral("joined") << false << QString() << QString();
    }
    void incomingCallIsAnnounced()
    {
        QFETCH(QString, caller);
        QFETCH(QString, group);
        QFETCH(QString, type);
        QFETCH(QString, ownStatus);
        QFETCH(bool, inFront);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        // Replaces the state set by init(), before the notifier exists, so that it sees the right
        // focus from its start.
        m_fx->visibility.windowStateChanged(true, false, inFront);
        signInAsAn();
        // The call is placed once the channel has joined, so that its new row can arrive over it.
        QTRY_VERIFY_WITH_TIMEOUT(m_notifier->guard()->channel()
                                     && m_notifier->guard()->channel()->state() == supabase::RealtimeChannel::State::Joined,
                                 10000);
        const QString callId = place(caller, group, type);
        if (ownStatus != QLatin1String("ringing")) {
            // Answered on another device before the notifier looks: nothing to announce.
            m_backend.call("PATCH", QStringLiteral("/rest/v1/call_participants?call_id=eq.") + callId + QStringLiteral("&user_id=eq.") + kAnId,
                           m_backend.serviceRoleToken(), QJsonObject{{QStringLiteral("status"), ownStatus}});
            // The row is fetched and passed in by hand, so the notifier's look at it surely comes
            // after the answer was written.
            const QJsonObject row = m_backend.getAsService(QStringLiteral("/rest/v1/calls?id=eq.") + callId).toArray().at(0).toObject();
            // value_or(true) makes a task without a result fail. Notifications are not checked
            // here, because the channel may have announced the call before the answer landed.
            QVERIFY(!awaitTask(m_notifier->onIncomingCall(row)).value_or(true));
            QVERIFY(!router()->currentPath().startsWith(QStringLiteral("/call/incoming/")));
            return;
        }
        // The new row reaches the notifier over its channel.
        if (inFront && caller != QLatin1String("an.nguyen")) {
            QTRY_COMPARE_WITH_TIMEOUT(router()->currentPath(), QStringLiteral("/call/incoming/") + callId, 10000);
            // The id is noted even though the page was opened and no notification shown.
            QVERIFY(PushService::shownIncomingCallIds().contains(callId));
            // The row seen again (a rejoined channel) opens no second page.
            const qsizetype depth = router()->stack().size();
            const QJsonObject row = m_backend.getAsService(QStringLiteral("/rest/v1/calls?id=eq.") + callId).toArray().at(0).toObject();
            // The answer is still true, as the call does ring for An; what must not change is the
            // depth of the stack.
            QVERIFY(awaitTask(m_notifier->onIncomingCall(row)).value_or(false));
            QCOMPARE(router()->stack().size(), depth);
            QVERIFY(m_daemon->notifies.isEmpty());
            return;
        }
        if (summary.isEmpty()) {
            // Something that should not happen cannot be waited for, so the row gets a second to
            // come in over the channel before the checks.
            QTest::qWait(1000);
            QVERIFY(m_daemon->notifies.isEmpty());
            QVERIFY(!router()->currentPath().startsWith(QStringLiteral("/call/incoming/")));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_daemon->notifies.size(), 1, 10000);
        QCOMPARE(m_daemon->notifies.first().summary, summary);
        QCOMPARE(m_daemon->notifies.first().body, body);
        // Behind another window the page stays closed until the notification is clicked.
        QVERIFY(!router()->currentPath().startsWith(QStringLiteral("/call/incoming/")));
    }

    // A call nobody picks up is recorded missed 45 s after it was announced, though its page never opened:
    // the notification goes with it. A refusal from another device in the meantime stays a refusal.
    void unansweredCallIsMissed_data()
    {
        QTest::addColumn<QString>("elsewhere"); // what An's other device answers after 20 s, or empty
        QTest::addColumn<QString>("ownAfter");
        QTest::newRow("nobody answers") << QString() << QStringLiteral("missed");
        QTest::newRow("declined on another device") << QStringLiteral("declined") << QStringLiteral("declined");
    }
    void unansweredCallIsMissed()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, ownAfter);
        m_fx->visibility.windowStateChanged(true, false, false); // behind another window
        signInAsAn();
        QTRY_VERIFY_WITH_TIMEOUT(m_notifier->guard()->channel()
                                     && m_notifier->guard()->channel()->state() == supabase::RealtimeChannel::State::Joined,
                                 10000);
        // Left alive: the backend client may still cancel timers it scheduled on it.
        FakeClock &fake = *new FakeClock(QDateTime::currentDateTimeUtc());
        // Set after the sign-in and the join, which run on real time, and before the call is
        // placed, so that its 45 seconds are counted on the fake clock.
        setClock(&fake);
        // A failing check returns early, so the real clock is put back by a guard and not by a
        // last line.
        const auto restore = qScopeGuard([] { setClock(nullptr); });
        const QString callId = place(QStringLiteral("binh.tran"), kDm, QStringLiteral("voice"));
        QTRY_COMPARE_WITH_TIMEOUT(m_daemon->notifies.size(), 1, 10000);
        const uint serverId = m_daemon->nextId - 1;
        fake.advance(20000);
        if (!elsewhere.isEmpty()) {
            m_backend.call("PATCH", QStringLiteral("/rest/v1/call_participants?call_id=eq.") + callId + QStringLiteral("&user_id=eq.") + kAnId,
                           m_backend.tokenOf(QStringLiteral("an.nguyen")), QJsonObject{{QStringLiteral("status"), elsewhere}});
            // The refusal takes the notification down at once, without waiting for the 45 seconds.
            QTRY_COMPARE_WITH_TIMEOUT(m_daemon->closed, QList<uint>{serverId}, 10000);
        }
        // 20 + 24 is 44 seconds, one short of the limit.
        fake.advance(24000);
        // Real time, not the fake clock's: a status written too early would have a chance to reach
        // the backend before it is read.
        QTest::qWait(300);
        QCOMPARE(ownStatus(callId), elsewhere.isEmpty() ? QStringLiteral("ringing") : elsewhere);
        // The 45th second. With no answer the status turns to missed; after a refusal it must stay
        // declined.
        fake.advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(ownStatus(callId), ownAfter, 10000);
        // Exactly one closing in both cases: for the declined call it happened earlier, and the
        // deadline must not add a second.
        QTRY_COMPARE_WITH_TIMEOUT(m_daemon->closed, QList<uint>{serverId}, 10000);
        QVERIFY(!PushService::shownIncomingCallIds().contains(callId));
    }

    // ---- end to end over the realtime channel

    void insertedRowsReachTheNotifier()
    {
        signInAsAn();
        RealtimeGuard *guard = m_notifier->guard();
        QVERIFY(guard);
        // The rows below are written right after this. Their arrival is what the test is about, so
        // the channel has to be listening first.
        QTRY_VERIFY_WITH_TIMEOUT(guard->channel() && guard->channel()->state() == supabase::RealtimeChannel::State::Joined,
                                 10000);
        QCOMPARE(guard->channel()->name(), QStringLiteral("in-app-notify:0"));

        // Bình writes in the board group through REST.
        const QString binhToken = m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
        QVERIFY(!binhToken.isEmpty());
        const QByteArray message = QJsonDocument(messageRow(kBoard, kBinhId, QStringLiteral("Chiều nay họp lúc 3h"))).toJson();
        // Dividing by 100 accepts any 2xx status.
        QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/messages"), message,
                                   {{"Authorization", "Bearer " + binhToken.toUtf8()}}) / 100, 2);
        // The message was written with Bình's token, so the filter sees a foreign sender, and the
        // group is neither muted nor open.
        QTRY_COMPARE_WITH_TIMEOUT(m_daemon->notifies.size(), 1, 10000);
        QCOMPARE(m_daemon->notifies.first().summary, QStringLiteral("Ban giám đốc"));
        QCOMPARE(m_daemon->notifies.first().body, QStringLiteral("Trần Thị Bình: Chiều nay họp lúc 3h"));

        // An urgent alert for An (written by the backend's administrator) opens the alarm.
        const QString anToken = m_backend.signIn(QStringLiteral("an.nguyen"), kPassword);
        const QByteArray alert = QJsonDocument(QJsonObject{{QStringLiteral("target_user_id"), kAnId},
                                                           {QStringLiteral("title"), QStringLiteral("Mất điện tầng 3")},
                                                           {QStringLiteral("body"), QStringLiteral("Sơ tán ngay")}}).toJson();
        QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/urgent_alerts"), alert,
                                   {{"Authorization", "Bearer " + anToken.toUtf8()}}) / 100, 2);
        // Nothing here calls the notifier, so the path changes only if the alert came in over the
        // channel.
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentPath(), QStringLiteral("/alarm"), 10000);
        QCOMPARE(router()->stack().constLast().extra.value<AlarmPayload>().title, QStringLiteral("Mất điện tầng 3"));

        // Another user's alert never reaches An's channel (row rules).
        const QByteArray other = QJsonDocument(QJsonObject{{QStringLiteral("target_user_id"), kBinhId},
                                                           {QStringLiteral("title"), QStringLiteral("Riêng Bình")}}).toJson();
        // An writes the row but is not its target.
        QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/urgent_alerts"), other,
                                   {{"Authorization", "Bearer " + anToken.toUtf8()}}) / 100, 2);
        QByteArray visible;
        QCOMPARE(m_backend.request("GET", QStringLiteral("/rest/v1/urgent_alerts?select=title"), {},
                                   {{"Authorization", "Bearer " + binhToken.toUtf8()}}, &visible) / 100, 2);
        // The alert for An written above would make it three if Bình could read it.
        QCOMPARE(QJsonDocument::fromJson(visible).array().size(), 2); // Bình's seed row and the new one

        // Disposing the provider closes the channel.
        const QPointer<supabase::RealtimeChannel> channel = guard->channel();
        // Both have to go: this pointer holds a share of the notifier, and the subscriptions keep
        // its provider in use.
        m_notifier.reset();
        m_keep.clear();
        QTRY_VERIFY(!channel || !supabase::supabaseClient()->getChannels().contains(channel.data()));
    }
};

QTEST_MAIN(TestInAppNotifier)
#include "tst_in_app_notifier.moc"

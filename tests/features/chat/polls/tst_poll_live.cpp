// Polls against the local backend stand-in over loopback, signed in as a member who is no
// administrator: an edit keeps the votes of options whose text stays, the card follows other members'
// votes without any action, and the vote sheet saves, withdraws and adds options.
#include "features/auth/providers/auth_controller.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "recording_http_client.h"
#include "test_env.h"

#include "features/chat/polls/poll_card_model.h"
#include "features/chat/polls/poll_vote_session.h"
#include "features/chat/providers/group_list_hand_over.h"
#include "features/chat/providers/messages_notifier.h"
#include "providers/current_user.h"
#include "services/backend/realtime_guard.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s; // binh, cuong, dung, ... (a plain group)
// The position in this list matters: pollWithVotes uses it as the option index, so binh votes for
// option 0, cuong for 1 and dung for 2. The part of the name before the dot is what storedVotes
// prints.
const QStringList kVoters = {u"binh.tran"_s, u"cuong.le"_s, u"dung.pham"_s};

} // namespace

// Data is reset and a new client and container are built around each test, with binh signed in
// through the real sign-in path. The notifier, card and sheet under test work through that client,
// while other members' votes and the checks on stored rows go through rest() straight to the
// backend process. This keeps the two sides apart: a failure injected into m_http does not touch
// the helpers, and what the helpers read is what the backend holds, not what the client believes.
class TestPollLive : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    // Handed to the client by address, so it has to outlive m_client. cleanup empties it after the
    // client is gone, so the next test does not start with this session.
    kv::test::MemorySessionStore m_store;
    // Shared with the client, so a test can make a single request fail while it runs by putting a
    // key such as "POST /rest/v1/poll_votes" into failKeys.
    std::shared_ptr<test::RecordingHttpClient> m_http;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    // Subscriptions are held for the whole test and dropped in cleanup before the container they
    // came from.
    std::vector<ProviderSubscription> m_keep;
    QHash<QString, QString> m_tokens; // user name → access token, for writes from other members
    // Kept from one test to the next, unlike m_tokens, so it relies on resetData giving the demo
    // users the same ids again.
    QHash<QString, QString> m_ids;    // user name → id

    // Sends one request as the given user and returns the rows of the reply. A failing status is
    // only logged, and a reply that is not a JSON array gives an empty list, so a caller notices a
    // failed write by its later checks.
    QJsonArray rest(const QString &user, const QByteArray &method, const QString &pathAndQuery, const QJsonValue &body = {})
    {
        // Signs in on the first request of a user in a test and reuses the token until init clears
        // the map.
        if (!m_tokens.contains(user))
            m_tokens.insert(user, m_backend.signIn(user, u"kestrovane-demo"_s));
        QByteArray reply;
        // A body that is neither object nor array, such as the default null of GET and DELETE, is
        // sent as an empty payload.
        const QByteArray payload = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                                   : body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                                    : QByteArray();
        const int status = m_backend.request(method, u"/rest/v1/"_s + pathAndQuery, payload,
                                             {{"apikey", m_backend.anonKey().toUtf8()},
                                              {"Authorization", "Bearer " + m_tokens.value(user).toUtf8()},
                                              {"Content-Type", "application/json"},
                                              {"Prefer", "return=representation"}},
                                             &reply);
        if (status >= 300)
            qWarning() << "REST" << method << pathAndQuery << status << reply;
        return QJsonDocument::fromJson(reply).array();
    }

    // Looks the id up once by user name. With no matching row, first() gives an undefined value
    // and the id ends up empty.
    QString idOf(const QString &user)
    {
        if (!m_ids.contains(user)) {
            const QJsonArray rows = rest(user, "GET", u"profiles?select=id&username=eq."_s + user);
            m_ids.insert(user, rows.first().toObject().value(u"id"_s).toString());
        }
        return m_ids.value(user);
    }

    // Listens before reading, so that a subscription holds the provider while the messages load.
    // After 15 seconds without a loaded list it returns nullptr, which callers must check; the
    // notifier itself is not the caller's to delete.
    MessagesNotifier *open(const QString &groupId)
    {
        m_keep.push_back(m_container->listen(messagesProvider(groupId), {}));
        MessagesNotifier *n = m_container->read(messagesProvider(groupId)).get();
        return QTest::qWaitFor([&] { return !n->isLoading(); }, 15000) ? n : nullptr;
    }

    // A poll of binh's with options A, B, C, and one vote on each: binh A, cuong B, dung C.
    Poll pollWithVotes(MessagesNotifier *n)
    {
        PollDraft d;
        d.question = u"Chọn một?"_s;
        d.options = {u"A"_s, u"B"_s, u"C"_s};
        // A send that is refused and one that does not finish in time both end here. The default
        // Poll returned has an empty id, which callers can test for.
        if (!test::awaitTask(n->sendPoll(d)).value_or(false))
            return {};
        // sendPoll answers only yes or no, so the stored row is looked up by its question. That
        // works because init resets the data and a test sends this question once. The text has a
        // space, a question mark and Vietnamese letters, hence the percent-encoding.
        const QJsonArray rows = rest(u"binh.tran"_s, "GET", u"polls?select=*&question=eq."_s + QString::fromUtf8(QUrl::toPercentEncoding(d.question)));
        const std::optional<Poll> poll = Poll::fromJson(rows.first().toObject());
        if (!poll)
            return {};
        // One index picks both the voter and the option. The votes go out with the voter's own
        // token and id.
        for (int i = 0; i < kVoters.size(); ++i)
            rest(kVoters[i], "POST", u"poll_votes"_s,
                 QJsonObject{{u"poll_id"_s, poll->id()}, {u"user_id"_s, idOf(kVoters[i])}, {u"option_index"_s, i}});
        return *poll;
    }

    // "user:index" per stored vote, sorted.
    QStringList storedVotes(const QString &pollId)
    {
        QStringList out;
        for (const QJsonValue &v : rest(u"binh.tran"_s, "GET", u"poll_votes?select=user_id,option_index&poll_id=eq."_s + pollId)) {
            const QString id = v.toObject().value(u"user_id"_s).toString();
            // Turns the id back into a name through m_ids, with the id itself as fallback: binh's
            // id becomes "binh.tran", then "binh", and a vote on the first option reads "binh:0".
            out << m_ids.key(id, id).section(u'.', 0, 0) + u':' + QString::number(v.toObject().value(u"option_index"_s).toInt());
        }
        // The request asks for no order, so sorting is what makes the list comparable with a fixed
        // one.
        out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        // One backend process serves the whole run; init only resets its data.
        QVERIFY(m_backend.start());
    }

    void init()
    {
        RealtimeGuard::setJitterForTesting([] { return 0; });
        QVERIFY(m_backend.resetData());
        // Tokens from before the reset are dropped, so rest() signs its users in again.
        m_tokens.clear();
        m_http = std::make_shared<test::RecordingHttpClient>(std::make_shared<supabase::PlainHttpClient>());
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, m_http, false});
        // awaitTask gives no value on a timeout; the error result put in its place makes that fail
        // like a refused initialisation.
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other({}))).ok());
        const auto r = test::awaitTask(m_client->auth()->signInWithPassword(u"binh.tran@kestrovane.local"_s, u"kestrovane-demo"_s));
        QVERIFY(r && r->ok());
        // The global client is set before the container exists, so a provider that asks for it on
        // creation finds the signed-in one.
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        m_keep.push_back(m_container->listen(currentUserIdProvider, {}));
        // The signed-in user reaches the provider some time after the sign-in has returned.
        // Waiting here keeps a test from starting without a current user.
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(currentUserIdProvider)->isEmpty(); }, 10000));
        // storedVotes only looks names up in m_ids and does not fetch them, so the ids have to be
        // there beforehand.
        for (const QString &u : kVoters)
            idOf(u);
    }

    void cleanup()
    {
        // Teardown runs against the order of init: subscriptions, container, global pointer, then
        // the client it pointed to.
        m_keep.clear();
        m_container.reset();
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        m_store.kept.clear();
        RealtimeGuard::setJitterForTesting({});
    }

    void editKeepsVotesOfKeptOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("votes");
        // A goes, and binh's vote with it. B moves from 1 to 0 and C from 2 to 1, so the votes of
        // cuong and dung must be renumbered.
        QTest::newRow("first removed") << QStringList{u"B"_s, u"C"_s} << QString() << true
                                       << QStringList{u"cuong:0"_s, u"dung:1"_s};
        // A new wording counts as a new option: cuong's vote on B is dropped, while the options
        // around it keep index and vote.
        QTest::newRow("one reworded") << QStringList{u"A"_s, u"B mới"_s, u"C"_s} << QString() << true
                                      << QStringList{u"binh:0"_s, u"dung:2"_s};
        // No vote is lost, but each index changes: A from 0 to 1, B from 1 to 2, C from 2 to 0.
        QTest::newRow("reordered") << QStringList{u"C"_s, u"A"_s, u"B"_s} << QString() << true
                                   << QStringList{u"binh:1"_s, u"cuong:2"_s, u"dung:0"_s};
        // When the poll row cannot be updated, the votes must read as they did before the edit,
        // not moved or deleted.
        QTest::newRow("poll update fails") << QStringList{u"B"_s, u"C"_s} << u"PATCH /rest/v1/polls"_s << false
                                           << QStringList{u"binh:0"_s, u"cuong:1"_s, u"dung:2"_s};
    }

    void editKeepsVotesOfKeptOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, failing);
        QFETCH(bool, saved);
        QFETCH(QStringList, votes);
        MessagesNotifier *n = open(kProject);
        QVERIFY(n);
        const Poll poll = pollWithVotes(n);
        QVERIFY(!poll.id().isEmpty());
        QCOMPARE(storedVotes(poll.id()), QStringList({u"binh:0"_s, u"cuong:1"_s, u"dung:2"_s}));
        // Set only after the poll and its votes exist, so the failure hits the edit alone.
        if (!failing.isEmpty())
            m_http->failKeys.insert(failing);
        PollDraft d;
        d.question = poll.question();
        d.options = options;
        // Compared as an optional, so a timeout matches neither true nor false.
        QCOMPARE(test::awaitTask(n->updatePoll(poll, d)), std::optional<bool>(saved));
        m_http->failKeys.clear();
        QCOMPARE(storedVotes(poll.id()), votes);
    }

    void cardFollowsVotesAndTheSheetSaves()
    {
        MessagesNotifier *n = open(kProject);
        QVERIFY(n);
        const Poll poll = pollWithVotes(n);
        QVERIFY(!poll.id().isEmpty());
        PollCardModel card;
        card.attach(m_container.get());
        card.setGroupId(kProject);
        card.setMessageId(poll.messageId());
        // The poll and its votes may arrive at different moments, so the wait asks for both.
        QVERIFY(QTest::qWaitFor([&] { return card.hasPoll() && card.total() == 3; }, 10000));
        QTRY_COMPARE(card.creatorLine(), u"Bạn đã tạo"_s); // the creator's name is read apart from the poll
        QVERIFY(card.hasVoted());

        // Another member changes his vote: the card follows by itself.
        rest(u"cuong.le"_s, "DELETE", u"poll_votes?poll_id=eq."_s + poll.id() + u"&user_id=eq."_s + idOf(u"cuong.le"_s));
        rest(u"cuong.le"_s, "POST", u"poll_votes"_s,
             QJsonObject{{u"poll_id"_s, poll.id()}, {u"user_id"_s, idOf(u"cuong.le"_s)}, {u"option_index"_s, 2}});
        // The total stays 3 when cuong moves from B to C, so the count of C is what shows the
        // change: dung's vote plus his.
        QVERIFY(QTest::qWaitFor([&] { return card.options().at(2).toMap().value(u"count"_s).toInt() == 2; }, 10000));

        // The sheet: an added option comes last and selected; a duplicate is refused with its text.
        PollVoteSession sheet;
        QSignalSpy errors(&sheet, &PollVoteSession::errorRaised);
        QSignalSpy closed(&sheet, &PollVoteSession::closeRequested);
        QVERIFY(sheet.start(&card));
        sheet.addOption(u"  D  "_s);
        QVERIFY(QTest::qWaitFor([&] { return !sheet.addingOption(); }, 10000));
        QCOMPARE(sheet.options().size(), 4);
        // binh came in with option 0 chosen. In a single-choice poll the added option, index 3,
        // replaces it.
        QCOMPARE(sheet.selection(), QSet<int>({3}));
        // Differs from "A" only in case and still counts as a duplicate.
        sheet.addOption(u"a"_s);
        QVERIFY(QTest::qWaitFor([&] { return !sheet.addingOption(); }, 10000));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(),
                 u"Không thêm được lựa chọn (bình chọn đã đóng, đã đủ 12 lựa chọn, hoặc lựa chọn bị trùng)"_s);
        sheet.submit();
        QVERIFY(closed.wait(10000));
        // The sheet closing does not mean that the card has caught up, so its new option and the
        // moved vote are waited for.
        QVERIFY(QTest::qWaitFor([&] { return card.options().size() == 4 && card.options().at(3).toMap().value(u"mine"_s).toBool(); }, 10000));
        QVERIFY(!card.options().at(0).toMap().value(u"mine"_s).toBool());

        // Withdrawing: tapping the chosen tile clears the choice, and saving removes the vote.
        PollVoteSession again;
        QSignalSpy closedAgain(&again, &PollVoteSession::closeRequested);
        QVERIFY(again.start(&card));
        again.toggle(3);
        QVERIFY(again.isChanged());
        again.submit();
        QVERIFY(closedAgain.wait(10000));
        // Only binh's vote goes; the two on C, from cuong and dung, remain.
        QVERIFY(QTest::qWaitFor([&] { return !card.hasVoted() && card.total() == 2; }, 10000));
    }

    void aFailedVoteSaveKeepsTheSheet()
    {
        MessagesNotifier *n = open(kProject);
        QVERIFY(n);
        const Poll poll = pollWithVotes(n);
        PollCardModel card;
        card.attach(m_container.get());
        card.setGroupId(kProject);
        card.setMessageId(poll.messageId());
        QVERIFY(QTest::qWaitFor([&] { return card.hasPoll() && card.total() == 3; }, 10000));
        PollVoteSession sheet;
        QSignalSpy errors(&sheet, &PollVoteSession::errorRaised);
        QSignalSpy closed(&sheet, &PollVoteSession::closeRequested);
        QVERIFY(sheet.start(&card));
        sheet.toggle(1);
        // Added once the sheet is open. The votes made by pollWithVotes do not pass through m_http
        // anyway.
        m_http->failKeys.insert(u"POST /rest/v1/poll_votes"_s);
        sheet.submit();
        // The key must stay in place until the error arrives, because submit returns before its
        // request is done.
        QVERIFY(errors.wait(10000));
        m_http->failKeys.clear();
        QCOMPARE(errors.first().first().toString(), u"Gửi bình chọn thất bại"_s);
        QCOMPARE(closed.size(), 0);
        QVERIFY(!sheet.submitting());
        // The choice that could not be saved is still there to send again, and the sheet is no
        // longer busy.
        QCOMPARE(sheet.selection(), QSet<int>({1}));
    }
};

QTEST_GUILESS_MAIN(TestPollLive)
#include "tst_poll_live.moc"

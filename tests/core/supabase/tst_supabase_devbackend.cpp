// The wire client against the local backend stand-in over loopback.
#include "await_task.h"
#include "devbackend_process.h"
#include "supabase/counting_http_client.h"
#include "supabase/pkce.h"
#include "supabase/session_store.h"
#include "supabase/supabase_client.h"
#include "memory_session_store.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace kv::supabase;

namespace {

const QString kEmail = QStringLiteral("an.nguyen@kestrovane.local");
const QString kUserId = QStringLiteral("a0000000-0000-4000-8000-000000000001");
const QString kGroupId = QStringLiteral("00000000-0000-4000-8000-000000000b0a");
const QString kPassword = QStringLiteral("Kv-test-pass-1");

} // namespace

class TestSupabaseDevBackend : public QObject
{
    Q_OBJECT

private:
    kv::test::DevBackendProcess m_backend;
    kv::test::MemorySessionStore m_store;
    RequestCounter m_counter;
    std::unique_ptr<SupabaseClient> m_client;

    // Signs in without a password through the stand-in's code hook and the PKCE exchange.
    bool signInWithCode()
    {
        const QString challenge = m_client->auth()->startCodeFlow();
        QByteArray body;
        const QByteArray request = QJsonDocument(QJsonObject{{QStringLiteral("email"), kEmail},
                                                             {QStringLiteral("code_challenge"), challenge},
                                                             {QStringLiteral("code_challenge_method"), codeChallengeMethod()}})
                                       .toJson(QJsonDocument::Compact);
        if (m_backend.request("POST", QStringLiteral("/__test/auth-code"), request,
                              {{"Content-Type", "application/json"}}, &body) != 200)
            return false;
        const QString code = QJsonDocument::fromJson(body).object().value(QStringLiteral("auth_code")).toString();
        const auto r = kv::test::awaitTask(m_client->auth()->exchangeCodeForSession(code));
        return r && r->ok();
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    void init()
    {
        QVERIFY(m_backend.resetData());
        m_store = kv::test::MemorySessionStore();
        m_counter.reset();
        auto http = std::make_shared<CountingHttpClient>(std::make_shared<PlainHttpClient>(), 15000, &m_counter);
        m_client = std::make_unique<SupabaseClient>(SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, http, true});
        QVERIFY(kv::test::awaitTask(m_client->initialize())->ok());
    }

    void cleanup() { m_client.reset(); }

    void signInRefreshSignOut()
    {
        AuthClient *auth = m_client->auth();
        QSignalSpy events(auth, &AuthClient::authStateChanged);
        QVERIFY(signInWithCode());
        QCOMPARE(auth->currentSession()->userId(), kUserId);
        // Give the account a known password, then sign in with it from scratch.
        QVERIFY(kv::test::awaitTask(auth->updateUser(QJsonObject{{QStringLiteral("password"), kPassword}}))->ok());
        QVERIFY(kv::test::awaitTask(auth->signOut())->ok());
        QVERIFY(!auth->currentSession());

        const auto wrong = kv::test::awaitTask(auth->signInWithPassword(kEmail, QStringLiteral("nope-nope")));
        QVERIFY(wrong && !wrong->ok());
        QCOMPARE(wrong->error().kind, Error::Kind::Backend);
        QCOMPARE(wrong->error().httpStatus, 400);
        QVERIFY(!wrong->error().code.isEmpty());

        const auto signedIn = kv::test::awaitTask(auth->signInWithPassword(kEmail, kPassword));
        QVERIFY(signedIn && signedIn->ok());
        QCOMPARE(signedIn->value().userId(), kUserId);
        QVERIFY(signedIn->value().expiresAt > 0);
        QCOMPARE(Session::fromText(m_store.kept)->refreshToken, signedIn->value().refreshToken);

        const auto refreshed = kv::test::awaitTask(auth->refreshSession());
        QVERIFY(refreshed && refreshed->ok());
        QVERIFY(refreshed->value().refreshToken != signedIn->value().refreshToken);
        QCOMPARE(events.last()[0].value<AuthEvent>(), AuthEvent::TokenRefreshed);
        // The refreshed token is accepted.
        const auto me = kv::test::awaitTask(auth->getUser());
        QVERIFY(me && me->ok());
        QCOMPARE(me->value().value(QStringLiteral("id")).toString(), kUserId);

        QVERIFY(kv::test::awaitTask(auth->signOut())->ok());
        QCOMPARE(events.last()[0].value<AuthEvent>(), AuthEvent::SignedOut);
        QVERIFY(m_store.kept.isEmpty());
        QVERIFY(m_counter.snapshot().size() > 0);
    }

    void selectWithEmbeddedJoin()
    {
        QVERIFY(signInWithCode());
        auto q = m_client->from(QStringLiteral("messages"));
        q.select(QStringLiteral("id, content, created_at, sender:profiles!messages_sender_id_fkey(id, display_name)"))
            .eq(QStringLiteral("group_id"), kGroupId)
            .order(QStringLiteral("created_at"), Order::Descending, Nulls::Last)
            .limit(5)
            .count();
        const auto r = kv::test::awaitTask(q.execute());
        QVERIFY2(r && r->ok(), r && !r->ok() ? qPrintable(r->error().toString()) : "");
        const QJsonArray rows = r->value().data.toArray();
        QCOMPARE(rows.size(), 5);
        QVERIFY(r->value().count.value_or(0) >= 5);
        QString previous;
        for (const QJsonValue &row : rows) {
            const QJsonObject sender = row[QStringLiteral("sender")].toObject();
            QVERIFY(!sender.value(QStringLiteral("id")).toString().isEmpty());
            QVERIFY(!sender.value(QStringLiteral("display_name")).toString().isEmpty());
            const QString createdAt = row[QStringLiteral("created_at")].toString();
            QVERIFY(!createdAt.isEmpty());
            if (!previous.isEmpty())
                QVERIFY(QDateTime::fromString(createdAt, Qt::ISODateWithMs) <= QDateTime::fromString(previous, Qt::ISODateWithMs));
            previous = createdAt;
        }
    }

    void reservedCharactersInValuesMatchExactlyOneRow()
    {
        QVERIFY(signInWithCode());
        const QString tricky = QStringLiteral("a,b(c).\"d\"&e=f %+ \\ đ");
        const QString lookalike = QStringLiteral("a");
        for (const QString &content : {tricky, lookalike, QStringLiteral("b(c)")}) {
            auto insert = m_client->from(QStringLiteral("messages"));
            insert.insert(QJsonObject{{QStringLiteral("group_id"), kGroupId},
                                      {QStringLiteral("sender_id"), kUserId},
                                      {QStringLiteral("content"), content}})
                .select(QStringLiteral("id, content, created_at"))
                .single();
            const auto inserted = kv::test::awaitTask(insert.execute());
            QVERIFY2(inserted && inserted->ok(), inserted && !inserted->ok() ? qPrintable(inserted->error().toString()) : "");
            QCOMPARE(inserted->value().data[QStringLiteral("content")].toString(), content);
        }

        auto byEq = m_client->from(QStringLiteral("messages"));
        byEq.select(QStringLiteral("content")).eq(QStringLiteral("content"), tricky);
        const auto eq = kv::test::awaitTask(byEq.execute());
        QVERIFY(eq && eq->ok());
        QCOMPARE(eq->value().data.toArray().size(), 1);
        QCOMPARE(eq->value().data[0][QStringLiteral("content")].toString(), tricky);

        auto byIn = m_client->from(QStringLiteral("messages"));
        byIn.select(QStringLiteral("content")).in(QStringLiteral("content"), {tricky, u"no such text"});
        const auto in = kv::test::awaitTask(byIn.execute());
        QVERIFY(in && in->ok());
        QCOMPARE(in->value().data.toArray().size(), 1);

        auto byOr = m_client->from(QStringLiteral("messages"));
        byOr.select(QStringLiteral("content"))
            .eq(QStringLiteral("group_id"), kGroupId)
            .or_({Condition::eq(QStringLiteral("content"), tricky), Condition::eq(QStringLiteral("content"), u"no such text")});
        const auto orResult = kv::test::awaitTask(byOr.execute());
        QVERIFY2(orResult && orResult->ok(), orResult && !orResult->ok() ? qPrintable(orResult->error().toString()) : "");
        QCOMPARE(orResult->value().data.toArray().size(), 1);
    }

    void rpcAnswersItsValue()
    {
        const auto r = kv::test::awaitTask(
            m_client->rpc(QStringLiteral("email_for_username"), QJsonObject{{QStringLiteral("p_username"), QStringLiteral("an.nguyen")}})
                .execute());
        QVERIFY2(r && r->ok(), r && !r->ok() ? qPrintable(r->error().toString()) : "");
        QCOMPARE(r->value().data.toString(), kEmail);
        QCOMPARE(m_counter.snapshot().value(0).endpoint, QStringLiteral("POST /rest/v1/rpc/email_for_username"));
    }

    void singleWithNoRowIsPgrst116()
    {
        QVERIFY(signInWithCode());
        auto q = m_client->from(QStringLiteral("profiles"));
        q.select(QStringLiteral("id")).eq(QStringLiteral("id"), u"ffffffff-0000-4000-8000-000000000000").single();
        const auto r = kv::test::awaitTask(q.execute());
        QVERIFY(r && !r->ok());
        QCOMPARE(r->error().kind, Error::Kind::Backend);
        QCOMPARE(r->error().code, QStringLiteral("PGRST116"));
        QCOMPARE(r->error().httpStatus, 406);

        auto maybe = m_client->from(QStringLiteral("profiles"));
        maybe.select(QStringLiteral("id")).eq(QStringLiteral("id"), u"ffffffff-0000-4000-8000-000000000000").maybeSingle();
        const auto m = kv::test::awaitTask(maybe.execute());
        QVERIFY(m && m->ok());
        QVERIFY(m->value().data.isNull());
    }
};

QTEST_GUILESS_MAIN(TestSupabaseDevBackend)
#include "tst_supabase_devbackend.moc"

// The main window's forward against the local backend: the row it writes for the signed-in user, and a
// refused insert answered as a failure (not as success).
#include "features/auth/providers/auth_controller.h"
#include "features/media/window/media_window_controller.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "providers/current_user.h"
#include "seed_ids.h"
#include "supabase/supabase_client.h"
#include "test_env.h"

#include <QJsonArray>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// Uses the app's own controller provider with a signed-in client and a running backend. The
// client, the container and the session are set up once and shared by both tests.
class TestMediaForwardBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the container exists, so that currentUserIdProvider is built on the auth
        // state and not on another source.
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, nullptr, false});
        // awaitTask gives an empty optional when the task does not finish; it is turned into an
        // error here so that the check fails.
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other({}))).ok());
        const auto r = test::awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, test::seed::kPassword));
        QVERIFY(r && r->ok());
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        // The open subscription keeps the user id provider alive between the tests.
        m_keep = m_container->listen(currentUserIdProvider, {});
        // The sign-in reaches the provider some time later. A forward sent before that would have
        // no sender id to write.
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(currentUserIdProvider)->isEmpty(); }, 10000));
        // A separate sign-in for reading the table directly, so the check does not depend on the
        // client under test.
        m_token = m_backend.signIn(u"an.nguyen"_s, test::seed::kPassword);
    }
    // Undoes the setup in reverse: the subscription and the container go before the client they
    // use, and the global pointer is cleared before its client is destroyed.
    void cleanupTestCase()
    {
        m_keep.close();
        m_container.reset();
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
    }

    void forwardWritesTheRow()
    {
        MediaForwardRequest request;
        request.targetGroupId = test::seed::kTechGroup;
        request.content = u"báo cáo.png"_s;
        request.contentType = u"image"_s;
        request.metadata = QJsonObject{{u"url"_s, u"https://cdn.example/bc.png"_s}, {u"file_name"_s, u"báo cáo.png"_s}};
        // Passed in encoded form, as the media window sends it.
        const auto done = test::awaitTask(controller()->forward(request.encode()));
        QVERIFY(done && done->ok());

        QJsonValue rows;
        // The filter holds the file name as percent-encoded UTF-8: "á" is C3 A1 and the space is
        // 20.
        QCOMPARE(m_backend.call("GET", u"/rest/v1/messages?select=sender_id,content,content_type,metadata&group_id=eq."_s
                                           + test::seed::kTechGroup + u"&content=eq.b%C3%A1o%20c%C3%A1o.png"_s,
                                m_token, QJsonValue::Undefined, &rows),
                 200);
        QCOMPARE(rows.toArray().size(), 1);
        const QJsonObject row = rows.toArray().first().toObject();
        // The request names no sender, so this id can come just from the signed-in user.
        QCOMPARE(row.value(u"sender_id"_s).toString(), test::seed::kAdminId);
        QCOMPARE(row.value(u"content_type"_s).toString(), u"image"_s);
        QCOMPARE(row.value(u"metadata"_s).toObject().value(u"url"_s).toString(), u"https://cdn.example/bc.png"_s);
    }

    void refusedInsertIsAFailure()
    {
        MediaForwardRequest request;
        request.targetGroupId = u"not-a-group"_s;
        const auto done = test::awaitTask(controller()->forward(request.encode()));
        // Separates a call that did not finish from one that was answered with an error; the
        // second is what this test wants.
        QVERIFY(done);
        QVERIFY(!done->ok());
    }

private:
    std::shared_ptr<MediaWindowController> controller() { return m_container->read(mediaWindowControllerProvider); }

    test::DevBackendProcess m_backend;
    // Handed to the client by address, so it is declared first and destroyed after it.
    kv::test::MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    ProviderSubscription m_keep;
    QString m_token;
};

QTEST_GUILESS_MAIN(TestMediaForwardBackend)
#include "tst_media_forward_backend.moc"

// Share notices in chat against the local backend: the text and metadata as a table, who receives one
// (links missing, null or the sender's own; several employees of one user), failures and time-outs of
// each step, hostile employee ids in the lookup, and the link table's rules tried by outsiders.
#include "share_fixture.h"
#include "test_env.h"

#include "features/documents/share/doc_share_notices.h"

#include <QJsonDocument>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Pads the number to two digits, so user(5) ends in "05" and the last group keeps its twelve
// digits; that holds for 0 to 99 only.
QString user(int n)
{
    return u"a0000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// The document most tests here send. Its type gives the 📊 icon and its link the last line of the
// text, so the expected strings in theTextAndMetadata_data() change with it.
const QList<SharedDocRef> kOneSheet{{u"d1"_s, u"Báo cáo quý"_s, u"sheet"_s, u"https://docs.google.com/s/1"_s}};

// Answers the first call of one procedure with something that is not a chat id; the rest go through.
class RewritingClient final : public supabase::HttpClient
{
public:
    explicit RewritingClient(std::shared_ptr<supabase::HttpClient> inner) : m_inner(std::move(inner)) {}
    // The URL path whose answers are replaced, without host or query. While it is empty, requests
    // to the backend's own paths pass unchanged.
    QString path;
    // How many more answers to replace. It falls only once a successful answer has been changed,
    // so a request that fails does not use it up.
    int rewrites = 1;
    QCoro::Task<Result<supabase::HttpResponse>> send(supabase::HttpRequest request) override
    {
        // Decided before the request is moved into the inner client, because afterwards its URL
        // can no longer be relied on.
        const bool rewrite = rewrites > 0 && request.url.path() == path;
        // A copy of the shared pointer in the coroutine's own frame keeps the inner client alive
        // while its send is suspended.
        auto inner = m_inner;
        Result<supabase::HttpResponse> r = co_await inner->send(std::move(request));
        if (rewrite && r.ok()) {
            --rewrites;
            supabase::HttpResponse changed = r.value();
            // Only the body changes. The caller still sees the status of a successful call, and
            // the backend has really carried out the procedure, so just the reading of the answer
            // is put to the test.
            changed.body = R"({"id":"not-a-text"})";
            co_return changed;
        }
        co_return r;
    }
    void close() override { m_inner->close(); }
    void dropConnections() override { m_inner->dropConnections(); }

private:
    std::shared_ptr<supabase::HttpClient> m_inner;
};

// Keeps the count of a batch in `out` when it ends.
QCoro::Task<> keep(QCoro::Task<int> batch, std::optional<int> *out)
{
    *out = co_await std::move(batch);
}

} // namespace

// Every test starts from reset data with "an.nguyen" signed in, whose notices the fixture finds
// under seed::kAdminId by default. Checks come from three sides: the returned count, the requests
// the recording client saw, and the rows the service role reads back from the database. Time-outs
// run on the fixture's fake clock, so a test that needs one moves that clock itself.
class TestDocShareNotices : public QObject
{
    Q_OBJECT
    ShareFixture m;

    // Runs a batch to its end and gives the number of notices sent. A task that yields no value
    // becomes -1, which cannot be mistaken for a batch that told nobody (0).
    int send(QList<SharedDocRef> docs, QStringList employees, QString role = u"Xem"_s)
    {
        const std::optional<int> n = awaitTask(sendDocShareMessages(std::move(docs), std::move(employees), std::move(role)));
        return n.value_or(-1);
    }
    // The key is the method, a space and the path, as in "POST /rest/v1/rpc/create_dm_group".
    // signIn() makes a new recording client, so the counts start afresh with each test.
    int sent(const QString &key) const { return m.http->count(key); }

private Q_SLOTS:
    void initTestCase()
    {
        initTestEnvironment();
        // The backend is started once for the whole class; init() only resets its data between
        // tests.
        QVERIFY(m.backend.start());
    }
    void init()
    {
        // Links and notices left by the test before would otherwise be counted in this one.
        QVERIFY(m.backend.resetData());
        QVERIFY(m.signIn(u"an.nguyen"_s));
    }
    // Unsets the process-wide client before destroying it, so that pointer never outlives the
    // object, and gives back the real clock.
    void cleanup() { m.tearDown(); }

    void theTextAndMetadata_data()
    {
        QTest::addColumn<QList<SharedDocRef>>("docs");
        QTest::addColumn<QString>("text");
        QTest::newRow("one with a link") << kOneSheet
                                         << u"📊 Bạn được chia sẻ tài liệu \"Báo cáo quý\" (quyền Xem).\nhttps://docs.google.com/s/1"_s;
        QTest::newRow("one without a link") << QList<SharedDocRef>{{u"d2"_s, u"Kế hoạch"_s, u"doc"_s, QString()}}
                                            << u"📄 Bạn được chia sẻ tài liệu \"Kế hoạch\" (quyền Xem)."_s;
        // In a list the link stands under its own document's bullet, and a document without one
        // gets no empty line. The linked document comes second here, so the link also ends the
        // text.
        QTest::newRow("two, one linked") << QList<SharedDocRef>{{u"d2"_s, u"Kế hoạch"_s, u"doc"_s, QString()}, kOneSheet.first()}
                                         << u"📄 Bạn được chia sẻ 2 tài liệu (quyền Xem):\n• 📄 Kế hoạch\n• 📊 Báo cáo quý\nhttps://docs.google.com/s/1"_s;
    }
    void theTextAndMetadata()
    {
        QFETCH(QList<SharedDocRef>, docs);
        QFETCH(QString, text);
        QCOMPARE(buildDocShareMessage(docs, u"Xem"_s), text);
        const QJsonObject meta = docShareMetadata(docs, u"Xem"_s);
        QCOMPARE(meta.value(u"kind"_s).toString(), u"doc_share"_s);
        QCOMPARE(meta.value(u"role_label"_s).toString(), u"Xem"_s);
        const QJsonArray list = meta.value(u"docs"_s).toArray();
        QCOMPARE(list.size(), docs.size());
        for (qsizetype i = 0; i < docs.size(); ++i) {
            const QJsonObject d = list.at(i).toObject();
            QCOMPARE(d.value(u"id"_s).toString(), docs.at(i).id);
            QCOMPARE(d.value(u"doc_type"_s).toString(), docs.at(i).docType);
            // The key in the metadata is doc_type alone; the spelling of the C++ field must not
            // slip in beside it.
            QVERIFY(!d.contains(u"docType"_s));
            // For the document without a link this passes whether the key is missing, null or an
            // empty string, since toString() gives an empty text for each.
            QCOMPARE(d.value(u"url"_s).toString(), docs.at(i).url);
        }
    }

    // Nothing to send, or only the sender linked: no chat is opened.
    void nobodyToTellMakesNoCall_data()
    {
        QTest::addColumn<bool>("withDocs");
        QTest::addColumn<QStringList>("employees");
        // The expected number of reads of the link table. An empty list of documents or employees
        // ends the batch before the lookup (0); otherwise one read is needed to learn that nobody
        // is left to tell.
        QTest::addColumn<int>("lookups");
        QTest::newRow("no documents") << false << QStringList{u"e-002"_s} << 0;
        QTest::newRow("no employees") << true << QStringList{} << 0;
        QTest::newRow("only the sender") << true << QStringList{u"e-001"_s} << 1;
        // Two ids but one lookup: the employees are looked up together, not one by one.
        QTest::newRow("no link, null link") << true << QStringList{u"e-020"_s, u"e-012"_s} << 1;
    }
    void nobodyToTellMakesNoCall()
    {
        QFETCH(bool, withDocs);
        QFETCH(QStringList, employees);
        QFETCH(int, lookups);
        QCOMPARE(send(withDocs ? kOneSheet : QList<SharedDocRef>{}, employees), 0);
        QCOMPARE(sent(u"GET /rest/v1/employee_chat_links"_s), lookups);
        QCOMPARE(sent(u"POST /rest/v1/rpc/create_dm_group"_s), 0);
        // Read from the database rather than from the recorded requests, so a notice stored by
        // another route would show up too.
        QCOMPARE(m.notices().size(), 0);
    }

    // Of three ids (no row, a null user, a linked one) one gets the notice, in the direct chat with the
    // sender, as plain text with its card's metadata; two employees of one user make one notice.
    void linkedRecipientsGetOneNoticeEach()
    {
        QCOMPARE(send(kOneSheet, {u"e-020"_s, u"e-012"_s, u"e-002"_s}, u"Chỉnh sửa"_s), 1);
        const QJsonArray notices = m.notices();
        QCOMPARE(notices.size(), 1);
        const QJsonObject n = notices.first().toObject();
        QCOMPARE(n.value(u"content_type"_s).toString(), u"text"_s);
        QCOMPARE(n.value(u"content"_s).toString(), buildDocShareMessage(kOneSheet, u"Chỉnh sửa"_s));
        QCOMPARE(n.value(u"metadata"_s).toObject(), docShareMetadata(kOneSheet, u"Chỉnh sửa"_s));
        // othersIn() leaves out the sender, so a list of just Bình means the chat holds these two
        // and nobody else.
        QCOMPARE(m.othersIn(n.value(u"group_id"_s).toString()), QStringList{seed::kBinhId});
        const QJsonArray group = m.stored(u"/rest/v1/groups?select=type&id=eq."_s + n.value(u"group_id"_s).toString());
        QCOMPARE(group.at(0).toObject().value(u"type"_s).toString(), u"dm"_s);

        // Gives Cường a second employee id beside e-003. The two ids must fold into one user, so
        // the next batch counts 1 and not 2.
        QVERIFY(m.link(u"e-099"_s, seed::kCuongId));
        QCOMPARE(send(kOneSheet, {u"e-003"_s, u"e-099"_s}), 1);
        // Both batches are in the table, oldest first: Bình from the first, then Cường once from
        // the second.
        QCOMPARE(m.noticeRecipients(), (QStringList{seed::kBinhId, seed::kCuongId}));
    }

    void aFailedInsertSkipsOnlyThatRecipient()
    {
        int inserts = 0;
        // The method and path are tested before the counter is raised, so only inserts of messages
        // count and exactly the second one fails. The lambda refers to a local variable, which is
        // fine as the batch ends inside this test.
        m.http->failIf = [&](const supabase::HttpRequest &r) {
            return r.method == "POST" && r.url.path() == u"/rest/v1/messages"_s && ++inserts == 2;
        };
        QCOMPARE(send(kOneSheet, {u"e-002"_s, u"e-003"_s, u"e-004"_s}), 2);
        // Recipients are served in the order given: Bình's insert is the first, Cường's the second
        // and failing one, Dũng's the third.
        QCOMPARE(m.noticeRecipients(), (QStringList{seed::kBinhId, seed::kDungId}));
    }

    void anAnswerThatIsNotAChatSkipsThatRecipient()
    {
        m.tearDown();
        auto rewriting = std::make_shared<RewritingClient>(std::make_shared<supabase::PlainHttpClient>());
        rewriting->path = u"/rest/v1/rpc/create_dm_group"_s;
        // Signing in fills m.store with a session. The client built next reads the same store, so
        // its initialize() picks that session up and no second sign-in is needed.
        QVERIFY(m.signIn(u"an.nguyen"_s));
        m.client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m.backend.baseUrl(), m.backend.anonKey(), m.store.get(), rewriting, false});
        // A task without a value is turned into a failed result, so a time-out fails the check
        // like any other error.
        QVERIFY(awaitTask(m.client->initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        // The process-wide pointer still names the client that signIn() made and the assignment
        // above destroyed, so it has to be set again before anything is sent.
        supabase::setSupabaseClient(m.client.get());
        // The first recipient's chat answer is the rewritten one and is refused; the rewrite is
        // then used up, and the second recipient's chat opens as usual.
        QCOMPARE(send(kOneSheet, {u"e-002"_s, u"e-003"_s}), 1);
        QCOMPARE(m.noticeRecipients().size(), 1);
    }

    void aFailedOrSlowLookupSendsNothing_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("fails") << false;
        QTest::newRow("takes 10 s") << true;
    }
    void aFailedOrSlowLookupSendsNothing()
    {
        QFETCH(bool, slow);
        const auto lookup = [](const supabase::HttpRequest &r) { return r.url.path() == u"/rest/v1/employee_chat_links"_s; };
        if (slow)
            m.http->holdIf = lookup;
        else
            m.http->failIf = lookup;
        // Stays empty until the batch ends, which tells "still waiting" apart from "ended with 0".
        std::optional<int> result;
        const QStringList employees{u"e-002"_s};
        // The task starts at once and is not awaited, leaving the test free to move the clock
        // while the batch waits. It writes through the pointer, so the variable has to live until
        // the batch ends.
        keep(sendDocShareMessages(kOneSheet, employees, u"Xem"_s), &result);
        if (slow) {
            // The clock may move only once the lookup is under way, or the step's time would not
            // yet be running.
            QTRY_COMPARE(m.http->inFlight(), 1);
            m.clock.advance(kDocShareStepTimeoutMs - 1);
            // Real time for the event loop to deliver an end that came too early; one millisecond
            // later on the fake clock the step must give up.
            QTest::qWait(20);
            QVERIFY(!result);
            m.clock.advance(1);
        }
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, 0);
        QCOMPARE(sent(u"POST /rest/v1/rpc/create_dm_group"_s), 0);
        // Lets the held request go, so that none is left waiting when the client is torn down.
        m.http->release();
    }

    // A direct chat that does not open within 10 s skips that recipient; the next one still gets theirs.
    void aSlowDirectChatIsGivenUpAfterTenSeconds()
    {
        bool first = true;
        // Holds the first opening of a chat and lets the second through, so only the first
        // recipient runs into the time-out.
        m.http->holdIf = [&](const supabase::HttpRequest &r) {
            if (r.url.path() != u"/rest/v1/rpc/create_dm_group"_s || !first)
                return false;
            first = false;
            return true;
        };
        std::optional<int> result;
        const QStringList employees{u"e-002"_s, u"e-003"_s};
        keep(sendDocShareMessages(kOneSheet, employees, u"Xem"_s), &result);
        QTRY_COMPARE(sent(u"POST /rest/v1/rpc/create_dm_group"_s), 1);
        // The clock is moved just this once, so the second recipient's steps, which start
        // afterwards, have their full time.
        m.clock.advance(kDocShareStepTimeoutMs);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, 1);
        m.http->release();
    }

    // Ids holding the lookup's own syntax find only their own row.
    void hostileEmployeeIdsMatchOnlyThemselves()
    {
        // "a" and "b)" are what "a,b)" falls into if its comma is taken as a separator, and "x"
        // and "y" the halves of x"y if its quote ends the value. Each belongs to another user, so
        // a wrong split would show up as a wrong recipient.
        QVERIFY(m.link(u"a"_s, seed::kCuongId));
        QVERIFY(m.link(u"b)"_s, seed::kDungId));
        QVERIFY(m.link(u"a,b)"_s, seed::kBinhId));
        QVERIFY(m.link(u"x\"y"_s, user(5)));
        QVERIFY(m.link(u"x"_s, user(8)));
        QVERIFY(m.link(u"y"_s, user(7)));
        QVERIFY(m.link(u"x&y"_s, user(6)));
        QCOMPARE(send(kOneSheet, {u"a,b)"_s, u"x\"y"_s, u"x&y"_s}), 3);
        QStringList got = m.noticeRecipients();
        // The order of the notices is not what is tested here, so both lists are sorted before
        // they are compared.
        got.sort();
        QStringList want{seed::kBinhId, user(5), user(6)};
        want.sort();
        QCOMPARE(got, want);
    }

    // The link table: read by signed-in users only, written by nobody but administrators.
    void outsidersCannotReadOrWriteTheLinks()
    {
        QJsonValue answer;
        const int anon = m.backend.call("GET", u"/rest/v1/employee_chat_links?select=*"_s, QString(), QJsonValue::Undefined, &answer);
        // The backend may refuse the call or answer with an empty list; either way no row is
        // shown.
        QVERIFY(anon >= 400 || answer.toArray().isEmpty());
        const QString binh = m.backend.tokenOf(u"binh.tran"_s);
        m.backend.call("GET", u"/rest/v1/employee_chat_links?select=*"_s, binh, QJsonValue::Undefined, &answer);
        // The number of links in the seed data. Someone who is no administrator sees them all, and
        // a link added to the seed has to be counted here.
        QCOMPARE(answer.toArray().size(), 6);
        // Sorted by employee, so that the two snapshots can be compared as whole arrays.
        const QJsonArray before = m.stored(u"/rest/v1/employee_chat_links?select=*&order=employee_id"_s);
        // The statuses of the three attempts are ignored, as a change or delete that matches no
        // permitted row may still be answered as a success. The proof is that the table is the
        // same afterwards.
        m.backend.call("POST", u"/rest/v1/employee_chat_links"_s, binh, QJsonObject{{u"employee_id"_s, u"e-777"_s}, {u"user_id"_s, seed::kBinhId}});
        m.backend.call("PATCH", u"/rest/v1/employee_chat_links?employee_id=eq.e-003"_s, binh, QJsonObject{{u"user_id"_s, seed::kBinhId}});
        m.backend.call("DELETE", u"/rest/v1/employee_chat_links?employee_id=eq.e-002"_s, binh);
        QCOMPARE(m.stored(u"/rest/v1/employee_chat_links?select=*&order=employee_id"_s), before);
    }
};

QTEST_GUILESS_MAIN(TestDocShareNotices)
#include "tst_doc_share_notices.moc"

// PostgREST requests as sent on the wire, and answers as callers get them.
#include "await_task.h"
#include "canned_http_server.h"
#include "supabase/http_client.h"
#include "supabase/limited_calls.h"
#include "supabase/postgrest.h"
#include "test_env.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace kv::supabase;
using kv::test::CannedHttpServer;

using Build = std::function<void(PostgrestQuery &)>;

namespace {
// Keeps a call's answer in `out` when it arrives.
QCoro::Task<> keep(QCoro::Task<Result<PostgrestResponse>> call, std::optional<Result<PostgrestResponse>> *out)
{
    *out = co_await std::move(call);
}
} // namespace
Q_DECLARE_METATYPE(Build)

class TestPostgrestQuery : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<ServiceContext> context(const QUrl &base = QUrl(QStringLiteral("https://proj.example.co")))
    {
        auto ctx = std::make_shared<ServiceContext>();
        ctx->baseUrl = base;
        ctx->anonKey = QStringLiteral("anon-key");
        ctx->http = std::make_shared<PlainHttpClient>();
        ctx->accessToken = [] { return QStringLiteral("user-token"); };
        return ctx;
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }

    void queryString_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QByteArray>("query");

        QTest::newRow("select with foreign-key hint, spaces dropped")
            << Build([](auto &q) { q.select(QStringLiteral("id, sender:profiles!messages_sender_id_fkey(id,display_name)")); })
            << QByteArray("select=id,sender:profiles!messages_sender_id_fkey(id,display_name)");
        QTest::newRow("eq plain") << Build([](auto &q) { q.eq(QStringLiteral("group_id"), u"g-1"); })
                                  << QByteArray("group_id=eq.g-1");
        QTest::newRow("eq with ,()\".&= stays one value")
            << Build([](auto &q) { q.eq(QStringLiteral("name"), u"a,b(c).\"d\"&e=f"); })
            << QByteArray("name=eq.a,b(c).%22d%22%26e%3Df");
        QTest::newRow("percent, plus, spaces, non-ASCII")
            << Build([](auto &q) { q.eq(QStringLiteral("q"), u"100% + tiếng việt#"); })
            << QByteArray("q=eq.100%25%20%2B%20ti%E1%BA%BFng%20vi%E1%BB%87t%23");
        QTest::newRow("comparisons, patterns, is")
            << Build([](auto &q) {
                   q.neq(QStringLiteral("a"), 1).gt(QStringLiteral("b"), 2).gte(QStringLiteral("c"), 3);
                   q.lt(QStringLiteral("created_at"), u"2025-03-05T08:00:00.123456+00:00").lte(QStringLiteral("e"), 5);
                   q.like(QStringLiteral("f"), u"*x*").ilike(QStringLiteral("g"), u"%y%").is(QStringLiteral("h"), IsValue::Null);
               })
            << QByteArray("a=neq.1&b=gt.2&c=gte.3&created_at=lt.2025-03-05T08:00:00.123456%2B00:00&e=lte.5"
                          "&f=like.*x*&g=ilike.%25y%25&h=is.null");
        QTest::newRow("in members quoted only when needed")
            << Build([](auto &q) {
                   q.in(QStringLiteral("id"), {u"a", u"b,c", u"say \"hi\"", u"back\\slash", u"", u"x.y", u"p:q", u"(r)"});
               })
            << QByteArray("id=in.(a,%22b,c%22,%22say%20%5C%22hi%5C%22%22,%22back%5C%5Cslash%22,%22%22,%22x.y%22,"
                          "%22p:q%22,%22(r)%22)");
        QTest::newRow("in with numbers") << Build([](auto &q) { q.in(QStringLiteral("n"), {1, 2, 3}); })
                                         << QByteArray("n=in.(1,2,3)");
        QTest::newRow("or with quoted values, nested and negated groups")
            << Build([](auto &q) {
                   q.or_({Condition::eq(QStringLiteral("status"), u"done"),
                          Condition::ilike(QStringLiteral("title"), u"a,b&c"),
                          Condition::in(QStringLiteral("id"), {1, 2}),
                          Condition::eq(QStringLiteral("k"), u"v").negated(),
                          Condition::allOf({Condition::is(QStringLiteral("x"), IsValue::Null),
                                            Condition::gt(QStringLiteral("y"), 3)})
                              .negated()});
               })
            << QByteArray("or=(status.eq.done,title.ilike.%22a,b%26c%22,id.in.(1,2),k.not.eq.v,"
                          "not.and(x.is.null,y.gt.3))");
        // Unquoted, PostgREST would read from "{draft" to "v2}" as one array and keep one condition.
        QTest::newRow("braces inside or members are quoted, every member kept")
            << Build([](auto &q) {
                   q.or_({Condition::eq(QStringLiteral("title"), u"{draft"), Condition::eq(QStringLiteral("owner_id"), u"u1"),
                          Condition::eq(QStringLiteral("note"), u"v2}")});
               })
            << QByteArray("or=(title.eq.%22%7Bdraft%22,owner_id.eq.u1,note.eq.%22v2%7D%22)");
        QTest::newRow("numbers: shortest text that reads back the same")
            << Build([](auto &q) {
                   q.eq(QStringLiteral("price"), 0.1).lt(QStringLiteral("ratio"), 1.0 / 3).gt(QStringLiteral("w"), 2.0);
                   q.match(QJsonObject{{QStringLiteral("tax"), 0.3}});
               })
            << QByteArray("price=eq.0.1&ratio=lt.0.3333333333333333&w=gt.2&tax=eq.0.3");
        QTest::newRow("or on an embedded resource")
            << Build([](auto &q) { q.or_({Condition::eq(QStringLiteral("a"), 1), Condition::eq(QStringLiteral("b"), 2)}, QStringLiteral("sender")); })
            << QByteArray("sender.or=(a.eq.1,b.eq.2)");
        QTest::newRow("order: direction and nulls always written")
            << Build([](auto &q) {
                   q.order(QStringLiteral("created_at"), Order::Descending);
                   q.order(QStringLiteral("id"));
                   q.order(QStringLiteral("pinned_at"), Order::Descending, Nulls::Last);
                   q.order(QStringLiteral("created_at"), Order::Ascending, Nulls::First, QStringLiteral("reactions"));
               })
            << QByteArray("order=created_at.desc.nullsfirst,id.asc.nullslast,pinned_at.desc.nullslast"
                          "&reactions.order=created_at.asc.nullsfirst");
        QTest::newRow("limit and range")
            << Build([](auto &q) { q.range(20, 69).limit(5, QStringLiteral("reactions")); })
            << QByteArray("offset=20&limit=50&reactions.limit=5");
        QTest::newRow("limit replaces limit") << Build([](auto &q) { q.limit(10).limit(50); })
                                              << QByteArray("limit=50");
        QTest::newRow("array containment")
            << Build([](auto &q) {
                   q.contains(QStringLiteral("tags"), {u"a b", u"c", u"null"});
                   q.containedBy(QStringLiteral("roles"), {u"x"}).overlaps(QStringLiteral("ids"), {1, 2});
               })
            << QByteArray("tags=cs.%7B%22a%20b%22,c,%22null%22%7D&roles=cd.%7Bx%7D&ids=ov.%7B1,2%7D");
        QTest::newRow("json containment")
            << Build([](auto &q) { q.contains(QStringLiteral("meta"), QJsonObject{{QStringLiteral("k"), QStringLiteral("v&w")}}); })
            << QByteArray("meta=cs.%7B%22k%22:%22v%26w%22%7D");
        QTest::newRow("not, match")
            << Build([](auto &q) {
                   q.not_(QStringLiteral("status"), QStringLiteral("eq"), u"x").notIn(QStringLiteral("id"), {u"a,b"});
                   q.notIs(QStringLiteral("deleted_at"), IsValue::Null);
                   q.match(QJsonObject{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x y")}});
               })
            << QByteArray("status=not.eq.x&id=not.in.(%22a,b%22)&deleted_at=not.is.null&a=eq.1&b=eq.x%20y");
        QTest::newRow("plain UTF-8 literal is text, not a bool")
            << Build([](auto &q) { q.eq(QStringLiteral("s"), "đã xong"); }) << QByteArray("s=eq.%C4%91%C3%A3%20xong");
        QTest::newRow("column names are encoded too")
            << Build([](auto &q) { q.eq(QStringLiteral("weird&key="), u"v"); }) << QByteArray("weird%26key%3D=eq.v");
    }
    void queryString()
    {
        QFETCH(Build, build);
        QFETCH(QByteArray, query);
        PostgrestQuery q(context(), QStringLiteral("messages"));
        build(q);
        const HttpRequest r = q.request();
        QCOMPARE(r.url.query(QUrl::FullyEncoded).toLatin1(), query);
        QCOMPARE(r.url.path(), QStringLiteral("/rest/v1/messages"));
        // What QNetworkAccessManager puts on the wire keeps exactly that query.
        QVERIFY(r.url.toEncoded().endsWith(QByteArray("?" + query)));
    }

    void headersMethodsAndBodies()
    {
        auto ctx = context();
        {
            const HttpRequest r = PostgrestQuery(ctx, QStringLiteral("t")).select().request();
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.header("apikey"), QByteArray("anon-key"));
            QCOMPARE(r.header("Authorization"), QByteArray("Bearer user-token"));
            QCOMPARE(r.header("Accept-Profile"), QByteArray("public"));
            QCOMPARE(r.header("Accept"), QByteArray("application/json"));
            QVERIFY(r.body.isEmpty());
        }
        {
            const HttpRequest r = PostgrestQuery(ctx, QStringLiteral("t")).select().eq(QStringLiteral("id"), 1).single().count().request();
            QCOMPARE(r.header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
            QCOMPARE(r.header("Prefer"), QByteArray("count=exact"));
        }
        {
            const HttpRequest r = PostgrestQuery(ctx, QStringLiteral("t"))
                                      .insert(QJsonObject{{QStringLiteral("body"), QStringLiteral("hi")}})
                                      .select(QStringLiteral("id"))
                                      .request();
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.header("Content-Profile"), QByteArray("public"));
            QCOMPARE(r.header("Prefer"), QByteArray("return=representation"));
            QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(r.body, QByteArray(R"({"body":"hi"})"));
            QCOMPARE(r.url.query(QUrl::FullyEncoded), QStringLiteral("select=id"));
        }
        {
            const QJsonArray rows{QJsonObject{{QStringLiteral("a"), 1}}, QJsonObject{{QStringLiteral("b"), 2}}};
            const HttpRequest r = PostgrestQuery(ctx, QStringLiteral("t"))
                                      .upsert(rows, UpsertOptions{QStringLiteral("group_id, user_id"), true})
                                      .request();
            QCOMPARE(r.header("Prefer"), QByteArray("return=minimal,resolution=ignore-duplicates,missing=default"));
            QCOMPARE(r.url.query(QUrl::FullyEncoded), QStringLiteral("columns=%22a%22,%22b%22&on_conflict=group_id,user_id"));
        }
        {
            const HttpRequest r = PostgrestQuery(ctx, QStringLiteral("t")).upsert(QJsonObject{}).request();
            QCOMPARE(r.header("Prefer"), QByteArray("return=minimal,resolution=merge-duplicates"));
        }
        {
            const HttpRequest r = PostgrestQuery(ctx, QStringLiteral("t"))
                                      .update(QJsonObject{{QStringLiteral("x"), 1}})
                                      .eq(QStringLiteral("id"), 7)
                                      .request();
            QCOMPARE(r.method, QByteArray("PATCH"));
            QCOMPARE(r.body, QByteArray(R"({"x":1})"));
        }
        {
            const HttpRequest r = PostgrestQuery(ctx, QStringLiteral("t")).remove().eq(QStringLiteral("id"), 7).request();
            QCOMPARE(r.method, QByteArray("DELETE"));
            QVERIFY(r.body.isEmpty());
        }
        {
            const HttpRequest r = PostgrestQuery::rpc(ctx, QStringLiteral("mark_group_read"),
                                                      QJsonObject{{QStringLiteral("p_group_id"), QStringLiteral("g")}})
                                      .request();
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.url.toString(), QStringLiteral("https://proj.example.co/rest/v1/rpc/mark_group_read"));
            QCOMPARE(r.body, QByteArray(R"({"p_group_id":"g"})"));
            QVERIFY(r.header("Prefer").isEmpty());
        }
        {
            ctx->accessToken = [] { return QString(); };
            const HttpRequest r = PostgrestQuery(ctx, QStringLiteral("t")).select().request();
            QCOMPARE(r.header("Authorization"), QByteArray("Bearer anon-key"));
        }
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<bool>("maybeSingle");
        QTest::addColumn<int>("errorKind"); // -1: success
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("data");  // compact JSON of data on success
        QTest::addColumn<qint64>("count");     // -1: none

        QTest::newRow("rows keep raw timestamps and big ids")
            << 200 << QByteArray(R"([{"id":9007199254740993,"created_at":"2025-03-05T08:00:00.123456+00:00"}])")
            << QByteArray() << false << -1 << QString()
            << QByteArray(R"([{"created_at":"2025-03-05T08:00:00.123456+00:00","id":9007199254740993}])") << qint64(-1);
        QTest::newRow("count from Content-Range") << 206 << QByteArray("[]") << QByteArray("0-24/3573") << false << -1
                                                  << QString() << QByteArray("[]") << qint64(3573);
        QTest::newRow("scalar procedure result") << 200 << QByteArray(R"("ok")") << QByteArray() << false << -1
                                                 << QString() << QByteArray(R"("ok")") << qint64(-1);
        QTest::newRow("no content") << 204 << QByteArray() << QByteArray() << false << -1 << QString()
                                    << QByteArray("null") << qint64(-1);
        QTest::newRow("maybeSingle, no row → null") << 200 << QByteArray("[]") << QByteArray() << true << -1
                                                    << QString() << QByteArray("null") << qint64(-1);
        QTest::newRow("maybeSingle, one row → object") << 200 << QByteArray(R"([{"a":1}])") << QByteArray() << true
                                                       << -1 << QString() << QByteArray(R"({"a":1})") << qint64(-1);
        QTest::newRow("maybeSingle, two rows → PGRST116")
            << 200 << QByteArray(R"([{"a":1},{"a":2}])") << QByteArray() << true << int(Error::Kind::Backend)
            << QStringLiteral("PGRST116") << QByteArray() << qint64(-1);
        QTest::newRow("PostgREST error body")
            << 409
            << QByteArray(R"({"code":"23505","details":"Key (id)=(1) already exists.","hint":null,"message":"duplicate key"})")
            << QByteArray() << false << int(Error::Kind::Backend) << QStringLiteral("23505") << QByteArray() << qint64(-1);
        QTest::newRow("gateway page is an HTTP error with its status as code")
            << 502 << QByteArray("<html>Bad gateway</html>") << QByteArray() << false << int(Error::Kind::Http)
            << QStringLiteral("502") << QByteArray() << qint64(-1);
        QTest::newRow("error body without a code takes the status")
            << 503 << QByteArray(R"({"message":"upstream unavailable"})") << QByteArray() << false
            << int(Error::Kind::Backend) << QStringLiteral("503") << QByteArray() << qint64(-1);
        QTest::newRow("unreadable success body") << 200 << QByteArray("{nope") << QByteArray() << false
                                                 << int(Error::Kind::Parse) << QString() << QByteArray() << qint64(-1);
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        QFETCH(bool, maybeSingle);
        QFETCH(int, errorKind);
        QFETCH(QString, code);
        QFETCH(QByteArray, data);
        QFETCH(qint64, count);

        CannedHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([&](const auto &) {
            auto reply = CannedHttpServer::json(status, body);
            if (!contentRange.isEmpty())
                reply.headers.append({"Content-Range", contentRange});
            return std::optional(reply);
        });
        PostgrestQuery q(context(server.baseUrl()), QStringLiteral("messages"));
        q.select();
        if (maybeSingle)
            q.maybeSingle();
        if (count >= 0)
            q.count();
        const auto r = kv::test::awaitTask(q.execute());
        QVERIFY(r.has_value());
        if (errorKind < 0) {
            QVERIFY2(r->ok(), r->ok() ? "" : qPrintable(r->error().toString()));
            const QJsonValue v = r->value().data;
            const QByteArray compact = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            QCOMPARE(compact, data);
            QCOMPARE(r->value().status, status);
            QCOMPARE(r->value().count.value_or(-1), count);
        } else {
            QVERIFY(!r->ok());
            QCOMPARE(int(r->error().kind), errorKind);
            QCOMPARE(r->error().code, code);
            if (status != 200)
                QCOMPARE(r->error().httpStatus, status);
        }
    }

    void backendErrorCarriesAllFields()
    {
        CannedHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const auto &) {
            return std::optional(CannedHttpServer::json(
                406, R"({"code":"PGRST116","details":"The result contains 0 rows","hint":"h","message":"JSON object requested"})"));
        });
        const auto r = kv::test::awaitTask(PostgrestQuery(context(server.baseUrl()), QStringLiteral("t")).select().single().execute());
        QVERIFY(r && !r->ok());
        QCOMPARE(r->error().kind, Error::Kind::Backend);
        QCOMPARE(r->error().code, QStringLiteral("PGRST116"));
        QCOMPARE(r->error().message, QStringLiteral("JSON object requested"));
        QCOMPARE(r->error().details, QStringLiteral("The result contains 0 rows"));
        QCOMPARE(r->error().hint, QStringLiteral("h"));
        QCOMPARE(r->error().httpStatus, 406);
        QCOMPARE(server.requests().value(0).headers.value("accept"), QByteArray("application/vnd.pgrst.object+json"));
    }

    // A call with a limit that passes without an answer fails as a time-out at once on the program's
    // clock, and its connection is dropped; an answer within the limit is read as usual.
    void aLimitedCallTimesOutAndAbortsTheRequest()
    {
        FakeClock clock(QDateTime::currentDateTimeUtc());
        setClock(&clock);
        const auto restore = qScopeGuard([] { setClock(nullptr); });
        CannedHttpServer server;
        QVERIFY(server.listen());
        bool answer = false;
        server.setHandler([&](const auto &) {
            return answer ? std::optional(CannedHttpServer::json(200, "[1]")) : std::nullopt;
        });
        std::optional<Result<PostgrestResponse>> out;
        auto limited = context(server.baseUrl());
        limited->http = std::make_shared<LimitedHttpClient>(limited->http, 10000);
        keep(PostgrestQuery(limited, QStringLiteral("t")).select().execute(), &out);
        QTRY_COMPARE(server.requests().size(), 1);
        clock.advance(9999);
        QTest::qWait(20);
        QVERIFY(!out);
        clock.advance(1);
        QVERIFY(out && !out->ok());
        QCOMPARE(out->error().kind, Error::Kind::Timeout);
        QTRY_COMPARE(server.abandonedConnections(), 1);

        answer = true;
        const auto r = kv::test::awaitTask(PostgrestQuery(limited, QStringLiteral("t")).select().execute());
        QVERIFY(r && r->ok());
        QCOMPARE(r->value().data.toArray().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPostgrestQuery)
#include "tst_postgrest_query.moc"

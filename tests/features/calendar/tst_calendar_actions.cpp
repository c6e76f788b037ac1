// The calendar's writes against a loopback server that answers what each case needs: how every answer
// becomes a code and an id, which queries read again afterwards, what goes on the wire, and the
// messages of the codes.
#include "await_task.h"
#include "canned_http_server.h"
#include "features/calendar/actions/calendar_actions.h"
#include "features/calendar/providers/calendar_queries.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <time.h>

namespace tst_calendar_actions {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a wall-clock time in the process's zone, so its UTC value depends on the TZ set in
// initTestCase(). With that zone at UTC+7, local(2026, 3, 5, 9) is 2026-03-05T02:00Z.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Counts the new values each listened provider gets: a rebuild after an invalidation is one.
struct Rebuilds
{
    int events = 0;
    int skips = 0;
    int detail = 0;
    // Like detail, this counts only for the event id given to listen(); the first two counters
    // cover the lists, which take no id.
    int skipsFor = 0;
    // The values still loading, by provider: a count taken before they all answered would see their
    // first answers as rebuilds.
    QSet<int> loading;
    // Declared last, so it is destroyed before the counters and the set its callbacks write to.
    // Those callbacks hold this and references to the counters, so the object must stay where it
    // is once listen() has run.
    std::vector<ProviderSubscription> subs;

    // Subscribes first and then seeds the loading set from the current states. The numbers 0 to 3
    // tie each provider's callback to its seed below and must match in both places.
    void listen(ProviderContainer &c, const QString &eventId)
    {
        // The index is captured by value because it is a parameter that ends with this call, while
        // the counter is captured by reference because it belongs to the struct. Each notification
        // counts, a loading one included, and an empty value is treated as answered.
        const auto track = [this](int which, int &count) {
            return [this, which, &count](const auto &v) {
                ++count;
                if (v && v->isLoading())
                    loading.insert(which);
                else
                    loading.remove(which);
            };
        };
        subs.push_back(c.listen<AsyncValue<QList<CalendarEvent>>>(myEventsProvider, track(0, events)));
        subs.push_back(c.listen<AsyncValue<EventSkipMap>>(eventSkipsProvider, track(1, skips)));
        subs.push_back(c.listen<AsyncValue<std::optional<CalendarEvent>>>(eventDetailProvider(eventId), track(2, detail)));
        subs.push_back(c.listen<AsyncValue<QList<qint64>>>(eventSkipsForProvider(eventId), track(3, skipsFor)));
        // A provider may already be loading without the callback having been told. Without this
        // seed the set could be empty too early, and settle() would return before the first
        // answers arrived.
        if (c.read(myEventsProvider)->isLoading())
            loading.insert(0);
        if (c.read(eventSkipsProvider)->isLoading())
            loading.insert(1);
        if (c.read(eventDetailProvider(eventId))->isLoading())
            loading.insert(2);
        if (c.read(eventSkipsForProvider(eventId))->isLoading())
            loading.insert(3);
    }
    // Leaves the loading set alone: it describes reads still in flight, not something counted, and
    // clearing it would make settle() stop waiting for them.
    void reset() { events = skips = detail = skipsFor = 0; }
};

} // namespace

// One server and one client serve all cases, while each case that writes makes its own
// ProviderContainer so no cached provider state carries over. A case sets m_status and m_answer
// before it starts a write.
class TestCalendarActions : public QObject
{
    Q_OBJECT

private:
    CannedHttpServer m_server;
    // The handler reads this and m_status at the time of each request, so changing them between
    // two writes changes the next answer without installing a new handler.
    QByteArray m_answer;
    int m_status = 200;
    std::unique_ptr<supabase::SupabaseClient> m_client;

    // Picks the procedure calls out of everything the server has received, because refreshed
    // queries send requests too and would otherwise disturb counts and last(). The log runs across
    // test cases, so callers compare against an earlier size or take the newest entry.
    QList<CannedHttpServer::Request> rpcRequests() const
    {
        QList<CannedHttpServer::Request> out;
        for (const auto &r : m_server.requests())
            if (r.target.startsWith("/rest/v1/rpc/"))
                out << r;
        return out;
    }

    // Lets the reads that a rebuild starts finish.
    // Until the listened values have answered (a loaded machine may take longer than any fixed wait),
    // then a moment for rebuilds that follow.
    void settle(const Rebuilds &seen)
    {
        QTRY_VERIFY_WITH_TIMEOUT(seen.loading.isEmpty(), 10000);
        // Right after a write the loading set can still be empty because the rebuild has not
        // begun. This wait also gives an unwanted rebuild the chance to show up in cases that
        // expect none.
        QTest::qWait(50);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before any local time is converted, since wire() compares exact UTC strings.
        // tzset() makes the C library take up the changed variable.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        QVERIFY(m_server.listen());
        m_server.setKeepAlive(true);
        m_server.setHandler([this](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            if (r.target.startsWith("/rest/v1/rpc/"))
                return CannedHttpServer::json(m_status, m_answer);
            // Reads get status 200 whatever m_status says, so a failing case fails only in the
            // write. A full-row read by id gets JSON null, meaning no such event, and other reads
            // get an empty list.
            return CannedHttpServer::json(200, r.target.contains("select=*") && r.target.contains("id=eq.") ? "null" : "[]");
        });
        // Built after listen() has succeeded, because the base URL comes from the running server.
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_server.baseUrl(), u"anon"_s, nullptr, std::make_shared<supabase::PlainHttpClient>(), false});
        // Registers a bare pointer; m_client keeps ownership and must outlive the registration.
        supabase::setSupabaseClient(m_client.get());
    }
    void cleanupTestCase()
    {
        // Unregistered before the client is destroyed, so the global pointer never refers to a
        // dead object.
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
    }

    void createAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("id");
        // listsRead covers the event list and the skip map, eventRead the two queries bound to e1.
        // The rows set out the rule: code ok refreshes the lists, and ok with a text id refreshes
        // that event as well.
        QTest::addColumn<bool>("listsRead");
        QTest::addColumn<bool>("eventRead");
        QTest::newRow("ok with id") << 200 << R"({"code":"ok","event_id":"e1"})"_ba << u"ok"_s << u"e1"_s << true << true;
        QTest::newRow("ok without id") << 200 << R"({"code":"ok"})"_ba << u"ok"_s << QString() << true << false;
        QTest::newRow("ok, null id") << 200 << R"({"code":"ok","event_id":null})"_ba << u"ok"_s << QString() << true << false;
        // An id that is no text reads as none: the change was made, and the caller must not retry it.
        QTest::newRow("ok, numeric id") << 200 << R"({"code":"ok","event_id":7})"_ba << u"ok"_s << QString() << true << false;
        // A known id is not enough for a refresh: with any code but ok nothing is read again,
        // though the id still reaches the caller.
        QTest::newRow("refused, id kept") << 200 << R"({"code":"not_owner","event_id":"e1"})"_ba << u"not_owner"_s << u"e1"_s
                                          << false << false;
        // Code and id are read independently, so a code that is no text becomes error while the
        // valid id survives.
        QTest::newRow("numeric code") << 200 << R"({"code":5,"event_id":"e1"})"_ba << u"error"_s << u"e1"_s << false << false;
        QTest::newRow("bare text") << 200 << R"("ok")"_ba << u"error"_s << QString() << false << false;
        // The answer has to be an object itself; one wrapped in an array is not unwrapped, so
        // neither its code nor its id is used.
        QTest::newRow("array") << 200 << R"([{"code":"ok","event_id":"e1"}])"_ba << u"error"_s << QString() << false << false;
        QTest::newRow("null") << 200 << "null"_ba << u"error"_s << QString() << false << false;
        // The body of a failed request also has a code field, but P0001 must not come through as
        // the result's code.
        QTest::newRow("raised in the procedure") << 400 << R"({"code":"P0001","message":"boom"})"_ba << u"error"_s << QString()
                                                 << false << false;
    }
    void createAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, code);
        QFETCH(QString, id);
        QFETCH(bool, listsRead);
        QFETCH(bool, eventRead);
        m_status = status;
        m_answer = answer;
        ProviderContainer container;
        Rebuilds seen;
        seen.listen(container, u"e1"_s);
        settle(seen);
        // Drops the counts of the first loads, so that what is counted from here on comes from the
        // write.
        seen.reset();
        CalendarActions *actions = container.read(calendarActionsProvider).get();
        const auto result = awaitTask(actions->createEvent(u"Họp"_s, local(2026, 3, 5, 9), local(2026, 3, 5, 10), false, {}));
        QVERIFY(result);
        QCOMPARE(result->code, code);
        // A missing id is folded into an empty string, which is how the rows write "no id".
        QCOMPARE(result->id.value_or(QString()), id);
        settle(seen);
        // Checks whether a rebuild took place, not how many notifications it caused.
        QCOMPARE(seen.events > 0, listsRead);
        QCOMPARE(seen.skips > 0, listsRead);
        QCOMPARE(seen.detail > 0, eventRead);
        QCOMPARE(seen.skipsFor > 0, eventRead);
    }

    // The other writes refresh the event they were given, whatever id the answer holds.
    void writesOnAnEventRefreshIt()
    {
        m_status = 200;
        // The null id shows that the refresh takes its event from the argument: e2 appears nowhere
        // in the answer.
        m_answer = R"({"code":"ok","event_id":null})";
        ProviderContainer container;
        Rebuilds seen;
        seen.listen(container, u"e2"_s);
        settle(seen);
        CalendarActions *actions = container.read(calendarActionsProvider).get();
        // Held as functions rather than started tasks, so each write begins only when the loop
        // calls it, after the counters are reset.
        const QList<std::function<QCoro::Task<QString>()>> calls{
            [&] { return actions->updateEvent(u"e2"_s, EventWrite{u"Họp"_s, local(2026, 3, 5, 9), local(2026, 3, 5, 10)}); },
            [&] { return actions->deleteEvent(u"e2"_s); },
            [&] { return actions->skipOccurrences(u"e2"_s, {local(2026, 3, 5, 9)}); },
            [&] { return actions->unskipOccurrences(u"e2"_s, {local(2026, 3, 5, 9)}); },
        };
        for (const auto &call : calls) {
            seen.reset();
            QCOMPARE(awaitTask(call()).value_or(QString()), u"ok"_s);
            settle(seen);
            QVERIFY(seen.events > 0 && seen.skips > 0 && seen.detail > 0 && seen.skipsFor > 0);
        }
        // The reverse case: the answer names e2, yet a code other than ok must leave all four
        // queries alone.
        m_answer = R"({"code":"already_skipped","event_id":"e2"})";
        seen.reset();
        QCOMPARE(awaitTask(actions->skipOccurrences(u"e2"_s, {local(2026, 3, 5, 9)})).value_or(QString()), u"already_skipped"_s);
        settle(seen);
        // Counts only go up from zero after the reset, so a zero sum means each one is zero.
        QCOMPARE(seen.events + seen.skips + seen.detail + seen.skipsFor, 0);
    }

    void wire()
    {
        m_status = 200;
        m_answer = R"({"code":"ok","event_id":"e1"})";
        ProviderContainer container;
        CalendarActions *actions = container.read(calendarActionsProvider).get();
        // Calls from earlier cases are still in the log, so the next one lands at this index.
        const qsizetype before = rpcRequests().size();
        QVERIFY(awaitTask(actions->createEvent(u"Họp"_s, local(2026, 3, 5, 9), local(2026, 3, 5, 10, 30), false,
                                               {u"u2"_s, u"u3"_s})));
        // value() gives an empty request when the index is out of range, so a call that was never
        // sent fails the comparison below instead of asserting.
        const auto create = rpcRequests().value(before);
        QCOMPARE(create.target, "/rest/v1/rpc/create_calendar_event"_ba);
        const QJsonObject body = QJsonDocument::fromJson(create.body).object();
        // Compared as a whole, so a missing or extra key fails too. Fields the caller left out
        // must still be sent, as an explicit null or as the defaults none, 1 and other. The times
        // move back seven hours: 10:30 becomes 03:30Z.
        const QJsonObject expected{{u"p_title"_s, u"Họp"_s},
                                   {u"p_start_at"_s, u"2026-03-05T02:00:00.000Z"_s},
                                   {u"p_end_at"_s, u"2026-03-05T03:30:00.000Z"_s},
                                   {u"p_all_day"_s, false},
                                   {u"p_member_ids"_s, QJsonArray{u"u2"_s, u"u3"_s}},
                                   {u"p_description"_s, QJsonValue()},
                                   {u"p_location"_s, QJsonValue()},
                                   {u"p_repeat_freq"_s, u"none"_s},
                                   {u"p_repeat_interval"_s, 1},
                                   {u"p_repeat_until"_s, QJsonValue()},
                                   {u"p_category"_s, u"other"_s}};
        QCOMPARE(body, expected);

        EventWrite w{u"Họp"_s, local(2026, 3, 5, 9), local(2026, 3, 5, 10), true, {}, u"Mô tả"_s, u"Phòng 1"_s,
                     EventRecurrence(u"weekly"_s, 2, local(2026, 12, 31)), u"meeting"_s};
        QStringList names;
        // The order is checked on the parameter list itself, because a QJsonObject does not keep
        // insertion order.
        for (const auto &[name, value] : eventWriteParams(w))
            names << name;
        QCOMPARE(names, (QStringList{u"p_title"_s, u"p_start_at"_s, u"p_end_at"_s, u"p_all_day"_s, u"p_member_ids"_s,
                                     u"p_description"_s, u"p_location"_s, u"p_repeat_freq"_s, u"p_repeat_interval"_s,
                                     u"p_repeat_until"_s, u"p_category"_s}));
        QVERIFY(awaitTask(actions->updateEvent(u"e1"_s, w)));
        const QJsonObject update = QJsonDocument::fromJson(rpcRequests().last().body).object();
        QCOMPARE(update.value(u"p_event_id"_s).toString(), u"e1"_s);
        // The last day is sent as local midnight in UTC, so 31 December 00:00 at UTC+7 appears as
        // 17:00 on 30 December.
        QCOMPARE(update.value(u"p_repeat_until"_s).toString(), u"2026-12-30T17:00:00.000Z"_s);
        QCOMPARE(update.value(u"p_repeat_interval"_s).toInteger(), 2);
        QCOMPARE(update.value(u"p_description"_s).toString(), u"Mô tả"_s);
        // The eleven write parameters plus p_event_id.
        QCOMPARE(update.size(), 12);

        QVERIFY(awaitTask(actions->skipOccurrences(u"e1"_s, {local(2026, 3, 9, 9), local(2026, 3, 2, 9)})));
        const QJsonObject skip = QJsonDocument::fromJson(rpcRequests().last().body).object();
        QCOMPARE(rpcRequests().last().target, "/rest/v1/rpc/skip_calendar_occurrences"_ba);
        // The starts go out in the order given, 9 March before 2 March, without sorting.
        QCOMPARE(skip, (QJsonObject{{u"p_event_id"_s, u"e1"_s},
                                    {u"p_starts"_s, QJsonArray{u"2026-03-09T02:00:00.000Z"_s, u"2026-03-02T02:00:00.000Z"_s}}}));

        // An empty list is refused with bad_arg before anything is sent, so the number of calls
        // must stay the same.
        const qsizetype sent = rpcRequests().size();
        QCOMPARE(awaitTask(actions->skipOccurrences(u"e1"_s, {})).value_or(QString()), u"bad_arg"_s);
        QCOMPARE(awaitTask(actions->unskipOccurrences(u"e1"_s, {})).value_or(QString()), u"bad_arg"_s);
        QCOMPARE(rpcRequests().size(), sent);
    }

    // A backend nobody answers on: every write is "error", and its message the general one.
    void networkFailure()
    {
        // Listening briefly lets the system pick a free port; once closed, nothing answers there
        // and the connection fails.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl url(u"http://127.0.0.1:%1"_s.arg(closed.serverPort()));
        closed.close();
        supabase::SupabaseClient unreachable(
            supabase::SupabaseOptions{url, u"anon"_s, nullptr, std::make_shared<supabase::PlainHttpClient>(), false});
        // The replacement lives on this function's stack, and the container created after it is
        // destroyed before it.
        supabase::setSupabaseClient(&unreachable);
        ProviderContainer container;
        CalendarActions *actions = container.read(calendarActionsProvider).get();
        const auto created = awaitTask(actions->createEvent(u"Họp"_s, local(2026, 3, 5, 9), local(2026, 3, 5, 10), false, {}));
        const auto deleted = awaitTask(actions->deleteEvent(u"e1"_s));
        // Restored before the first check, because a failing QVERIFY or QCOMPARE returns at once
        // and would leave the global pointing at a destroyed local.
        supabase::setSupabaseClient(m_client.get());
        QVERIFY(created && deleted);
        QCOMPARE(created->code, u"error"_s);
        QVERIFY(!created->id);
        QCOMPARE(*deleted, u"error"_s);
        QCOMPARE(calendarErrorText(created->code), u"Có lỗi xảy ra, vui lòng thử lại."_s);
    }

    void errorTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("title_required") << u"title_required"_s << u"Vui lòng nhập tiêu đề."_s;
        QTest::newRow("bad_range") << u"bad_range"_s << u"Thời gian kết thúc phải sau thời gian bắt đầu."_s;
        QTest::newRow("bad_freq") << u"bad_freq"_s << u"Kiểu lặp lại không hợp lệ."_s;
        QTest::newRow("bad_interval") << u"bad_interval"_s << u"Số bước lặp phải từ 1 đến 365."_s;
        QTest::newRow("bad_until") << u"bad_until"_s << u"Ngày kết thúc lặp phải sau ngày bắt đầu."_s;
        QTest::newRow("bad_category") << u"bad_category"_s << u"Loại việc không hợp lệ."_s;
        QTest::newRow("not_found") << u"not_found"_s << u"Không tìm thấy sự kiện."_s;
        QTest::newRow("not_owner") << u"not_owner"_s << u"Chỉ người tạo mới sửa được sự kiện này."_s;
        QTest::newRow("cancelled") << u"cancelled"_s << u"Sự kiện đã bị huỷ."_s;
        QTest::newRow("already_cancelled") << u"already_cancelled"_s << u"Sự kiện đã được huỷ trước đó."_s;
        QTest::newRow("not_recurring") << u"not_recurring"_s << u"Sự kiện không lặp lại — hãy huỷ cả sự kiện."_s;
        QTest::newRow("bad_occurrence") << u"bad_occurrence"_s << u"Buổi này không thuộc chuỗi lặp."_s;
        QTest::newRow("already_skipped") << u"already_skipped"_s << u"Buổi này đã được bỏ trước đó."_s;
        QTest::newRow("not_skipped") << u"not_skipped"_s << u"Buổi này chưa bị bỏ nên không cần mở lại."_s;
        QTest::newRow("too_many") << u"too_many"_s << u"Chọn quá nhiều buổi một lúc — hãy làm thành vài đợt."_s;
        QTest::newRow("bad_arg") << u"bad_arg"_s << u"Thiếu thông tin bắt buộc."_s;
        QTest::newRow("error") << u"error"_s << u"Có lỗi xảy ra, vui lòng thử lại."_s;
        // Codes match by exact case: OK is not ok, and like any unknown code it gets the general
        // message.
        QTest::newRow("unknown") << u"OK"_s << u"Có lỗi xảy ra, vui lòng thử lại."_s;
    }
    void errorTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(calendarErrorText(code), text);
    }
};

} // namespace tst_calendar_actions

// The writes and settle() need an event loop but no windows, so a core application is enough. The
// moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_calendar_actions::TestCalendarActions)
#include "tst_calendar_actions.moc"

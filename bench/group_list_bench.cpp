// The group list: (a) a full load of 1,000 groups from the four answers' bytes into the rows the list
// model shows (parse, buildGroupList, then the notifier's own publishing into an empty model);
// (b) 10,000 live message inserts spread over 1,000 loaded groups, fed to the list's change handler.
//
// The notifier is built with a user id and no process-wide backend client: its channels open nothing
// and its first load fails at once with "no client", so nothing touches the network. The list is then
// published through the same path a successful load takes.
#include "features/chat/providers/all_groups_load.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/sync/group_list_sync.h"
#include "supabase/realtime/realtime_client.h"

#include "utils/local_time_zone.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <memory>

namespace kv {

// Reaches the list's publishing and its change handler.
struct GroupListProbe
{
    // Takes the list by value and moves it on, so a temporary from buildGroupList reaches the
    // notifier without a copy here.
    static void publish(AllGroupsNotifier &n, QList<GroupWithPreview> list) { n.publishList(std::move(list)); }
    static void messageInsert(AllGroupsNotifier &n, const supabase::PostgresChangePayload &p)
    {
        n.sync().onMessageInsert(p);
    }
};

} // namespace kv

namespace {

constexpr int kGroups = 1000;
constexpr int kPatches = 10000;
const QString kUserId = QStringLiteral("a0000000-0000-4000-8000-000000000001");

// The prefix keeps the kinds of id apart, and i fills the last twelve digits in decimal: uuid('b',
// 42) is b0000000-0000-4000-8000-000000000042. The prefix has to be a hex digit for the result to
// be a well-formed UUID.
QString uuid(char prefix, int i)
{
    return QStringLiteral("%1%2-0000-4000-8000-%3")
        .arg(QLatin1Char(prefix))
        .arg(0, 7, 10, QLatin1Char('0'))
        .arg(i, 12, 10, QLatin1Char('0'));
}

// Cycles through 40 people numbered from 1. Every multiple of 40 gives the number 1, which is
// kUserId, so the list's own user also appears among creators, senders and readers.
QString userId(int i)
{
    return uuid('a', i % 40 + 1);
}

// The microseconds are appended as text because QDateTime keeps only milliseconds. wireTime(90, 1)
// gives 2025-03-01T00:01:30.000001+00:00. micros must stay below 1,000,000 or the fraction grows
// past six digits.
QString wireTime(qint64 secondsFromBase, int micros)
{
    const QDateTime t = QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC).addSecs(secondsFromBase);
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral(".%1+00:00").arg(micros, 6, 10, QLatin1Char('0'));
}

// Of 1,000 groups this makes 300 dm, 100 topic, 100 bot and 500 normal. The topic fields in
// answerBytes() repeat the test for remainder 3, so the two must change together.
const char *typeOf(int i)
{
    switch (i % 10) {
    case 0: case 1: case 2: return "dm";
    case 3: return "topic";
    case 4: return "bot";
    default: return "normal";
    }
}

struct Answers
{
    // The order matters: answerBytes() fills these by position.
    QByteArray memberships, groups, previews, peers;
};

const Answers &answerBytes()
{
    // Built on the first call and kept for the whole process, so all benchmarks read the same
    // bytes. Callers fetch them before their loops, which keeps the generation untimed.
    static const Answers a = [] {
        QJsonArray memberships, groups, previews, peers;
        for (int i = 0; i < kGroups; ++i) {
            const QString gid = uuid('b', i);
            // Pins 20 groups: 0, 50 and so on up to 950.
            const bool pinned = i % 50 == 0;
            QJsonObject m;
            m.insert(QStringLiteral("group_id"), gid);
            m.insert(QStringLiteral("muted"), i % 13 == 0);
            m.insert(QStringLiteral("muted_until"), QJsonValue::Null);
            m.insert(QStringLiteral("pinned"), pinned);
            // Both branches are wrapped in QJsonValue because the conditional needs one common
            // type.
            m.insert(QStringLiteral("pinned_at"), pinned ? QJsonValue(wireTime(i, 0)) : QJsonValue(QJsonValue::Null));
            m.insert(QStringLiteral("tag_id"), i % 7 == 0 ? QJsonValue(uuid('d', i % 5)) : QJsonValue(QJsonValue::Null));
            memberships.append(m);

            QJsonObject g;
            g.insert(QStringLiteral("id"), gid);
            g.insert(QStringLiteral("name"), QStringLiteral("Nhóm dự án số %1").arg(i));
            g.insert(QStringLiteral("description"), QStringLiteral("Trao đổi công việc hằng ngày của nhóm %1").arg(i));
            g.insert(QStringLiteral("avatar_url"), QJsonValue::Null);
            g.insert(QStringLiteral("type"), QString::fromLatin1(typeOf(i)));
            g.insert(QStringLiteral("created_by"), userId(i));
            g.insert(QStringLiteral("created_at"), wireTime(-86400 + i, 123456));
            groups.append(g);

            QJsonObject p;
            p.insert(QStringLiteral("group_id"), gid);
            p.insert(QStringLiteral("last_message_content"),
                     QStringLiteral("Mọi người xem giúp báo cáo tuần %1 nhé, cảm ơn!").arg(i));
            p.insert(QStringLiteral("last_message_content_type"), QStringLiteral("text"));
            // Each group is 37 seconds newer than the one before. The largest offset is 999 * 37 =
            // 36,963, so the modulus never wraps at this size and no two groups share a time.
            p.insert(QStringLiteral("last_message_at"), wireTime(i * 37 % 86400, 654321));
            p.insert(QStringLiteral("last_message_sender"), QStringLiteral("Trần Thị Bình"));
            p.insert(QStringLiteral("last_message_sender_id"), userId(i + 1));
            p.insert(QStringLiteral("last_message_recalled"), false);
            p.insert(QStringLiteral("last_message_metadata"), QJsonObject());
            p.insert(QStringLiteral("unread_count"), i % 4);
            p.insert(QStringLiteral("seen_by"), QJsonArray{userId(i + 2), userId(i + 3)});
            if (i % 10 == 3) {
                p.insert(QStringLiteral("topic_id"), uuid('c', i));
                p.insert(QStringLiteral("topic_content"), QStringLiteral("Chủ đề mới: kế hoạch quý %1").arg(i % 4 + 1));
                p.insert(QStringLiteral("topic_content_type"), QStringLiteral("text"));
                p.insert(QStringLiteral("topic_sender"), QStringLiteral("Lê Văn Cường"));
                p.insert(QStringLiteral("topic_sender_id"), userId(i + 4));
                p.insert(QStringLiteral("topic_recalled"), false);
            }
            previews.append(p);

            // Only dm groups get a peer row, 300 in all. The peer's last read falls in the same
            // second as the last message but earlier, at .000001 against .654321.
            if (QLatin1String(typeOf(i)) == QLatin1String("dm")) {
                QJsonObject profile;
                profile.insert(QStringLiteral("display_name"), QStringLiteral("Phạm Thị Dung %1").arg(i));
                profile.insert(QStringLiteral("avatar_url"), QJsonValue::Null);
                QJsonObject peer;
                peer.insert(QStringLiteral("group_id"), gid);
                peer.insert(QStringLiteral("user_id"), userId(i + 5));
                peer.insert(QStringLiteral("last_read_at"), wireTime(i * 37 % 86400, 1));
                peer.insert(QStringLiteral("profiles"), profile);
                peers.append(peer);
            }
        }
        auto bytes = [](const QJsonArray &rows) { return QJsonDocument(rows).toJson(QJsonDocument::Compact); };
        return Answers{bytes(memberships), bytes(groups), bytes(previews), bytes(peers)};
    }();
    return a;
}

// Bytes that fail to parse turn into empty arrays rather than an error; the row count checks in
// the benchmarks that publish would show it.
kv::GroupListAnswers parseAnswers(const Answers &a)
{
    kv::GroupListAnswers answers;
    answers.memberships = QJsonDocument::fromJson(a.memberships).array();
    answers.groups = QJsonDocument::fromJson(a.groups).array();
    answers.previews = QJsonDocument::fromJson(a.previews).array();
    answers.peers = QJsonDocument::fromJson(a.peers).array();
    return answers;
}

std::unique_ptr<kv::AllGroupsNotifier> makeNotifier()
{
    // No backend client is set: the channels open nothing and the first load fails without a request.
    return std::make_unique<kv::AllGroupsNotifier>(kv::Ref(), kUserId);
}

// (a) bytes → answers → buildGroupList → rows published into an empty model.
void BM_LoadGroupListFromBytes(benchmark::State &state)
{
    const Answers &bytes = answerBytes();
    qint64 rows = 0;
    for (auto _ : state) {
        // Each pass needs an empty model to publish into, so a new notifier is made while the
        // clock is stopped.
        state.PauseTiming();
        auto n = makeNotifier();
        state.ResumeTiming();
        kv::GroupListProbe::publish(*n, kv::buildGroupList(parseAnswers(bytes)));
        state.PauseTiming();
        rows = n->rowCount();
        if (rows != kGroups || !n->hasList())
            state.SkipWithError("the list was not published whole");
        // Destroyed before the clock resumes, so tearing down 1,000 rows isn't counted.
        n.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

// The parts of (a) on their own: parsing the bytes, and building the list from parsed answers.
void BM_ParseGroupAnswers(benchmark::State &state)
{
    const Answers &bytes = answerBytes();
    for (auto _ : state) {
        kv::GroupListAnswers a = parseAnswers(bytes);
        benchmark::DoNotOptimize(a);
    }
}

void BM_BuildGroupList(benchmark::State &state)
{
    // Parsed once and only read in the loop, which leaves buildGroupList alone in the timing.
    const kv::GroupListAnswers answers = parseAnswers(answerBytes());
    for (auto _ : state) {
        QList<kv::GroupWithPreview> list = kv::buildGroupList(answers);
        benchmark::DoNotOptimize(list.data());
    }
}

// (b) live message inserts, each moving its group to the top of the list (past the pinned ones).
void BM_ApplyLiveMessagePatches(benchmark::State &state)
{
    // One notifier lives through all iterations, so later passes work on the order that earlier
    // inserts left behind.
    auto n = makeNotifier();
    kv::GroupListProbe::publish(*n, kv::buildGroupList(parseAnswers(answerBytes())));
    if (n->rowCount() != kGroups) {
        state.SkipWithError("the list was not published whole");
        return;
    }
    // Runs on across iterations, so a later pass brings new message ids and later times instead of
    // replaying the first 10,000.
    qint64 serial = 0;
    std::vector<kv::supabase::PostgresChangePayload> payloads(kPatches);
    for (auto _ : state) {
        // Filling the payloads is kept off the clock; the vector itself is reused.
        state.PauseTiming();
        for (int i = 0; i < kPatches; ++i, ++serial) {
            kv::supabase::PostgresChangePayload &p = payloads[size_t(i)];
            p.eventType = QStringLiteral("INSERT");
            p.schema = QStringLiteral("public");
            p.table = QStringLiteral("messages");
            QJsonObject r;
            r.insert(QStringLiteral("id"), uuid('e', int(serial)));
            // 7919 shares no factor with 1,000, so any 1,000 consecutive serials hit every group
            // once, in scattered order: 0, 919, 838 and so on. Each pass gives every group 10
            // messages, and two in a row never go to the same group.
            r.insert(QStringLiteral("group_id"), uuid('b', int((serial * 7919) % kGroups)));
            // Exactly one message in five is the user's own: userId() would return kUserId only
            // for multiples of 40, which this test already covers. Given the group formula, these
            // land only in groups whose index divides by 5.
            r.insert(QStringLiteral("sender_id"), serial % 5 == 0 ? kUserId : userId(int(serial)));
            r.insert(QStringLiteral("content"), QStringLiteral("Tin nhắn trực tiếp số %1").arg(serial));
            r.insert(QStringLiteral("content_type"), QStringLiteral("text"));
            r.insert(QStringLiteral("metadata"), QJsonObject());
            r.insert(QStringLiteral("reply_to"), QJsonValue::Null);
            r.insert(QStringLiteral("recalled"), false);
            // Starts a day after the base, past every preview's time, and rises by a second per
            // message, so each insert is the newest in the list. The modulus keeps the fraction at
            // six digits.
            r.insert(QStringLiteral("created_at"), wireTime(86400 + serial, int(serial % 1000000)));
            p.newRecord = r;
        }
        state.ResumeTiming();
        for (const kv::supabase::PostgresChangePayload &p : payloads)
            kv::GroupListProbe::messageInsert(*n, p);
    }
    // Inserts may reorder the groups but must neither drop nor add one.
    if (n->rowCount() != kGroups)
        state.SkipWithError("rows were lost");
    state.SetItemsProcessed(state.iterations() * kPatches);
    // kIsRate divides the patch count by the measured time and kInvert turns that over, giving
    // seconds per patch: 10,000 patches in 0.05 s come out as 0.000005, or 5 µs.
    state.counters["us_per_patch"] = benchmark::Counter(double(state.iterations()) * kPatches,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["unread"] = double(n->chatUnreadCount() + n->notifUnreadCount());
}

} // namespace

BENCHMARK(BM_LoadGroupListFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseGroupAnswers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildGroupList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyLiveMessagePatches)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    kv::pinLocalTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so a mistyped one is still there and ends
    // the run with 1 instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

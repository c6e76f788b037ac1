// Parsing a page of message rows, as the message select returns them (sender and reactions
// embedded), into Message records: from the answer's bytes, and from already parsed JSON. Grouping
// the reactions of one message with very many distinct keys.
#include "features/chat/models/message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// Generates 1,000 message rows whose content depends only on their index, keeps them as one
// compact JSON text, and times turning them into records. One benchmark starts from the bytes, the
// other from the parsed array, so the gap between their figures is the cost of reading JSON. A
// third leaves the rows aside and groups a list of reactions it builds itself. Input is prepared
// before each timed loop.
QJsonObject profile(int i)
{
    static const char *names[] = {"Nguyễn Văn An", "Trần Thị Bình", "Lê Văn Cường", "Phạm Thị Dung",
                                  "Hoàng Minh Đức"};
    QJsonObject p;
    p.insert(QStringLiteral("display_name"), QString::fromUtf8(names[i % 5]));
    // Odd indexes get an address and even ones an explicit null, so both forms of the field are
    // parsed.
    p.insert(QStringLiteral("avatar_url"), i % 2 ? QJsonValue(QStringLiteral("https://cdn.kestrovane.local/chat/avatars/u%1.png").arg(i % 5))
                                                 : QJsonValue(QJsonValue::Null));
    return p;
}

QJsonObject row(int i)
{
    const QString gid = QStringLiteral("00000000-0000-4000-8000-000000000b0a");
    QJsonObject r;
    // Zero-padding to 12 digits keeps the UUID shape: row 42 ends in 000000000042.
    r.insert(QStringLiteral("id"), QStringLiteral("c0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
    r.insert(QStringLiteral("group_id"), gid);
    // Senders 1 to 5 rotate in step with the names in profile(): row 7 has sender 3 and names[2].
    r.insert(QStringLiteral("sender_id"), QStringLiteral("a0000000-0000-4000-8000-%1").arg(i % 5 + 1, 12, 10, QLatin1Char('0')));
    QJsonObject metadata;
    QString type = QStringLiteral("text");
    QString content = QStringLiteral("Khách hàng vừa xác nhận đơn hàng số %1, mọi người kiểm tra giúp nhé.").arg(i);
    // Of every ten rows one is an image, one HTML, one a sticker and seven plain text. The sticker
    // row keeps the type "text"; only its metadata marks it.
    switch (i % 10) {
    case 3:
        type = QStringLiteral("image");
        content = QStringLiteral("bao-cao.png");
        metadata = QJsonObject{{QStringLiteral("file_name"), content},
                               {QStringLiteral("file_size"), 48213},
                               {QStringLiteral("mime_type"), QStringLiteral("image/png")},
                               {QStringLiteral("url"), QString(QStringLiteral("https://cdn.kestrovane.local/chat/") + gid + QStringLiteral("/bao-cao.png"))},
                               {QStringLiteral("width"), 800},
                               {QStringLiteral("height"), 600}};
        break;
    case 6:
        type = QStringLiteral("html");
        content = QStringLiteral("<p>Thông báo <b>quan trọng</b>: họp toàn thể lúc <i>14:00</i>.</p>");
        break;
    case 8:
        metadata = QJsonObject{{QStringLiteral("kind"), QStringLiteral("sticker")}, {QStringLiteral("sticker"), QStringLiteral("ok")}};
        content = QStringLiteral("✅ OK");
        break;
    default:
        break;
    }
    r.insert(QStringLiteral("content"), content);
    r.insert(QStringLiteral("content_type"), type);
    r.insert(QStringLiteral("metadata"), metadata);
    // Rows 0, 7, 14 and so on reply to the id that row 1 carries, so the target is in the same
    // page; the others hold null.
    r.insert(QStringLiteral("reply_to"), i % 7 == 0 ? QJsonValue(QStringLiteral("c0000000-0000-4000-8000-000000000001")) : QJsonValue());
    r.insert(QStringLiteral("recalled"), false);
    r.insert(QStringLiteral("pinned"), i % 50 == 0);
    r.insert(QStringLiteral("edited"), i % 9 == 0);
    // Uses the same test as "edited", so a time is present exactly when the flag is true.
    r.insert(QStringLiteral("edited_at"), i % 9 == 0 ? QJsonValue(QStringLiteral("2025-03-02T04:28:52.493828+00:00")) : QJsonValue());
    r.insert(QStringLiteral("hidden_for"), QJsonArray());
    // One second per row, with the index also added to the microseconds: row 999 gives
    // 00:16:39.124455. Times therefore rise with the index.
    r.insert(QStringLiteral("created_at"),
             QStringLiteral("2025-03-01T%1:%2:%3.%4+00:00")
                 .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                 .arg(123456 + i, 6, 10, QLatin1Char('0')));
    // The role is added here and not in profile(), because the profiles embedded in reactions go
    // without it.
    QJsonObject sender = profile(i);
    sender.insert(QStringLiteral("role"), QStringLiteral("member"));
    r.insert(QStringLiteral("profiles"), sender);
    QJsonArray reactions;
    static const char *keys[] = {"thumbs_up", "heart", "laugh"};
    // Gives 0 to 3 reactions, 1,500 over the 1,000 rows. With k at most 2, no key or user repeats
    // within a row.
    for (int k = 0; k < i % 4; ++k)
        reactions.append(QJsonObject{{QStringLiteral("emoji"), QString::fromLatin1(keys[k % 3])},
                                     {QStringLiteral("user_id"), QStringLiteral("a0000000-0000-4000-8000-%1").arg(k + 1, 12, 10, QLatin1Char('0'))},
                                     {QStringLiteral("profiles"), profile(k)}});
    r.insert(QStringLiteral("message_reactions"), reactions);
    return r;
}

// Builds the text on the first call and keeps it until the program ends, so the returned reference
// stays valid and both parse benchmarks read identical bytes.
const QByteArray &answerBytes()
{
    static const QByteArray bytes = [] {
        QJsonArray rows;
        for (int i = 0; i < 1000; ++i)
            rows.append(row(i));
        return QJsonDocument(rows).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

void BM_ParseMessagesFromBytes(benchmark::State &state)
{
    // Fetched outside the loop; otherwise the first iteration would also pay for generating the
    // rows.
    const QByteArray &bytes = answerBytes();
    for (auto _ : state) {
        // Inside the loop on purpose: reading the JSON text is part of what this benchmark
        // measures.
        const QJsonArray rows = QJsonDocument::fromJson(bytes).array();
        QList<kv::Message> messages;
        // Room for every row up front keeps regrowth out of the figure. A row that yields no
        // message is skipped, so the list can end up shorter.
        messages.reserve(rows.size());
        for (const QJsonValue &v : rows)
            if (auto m = kv::Message::fromJson(v.toObject()))
                messages.append(std::move(*m));
        benchmark::DoNotOptimize(messages.data());
    }
    // A fixed label, not a count of parsed messages; it has to change together with the row count
    // in answerBytes().
    state.counters["rows"] = 1000;
}

void BM_ParseMessagesFromJson(benchmark::State &state)
{
    // Parsed once before timing, so the loop covers only the step from JSON objects to records.
    const QJsonArray rows = QJsonDocument::fromJson(answerBytes()).array();
    for (auto _ : state) {
        QList<kv::Message> messages;
        messages.reserve(rows.size());
        for (const QJsonValue &v : rows)
            if (auto m = kv::Message::fromJson(v.toObject()))
                messages.append(std::move(*m));
        // Passing the buffer's pointer to the library stops the compiler from dropping the list as
        // unused.
        benchmark::DoNotOptimize(messages.data());
    }
    state.counters["rows"] = 1000;
}

// The reaction bar of one message with 40,000 reactions under distinct keys (a hostile row): the
// grouping must not search the groups made so far for every reaction.
void BM_GroupDistinctReactions(benchmark::State &state)
{
    // Each index gives its own user and key, so no two reactions share a group; "u7", passed to
    // the grouping below, owns exactly one of them.
    QList<kv::MessageReaction> reactions;
    for (int i = 0; i < state.range(0); ++i)
        reactions.append(kv::MessageReaction(QStringLiteral("u%1").arg(i), QStringLiteral("key_%1").arg(i)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::groupReactions(reactions, QStringLiteral("u7")));
    state.counters["reactions"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_ParseMessagesFromBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseMessagesFromJson)->Unit(benchmark::kMicrosecond);
// The argument arrives as state.range(0) and sets the number of reactions; further Arg() calls
// would show how the time grows with it.
BENCHMARK(BM_GroupDistinctReactions)->Arg(40000)->Unit(benchmark::kMillisecond);

// Supplies main() without creating a QCoreApplication, so code measured here can't rely on an
// application object or event loop.
BENCHMARK_MAIN();

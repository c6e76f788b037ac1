// One keystroke in the chat list's search over 1,000 groups and 2,000 profiles: the members, the filtered
// rows and the list model's inserts, moves and removals. Goal: at most 2 ms.
#include "features/chat/chat_list/chat_list_build.h"
#include "features/chat/chat_list/chat_list_models.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// Builds a chat list source of 1,000 groups and 2,000 people from a few name parts, then times
// searching it. One benchmark runs the search and passes the result to the two list models, the
// other runs the search alone, so the difference shows what the models cost. The name parts repeat
// in a fixed pattern, so every run searches the same data.
const QStringList kFamily{QStringLiteral("Nguyễn"), QStringLiteral("Trần"), QStringLiteral("Lê"), QStringLiteral("Phạm"),
                          QStringLiteral("Hoàng"), QStringLiteral("Võ"), QStringLiteral("Đặng"), QStringLiteral("Bùi")};
const QStringList kGiven{QStringLiteral("Văn An"), QStringLiteral("Thị Bình"), QStringLiteral("Minh Đức"),
                         QStringLiteral("Thị Hoa"), QStringLiteral("Quốc Khánh"), QStringLiteral("Thị Mai"),
                         QStringLiteral("Văn Nam"), QStringLiteral("Thị Oanh"), QStringLiteral("Văn Phúc")};
const QStringList kTeams{QStringLiteral("Phòng Kỹ thuật"), QStringLiteral("Dự án"), QStringLiteral("Kinh doanh miền"),
                         QStringLiteral("Hỗ trợ khách hàng"), QStringLiteral("Góp ý sản phẩm")};

// The index at the end keeps names distinct once the 72 pairs repeat. For i = 10: family 10 % 8 =
// 2, given 10 / 8 = 1, so "Lê Thị Bình 10".
QString personName(int i)
{
    return QString(kFamily.at(i % kFamily.size()) + QLatin1Char(' ') + kGiven.at((i / kFamily.size()) % kGiven.size()) +
                   QLatin1Char(' ') + QString::number(i));
}

struct Fixture
{
    ChatListSource source;
    Fixture()
    {
        QList<GroupWithPreview> groups;
        const QStringList types{QStringLiteral("normal"), QStringLiteral("dm"), QStringLiteral("topic")};
        for (int i = 0; i < 1000; ++i) {
            GroupWithPreview::Data d;
            // Types take turns, giving 334 normal groups, 333 dm and 333 topic.
            const QString type = types.at(i % 3);
            d.group = *Group::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("g%1").arg(i)},
                                                   {QStringLiteral("type"), type},
                                                   {QStringLiteral("name"), QString(kTeams.at(i % kTeams.size()) + QLatin1Char(' ') + QString::number(i))}});
            d.unreadCount = i % 4;
            // Each group's last message is a minute older than the one before, so no two tie on
            // time.
            d.lastMessageAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC).addSecs(-i * 60);
            if (type == QLatin1String("dm")) {
                // Group i's peer is person i, who is among the 2,000 profiles added below under
                // the same id and name.
                d.dmPeerId = QStringLiteral("p%1").arg(i);
                d.dmPeerName = personName(i);
            }
            groups.append(GroupWithPreview(d));
        }
        source.setGroups(groups);
        QList<Profile> people;
        for (int i = 0; i < 2000; ++i)
            people.append(Profile::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("p%1").arg(i)},
                                                        {QStringLiteral("display_name"), personName(i)}})
                              .value());
        source.setProfiles(people, QStringLiteral("p0"));
    }
};

// Typing "ng" then "ngu" and back: each step is one keystroke.
void BM_ChatListKeystroke(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles the number
    // of passes, and the source need not be rebuilt for each.
    static Fixture fx;
    ChatRowsModel rows;
    ChatMembersModel members;
    const QStringList steps{QStringLiteral("ng"), QStringLiteral("ngu"), QStringLiteral("nguy"), QStringLiteral("ngu")};
    // Starts from the rows for "n", so the first timed pass changes a filled list, as later ones
    // do, and does not fill an empty one.
    rows.setRows(buildChatList(fx.source, ChatFilterKind::All, QStringLiteral("n"), {}).rows);
    qsizetype i = 0;
    for (auto _ : state) {
        const ChatListBuild b = buildChatList(fx.source, ChatFilterKind::All, steps.at(i++ % steps.size()), {});
        members.setMembers(b.members);
        // The model outlives the pass, so it goes from the previous query's rows to these.
        rows.setRows(b.rows);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
BENCHMARK(BM_ChatListKeystroke)->Unit(benchmark::kMillisecond);

// The filter alone (no model): one query over the prepared names.
void BM_ChatListBuildOnly(benchmark::State &state)
{
    // A separate copy from the one above, built before the timed loop.
    static Fixture fx;
    for (auto _ : state) {
        const ChatListBuild b = buildChatList(fx.source, ChatFilterKind::All, QStringLiteral("van"), {});
        benchmark::DoNotOptimize(b.rows.size());
    }
}
BENCHMARK(BM_ChatListBuildOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The administration pages' costs for a company of 2,000: one keystroke's member filter (names folded
// once when the list arrives), and rebuilding both HR admin sections after a presence change.
#include "features/admin/hr/hr_admin_state.h"
#include "features/admin/members/members_model.h"
#include "utils/text/formatters.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonObject>

using namespace kv;

namespace {

// Times two admin-page models, each loaded with the same 2,000 made-up people from company(). The
// benchmarks fill their model before the timed loop, so loading the people is not measured. The
// loops then change one input per pass, a query or a presence set, and read a count back through
// DoNotOptimize so the work cannot be dropped.
constexpr int kPeople = 2000;

QList<Profile> company()
{
    static const QStringList family{QStringLiteral("Nguyễn"), QStringLiteral("Trần"), QStringLiteral("Lê"),
                                    QStringLiteral("Phạm"), QStringLiteral("Hoàng"), QStringLiteral("Đặng")};
    static const QStringList given{QStringLiteral("Văn An"), QStringLiteral("Thị Bình"), QStringLiteral("Đức Cường"),
                                   QStringLiteral("Thu Hà"), QStringLiteral("Minh Khánh"), QStringLiteral("Ngọc Lan")};
    QList<Profile> out;
    for (int i = 0; i < kPeople; ++i) {
        // The two names cycle at different rates and the index is appended, so 36 name pairs still
        // give 2,000 distinct names. For i = 7: family 7 % 6 = 1, given 7 / 6 = 1, so "Trần Thị
        // Bình 7".
        const QString name = family.at(i % family.size()) + QLatin1Char(' ') + given.at((i / 6) % given.size())
                             + QLatin1Char(' ') + QString::number(i);
        out.append(Profile::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("u%1").arg(i)},
                                                 {QStringLiteral("display_name"), name},
                                                 {QStringLiteral("email"), QStringLiteral("user%1@kestrovane.local").arg(i)},
                                                 {QStringLiteral("role"), i % 50 == 0 ? QStringLiteral("admin")
                                                                                      : QStringLiteral("member")}})
                       .value());
    }
    return out;
}

// One keystroke: the query grows by a letter and the list follows.
void BM_MembersKeystroke(benchmark::State &state)
{
    MembersModel model;
    model.setPeople(company());
    // Neighbouring steps differ by one letter, also where the list wraps from "ngu" to "ng", so no
    // pass sets the query it already has.
    const QStringList steps{QStringLiteral("ng"), QStringLiteral("ngu"), QStringLiteral("nguy"), QStringLiteral("ngu")};
    int i = 0;
    for (auto _ : state) {
        model.setQuery(steps.at(i++ % steps.size()));
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(BM_MembersKeystroke)->Unit(benchmark::kMillisecond);

// A presence change: someone comes online, both sections are built again and the lists follow.
void BM_HrAdminPresenceChange(benchmark::State &state)
{
    HrAdminState hr;
    hr.setPeople(company());
    PresenceState presence;
    const QDateTime now = QDateTime::currentDateTime();
    // Every third person gets a last-seen time, from 10 minutes ago for u0 to about 33 hours ago
    // for u1998.
    for (int i = 0; i < kPeople; i += 3)
        presence.lastSeen.insert(QStringLiteral("u%1").arg(i), now.addSecs(-600 - i * 60));
    for (int i = 0; i < kPeople; i += 10)
        presence.onlineIds.insert(QStringLiteral("u%1").arg(i));
    hr.setPresence(presence);
    int next = 1;
    for (auto _ : state) {
        presence.onlineIds.insert(QStringLiteral("u%1").arg(next));
        presence.onlineIds.remove(QStringLiteral("u%1").arg(next - 1));
        // Runs 1 to 1999 and then back to 1, so next - 1 stays within 0 to 1998 and both ids name
        // a real person.
        next = next % (kPeople - 1) + 1;
        hr.setPresence(presence);
        benchmark::DoNotOptimize(hr.onlineCount());
    }
}
BENCHMARK(BM_HrAdminPresenceChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Formatters::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

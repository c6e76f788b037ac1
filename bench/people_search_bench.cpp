// One keystroke in a people search of the task screens over 5,000 profiles: the query folded, the
// candidates filtered by their names folded once, and the list model's runs of removed and inserted rows.
// Goal: at most 1 ms per keystroke.
#include "features/tasks/form/people_models.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

const QStringList kFamily{QStringLiteral("Nguyễn"), QStringLiteral("Trần"), QStringLiteral("Lê"), QStringLiteral("Phạm"),
                          QStringLiteral("Hoàng"), QStringLiteral("Võ"), QStringLiteral("Đặng"), QStringLiteral("Bùi")};
const QStringList kGiven{QStringLiteral("Văn An"), QStringLiteral("Thị Bình"), QStringLiteral("Minh Đức"),
                         QStringLiteral("Thị Hoa"), QStringLiteral("Quốc Khánh"), QStringLiteral("Thị Mai"),
                         QStringLiteral("Văn Nam"), QStringLiteral("Thị Oanh"), QStringLiteral("Văn Phúc")};

std::shared_ptr<PeopleCandidates> directory()
{
    QList<Profile> people;
    for (int i = 0; i < 5000; ++i) {
        const QString name = kFamily.at(i % kFamily.size()) + QLatin1Char(' ') + kGiven.at((i / 8) % kGiven.size())
                             + QLatin1Char(' ') + QString::number(i);
        people << Profile::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("p%1").arg(i)},
                                                {QStringLiteral("display_name"), name}})
                      .value();
    }
    return std::make_shared<PeopleCandidates>(people);
}

// Typing "thi mai" letter by letter and deleting it again: each iteration is one keystroke.
void BM_PeopleSearchKeystroke(benchmark::State &state)
{
    PeoplePickModel model;
    model.setCandidates(directory());
    const QString typed = QStringLiteral("thị mai");
    QStringList steps;
    for (qsizetype i = 1; i <= typed.size(); ++i)
        steps << typed.left(i);
    for (qsizetype i = typed.size() - 1; i >= 0; --i)
        steps << typed.left(i);
    qsizetype step = 0;
    for (auto _ : state) {
        model.setSearchText(steps.at(step));
        benchmark::DoNotOptimize(model.rowCount());
        step = (step + 1) % steps.size();
    }
}
BENCHMARK(BM_PeopleSearchKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// The access overview ("Phân quyền") with 5,000 people: (a) its answer's bytes read into the rows the
// tab filters (JSON, records, search keys); (b) one keystroke's filtering of those rows.
#include "features/documents/providers/document_providers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPeople = 5000;

// Each field cycles with its own modulus, so names, departments and states mix: 6 family names and
// 5 given names make 30 different full names over the 5,000 people. The output is the same on each
// call, which keeps runs comparable.
QByteArray answer()
{
    static const QStringList family = {QStringLiteral("Nguyễn"), QStringLiteral("Trần"), QStringLiteral("Lê"),
                                       QStringLiteral("Phạm"), QStringLiteral("Hoàng"), QStringLiteral("Đặng")};
    static const QStringList given = {QStringLiteral("Văn An"), QStringLiteral("Thị Bình"), QStringLiteral("Minh Đức"),
                                      QStringLiteral("Thu Hà"), QStringLiteral("Quốc Huy")};
    static const QStringList departments = {QStringLiteral("Phòng Kinh doanh"), QStringLiteral("Phòng Kỹ thuật"),
                                            QStringLiteral("Phòng Kế toán"), QStringLiteral("Ban Giám đốc")};
    QJsonArray people;
    // For i = 17 this gives "Đặng Minh Đức" (17 % 6 = 5, 17 % 5 = 2), code NV00017, department
    // "Phòng Kỹ thuật" (17 % 4 = 1), status "former" and doc_count 8.
    for (int i = 0; i < kPeople; ++i)
        people.append(QJsonObject{{QStringLiteral("key"), QStringLiteral("e-%1").arg(i)},
                                  {QStringLiteral("employee_id"), QStringLiteral("e-%1").arg(i)},
                                  {QStringLiteral("name"), QString(family[i % family.size()] + QLatin1Char(' ') + given[i % given.size()])},
                                  {QStringLiteral("employee_code"), QStringLiteral("NV%1").arg(i, 5, 10, QLatin1Char('0'))},
                                  {QStringLiteral("department"), departments[i % departments.size()]},
                                  {QStringLiteral("work_email"), QStringLiteral("nv%1@kestrovane.local").arg(i)},
                                  {QStringLiteral("status"), i % 17 == 0 ? QStringLiteral("former") : QStringLiteral("active")},
                                  {QStringLiteral("doc_count"), i % 9}});
    return QJsonDocument(people).toJson(QJsonDocument::Compact);
}

QList<kv::AccessPersonRow> parse(const QByteArray &bytes)
{
    // Malformed bytes give a null document and so an empty array: the benchmarks would then time
    // an empty list without reporting an error.
    const QJsonArray array = QJsonDocument::fromJson(bytes).array();
    QList<kv::PersonAccess> people;
    people.reserve(array.size());
    for (const QJsonValue &v : array)
        people.append(kv::PersonAccess::fromMap(v.toObject()));
    return kv::accessPersonRows(people);
}

void BM_ParseAccessPersons(benchmark::State &state)
{
    // Built once ahead of the loop, so the cost of making the JSON stays out of the figure.
    const QByteArray bytes = answer();
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(bytes));
}
BENCHMARK(BM_ParseAccessPersons)->Unit(benchmark::kMillisecond);

void BM_FilterAccessPersons(benchmark::State &state)
{
    const QList<kv::AccessPersonRow> rows = parse(answer());
    // Short and long, plain and accented queries take turns, so the reported time is an average
    // over all six, not the cost of one.
    const QStringList keystrokes = {QStringLiteral("n"), QStringLiteral("ng"), QStringLiteral("nguyen"),
                                    QStringLiteral("nv0"), QStringLiteral("kế"), QStringLiteral("phòng kỹ")};
    // Counts on across iterations; the seventh pass wraps to "n" again.
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::matchingPeople(rows, keystrokes[i++ % keystrokes.size()]));
}
BENCHMARK(BM_FilterAccessPersons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

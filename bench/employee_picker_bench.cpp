// The employee picker over a directory of 5,000: (a) the model built from the loaded directory
// (search keys, departments, the first rows); (b) one keystroke's filtering, rows moved by removals
// and inserts.
#include "features/documents/share/employee_picker_model.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kEmployees = 5000;

QList<kv::DirectoryEmployee> directory()
{
    static const QStringList family = {QStringLiteral("Nguyễn"), QStringLiteral("Trần"), QStringLiteral("Lê"),
                                       QStringLiteral("Phạm"), QStringLiteral("Hoàng"), QStringLiteral("Đặng")};
    static const QStringList given = {QStringLiteral("Văn An"), QStringLiteral("Thị Bình"), QStringLiteral("Minh Đức"),
                                      QStringLiteral("Thu Hà"), QStringLiteral("Quốc Huy")};
    QList<kv::DirectoryEmployee> out;
    out.reserve(kEmployees);
    for (int i = 0; i < kEmployees; ++i) {
        kv::DirectoryEmployee e;
        e.id = QStringLiteral("e-%1").arg(i);
        e.employeeCode = QStringLiteral("NV%1").arg(i, 5, 10, QLatin1Char('0'));
        e.name = family[i % family.size()] + QLatin1Char(' ') + given[(i / 7) % given.size()];
        e.department = QStringLiteral("Phòng %1").arg(i % 40);
        e.departmentId = QStringLiteral("dep-%1").arg(i % 40);
        e.hasWorkEmail = i % 11 != 0;
        out.append(e);
    }
    return out;
}

void BM_BuildPicker(benchmark::State &state)
{
    const QList<kv::DirectoryEmployee> employees = directory();
    for (auto _ : state) {
        kv::EmployeePickerModel model;
        model.setDirectory(employees);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_BuildPicker)->Unit(benchmark::kMillisecond);

void BM_FilterPicker(benchmark::State &state)
{
    kv::EmployeePickerModel model;
    model.setDirectory(directory());
    // Typing and deleting a letter in turn: every round filters the whole directory twice.
    for (auto _ : state) {
        model.setQuery(QStringLiteral("nguyen v"));
        model.setQuery(QStringLiteral("nguyen"));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FilterPicker)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

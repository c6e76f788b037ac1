// The participants picker over 2,000 profiles: one keystroke (a new search text normalised and every
// row filtered and built for the view). Goal: at most 1 ms.
#include "features/calendar/views/participants_sheet_state.h"

#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// Builds 2,000 profiles whose names and departments follow from i, so that every run searches the
// same data. Family names repeat every 8 and given names every 10, so a full pair recurs every 40
// profiles. The given name also fixes the department: every "An" (i % 10 == 0) is in "Kế toán".
void fill(ParticipantsSheetState &s)
{
    static const char *const kFamily[] = {"Nguyễn", "Trần", "Lê", "Phạm", "Hoàng", "Phan", "Vũ", "Đặng"};
    static const char *const kGiven[] = {"An", "Bình", "Cường", "Dung", "Đức", "Hoa", "Hải", "Lan", "Minh", "Thảo"};
    static const char *const kDepartment[] = {"Kế toán", "Kinh doanh", "Kỹ thuật", "Nhân sự", "Hành chính"};
    QList<Profile> profiles;
    QHash<QString, QString> departments;
    for (int i = 0; i < 2000; ++i) {
        const QString id = QStringLiteral("u%1").arg(i);
        const QString name = QString::fromUtf8(kFamily[i % 8]) + QStringLiteral(" Văn ") + QString::fromUtf8(kGiven[i % 10])
                             + QStringLiteral(" %1").arg(i);
        // The parse result is unwrapped without a check, so these two keys must be enough for a
        // profile to parse.
        profiles.append(Profile::fromJson(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("display_name"), name}}).value());
        departments.insert(id, QString::fromUtf8(kDepartment[i % 5]));
    }
    s.setPeople(profiles, departments, QStringLiteral("u0"));
}

void BM_ParticipantsKeystroke(benchmark::State &state)
{
    ParticipantsSheetState s;
    fill(s);
    // The first three entries type a word on, then come an accented department and an unaccented
    // name. "nguyen van an" spells the pair held by i = 0, 40, 80 and so on, 50 of the 2,000. The
    // modulus in the loop must equal the number of entries.
    const QString queries[] = {QStringLiteral("k"), QStringLiteral("ke"), QStringLiteral("ke t"), QStringLiteral("kế toán"),
                               QStringLiteral("nguyen van an")};
    std::size_t i = 0;
    for (auto _ : state) {
        s.setQuery(queries[i++ % 5]);
        benchmark::DoNotOptimize(s.people());
    }
}
BENCHMARK(BM_ParticipantsKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

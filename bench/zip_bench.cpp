// Zipping a folder with FolderArchiveService against the `zip -r` program, on two folders made here:
// 1,000 small files, and 50 MB in larger files. Run: zip_bench [--benchmark_filter=...]
#include "services/files/folder_archive_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

QTemporaryDir *g_root = nullptr;

QByteArray sampleText(QRandomGenerator &rng, qsizetype size)
{
    static const char *const words[] = {"tin nhắn", "công việc", "lịch", "báo cáo", "dự án", "họp", "nhóm", "tệp",
                                        "hạn chót", "ghi chú", "2025", "xong", "đang làm", "khách hàng"};
    QByteArray out;
    out.reserve(size + 32);
    while (out.size() < size) {
        out += words[rng.bounded(int(std::size(words)))];
        out += rng.bounded(12) == 0 ? '\n' : ' ';
        // A share of noise so that it does not compress like a single repeated line.
        if (rng.bounded(8) == 0)
            out += QByteArray::number(rng.generate(), 36);
    }
    out.resize(size);
    return out;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

QString smallFolder()
{
    const QString dir = g_root->filePath(QStringLiteral("small"));
    if (!QDir(dir).exists()) {
        QRandomGenerator rng(7);
        for (int i = 0; i < 1000; ++i)
            writeFile(dir + QStringLiteral("/d%1/f%2.txt").arg(i / 100).arg(i), sampleText(rng, 512 + rng.bounded(3584)));
    }
    return dir;
}

QString largeFolder()
{
    const QString dir = g_root->filePath(QStringLiteral("large"));
    if (!QDir(dir).exists()) {
        QRandomGenerator rng(11);
        for (int i = 0; i < 10; ++i) {
            QByteArray data = sampleText(rng, 4 * 1024 * 1024);
            QByteArray noise(1024 * 1024, '\0'); // as incompressible as photos and videos
            rng.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
            writeFile(dir + QStringLiteral("/part%1.bin").arg(i), data + noise);
        }
    }
    return dir;
}

template<typename T>
QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T> *out, QEventLoop *loop)
{
    out->emplace(co_await std::move(task));
    loop->quit();
}

void zipWithService(benchmark::State &state, const QString &folder)
{
    const QString archive = g_root->filePath(QStringLiteral("service.zip"));
    for (auto _ : state) {
        std::optional<kv::Result<QString>> out;
        QEventLoop loop;
        storeInto(kv::FolderArchiveService::instance().zipFolderTo(folder, archive), &out, &loop);
        if (!out)
            loop.exec();
        if (!out->ok()) {
            state.SkipWithError(out->error().toString().toStdString().c_str());
            break;
        }
    }
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / (1024.0 * 1024.0);
    QFile::remove(archive);
}

void zipWithProgram(benchmark::State &state, const QString &folder)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) {
        state.SkipWithError("the zip program is not installed: comparison skipped");
        return;
    }
    const QString archive = g_root->filePath(QStringLiteral("program.zip"));
    for (auto _ : state) {
        QFile::remove(archive); // zip -r would update an existing archive
        QProcess p;
        p.setWorkingDirectory(folder);
        p.start(zip, {QStringLiteral("-r"), QStringLiteral("-q"), archive, QStringLiteral(".")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("zip -r failed");
            break;
        }
    }
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / (1024.0 * 1024.0);
    QFile::remove(archive);
}

void BM_ServiceSmallFiles(benchmark::State &state) { zipWithService(state, smallFolder()); }
void BM_ZipProgramSmallFiles(benchmark::State &state) { zipWithProgram(state, smallFolder()); }
void BM_ServiceFiftyMegabytes(benchmark::State &state) { zipWithService(state, largeFolder()); }
void BM_ZipProgramFiftyMegabytes(benchmark::State &state) { zipWithProgram(state, largeFolder()); }

} // namespace

BENCHMARK(BM_ServiceSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ZipProgramSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ServiceFiftyMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZipProgramFiftyMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    g_root = &root;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "test_env.h"

#include "utils/app_identity.h"

#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QImage>
#include <QStandardPaths>

namespace kv::test {

namespace {
QString &runningTestName()
{
    static QString name;
    return name;
}
} // namespace

void setRunningTestName(const QString &name)
{
    runningTestName() = name;
}

void initTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    applyApplicationIdentity();
    // Each test keeps its own settings and data: tests run in parallel, and one that clears the settings
    // would otherwise wipe what another has just written.
    const QString test = runningTestName().isEmpty()
        ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
        : runningTestName();
    QCoreApplication::setApplicationName(QStringLiteral("kestrovane-") + test);
}

bool environmentRequired()
{
    return qEnvironmentVariableIsSet("CI");
}

QString saveArtifact(const QImage &image, const QString &fileName)
{
    QString dir = qEnvironmentVariable("KESTROVANE_TEST_ARTIFACTS");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("kestrovane-test-artifacts"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(fileName);
    image.save(path);
    return path;
}

} // namespace kv::test

#include "audio_server.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace kv::test {

namespace {

bool runQuiet(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool serverAnswers()
{
    return runQuiet(QStringLiteral("pactl"), {QStringLiteral("info")});
}

} // namespace

TestAudioServer::TestAudioServer()
{
    if (!serverAnswers()) {
        m_started = runQuiet(QStringLiteral("pulseaudio"), {QStringLiteral("--start"), QStringLiteral("--exit-idle-time=-1")});
        if (m_started) {
            runQuiet(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink")});
            // A microphone that records silence: the audio layer lists no sink monitor as an input.
            runQuiet(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-source")});
        }
    }
    m_available = serverAnswers();
}

TestAudioServer::~TestAudioServer()
{
    if (!m_started)
        return;
    runQuiet(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
    // The kill only asks the server to go: until it has, the next test would find it answering, use it, and
    // lose it a moment later.
    for (int i = 0; i < 100 && runQuiet(QStringLiteral("pulseaudio"), {QStringLiteral("--check")}); ++i)
        QThread::msleep(100);
}

} // namespace kv::test

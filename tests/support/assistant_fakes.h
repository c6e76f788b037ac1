#pragma once

// The stand-ins for the assistant's outside programs (tests/support/fake_programs): `claude` placed where
// the runner looks first (HOME/.local/bin), `cloudflared` in a folder put first on PATH. The real programs
// are never run.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace kv::test {

inline QString fakeProgram(const QString &name)
{
    return QStringLiteral(KV_SOURCE_DIR) + QStringLiteral("/tests/support/fake_programs/") + name;
}

// A home folder holding the fake agent; HOME points at it while this lives.
class FakeClaudeHome
{
public:
    FakeClaudeHome()
    {
        m_oldHome = qgetenv("HOME");
        QDir().mkpath(m_dir.path() + QStringLiteral("/.local/bin"));
        QFile::copy(fakeProgram(QStringLiteral("claude")), executable());
        QFile::setPermissions(executable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", m_dir.path().toUtf8());
    }
    ~FakeClaudeHome() { qputenv("HOME", m_oldHome); }
    QString path() const { return m_dir.path(); }
    QString executable() const { return m_dir.path() + QStringLiteral("/.local/bin/claude"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// A folder holding the fake tunnel program, first on PATH while this lives.
class FakeCloudflaredPath
{
public:
    explicit FakeCloudflaredPath(bool withProgram = true)
    {
        m_oldPath = qgetenv("PATH");
        if (withProgram) {
            QFile::copy(fakeProgram(QStringLiteral("cloudflared")), m_dir.path() + QStringLiteral("/cloudflared"));
            QFile::setPermissions(m_dir.path() + QStringLiteral("/cloudflared"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("PATH", m_dir.path().toUtf8() + ':' + m_oldPath);
        } else {
            // Only the folders the fakes need: the shell's tools, never a cloudflared.
            qputenv("PATH", QByteArray("/usr/bin:/bin"));
        }
    }
    ~FakeCloudflaredPath() { qputenv("PATH", m_oldPath); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace kv::test

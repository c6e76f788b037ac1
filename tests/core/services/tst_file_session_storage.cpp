#include "services/backend/file_session_storage.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/syscall.h>
#include <unistd.h>

using namespace kv;

namespace {

// Every fsync of this process, by the path of what was flushed, in order.
QStringList &syncedPaths()
{
    static QStringList paths;
    return paths;
}

} // namespace

// Stands in for the C library's fsync in this test program (the core library is linked in statically),
// noting what is flushed before flushing it.
extern "C" int fsync(int fd)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof(target) - 1);
    syncedPaths() << (n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString());
    return int(::syscall(SYS_fsync, fd));
}

namespace {

const QString kBackend = QStringLiteral("https://abcdefgh.supabase.co");
const QString kLegacyKey = QStringLiteral("sb-abcdefgh-auth-token");

QString session(const QString &token, const QJsonValue &userId = QStringLiteral("u-1"))
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{
                                               {QStringLiteral("access_token"), token},
                                               {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                               {QStringLiteral("refresh_token"), QString(QStringLiteral("r-") + token)},
                                               {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), userId}}},
                                           })
                                 .toJson(QJsonDocument::Compact));
}

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestFileSessionStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QSettings().clear();
    }

    void usability_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");
        QTest::newRow("complete") << session(QStringLiteral("a")) << true;
        QTest::newRow("empty object") << QStringLiteral("{}") << false;
        QTest::newRow("not json") << QStringLiteral("access_token=a") << false;
        QTest::newRow("array") << QStringLiteral("[]") << false;
        QTest::newRow("numeric user id") << session(QStringLiteral("a"), 42) << false;
        QTest::newRow("no refresh token")
            << QStringLiteral(R"({"access_token":"a","token_type":"bearer","user":{"id":"u"}})") << false;
        QTest::newRow("user not an object")
            << QStringLiteral(R"({"access_token":"a","token_type":"bearer","refresh_token":"r","user":"u"})") << false;
        QTest::newRow("expired is still usable")
            << QStringLiteral(R"({"access_token":"a","token_type":"bearer","refresh_token":"r","expires_at":1,"user":{"id":"u"}})")
            << true;
    }
    void usability()
    {
        QFETCH(QString, text);
        QFETCH(bool, usable);
        QCOMPARE(FileSessionStorage::isUsableSession(text), usable);
    }

    void restoreAtStartup_data()
    {
        QTest::addColumn<QString>("sessionFile"); // "-" = absent
        QTest::addColumn<QString>("backupFile");
        QTest::addColumn<QString>("expected");    // "" = no session
        QTest::addColumn<bool>("restoreFailed");
        const QString good = session(QStringLiteral("main"));
        const QString old = session(QStringLiteral("old"));
        QTest::newRow("usable session file") << good << old << good << false;
        QTest::newRow("empty object, no backup") << QStringLiteral("{}") << QStringLiteral("-") << QString() << true;
        QTest::newRow("damaged file, usable backup") << QStringLiteral("{\"access") << old << old << false;
        QTest::newRow("only a damaged backup") << QStringLiteral("-") << QStringLiteral("garbage") << QString() << true;
        QTest::newRow("nothing at all") << QStringLiteral("-") << QStringLiteral("-") << QString() << false;
    }
    void restoreAtStartup()
    {
        QFETCH(QString, sessionFile);
        QFETCH(QString, backupFile);
        QFETCH(QString, expected);
        QFETCH(bool, restoreFailed);
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("session.json"));
        if (sessionFile != QStringLiteral("-"))
            writeFile(path, sessionFile);
        if (backupFile != QStringLiteral("-"))
            writeFile(path + QStringLiteral(".bak"), backupFile);

        FileSessionStorage store(m_dir->path(), kBackend);
        store.initialize();
        QCOMPARE(store.hasAccessToken(), !expected.isEmpty());
        QCOMPARE(store.accessToken(), expected);
        QCOMPARE(store.restoreFailed(), restoreFailed);
    }

    void legacySessionIsMigratedOnce()
    {
        const QString legacy = session(QStringLiteral("legacy"));
        QSettings().setValue(kLegacyKey, legacy);

        FileSessionStorage store(m_dir->path(), kBackend);
        QCOMPARE(store.legacyPreferenceKey(), kLegacyKey);
        store.initialize();
        QCOMPARE(store.accessToken(), legacy);
        QCOMPARE(readFile(store.sessionFilePath()), legacy);
        QVERIFY(!QFile::exists(store.backupFilePath())); // nothing to back up yet
        QVERIFY(!QSettings().contains(kLegacyKey));
        QVERIFY(!store.restoreFailed());
    }

    void unusableLegacyTextStays()
    {
        QSettings().setValue(kLegacyKey, QStringLiteral("{\"access_token\":1}"));
        FileSessionStorage store(m_dir->path(), kBackend);
        store.initialize();
        QVERIFY(!store.hasAccessToken());
        QVERIFY(!store.restoreFailed());
        QVERIFY(QSettings().contains(kLegacyKey));
        QVERIFY(!QFile::exists(store.sessionFilePath()));
    }

    void writesKeepThePreviousSessionAsBackupAndAreOwnerOnly()
    {
        FileSessionStorage store(m_dir->path(), kBackend);
        store.initialize();
        store.persistSession(session(QStringLiteral("one")));
        QVERIFY(!QFile::exists(store.backupFilePath()));
        store.persistSession(session(QStringLiteral("two")));
        store.persistSession(session(QStringLiteral("three")));
        QCOMPARE(readFile(store.sessionFilePath()), session(QStringLiteral("three")));
        QCOMPARE(readFile(store.backupFilePath()), session(QStringLiteral("two")));
        QCOMPARE(store.accessToken(), session(QStringLiteral("three")));
        QVERIFY(!QFile::exists(store.sessionFilePath() + QStringLiteral(".tmp")));

        // Read and write for the user; nothing for group and others.
        const auto ownerOnly = QFileDevice::ReadUser | QFileDevice::WriteUser;
        QCOMPARE(QFileInfo(store.sessionFilePath()).permissions() & 0x0777, ownerOnly);
        QCOMPARE(QFileInfo(store.backupFilePath()).permissions() & 0x0777, ownerOnly);
        QCOMPARE(QFileInfo(m_dir->path()).permissions() & 0x0777,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);

        // A new start restores the last write, and a damaged session file falls back to its backup.
        writeFile(store.sessionFilePath(), QStringLiteral("{"));
        FileSessionStorage again(m_dir->path(), kBackend);
        again.initialize();
        QCOMPARE(again.accessToken(), session(QStringLiteral("two")));
    }

    // A spent refresh token must not outlive a failed backup: the new session is written anyway.
    void failedBackupStillWritesTheNewSession()
    {
        FileSessionStorage store(m_dir->path(), kBackend);
        store.initialize();
        store.persistSession(session(QStringLiteral("one")));
        // A directory where the backup should go makes copying the old session fail.
        QVERIFY(QDir().mkpath(store.backupFilePath()));
        store.persistSession(session(QStringLiteral("two")));
        QCOMPARE(readFile(store.sessionFilePath()), session(QStringLiteral("two")));

        FileSessionStorage again(m_dir->path(), kBackend);
        again.initialize();
        QCOMPARE(again.accessToken(), session(QStringLiteral("two")));
    }

    // The rename is flushed with its directory, after the new content itself.
    void replacementIsFlushedWithItsDirectory()
    {
        FileSessionStorage store(m_dir->path(), kBackend);
        store.initialize();
        syncedPaths().clear();
        store.persistSession(session(QStringLiteral("one")));
        const QString dir = QFileInfo(m_dir->path()).canonicalFilePath();
        const QString tmp = QDir(dir).filePath(QStringLiteral("session.json.tmp"));
        const qsizetype contentFlushed = syncedPaths().indexOf(tmp);
        QVERIFY2(contentFlushed >= 0, qPrintable(syncedPaths().join(u", ")));
        QVERIFY2(syncedPaths().indexOf(dir, contentFlushed) > contentFlushed, qPrintable(syncedPaths().join(u", ")));
    }

    void signOutAlsoRemovesAnInterruptedWrite()
    {
        FileSessionStorage store(m_dir->path(), kBackend);
        store.initialize();
        store.persistSession(session(QStringLiteral("one")));
        writeFile(store.tmpFilePath(), session(QStringLiteral("half-written")));
        store.removePersistedSession();
        QVERIFY(!QFile::exists(store.tmpFilePath()));
        QVERIFY(!QFile::exists(store.sessionFilePath()));
    }

    void restoreFailedSurvivesWritesUntilSignOut()
    {
        writeFile(QDir(m_dir->path()).filePath(QStringLiteral("session.json")), QStringLiteral("{}"));
        QSettings().setValue(kLegacyKey, QStringLiteral("kept"));
        FileSessionStorage store(m_dir->path(), kBackend);
        store.initialize();
        QVERIFY(store.restoreFailed());
        store.persistSession(session(QStringLiteral("relogin")));
        QVERIFY(store.restoreFailed());

        store.removePersistedSession();
        QVERIFY(!store.restoreFailed());
        QVERIFY(!store.hasAccessToken());
        QVERIFY(!QFile::exists(store.sessionFilePath()));
        QVERIFY(!QFile::exists(store.backupFilePath()));
        QVERIFY(!QSettings().contains(kLegacyKey));

        // The next start finds nothing and asks for no automatic re-login.
        FileSessionStorage next(m_dir->path(), kBackend);
        next.initialize();
        QVERIFY(!next.hasAccessToken());
        QVERIFY(!next.restoreFailed());
    }

    void leftoverTemporaryFileIsIgnored()
    {
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("session.json"));
        writeFile(path + QStringLiteral(".tmp"), session(QStringLiteral("half")));
        FileSessionStorage store(m_dir->path(), kBackend);
        store.initialize();
        QVERIFY(!store.hasAccessToken());
        QVERIFY(QFile::exists(path + QStringLiteral(".tmp")));
    }

    void unavailableDirectoryKeepsNothing()
    {
        FileSessionStorage store(QString(), kBackend);
        store.initialize();
        store.persistSession(session(QStringLiteral("x")));
        QVERIFY(!store.hasAccessToken()); // not even cached
        QVERIFY(!store.restoreFailed());
    }

    void failedWriteKeepsWhatIsOnDisk()
    {
        FileSessionStorage store(m_dir->path(), kBackend);
        store.initialize();
        store.persistSession(session(QStringLiteral("safe")));
        // A directory where the temporary file should go makes the write fail.
        QVERIFY(QDir().mkpath(store.sessionFilePath() + QStringLiteral(".tmp")));
        store.persistSession(session(QStringLiteral("lost")));
        QCOMPARE(readFile(store.sessionFilePath()), session(QStringLiteral("safe")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestFileSessionStorage)
#include "tst_file_session_storage.moc"

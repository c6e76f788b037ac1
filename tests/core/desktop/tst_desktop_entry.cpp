#include "services/desktop/desktop_entry_service.h"
#include "services/sound/asset_directory.h"
#include "test_env.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

void await(QCoro::Task<> task)
{
    bool done = false;
    [](QCoro::Task<> t, bool &d) -> QCoro::Task<> {
        co_await t;
        d = true;
    }(std::move(task), done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestDesktopEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    QTemporaryDir m_bin;
    QByteArray m_path;
    const QString m_exe = u"/opt/kestrovane/kestrovane"_s;

    QString home(const QString &rel) const { return m_home->filePath(rel); }
    QString calls() const { return m_bin.filePath(u"calls"_s); }
    QString entry() const { return home(u".local/share/applications/com.kestrovane.kestrovane.desktop"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        setAssetDirectory(QStringLiteral(KESTROVANE_TEST_ASSET_DIR));
        // Stand-ins of the icon and menu cache tools that record how they were called.
        for (const char *tool : {"gtk-update-icon-cache", "update-desktop-database"}) {
            const QString path = m_bin.filePath(QString::fromLatin1(tool));
            writeText(path, QByteArray("#!/bin/sh\necho \"") + tool + " $*\" >> '" + QFile::encodeName(calls()) + "'\n");
            QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":" + m_path);
        LinuxDesktopEntryService::setExecutablePathForTesting(m_exe);
    }
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home(u"cache"_s)));
        QFile::remove(calls());
    }
    void cleanupTestCase()
    {
        qputenv("PATH", m_path);
        LinuxDesktopEntryService::setExecutablePathForTesting({});
    }

    // The first start installs seven icon sizes, the marker and the entry's ten lines, and runs both tools.
    void firstStartInstallsEverything()
    {
        await(LinuxDesktopEntryService::ensureInstalled());
        for (const int n : LinuxDesktopEntryService::kIconSizes) {
            const QImage icon(home(u".local/share/icons/hicolor/%1x%1/apps/com.kestrovane.kestrovane.png"_s.arg(n)));
            QCOMPARE(icon.size(), QSize(n, n));
        }
        QCOMPARE(readAll(home(u"cache/kestrovane/linux_icon_rev"_s)), QByteArray("1"));
        QVERIFY(!QFileInfo::exists(home(u".local/share/icons/hicolor/.kestrovane-touch"_s)));
        QCOMPARE(QString::fromUtf8(readAll(entry())),
                 u"[Desktop Entry]\nType=Application\nName=Kestrovane\nComment=Chat, nhiệm vụ, thông báo nội bộ\n"
                 "Exec=\"/opt/kestrovane/kestrovane\" %U\nIcon=com.kestrovane.kestrovane\nTerminal=false\n"
                 "StartupWMClass=com.kestrovane.kestrovane\nStartupNotify=true\nCategories=Network;InstantMessaging;\n"_s);
        QCOMPARE(QString::fromUtf8(readAll(calls())),
                 u"gtk-update-icon-cache -q -f -t %1\nupdate-desktop-database %2\n"_s.arg(
                     home(u".local/share/icons/hicolor"_s), home(u".local/share/applications"_s)));
    }

    // A second start with the marker, the largest icon and the same entry writes nothing and runs nothing.
    void unchangedStartDoesNoWork()
    {
        await(LinuxDesktopEntryService::ensureInstalled());
        const QString icon16 = home(u".local/share/icons/hicolor/16x16/apps/com.kestrovane.kestrovane.png"_s);
        QFile::remove(icon16);
        const QDateTime entryWritten = QFileInfo(entry()).lastModified();
        QFile::remove(calls());
        QTest::qWait(20);
        await(LinuxDesktopEntryService::ensureInstalled());
        QVERIFY(!QFileInfo::exists(calls()));
        QVERIFY(!QFileInfo::exists(icon16));
        QCOMPARE(QFileInfo(entry()).lastModified(), entryWritten);
    }

    // Launchers of the same executable go, quoted or not; another program's stays.
    void staleLaunchersOfTheSameExecutableGo()
    {
        const QString apps = home(u".local/share/applications/"_s);
        writeText(apps + u"old-quoted.desktop"_s, "[Desktop Entry]\nName=K\nExec=\"/opt/kestrovane/kestrovane\" %U\n");
        writeText(apps + u"old-plain.desktop"_s, "[Desktop Entry]\nExec=/opt/kestrovane/kestrovane --x\n");
        writeText(apps + u"other.desktop"_s, "[Desktop Entry]\nExec=/opt/kestrovane/kestrovane-helper %U\n");
        writeText(apps + u"no-exec.desktop"_s, "[Desktop Entry]\nName=x\n");
        await(LinuxDesktopEntryService::ensureInstalled());
        QCOMPARE(QDir(apps).entryList({u"*.desktop"_s}, QDir::Files),
                 (QStringList{u"com.kestrovane.kestrovane.desktop"_s, u"no-exec.desktop"_s, u"other.desktop"_s}));
    }

    // A path with blanks and characters the entry format escapes is written and recognised again.
    void quotingFollowsTheEntryFormat()
    {
        const QString odd = u"/opt/my apps/k$\"`\\50%/kestrovane"_s;
        const QString quoted = LinuxDesktopEntryService::quotedExec(odd);
        QCOMPARE(quoted, u"\"/opt/my apps/k\\$\\\"\\`\\\\50%%/kestrovane\""_s);
        QCOMPARE(LinuxDesktopEntryService::firstExecArgument(quoted + u" %U"_s), std::optional<QString>(odd));
        QCOMPARE(LinuxDesktopEntryService::firstExecArgument(u"/usr/bin/x --y"_s), std::optional<QString>(u"/usr/bin/x"_s));

        LinuxDesktopEntryService::setExecutablePathForTesting(u"/opt/my apps/kestrovane"_s);
        const QString apps = home(u".local/share/applications/"_s);
        writeText(apps + u"old.desktop"_s, "[Desktop Entry]\nExec=\"/opt/my apps/kestrovane\" %U\n");
        writeText(apps + u"other.desktop"_s, "[Desktop Entry]\nExec=/opt/my apps/kestrovane\n");
        await(LinuxDesktopEntryService::ensureInstalled());
        LinuxDesktopEntryService::setExecutablePathForTesting(m_exe);
        QVERIFY(!QFileInfo::exists(apps + u"old.desktop"_s));
        QVERIFY(QFileInfo::exists(apps + u"other.desktop"_s));
        QVERIFY(readAll(entry()).contains("Exec=\"/opt/my apps/kestrovane\" %U\n"));
    }

    void cacheHomeDefaultsToDotCache()
    {
        qunsetenv("XDG_CACHE_HOME");
        await(LinuxDesktopEntryService::ensureInstalled());
        QCOMPARE(readAll(home(u".cache/kestrovane/linux_icon_rev"_s)), QByteArray("1"));
    }

    void withoutHomeNothingHappens()
    {
        const QByteArray saved = qgetenv("HOME");
        qunsetenv("HOME");
        await(LinuxDesktopEntryService::ensureInstalled());
        qputenv("HOME", saved);
        QVERIFY(!QFileInfo::exists(entry()));
        QVERIFY(!QFileInfo::exists(calls()));
    }
};

QTEST_MAIN(TestDesktopEntry)
#include "tst_desktop_entry.moc"

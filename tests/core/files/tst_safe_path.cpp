#include "utils/safe_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kv;

class TestSafePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("Báo cáo 2025.pdf") << QStringLiteral("Báo cáo 2025.pdf");
        QTest::newRow("parent climb") << QStringLiteral("../x") << QStringLiteral(".._x");
        QTest::newRow("deep climb") << QStringLiteral("../../etc/passwd") << QStringLiteral(".._.._etc_passwd");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QStringLiteral("_etc_passwd");
        QTest::newRow("backslash") << QStringLiteral("..\\win.ini") << QStringLiteral(".._win.ini");
        QTest::newRow("empty") << QString() << QStringLiteral("file");
        QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("file");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("file");
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b.txt"))
                             << QStringLiteral("a_b.txt");
        QTest::newRow("newline and escape") << QStringLiteral("a\nb\x1b[31m.txt") << QStringLiteral("a_b_[31m.txt");
        QTest::newRow("hidden kept") << QStringLiteral(".bashrc") << QStringLiteral(".bashrc");
    }
    void baseName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(safeBaseName(name), expected);
    }

    // Long names are measured in the bytes the file system gets, so that the file can be created.
    void longNameKeepsExtensionWithinLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QChar>("first");
        QTest::newRow("vietnamese") << QString(300, QChar(u'ệ')) + QStringLiteral(".pdf") << QChar(u'ệ');
        // A lone surrogate takes one byte in toUtf8() but three in the name written.
        QTest::newRow("lone surrogates") << QString(200, QChar(0xD800)) + QStringLiteral(".pdf") << QChar(0xD800);
    }
    void longNameKeepsExtensionWithinLimit()
    {
        QFETCH(QString, name);
        QFETCH(QChar, first);
        const QString safe = safeBaseName(name);
        QVERIFY2(QFile::encodeName(safe).size() <= 255, qPrintable(QString::number(QFile::encodeName(safe).size())));
        QVERIFY(safe.endsWith(QStringLiteral(".pdf")));
        QVERIFY(safe.startsWith(first));

        QTemporaryDir dir;
        QFile file(dir.filePath(safe));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    }

    void relativePaths_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected"); // below the folder, or empty when refused
        QTest::newRow("nested") << QStringLiteral("a/b/c.txt") << QStringLiteral("a/b/c.txt");
        QTest::newRow("folder entry") << QStringLiteral("a/b/") << QStringLiteral("a/b");
        QTest::newRow("climbs out") << QStringLiteral("../evil.txt") << QString();
        QTest::newRow("climbs out later") << QStringLiteral("a/../../evil.txt") << QString();
        QTest::newRow("climbs back in") << QStringLiteral("a/../b.txt") << QStringLiteral("b.txt");
        QTest::newRow("backslash climb") << QStringLiteral("..\\evil.txt") << QString();
        QTest::newRow("absolute") << QStringLiteral("/etc/cron.d/x") << QString();
        QTest::newRow("only dots") << QStringLiteral("./.") << QString();
        QTest::newRow("control character") << QStringLiteral("a/b\x01.txt") << QStringLiteral("a/b_.txt");
    }
    void relativePaths()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        const QString folder = QStringLiteral("/data/target");
        const std::optional<QString> path = relativePathInside(folder, relative);
        if (expected.isEmpty()) {
            QVERIFY2(!path, qPrintable(path.value_or(QString())));
        } else {
            QVERIFY(path);
            QCOMPARE(*path, folder + u'/' + expected);
        }
    }

    void inside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("child") << QStringLiteral("/a/b/c") << true;
        QTest::newRow("itself") << QStringLiteral("/a/b") << false;
        QTest::newRow("sibling with same prefix") << QStringLiteral("/a/bc/d") << false;
        QTest::newRow("climbs out") << QStringLiteral("/a/b/../c") << false;
    }
    void inside()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(isPathInside(QStringLiteral("/a/b"), path), inside);
    }

    void privateDirectoryIsCreatedAndNarrowed()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("shared/html_preview"));
        QString error;
        QVERIFY2(ensureOwnedPrivateDirectory(dir, &error), qPrintable(error));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(dir).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);

        ::chmod(QFile::encodeName(dir).constData(), 0777);
        QVERIFY(ensureOwnedPrivateDirectory(dir, &error));
        QCOMPARE(::stat(QFile::encodeName(dir).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    void privateDirectoryRefusesALinkInItsPlace()
    {
        QTemporaryDir tmp;
        const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString dir = tmp.filePath(QStringLiteral("html_preview"));
        QVERIFY(QFile::link(elsewhere, dir));
        QString error;
        QVERIFY(!ensureOwnedPrivateDirectory(dir, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSafePath)
#include "tst_safe_path.moc"

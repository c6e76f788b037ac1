// The call debug log (its file, line format, order, relay sink, escaping) and the ringtone's one-ring
// rule.
#include "features/calls/log/call_debug_log.h"
#include "features/calls/sound/ringtone_service.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// Writes through the log's own functions and reads the file back from a temporary directory while
// the program's clock stands still, so whole lines can be compared. The init slot runs before each
// case and each data row, giving it no relay sink, the usual directory and no file. The clock is
// shared by the whole run, so a case that moves it must put it back. The ringtone case works on a
// process-wide instance and leaves it stopped.
class TestCallLog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Built from local time because the stamps are expected in local time: 14:05:09.123 reads the
    // same in the file whatever the machine's time zone.
    FakeClock m_clock{QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9, 123), Qt::LocalTime).toUTC()};

    // Text ending in a line feed splits into one empty piece too many, which is dropped. A missing
    // or empty file gives an empty list.
    QStringList fileLines() const
    {
        QFile f(m_dir.filePath(u"call_debug_log.txt"_s));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setClock(&m_clock);
    }
    void cleanupTestCase() { setClock(nullptr); }
    void init()
    {
        // The relay case leaves a sink that refers to its own local list, so it must go before
        // another case logs.
        setCallLogRelaySink({});
        // A new run: the next line empties the file.
        setCallLogDirectoryForTesting(m_dir.path());
        QFile::remove(m_dir.filePath(u"call_debug_log.txt"_s));
    }

    void stamps_data()
    {
        QTest::addColumn<int>("micro");
        QTest::addColumn<QString>("text");
        QTest::newRow("microseconds") << 123456 << u"2025-01-31T14:05:09.123456"_s;
        // Whole milliseconds take three digits, 123000 giving .123; otherwise six are written, so
        // 5007 gives .005007.
        QTest::newRow("whole milliseconds") << 123000 << u"2025-01-31T14:05:09.123"_s;
        QTest::newRow("zero") << 0 << u"2025-01-31T14:05:09.000"_s;
        QTest::newRow("leading zeros") << 5007 << u"2025-01-31T14:05:09.005007"_s;
    }
    void stamps()
    {
        QFETCH(int, micro);
        QFETCH(QString, text);
        QCOMPARE(callLogStamp(QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9), Qt::LocalTime), micro), text);
    }

    void firstLineOfARunEmptiesTheFile()
    {
        {
            // The inner scope closes the file, so the old line is written out before the log opens
            // it.
            QFile old(m_dir.filePath(u"call_debug_log.txt"_s));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("a line of an earlier run\n");
        }
        callLog(u"[CALL] một"_s);
        callLog(u"[CALL] hai"_s); // the same instant: kept in the order logged
        QCOMPARE(fileLines(), (QStringList{u"2025-01-31T14:05:09.123 [CALL] một"_s, u"2025-01-31T14:05:09.123 [CALL] hai"_s}));
    }

    // A new account may have no documents folder yet: the log makes it rather than losing every line.
    void missingFolderIsMade()
    {
        const QString folder = m_dir.filePath(u"Documents/new"_s);
        setCallLogDirectoryForTesting(folder);
        callLog(u"[CALL] một"_s);
        QFile file(QDir(folder).filePath(u"call_debug_log.txt"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("[CALL] một"));
    }

    void relayedLineIsOneLineWithThisWindowsTime()
    {
        callLog(u"[CALL] start"_s);
        m_clock.advance(1000);
        appendRelayedLog(u"[WIN] raw=x\n2025-01-01T00:00:00.000 [CALL] giả\r\tz"_s);
        // The other cases expect 09.123, so the second added above is taken back.
        m_clock.setNow(m_clock.now().addMSecs(-1000));
        const QStringList lines = fileLines();
        QCOMPARE(lines.size(), 2);
        // The stamp is this clock's, one second on; the time inside the text stays mere text
        // because the line feed before it is escaped.
        QCOMPARE(lines.at(1), u"2025-01-31T14:05:10.123 [WIN] raw=x\\n2025-01-01T00:00:00.000 [CALL] giả\\r\\tz"_s);
    }

    void escaping_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << u"abc đ"_s << u"abc đ"_s;
        QTest::newRow("line feed") << u"a\nb"_s << u"a\\nb"_s;
        QTest::newRow("escape char") << u"a\u001bb"_s << u"a\\u001bb"_s;
        // The backslash is doubled, so a typed backslash and n cannot be taken for an escaped line
        // feed.
        QTest::newRow("backslash") << u"a\\nb"_s << u"a\\\\nb"_s;
        QTest::newRow("line separator") << u"a\u2028b"_s << u"a\\u2028b"_s;
    }
    void escaping()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(escapeLogText(in), out);
    }

    void relaySinkKeepsTheFileUntouched()
    {
        QStringList relayed;
        setCallLogRelaySink([&relayed](const QString &line) { relayed << line; });
        callLog(u"[CALLWIN] a"_s);
        resetCallLogFile();
        QCOMPARE(relayed, QStringList{u"[CALLWIN] a"_s});
        QVERIFY(!QFile::exists(m_dir.filePath(u"call_debug_log.txt"_s)));
    }

    void ringtoneRingsOnce()
    {
        RingtoneService &ring = RingtoneService::instance();
        ring.stop(); // alone: silent, nothing started
        QCOMPARE(ring.ringsStarted(), 0);
        QVERIFY(!ring.isPlaying());
        ring.start(RingtoneKind::Incoming);
        ring.start(RingtoneKind::Incoming);
        ring.start(RingtoneKind::Ringback);
        // The second and third starts meet a ring already playing and do not count, even for
        // another kind.
        QCOMPARE(ring.ringsStarted(), 1);
        QVERIFY(ring.isPlaying());
        QVERIFY(ring.player().source().toString().endsWith(u"sounds/ringtone.mp3"_s));
        QVERIFY(ring.player().isLooping());
        ring.stop();
        QVERIFY(!ring.isPlaying());
        ring.start(RingtoneKind::Incoming);
        // Stopping does not reset the count, which runs 0, 1, 2 over this case.
        QCOMPARE(ring.ringsStarted(), 2);
        ring.stop();
    }
};

QTEST_MAIN(TestCallLog)
#include "tst_call_log.moc"

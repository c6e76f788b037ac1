// Ads IDs: what the posts' patterns yield, the clipboard text, the CSV bytes, and the two exports
// written into a real folder and read back (the workbook through libzip).
#include "features/channel_stats/ads/ads_export.h"
#include "features/channel_stats/ads/ads_extract.h"
#include "features/channel_stats/ads/ads_id_list.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// One entry of a ZIP archive as text; empty when missing.
QByteArray zipEntry(const QString &path, const char *name)
{
    // A missing archive, a missing entry and an empty entry come back alike as empty bytes, so the
    // tests notice a failure through their checks on the content.
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray out;
    zip_stat_t st;
    // The stat supplies the uncompressed size, and the buffer must have that length before
    // zip_fread writes straight into it.
    if (zip_stat(archive, name, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(archive, name, 0)) {
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(archive);
    return out;
}

// A file that cannot be opened reads as empty, which the caller's check for the leading bytes then
// rejects.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The cases share no files: those that write make their own temporary folder, removed when the
// case ends. The clipboard is common to the process, so a case reads it only after its own copy or
// export.
class TestAdsIds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the message texts, one string per message, and the IDs expected in order of
    // first appearance. A message with a name and ID pair yields its pairs only; lone ID lines
    // count when it has no pair.
    void extraction_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("Tên Ads and UID") << QStringList{u"Tên Ads: Mùa hè\nUID: 123"_s} << QStringList{u"123"_s};
        QTest::newRow("Tên and ID, CRLF, any case") << QStringList{u"TÊN: Mùa hè\r\nid: 456"_s} << QStringList{u"456"_s};
        QTest::newRow("two pairs in order") << QStringList{u"Tên Ads: A\nUID: 1\nTên Ads: B\nUID: 2"_s}
                                            << QStringList{u"1"_s, u"2"_s};
        QTest::newRow("a pair and a stray ID line: the pair only")
            << QStringList{u"Tên Ads: A\nUID: 1\nghi chú\nID: 99"_s} << QStringList{u"1"_s};
        QTest::newRow("an ID line alone") << QStringList{u"Duyệt lại\nID: 77"_s} << QStringList{u"77"_s};
        // The match need not start at a word boundary, so the "ID:" inside "PAID:" is enough.
        QTest::newRow("a word ending in ID") << QStringList{u"PAID: 123"_s} << QStringList{u"123"_s};
        QTest::newRow("the ID on the next line") << QStringList{u"Tên: A\nID:\n555"_s} << QStringList{u"555"_s};
        QTest::newRow("a trailing comma is kept") << QStringList{u"UID: 42,"_s} << QStringList{u"42,"_s};
        // The first message gives 9 from a lone line, the second gives 8 from a pair, and the 9 of
        // the third is dropped as already listed.
        QTest::newRow("one ID in two messages, listed once")
            << QStringList{u"UID: 9"_s, u"Tên Ads: X\nUID: 8"_s, u"Tên: Y\nUID: 9"_s} << QStringList{u"9"_s, u"8"_s};
        // The missing 6 shows that this counts as a pair although nothing follows the name's
        // colon; read as lone lines, the text would give both 5 and 6.
        QTest::newRow("the name tried again from the colon") << QStringList{u"Tên: \nID: 5\nghi chú\nID: 6"_s}
                                                          << QStringList{u"5"_s};
        // The line after the names is "x", not an ID, so no pair forms and both lone lines are
        // taken.
        QTest::newRow("names sharing a line without an ID") << QStringList{u"Tên: a Tên: b\nx\nID: 3\nID: 4"_s}
                                                           << QStringList{u"3"_s, u"4"_s};
        QTest::newRow("blank lines before the ID") << QStringList{u"Tên: A\nID:\n\n  55 \nID: 6"_s} << QStringList{u"55"_s};
        QTest::newRow("no-break spaces") << QStringList{u"Tên:\u00a0A\nID:\u00a09\nID: 10"_s} << QStringList{u"9"_s};
        // A megabyte of names on one line used to read the line again from each name.
        QTest::newRow("a megabyte of names on one line") << QStringList{u"Tên: a "_s.repeated(150'000) + u"ID: 7"_s}
                                                        << QStringList{u"7"_s};
        QTest::newRow("nothing") << QStringList{u"Báo cáo ngày"_s, QString()} << QStringList{};
    }
    void extraction()
    {
        QFETCH(QStringList, texts);
        QTEST(extractAdsIds(texts), "ids");
    }

    void clipboardTextAndCsv()
    {
        const QStringList ids{u"123"_s, u"a\"b,"_s};
        QCOMPARE(adsClipboardText(ids), u"123\na\"b,"_s);
        // Each ID becomes a formula yielding text, so a spreadsheet does not turn it into a
        // number. Quotes double twice: a"b, becomes ="a""b," as a formula, then "=""a""""b,""" as
        // a CSV field.
        QCOMPARE(adsCsvBody(ids), u"STT,Ads ID\n1,\"=\"\"123\"\"\"\n2,\"=\"\"a\"\"\"\"b,\"\"\""_s);
    }

    void csvFileBytes()
    {
        QTemporaryDir dir;
        const AdsExportResult r = writeAdsCsv(dir.filePath(u"a.csv"_s), {u"1"_s, u"2"_s});
        QVERIFY(r.ok());
        const QByteArray bytes = readAll(r.path);
        // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "STT,Ads ID\n"));
        QVERIFY(!bytes.endsWith('\n'));
        // Newlines separate rows and do not end them: a header and two rows make two.
        QCOMPARE(bytes.count('\n'), 2);
    }

    void exportNamesNeverReplaceAFile()
    {
        QTemporaryDir dir;
        const QDateTime at(QDate(2026, 12, 15), QTime(9, 5));
        const QString first = adsExportPath(dir.path(), at, u".csv"_s);
        QCOMPARE(QFileInfo(first).fileName(), u"ads_ids_20261215_0905.csv"_s);
        // The first file has to exist before the second name is asked for, since the stamp stops
        // at the minute and only a name already taken brings the "_2".
        QVERIFY(writeAdsCsv(first, {u"1"_s}).ok());
        const QString second = adsExportPath(dir.path(), at, u".csv"_s);
        QCOMPARE(QFileInfo(second).fileName(), u"ads_ids_20261215_0905_2.csv"_s);
    }

    void workbookReadsBack()
    {
        QTemporaryDir dir;
        const AdsExportResult r = writeAdsXlsx(dir.filePath(u"ads.xlsx"_s), {u"ID-1"_s, u"a<b"_s});
        QVERIFY2(r.ok(), qPrintable(r.error));
        const QByteArray workbook = zipEntry(r.path, "xl/workbook.xml");
        QCOMPARE(workbook.count("<sheet "), 1);
        QVERIFY(workbook.contains("name=\"AdsID\""));
        const QByteArray sheet = zipEntry(r.path, "xl/worksheets/sheet1.xml");
        // A cell marked t="s" holds an index into the shared string table, so the sheet proves the
        // cell's type and this entry proves the text.
        const QByteArray strings = zipEntry(r.path, "xl/sharedStrings.xml");
        // A1 and B1 are text, A2 and A3 numbers, B2 and B3 text.
        for (const char *cell : {"A1", "B1", "B2", "B3"})
            QVERIFY2(QRegularExpression(u"<c r=\"%1\"[^>]*t=\"s\""_s.arg(QLatin1String(cell))).match(QString::fromUtf8(sheet)).hasMatch(), cell);
        QVERIFY(sheet.contains("<c r=\"A2\"><v>1</v></c>"));
        QVERIFY(sheet.contains("<c r=\"A3\"><v>2</v></c>"));
        for (const char *text : {"STT", "Ads ID", "ID-1", "a&lt;b"})
            QVERIFY2(strings.contains(text), text);
        // Nothing but the workbook is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void listActions()
    {
        QTemporaryDir dir;
        AdsIdList list;
        list.setExportFolder(dir.path());
        list.setIds({u"5"_s, u"6"_s});
        QCOMPARE(list.countText(), u"2 kết quả"_s);
        QSignalSpy toasts(&list, &AdsIdList::toast);

        list.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"5\n6"_s);
        // Taking the copy's toast out of the spy leaves the CSV toast at index 0 and the Excel
        // toast at index 1 below.
        QCOMPARE(toasts.takeFirst().at(0).toString(), u"Đã sao chép danh sách"_s);

        QSignalSpy saved(&list, &AdsIdList::saved);
        list.exportCsv();
        list.exportExcel();
        QCOMPARE(saved.size(), 2);
        QVERIFY(saved.at(0).at(0).toString().endsWith(u".csv"_s));
        QVERIFY(saved.at(1).at(0).toString().endsWith(u".xlsx"_s));
        QCOMPARE(toasts.at(0).at(0).toString(), u"Đã lưu: "_s + saved.at(0).at(0).toString());
        // The second argument marks an error: false after a save, true for the failed workbook in
        // the next case.
        QCOMPARE(toasts.at(1).at(1).toBool(), false);
    }

    void unwritableFolderPutsTheCsvOnTheClipboard()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(u"file"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AdsIdList list;
        list.setExportFolder(dir.filePath(u"file/sub"_s)); // below a plain file: cannot exist
        list.setIds({u"7"_s});
        QSignalSpy toasts(&list, &AdsIdList::toast);
        list.exportCsv();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), u"Đã sao chép CSV vào clipboard"_s);
        // The clipboard holds text, so the mark is the single character U+FEFF here, not the three
        // bytes found in the file.
        QCOMPARE(QGuiApplication::clipboard()->text(), QChar(0xFEFF) + u"STT,Ads ID\n1,\"=\"\"7\"\"\""_s);

        list.exportExcel();
        // The spy still holds the CSV toast, hence two. The workbook has no clipboard fallback, so
        // its failure is reported as an error.
        QCOMPARE(toasts.size(), 2);
        QVERIFY(toasts.at(1).at(0).toString().startsWith(u"Lỗi lưu file: "_s));
        QCOMPARE(toasts.at(1).at(1).toBool(), true);
    }
};

// The clipboard checks need a GUI application object, which this macro creates when Qt GUI is
// linked in.
QTEST_MAIN(TestAdsIds)
#include "tst_ads_ids.moc"

#include "utils/clock.h"
#include "utils/file_type.h"
#include "utils/log.h"
#include "utils/text/formatters.h"
#include "utils/text/mention_fragment.h"
#include "utils/text/relative_time.h"
#include "utils/text/vn_search.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <ctime>

using namespace kv;

namespace {

// The tests run at UTC+7 (no daylight saving), so that a mix-up between UTC and local dates
// shows: 17:30 UTC is already the next day there.
constexpr const char *kZone = "Asia/Ho_Chi_Minh";

QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

} // namespace

class TestFormatters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>(local(2025, 3, 5, 8, 0).toUTC());
        setClock(m_clock.get());
    }
    void cleanup() { m_clock.reset(); }

    void fileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("-5 B");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0 B");
        QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023 B");
        QTest::newRow("1024") << qint64(1024) << QStringLiteral("1.0 KB");
        QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5 KB");
        QTest::newRow("1048575") << qint64(1048575) << QStringLiteral("1024.0 KB");
        QTest::newRow("1048576") << qint64(1048576) << QStringLiteral("1.0 MB");
        QTest::newRow("2^30 - 1") << qint64(1073741823) << QStringLiteral("1024.0 MB");
        QTest::newRow("2^30") << qint64(1073741824) << QStringLiteral("1.0 GB");
        QTest::newRow("5 TiB") << (qint64(5) << 40) << QStringLiteral("5120.0 GB");
    }
    void fileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(Formatters::fileSize(bytes), text);
    }

    void messageTimestamp_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << local(2025, 3, 5, 8, 0) << local(2025, 3, 5, 0, 0) << QStringLiteral("00:00");
        QTest::newRow("yesterday across midnight")
            << local(2025, 3, 5, 0, 1) << local(2025, 3, 4, 23, 59) << QStringLiteral("Hôm qua, 23:59");
        QTest::newRow("yesterday across the year")
            << local(2025, 1, 1, 0, 30) << local(2024, 12, 31, 23, 0) << QStringLiteral("Hôm qua, 23:00");
        QTest::newRow("this year") << local(2025, 3, 5, 8, 0) << local(2025, 3, 3, 10, 5)
                                   << QStringLiteral("03/03, 10:05");
        QTest::newRow("two days across the year")
            << local(2025, 1, 1, 9, 0) << local(2024, 12, 30, 10, 0) << QStringLiteral("30/12/2024, 10:00");
        QTest::newRow("last year") << local(2025, 3, 5, 8, 0) << local(2024, 6, 1, 7, 9)
                                   << QStringLiteral("01/06/2024, 07:09");
        QTest::newRow("tomorrow takes the date") << local(2025, 3, 5, 8, 0) << local(2025, 3, 6, 9, 0)
                                                 << QStringLiteral("06/03, 09:00");
        QTest::newRow("a UTC time is shown in local time")
            << local(2025, 3, 5, 8, 0) << QDateTime(QDate(2025, 3, 4), QTime(17, 30), Qt::UTC)
            << QStringLiteral("00:30");
        QTest::newRow("invalid") << local(2025, 3, 5, 8, 0) << QDateTime() << QString();
    }
    void messageTimestamp()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        m_clock->setNow(now.toUTC());
        QCOMPARE(Formatters::messageTimestamp(time), text);
    }

    void dayLabel_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << local(2025, 3, 5, 23, 59) << QStringLiteral("Hôm nay");
        QTest::newRow("yesterday") << local(2025, 3, 4, 0, 0) << QStringLiteral("Hôm qua");
        QTest::newRow("Monday") << local(2025, 3, 3, 12, 0) << QStringLiteral("Thứ Hai, 03/03/2025");
        QTest::newRow("Sunday") << local(2025, 3, 2, 12, 0) << QStringLiteral("Chủ Nhật, 02/03/2025");
        QTest::newRow("UTC evening is local tomorrow")
            << QDateTime(QDate(2025, 3, 3), QTime(18, 0), Qt::UTC) << QStringLiteral("Hôm qua");
    }
    void dayLabel()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(Formatters::dayLabel(time), text);
    }

    void chatListTime_data()
    {
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<QString>("text");
        constexpr qint64 min = 60'000;
        constexpr qint64 hour = 60 * min;
        constexpr qint64 day = 24 * hour;
        QTest::newRow("59 s") << 59'999LL << QStringLiteral("Vừa xong");
        QTest::newRow("future") << -5 * min << QStringLiteral("Vừa xong");
        QTest::newRow("1 min") << min << QStringLiteral("1 phút");
        QTest::newRow("59 min") << 59 * min + 59'000 << QStringLiteral("59 phút");
        QTest::newRow("60 min") << hour << QStringLiteral("1 giờ");
        QTest::newRow("23 h 59") << 24 * hour - min << QStringLiteral("23 giờ");
        QTest::newRow("25 h") << 25 * hour << QStringLiteral("Hôm qua");
        QTest::newRow("47 h") << 47 * hour + 59 * min << QStringLiteral("Hôm qua");
        QTest::newRow("48 h") << 48 * hour << QStringLiteral("2 ngày");
        QTest::newRow("6 days") << 6 * day + 23 * hour << QStringLiteral("6 ngày");
        QTest::newRow("8 days this year") << 8 * day << QStringLiteral("25/02");
        QTest::newRow("last year") << 70 * day << QStringLiteral("25/12/2024");
    }
    void chatListTime()
    {
        QFETCH(qint64, agoMs);
        QFETCH(QString, text);
        const QDateTime time = m_clock->now().addMSecs(-agoMs);
        QCOMPARE(Formatters::chatListTime(time), text);
        QCOMPARE(Formatters::chatListTime(time.toLocalTime()), text);
    }

    void fixedPatternsAreLocal()
    {
        const QDateTime utc(QDate(2025, 12, 31), QTime(18, 4), Qt::UTC); // 01:04 on 1 Jan at UTC+7
        QCOMPARE(Formatters::clock(utc), QStringLiteral("01:04"));
        QCOMPARE(Formatters::date(utc), QStringLiteral("01/01/2026"));
        QCOMPARE(Formatters::dateTime(utc), QStringLiteral("01:04 01/01/2026"));
    }

    void messagePreview_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("preview");
        QTest::newRow("image") << QStringLiteral("https://x/a.png") << QStringLiteral("image") << QStringLiteral("Hình ảnh");
        QTest::newRow("video") << QString() << QStringLiteral("video") << QStringLiteral("Video");
        QTest::newRow("file") << QString() << QStringLiteral("file") << QStringLiteral("Tệp đính kèm");
        QTest::newRow("audio") << QString() << QStringLiteral("audio") << QStringLiteral("Tin nhắn thoại");
        QTest::newRow("poll") << QString() << QStringLiteral("poll") << QStringLiteral("Bình chọn");
        QTest::newRow("html stripped")
            << QStringLiteral("  <b>Xin</b>chào<br>\n\t<span style=\"color:red\">bạn</span>  ") << QStringLiteral("html")
            << QStringLiteral("Xin chào bạn");
        QTest::newRow("html script and style dropped")
            << QStringLiteral("<p>Xem <b>kế hoạch</b><script>alert(2)</script><STYLE type=x>p{}</STYLE></p><script>x") << QStringLiteral("html")
            << QStringLiteral("Xem kế hoạch");
        QTest::newRow("html unclosed bracket kept") << QStringLiteral("a <b") << QStringLiteral("html")
                                                    << QStringLiteral("a <b");
        QTest::newRow("html several \"<\", one \">\"") << QStringLiteral("a < b > c <d") << QStringLiteral("html")
                                                     << QStringLiteral("a c <d");
        QTest::newRow("html a megabyte of \"<\" without \">\"") << QStringLiteral("< ").repeated(1 << 19) << QStringLiteral("html")
                                                               << QStringLiteral("< ").repeated(1 << 19).trimmed();
        QTest::newRow("html typed markup reads as typed")
            << QStringLiteral("<p>Thử &lt;b&gt;đậm&lt;/b&gt; &amp; &quot;nháy&quot; l&#39;a&nbsp;b</p>") << QStringLiteral("html")
            << QStringLiteral("Thử <b>đậm</b> & \"nháy\" l'a b");
        QTest::newRow("html reference decoded once") << QStringLiteral("&amp;lt; &copy;") << QStringLiteral("html")
                                                     << QStringLiteral("&lt; &copy;");
        QTest::newRow("html no space before punctuation")
            << QStringLiteral("<p><b>Ghi chú quan trọng</b>: họp lúc <i>9h</i>, phòng <u>A</u>.</p>") << QStringLiteral("html")
            << QStringLiteral("Ghi chú quan trọng: họp lúc 9h, phòng A.");
        QTest::newRow("text unchanged") << QStringLiteral(" <b>x</b> ") << QStringLiteral("text")
                                        << QStringLiteral(" <b>x</b> ");
        QTest::newRow("absent") << QString() << QString() << QString();
    }
    void messagePreview()
    {
        QFETCH(QString, content);
        QFETCH(QString, type);
        QFETCH(QString, preview);
        QCOMPARE(Formatters::messagePreview(content, type), preview);
    }

    void relativeTimeInVietnamese_data()
    {
        QTest::addColumn<qint64>("agoSeconds");
        QTest::addColumn<QString>("text");
        constexpr qint64 day = 86'400;
        QTest::newRow("30 s") << 30LL << QStringLiteral("một phút trước");
        QTest::newRow("60 s") << 60LL << QStringLiteral("khoảng một phút trước");
        QTest::newRow("300 s") << 300LL << QStringLiteral("5 phút trước");
        QTest::newRow("44.5 min rounds up") << 2670LL << QStringLiteral("45 phút trước");
        QTest::newRow("50 min") << 3000LL << QStringLiteral("khoảng 1 tiếng trước");
        QTest::newRow("3 h") << 3 * 3600LL << QStringLiteral("3 tiếng trước");
        QTest::newRow("30 h") << 30 * 3600LL << QStringLiteral("một ngày trước");
        QTest::newRow("5 days") << 5 * day << QStringLiteral("5 ngày trước");
        QTest::newRow("40 days") << 40 * day << QStringLiteral("khoảng 1 tháng trước");
        QTest::newRow("100 days") << 100 * day << QStringLiteral("3 tháng trước");
        QTest::newRow("400 days") << 400 * day << QStringLiteral("khoảng 1 năm trước");
        QTest::newRow("800 days") << 800 * day << QStringLiteral("2 năm trước");
    }
    void relativeTimeInVietnamese()
    {
        QFETCH(qint64, agoSeconds);
        QFETCH(QString, text);
        Formatters::install();
        Formatters::install();
        QCOMPARE(RelativeTimeFormatter::format(m_clock->now().addSecs(-agoSeconds)), text);
    }

    void relativeTimeWithoutMessagesFallsBackToEnglish()
    {
        QStringList lines;
        setLogSink([&](const QString &line) { lines << line; });
        const QString text = RelativeTimeFormatter::format(m_clock->now().addSecs(-300), QStringLiteral("fr"));
        setLogSink(nullptr);
        QCOMPARE(text, QStringLiteral("5 minutes ago"));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith(QStringLiteral("[formatters] ")));
    }

    void normalizeVn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        const QString words = QStringLiteral("Đường Phố Ấm");
        QTest::newRow("precomposed") << words << QStringLiteral("duong pho am");
        QTest::newRow("combining") << words.normalized(QString::NormalizationForm_D) << QStringLiteral("duong pho am");
        QTest::newRow("whole table, capitals")
            << QStringLiteral("ÀÁẠẢÃÂẦẤẬẨẪĂẰẮẶẲẴÈÉẸẺẼÊỀẾỆỂỄÌÍỊỈĨÒÓỌỎÕÔỒỐỘỔỖƠỜỚỢỞỠÙÚỤỦŨƯỪỨỰỬỮỲÝỴỶỸĐ")
            << QStringLiteral("aaaaaaaaaaaaaaaaaeeeeeeeeeeeiiiiiooooooooooooooooouuuuuuuuuuuyyyyyd");
        QTest::newRow("other letters kept, either form")
            << QStringLiteral(u"Ça va, C\u0327a 😀") << QStringLiteral(u"ça va, ça 😀");
    }
    void normalizeVn()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QCOMPARE(kv::normalizeVn(text), normalized);
    }

    void vnContains_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        const QString room = QStringLiteral("Phòng Kế Toán");
        QTest::newRow("plain query") << QStringLiteral("Kế toán") << QStringLiteral("ke toan") << true;
        QTest::newRow("plain query, capitals") << room << QStringLiteral("KE TOAN") << true;
        QTest::newRow("accented query must match accents") << room << QStringLiteral("kê") << false;
        QTest::newRow("same accents") << room << QStringLiteral("kế") << true;
        QTest::newRow("combining text, plain query")
            << room.normalized(QString::NormalizationForm_D) << QStringLiteral("ke toan") << true;
        QTest::newRow("combining text, accented query")
            << room.normalized(QString::NormalizationForm_D) << QStringLiteral("Kế") << true;
        QTest::newRow("combining query, precomposed text")
            << room << QStringLiteral("kế").normalized(QString::NormalizationForm_D) << true;
        QTest::newRow("đ") << QStringLiteral("ĐẠI HỌC") << QStringLiteral("dai hoc") << true;
        QTest::newRow("empty query") << room << QString() << true;
        QTest::newRow("absent") << room << QStringLiteral("kho") << false;
    }
    void vnContains()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, expected);
        QCOMPARE(kv::vnContains(text, query), expected);
    }

    void mentionFragmentEnded_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<bool>("ended");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one word") << QStringLiteral("lan") << false;
        QTest::newRow("four words, three spaces") << QStringLiteral("Nguyễn Thị Lan Anh") << false;
        QTest::newRow("five words, four spaces") << QStringLiteral("a b c d e") << false;
        QTest::newRow("six words, five spaces") << QStringLiteral("a b c d e f") << true;
        QTest::newRow("trailing space") << QStringLiteral("lan ") << false;
        QTest::newRow("starts with a space") << QStringLiteral(" lan") << true;
        QTest::newRow("two spaces in a row") << QStringLiteral("lan  anh") << true;
        QTest::newRow("line feed") << QStringLiteral("lan\nanh") << true;
        QTest::newRow("zero-width space") << QStringLiteral("lan\u200B") << true;
        QTest::newRow("tab is not a space") << QStringLiteral("lan\tanh") << false;
    }
    void mentionFragmentEnded()
    {
        QFETCH(QString, fragment);
        QFETCH(bool, ended);
        QCOMPARE(kv::isMentionFragmentEnded(fragment), ended);
    }

    void fileExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("lower-cased") << QStringLiteral("clip.MOV") << QStringLiteral("mov");
        QTest::newRow("last dot") << QStringLiteral("archive.tar.gz") << QStringLiteral("gz");
        QTest::newRow("no dot") << QStringLiteral("README") << QString();
        QTest::newRow("dot at the end") << QStringLiteral("name.") << QString();
        QTest::newRow("dot only at the start") << QStringLiteral(".bashrc") << QStringLiteral("bashrc");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("vietnamese name") << QStringLiteral("Báo cáo.ĐOCX") << QStringLiteral("đocx");
    }
    void fileExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(kv::fileExtension(name), extension);
    }

    void isVideoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("video");
        QTest::newRow("extension in capitals, no type") << QStringLiteral("clip.MOV") << QString() << true;
        QTest::newRow("type decides") << QStringLiteral("a.bin") << QStringLiteral("video/mp4") << true;
        QTest::newRow("type in capitals") << QStringLiteral("a.bin") << QStringLiteral("VIDEO/webm") << true;
        QTest::newRow("image type, video extension") << QStringLiteral("a.mp4") << QStringLiteral("image/png") << true;
        QTest::newRow("audio type") << QStringLiteral("voice.m4a") << QStringLiteral("audio/mp4") << false;
        QTest::newRow("photo") << QStringLiteral("a.jpg") << QString() << false;
        QTest::newRow("no extension") << QStringLiteral("mp4") << QString() << false;
        QTest::newRow("ends with a dot") << QStringLiteral("clip.") << QString() << false;
        for (const char *ext : {"mp4", "webm", "mov", "mkv", "m4v", "avi", "3gp", "wmv", "asf", "flv", "mpg", "mpeg",
                                "ts", "mts", "m2ts", "ogv"})
            QTest::addRow("extension %s", ext) << QStringLiteral("x.") + QLatin1String(ext) << QString() << true;
    }
    void isVideoFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(bool, video);
        QCOMPARE(kv::isVideoFile(name, mime), video);
    }

private:
    std::unique_ptr<FakeClock> m_clock;
};

int main(int argc, char **argv)
{
    qputenv("TZ", kZone);
    tzset();
    QCoreApplication app(argc, argv);
    TestFormatters test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formatters.moc"

/*
 * Checks how an update manifest turns into data the program can use: JSON text into entries,
 * entries into sorted lists, version texts into comparable build codes, and entries into marked
 * release cards. It also checks that the what's-new page opens once after an update. Most tests
 * are tables, where a _data slot fills the rows and the slot of the same name runs once per row.
 * Only the what's-new test touches global state (clock, navigator, installed version, settings),
 * and it puts back the first three at its end.
 */
#include "features/updates/manifest/app_update_info.h"
#include "features/updates/manifest/build_codes.h"
#include "features/updates/manifest/update_info_service.h"
#include "features/updates/whats_new/release_cards.h"
#include "services/navigation/navigator.h"
#include "services/push/push_service.h"
#include "test_env.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// Goes through readManifestJson, as the number rules depend on it. A text that yields neither an
// array nor an object comes out as an empty object.
QJsonValue json(const char *text)
{
    const QJsonDocument doc = readManifestJson(QByteArray(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Sets just the code and the name; the tests using it depend on no other field, or set it
// themselves.
AppUpdateInfo entry(qint64 code, const QString &name)
{
    AppUpdateInfo e;
    e.versionCode = code;
    e.versionName = name;
    return e;
}

// Records go() and push() in one list, so a test sees where the program went and how often, but
// not by which of the two.
class RecordingNavigator : public Navigator
{
public:
    void go(const QString &location, const QVariant &) override { pushed << location; }
    void push(const QString &location, const QVariant &) override { pushed << location; }
    QString currentPath() const override { return pushed.isEmpty() ? QString() : pushed.last(); }
    QStringList pushed;
};

} // namespace

// The slots run in the order of declaration.
class TestUpdateManifest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }

    // How one entry reads: which values drop it, which fail it, and what the fields become.
    void entryFields_data()
    {
        QTest::addColumn<QByteArray>("object");
        // "dropped" is a success without an entry, "failed" is an error, and "read" compares the
        // named field with the value. An invalid QVariant stands for a field that is absent.
        QTest::addColumn<QString>("outcome"); // "dropped", "failed" or "read"
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("versionCode as text") << QByteArray(R"({"versionCode":"5"})") << u"dropped"_s << u""_s << QVariant();
        QTest::newRow("versionCode with a fraction") << QByteArray(R"({"versionCode":5.5})") << u"dropped"_s << u""_s << QVariant();
        // 5.0 equals 5, yet the entry is dropped: a code must be written as a plain integer,
        // without a point or an exponent. The reader therefore has to look at how a number is
        // written, not only at its value.
        QTest::newRow("versionCode written 5.0") << QByteArray(R"({"versionCode":5.0})") << u"dropped"_s << u""_s << QVariant();
        QTest::newRow("versionCode written 5e0") << QByteArray(R"({"versionCode":5e0})") << u"dropped"_s << u""_s << QVariant();
        QTest::newRow("versionCode written 1e3") << QByteArray(R"({"versionCode":1E3})") << u"dropped"_s << u""_s << QVariant();
        // "5." is not legal JSON, and the result is the same as for an entry without a code.
        QTest::newRow("versionCode written 5.") << QByteArray(R"({"versionCode":5.})") << u"dropped"_s << u""_s << QVariant();
        // A double ends near 1.8e308, so this number has no finite value.
        QTest::newRow("versionCode out of a double's range") << QByteArray(R"({"versionCode":1e400})") << u"dropped"_s << u""_s << QVariant();
        // A wrong size costs only the size, while a wrong versionCode drops the entry and a wrong
        // mandatory, versionName or url fails it.
        QTest::newRow("size written 12.0 is none") << QByteArray(R"({"versionCode":5,"size":12.0})") << u"read"_s << u"size"_s << QVariant();
        QTest::newRow("mandatory 1.0 is no flag") << QByteArray(R"({"versionCode":5,"mandatory":1.0})") << u"failed"_s << u""_s << QVariant();
        QTest::newRow("versionName 3.0 is no text") << QByteArray(R"({"versionCode":5,"versionName":3.0})") << u"failed"_s << u""_s << QVariant();
        // The title holds escaped quotes around 2.0. A scan that took the first of them for the
        // end of the text would treat 2.0 as a number and spoil the title.
        QTest::newRow("numbers inside texts stay") << QByteArray("{\"versionCode\":5,\"title\":\"v1.5 \\\"2.0\\\"\"}") << u"read"_s << u"title"_s << QVariant(u"v1.5 \"2.0\""_s);
        QTest::newRow("no versionCode") << QByteArray(R"({"versionName":"1.0"})") << u"dropped"_s << u""_s << QVariant();
        QTest::newRow("versionName a number") << QByteArray(R"({"versionCode":5,"versionName":3})") << u"failed"_s << u""_s << QVariant();
        QTest::newRow("url a number") << QByteArray(R"({"versionCode":5,"url":7})") << u"failed"_s << u""_s << QVariant();
        QTest::newRow("mandatory a text") << QByteArray(R"({"versionCode":5,"mandatory":"yes"})") << u"failed"_s << u""_s << QVariant();
        // Without a name the code is used as text, so 57 becomes "57".
        QTest::newRow("no versionName: the code") << QByteArray(R"({"versionCode":57})") << u"read"_s << u"versionName"_s << QVariant(u"57"_s);
        QTest::newRow("versionName untrimmed") << QByteArray(R"({"versionCode":5,"versionName":" 1.5 "})") << u"read"_s << u"versionName"_s << QVariant(u" 1.5 "_s);
        // The checksum is normalised, unlike versionName in the row above, which keeps its blanks.
        QTest::newRow("sha256 trimmed, lower case") << QByteArray(R"({"versionCode":5,"sha256":" AB12 "})") << u"read"_s << u"sha256"_s << QVariant(u"ab12"_s);
        QTest::newRow("blank sha256 is none") << QByteArray(R"({"versionCode":5,"sha256":"  "})") << u"read"_s << u"sha256"_s << QVariant();
        QTest::newRow("size with a fraction is none") << QByteArray(R"({"versionCode":5,"size":1.5})") << u"read"_s << u"size"_s << QVariant();
        QTest::newRow("size as text is none") << QByteArray(R"({"versionCode":5,"size":"12"})") << u"read"_s << u"size"_s << QVariant();
        QTest::newRow("size") << QByteArray(R"({"versionCode":5,"size":12})") << u"read"_s << u"size"_s << QVariant(qint64(12));
        QTest::newRow("blank url is none") << QByteArray(R"({"versionCode":5,"url":" "})") << u"read"_s << u"url"_s << QVariant();
        // The notes are split into lines, the empty one is left out, and the leading "- " and "• "
        // are removed.
        QTest::newRow("bullets from notes") << QByteArray(R"({"versionCode":5,"notes":"- a\r\n\r\n• b"})") << u"read"_s << u"bullets"_s
                                            << QVariant(QStringList{u"a"_s, u"b"_s});
        // Items replace the notes entirely, so "x" is missing. The number 3 and the empty text are
        // skipped without failing the entry.
        QTest::newRow("items win, trimmed, others skipped") << QByteArray(R"({"versionCode":5,"notes":"- x","items":[" a ",3,"","b"]})")
                                                            << "read" << "bullets" << QVariant(QStringList{u"a"_s, u"b"_s});
    }
    void entryFields()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, outcome);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        const Result<std::optional<AppUpdateInfo>> r = AppUpdateInfo::fromJson(readManifestJson(object).object());
        // The order matters: value() is read only after ok() is known, and the entry only after
        // has_value().
        if (outcome == u"failed") {
            QVERIFY(!r.ok());
            return;
        }
        QVERIFY(r.ok());
        if (outcome == u"dropped") {
            QVERIFY(!r.value().has_value());
            return;
        }
        QVERIFY(r.value().has_value());
        const AppUpdateInfo &e = *r.value();
        // Stays invalid when the optional field is empty, which is what the rows expecting an
        // absent field compare with.
        QVariant actual;
        if (field == u"versionName")
            actual = e.versionName;
        else if (field == u"sha256" && e.sha256)
            actual = *e.sha256;
        else if (field == u"size" && e.size)
            actual = *e.size;
        else if (field == u"url" && e.url)
            actual = *e.url;
        else if (field == u"title" && e.title)
            actual = *e.title;
        else if (field == u"bullets")
            actual = e.bullets();
        QCOMPARE(actual, value);
    }

    // Where a history's entries come from, and their order.
    void historyLists_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QList<qint64>>("codes");
        QTest::newRow("an array, sorted newest first") << QByteArray(R"([{"versionCode":3},{"versionCode":9},{"versionCode":5}])")
                                                       << QList<qint64>{9, 5, 3};
        // The text code "4", the bare 7 and the fraction 5.5 all go, and the list still succeeds
        // with 2.
        QTest::newRow("versions, bad entries dropped") << QByteArray(R"({"versions":[{"versionCode":"4"},{"versionCode":2},7,{"versionCode":5.5}]})")
                                                       << QList<qint64>{2};
        QTest::newRow("one entry object") << QByteArray(R"({"versionCode":8})") << QList<qint64>{8};
        // An object with neither versions nor a code is an empty history, not an error.
        QTest::newRow("object without versionCode") << QByteArray(R"({"title":"x"})") << QList<qint64>{};
        QTest::newRow("empty versions") << QByteArray(R"({"versions":[]})") << QList<qint64>{};
    }
    void historyLists()
    {
        QFETCH(QByteArray, document);
        QFETCH(QList<qint64>, codes);
        const Result<QList<AppUpdateInfo>> r = AppUpdateInfo::listFromJson(json(document.constData()));
        QVERIFY(r.ok());
        QList<qint64> actual;
        for (const AppUpdateInfo &e : r.value())
            actual << e.versionCode;
        QCOMPARE(actual, codes);
    }

    // The second entry has a good code but a number as its name. That is a failure rather than a
    // drop, so the valid first entry is lost with it.
    void wrongTypedEntryFailsTheWholeList()
    {
        QVERIFY(!AppUpdateInfo::listFromJson(json(R"([{"versionCode":1},{"versionCode":2,"versionName":3}])")).ok());
    }

    void buildCodes_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("code"); // -1: no code
        // The parts weigh 100000000, 1000000, 10000 and 1: 100000000 + 2000000 + 30000 + 4 =
        // 102030004.
        QTest::newRow("four parts") << u"1.2.3.4"_s << qint64(102030004);
        QTest::newRow("a part that is no number counts 0") << u"1.x.3.4"_s << qint64(100030004);
        QTest::newRow("three parts") << u"1.2.3"_s << qint64(-1);
        QTest::newRow("parts after the fourth ignored") << u"1.2.3.4.5"_s << qint64(102030004);
        QTest::newRow("blanks and signs") << u" 1 . +2 .3. 4"_s << qint64(102030004);
        // 99999999999 times 100000000 is about 1e19, above the 64-bit limit of about 9.2e18, so
        // there is no code rather than a wrapped one.
        QTest::newRow("a result past 64 bits") << u"99999999999.0.0.0"_s << qint64(-1);
        // Digits too large for 64 bits give no code, unlike the "x" above, which counts as 0.
        QTest::newRow("a part past 64 bits") << u"1.2.3.99999999999999999999"_s << qint64(-1);
    }
    void buildCodes()
    {
        QFETCH(QString, version);
        QFETCH(qint64, code);
        const std::optional<qint64> actual = fourPartCode(version);
        // Maps a missing code to -1, the table's sign for none.
        QCOMPARE(actual.value_or(-1), code);
    }

    void codeOfPrefersAFourPartFullVersion()
    {
        // The entry's own code 7 is the fallback whenever versionFull is absent, has too few parts
        // or overflows; only a usable four-part version replaces it.
        AppUpdateInfo e = entry(7, u"1.2.3"_s);
        QCOMPARE(codeOf(e), qint64(7));
        e.versionFull = u"1.2.3"_s;
        QCOMPARE(codeOf(e), qint64(7));
        e.versionFull = u"1.2.3.4"_s;
        QCOMPARE(codeOf(e), qint64(102030004));
        e.versionFull = u"99999999999.0.0.0"_s;
        QCOMPARE(codeOf(e), qint64(7));
    }

    void installedBuildFromBuildNumberOrVersion()
    {
        // A build number above zero wins. "0" and an empty text fall back to the four-part
        // version, and with three parts nothing is left but 0.
        QCOMPARE(buildOf(u"1.2.3.4"_s, u"57"_s), qint64(57));
        QCOMPARE(buildOf(u"1.2.3.4"_s, u"0"_s), qint64(102030004));
        QCOMPARE(buildOf(u"1.2.3.4"_s, u""_s), qint64(102030004));
        QCOMPARE(buildOf(u"1.2.3"_s, u"0"_s), qint64(0));
    }

    // First start stores only; a higher build opens "/whats-new" once; a lower one changes nothing.
    void whatsNewOpensOnceAfterAnUpdate()
    {
        FakeClock fake;
        setClock(&fake);
        RecordingNavigator navigator;
        PushService::attachNavigator(&navigator);
        // Removes what an earlier run may have stored, so that the first call below really is a
        // first start.
        QSettings().remove(UpdateInfoService::kLastSeenBuildKey);

        setInstalledVersionForTesting(u"1.4.2"_s, u"10"_s);
        UpdateInfoService::checkAndNotify();
        // The clock moves after each call so that a step delayed on it can run before the result
        // is compared.
        fake.advance(10);
        QCOMPARE(QSettings().value(UpdateInfoService::kLastSeenBuildKey).toLongLong(), qint64(10));
        QVERIFY(navigator.pushed.isEmpty());

        setInstalledVersionForTesting(u"1.4.3"_s, u"11"_s);
        UpdateInfoService::checkAndNotify();
        fake.advance(10);
        QCOMPARE(navigator.pushed, QStringList{u"/whats-new"_s});
        // The stored build is 11 by now, so the same build does not open the page again.
        UpdateInfoService::checkAndNotify();
        fake.advance(10);
        QCOMPARE(navigator.pushed.size(), 1);

        setInstalledVersionForTesting(u"1.4.1"_s, u"9"_s);
        UpdateInfoService::checkAndNotify();
        fake.advance(10);
        QCOMPARE(navigator.pushed.size(), 1);
        // The stored build stays at 11 after the downgrade to 9, so going back to 11 would not
        // count as an update.
        QCOMPARE(QSettings().value(UpdateInfoService::kLastSeenBuildKey).toLongLong(), qint64(11));

        // The navigator and the clock are locals of this test, so the global pointers to them have
        // to be cleared before it returns.
        PushService::attachNavigator(nullptr);
        setInstalledVersionForTesting({}, {});
        setClock(nullptr);
    }

    // Which card says "Đang dùng" and which "Mới nhất".
    void releaseMarks_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("marks"); // per card: "installed", "latest" or ""
        QTest::newRow("an older release installed") << u"1.4.2.17"_s << QStringList{u"1.4.3"_s, u"1.4.2"_s} << QStringList{u"latest"_s, u"installed"_s};
        QTest::newRow("the newest installed") << u"1.4.3"_s << QStringList{u"1.4.3"_s, u"1.4.2"_s} << QStringList{u"installed"_s, u""_s};
        QTest::newRow("none installed") << u"2.0"_s << QStringList{u"1.4.3"_s, u"1.4.2"_s} << QStringList{u"latest"_s, u""_s};
        // The blank name matches no installed version, but as the first card it still gets the
        // latest mark.
        QTest::newRow("a blank name never matches") << u"1.4.3"_s << QStringList{u" "_s, u"1.4.3"_s} << QStringList{u"latest"_s, u"installed"_s};
        // 1.4.20 begins with 1.4.2, but a 0 follows instead of a dot, so the card is not the
        // installed one.
        QTest::newRow("a prefix without a dot is another version") << u"1.4.20"_s << QStringList{u"1.4.2"_s} << QStringList{u"latest"_s};
    }
    void releaseMarks()
    {
        QFETCH(QString, installed);
        QFETCH(QStringList, names);
        QFETCH(QStringList, marks);
        QList<AppUpdateInfo> entries;
        // Every entry gets the same code 1, so the marks can come only from the names and their
        // order.
        for (const QString &n : names)
            entries << entry(1, n);
        const QList<ReleaseCard> cards = releaseCards(entries, installed);
        QStringList actual;
        // Installed is asked first, so a card that is both installed and newest reads "installed"
        // in the table.
        for (const ReleaseCard &c : cards)
            actual << (c.installed ? u"installed"_s : c.latest ? u"latest"_s : QString());
        QCOMPARE(actual, marks);
    }
};

// The class has no need of a GUI application; its moc output is included below because it is
// declared in a .cpp.
QTEST_GUILESS_MAIN(TestUpdateManifest)
#include "tst_update_manifest.moc"

// The viewer's logic: moving between items, zoom, rotation, keys, mute and the video's player identity,
// and the rail's day labels, rows and offset estimate.
#include "features/media/viewer/media_viewer_state.h"
#include "features/media/viewer/rail_layout.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QtTest>

namespace tst_media_viewer {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// A fixed afternoon in local time keeps the day labels independent of when the tests run, and
// moving it by a day lands clearly on the neighbouring date.
const QDateTime kNow(QDate(2025, 3, 5), QTime(15, 0), Qt::LocalTime);

// The time goes in as ISO text, the way a payload carries it. Local times are written without an
// offset, so they read back in the same zone as kNow.
MediaWindowItem item(const QString &id, const QDateTime &at, bool video = false)
{
    MediaWindowItem i;
    i.id = id;
    i.type = video ? u"video"_s : u"image"_s;
    i.createdAt = at.toString(Qt::ISODateWithMs);
    return i;
}

// The index is passed on as given, which lets a test hand the viewer one outside the list.
MediaWindowPayload payload(QList<MediaWindowItem> items, int index = 0)
{
    MediaWindowPayload p;
    p.items = std::move(items);
    p.initialIndex = index;
    return p;
}

} // namespace

class TestMediaViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The rail functions take the current moment as an argument but MediaViewerState does not,
        // so the clock is set to the same kNow for both to agree on the days.
        m_clock = std::make_unique<FakeClock>(kNow);
        setClock(m_clock.get());
    }
    void cleanup() { setClock(nullptr); }

    void gotoClampsAndResetsView()
    {
        MediaViewerState v;
        v.setAreaSize(QSizeF(800, 600));
        v.setPayload(payload({item(u"a"_s, kNow), item(u"b"_s, kNow), item(u"c"_s, kNow)}, 9));
        QCOMPARE(v.index(), 2); // past the end shows the last item
        v.rotate();
        v.zoomBy(2);
        // -5 becomes 0. Because this is a real move from index 2, it also clears the rotation and
        // zoom set just before.
        v.gotoIndex(-5);
        QCOMPARE(v.index(), 0);
        QCOMPARE(v.rotation(), 0);
        QCOMPARE(v.zoomScale(), 1.0);
        v.rotate();
        v.gotoIndex(0); // the same index changes nothing
        QCOMPARE(v.rotation(), 1);
        // Rotation counts quarter turns and wraps: from 1, four more make 5, which is 1 again.
        for (int i = 0; i < 4; ++i)
            v.rotate();
        QCOMPARE(v.rotation(), 1);
    }

    // Each row starts at index 1 of three, so there is room to move both ways and an index of 1
    // afterwards means nothing moved.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("player");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("index");
        QTest::newRow("left") << int(Qt::Key_Left) << false << false << true << 0;
        QTest::newRow("up") << int(Qt::Key_Up) << false << false << true << 0;
        QTest::newRow("right") << int(Qt::Key_Right) << false << false << true << 2;
        QTest::newRow("down") << int(Qt::Key_Down) << false << false << true << 2;
        // An auto-repeated arrow is reported as not handled, so holding the key down does not run
        // through the items.
        QTest::newRow("held right") << int(Qt::Key_Right) << true << false << false << 1;
        QTest::newRow("space without player") << int(Qt::Key_Space) << false << false << false << 1;
        QTest::newRow("space with player") << int(Qt::Key_Space) << false << true << true << 1;
        QTest::newRow("other") << int(Qt::Key_A) << false << false << false << 1;
        QTest::newRow("escape") << int(Qt::Key_Escape) << false << false << true << 1;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, player);
        QFETCH(bool, handled);
        QFETCH(int, index);
        MediaViewerState v;
        v.setPayload(payload({item(u"a"_s, kNow), item(u"b"_s, kNow), item(u"c"_s, kNow)}, 1));
        QSignalSpy play(&v, &MediaViewerState::togglePlayRequested);
        QSignalSpy close(&v, &MediaViewerState::closeRequested);
        // The return value tells the caller whether the key was used. Space counts as used when
        // there is a player to toggle, and the signal count must agree with that.
        QCOMPARE(v.handleKey(key, repeat, player), handled);
        QCOMPARE(v.index(), index);
        QCOMPARE(play.size(), key == Qt::Key_Space && handled ? 1 : 0);
        QCOMPARE(close.size(), key == Qt::Key_Escape ? 1 : 0);
    }

    void zoom()
    {
        MediaViewerState v;
        v.setAreaSize(QSizeF(800, 600));
        v.setPayload(payload({item(u"a"_s, kNow)}));
        // Wheel up at a point: that point stays where it is.
        v.wheel(-120, 100, 50);
        QCOMPARE(v.zoomScale(), 1.2);
        // The offset is point − scale × point: 100 − 120 = −20 and 50 − 60 = −10. Putting the
        // point back through it gives −20 + 1.2 × 100 = 100, where it started.
        QCOMPARE(QPointF(v.panX(), v.panY()), QPointF(100 - 1.2 * 100, 50 - 1.2 * 50));
        for (int i = 0; i < 20; ++i)
            v.wheel(-120, 100, 50);
        QCOMPARE(v.zoomScale(), 6.0);
        // The spy starts after the maximum is reached, so it counts just the two calls below. The
        // first uses a different point, which must not shift the picture either.
        QSignalSpy changed(&v, &MediaViewerState::zoomChanged);
        v.wheel(-120, 300, 300); // at the maximum nothing changes
        v.wheel(0, 300, 300);    // no vertical movement
        QCOMPARE(changed.size(), 0);
        // Gives the picture an offset that zooming out around (10, 10) would not cancel by itself,
        // so the zero offset below has to come from the snap.
        v.panBy(40, 0);
        for (int i = 0; i < 20; ++i)
            v.wheel(120, 10, 10);
        QCOMPARE(v.zoomScale(), 1.0); // snapped to identity, no offset left
        QCOMPARE(QPointF(v.panX(), v.panY()), QPointF());

        v.doubleClicked(); // unzoomed: 2.4 around the centre
        QCOMPARE(v.zoomScale(), 2.4);
        // The centre of the 800 × 600 area is (400, 300), which gives offsets of −560 and −420.
        // This is why the area size has to be set first.
        QCOMPARE(QPointF(v.panX(), v.panY()), QPointF(400 - 2.4 * 400, 300 - 2.4 * 300));
        v.doubleClicked(); // zoomed: back to identity
        QCOMPARE(v.zoomScale(), 1.0);
        v.zoomBy(1.0005); // a change under 0.001 does nothing
        QCOMPARE(v.zoomScale(), 1.0);
        // Up to 1.05 the picture still counts as unzoomed. The double click therefore multiplies
        // the present scale, 1.04 × 2.4 = 2.496, instead of going back to 1.
        v.zoomBy(1.04);
        v.doubleClicked(); // 1.04 is not above 1.05: zooms by 2.4
        QVERIFY(qFuzzyCompare(v.zoomScale(), 1.04 * 2.4));
    }

    void muteLastsAndTheSameVideoKeepsItsPlayer()
    {
        MediaViewerState v;
        // Both switches are flipped before there is a payload and read after several. They belong
        // to the viewer and not to what it shows.
        v.toggleMute();
        v.toggleRail();
        v.setPayload(payload({item(u"v1"_s, kNow, true), item(u"i"_s, kNow), item(u"v2"_s, kNow, true)}));
        QCOMPARE(v.videoId(), u"v1"_s);
        // The serial stands for one player. It stays while the same video id is current, even in
        // another payload at another index, and grows when a different video takes over.
        const int serial = v.videoSerial();
        v.setPayload(payload({item(u"x"_s, kNow), item(u"v1"_s, kNow, true)}, 1));
        QCOMPARE(v.videoSerial(), serial); // same id: the player stays
        v.gotoIndex(0);
        QCOMPARE(v.videoId(), QString());
        v.setPayload(payload({item(u"v2"_s, kNow, true)}));
        QCOMPARE(v.videoId(), u"v2"_s);
        QVERIFY(v.videoSerial() > serial);
        QVERIFY(v.muted());
        QVERIFY(!v.railShown());
        v.setPayload(std::nullopt);
        QCOMPARE(v.count(), 0);
        QCOMPARE(v.videoId(), QString());
    }

    // Labels go by calendar date and not by elapsed hours: 23:59 yesterday is just 15 h 1 min
    // before kNow and still counts as yesterday. A later day gets its plain date.
    void dayHeader_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("label");
        QTest::newRow("today early") << QDateTime(kNow.date(), QTime(0, 1), Qt::LocalTime) << u"Hôm nay"_s;
        QTest::newRow("yesterday late") << QDateTime(kNow.date().addDays(-1), QTime(23, 59), Qt::LocalTime) << u"Hôm qua"_s;
        QTest::newRow("tomorrow") << kNow.addDays(1) << u"06/03/2025"_s;
        QTest::newRow("last year") << QDateTime(QDate(2024, 12, 31), QTime(9, 0), Qt::LocalTime) << u"31/12/2024"_s;
    }
    void dayHeader()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, label);
        QCOMPARE(media_rail::dayHeader(moment, kNow), label);
    }

    // Rows keep the order of the items, and a header is added wherever the day differs from the
    // item before. Today therefore appears twice: 3 headers and 4 items make 7 rows.
    void railRowsAndOffset()
    {
        const QList<MediaWindowItem> items = {item(u"a"_s, kNow), item(u"b"_s, kNow.addDays(-1)),
                                              item(u"c"_s, kNow.addDays(-1)), item(u"d"_s, kNow)};
        const QList<media_rail::RailRow> rows = media_rail::railRows(items, kNow);
        QStringList headers;
        // A negative itemIndex marks a header row.
        for (const media_rail::RailRow &r : rows)
            if (r.itemIndex < 0)
                headers << r.header;
        QCOMPARE(headers, (QStringList{u"Hôm nay"_s, u"Hôm qua"_s, u"Hôm nay"_s}));
        QCOMPARE(rows.size(), 7);
        QCOMPARE(media_rail::estimateRailOffset(items, 0, kNow), 10 + 34);
        // The estimate is 10 at the top, 34 for each header up to the item and 134 for each item
        // before it. Item 2 shares its header with item 1, so two headers and two items give 346.
        QCOMPARE(media_rail::estimateRailOffset(items, 2, kNow), 10 + 34 + 134 + 34 + 134);
        QCOMPARE(media_rail::estimateRailOffset(items, 3, kNow), 10 + 3 * 34 + 3 * 134);
        QCOMPARE(media_rail::timeLabel(kNow.addDays(-1), kNow), u"15:00 · Hôm qua"_s);

        MediaViewerState v;
        v.setPayload(payload(items, 3));
        QCOMPARE(v.railRows().size(), 7);
        // The rows are header, a, header, b, c, header, d, which puts item 3 at row 6.
        QCOMPARE(v.railRowOfIndex(), 6);
        QCOMPARE(v.estimateRailOffset(), 10 + 3 * 34 + 3 * 134);
    }

private:
    std::unique_ptr<FakeClock> m_clock;
};

} // namespace tst_media_viewer

QTEST_GUILESS_MAIN(tst_media_viewer::TestMediaViewer)
#include "tst_media_viewer.moc"

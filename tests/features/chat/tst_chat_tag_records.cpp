// The chat tag record: reading a row leniently, and the order of the user's tag list as a strict total
// order that a sort can rely on.
#include "features/chat/tags/chat_tag.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// "" time: none.
ChatTag tag(const QString &id, qint64 sortOrder, const QString &time, const QString &name)
{
    // The row goes through ChatTag::fromJson rather than a constructor, so the ordering tests
    // compare tags that were read the same way as the rows checked in fromJson().
    QJsonObject o;
    o.insert(u"id"_s, id);
    o.insert(u"name"_s, name);
    o.insert(u"sort_order"_s, sortOrder);
    // An empty time leaves the key out altogether, which gives a tag whose createdAt() has no
    // value.
    if (!time.isEmpty())
        o.insert(u"created_at"_s, time);
    return ChatTag::fromJson(o);
}

} // namespace

// Each data row of fromJson() and order() isolates one rule, while the last two tests sort whole
// lists to show that the rules hold together.
class TestChatTagRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromJson_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("sortOrder");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<bool>("hasTime");
        QTest::newRow("only an id") << QJsonObject{{u"id"_s, u"t"_s}} << QString() << qint64(0) << false << false;
        // The fraction is dropped and not rounded: 2.9 gives 2, where rounding would give 3.
        QTest::newRow("a fraction is cut") << QJsonObject{{u"id"_s, u"t"_s}, {u"sort_order"_s, 2.9}} << QString() << qint64(2)
                                           << false << false;
        // A value of the wrong type counts as absent and is not converted: the string "3" gives
        // sort order 0, and the string "true" leaves collapsed false.
        QTest::newRow("mistyped fields") << QJsonObject{{u"id"_s, u"t"_s}, {u"name"_s, 5}, {u"sort_order"_s, u"3"_s},
                                                        {u"collapsed"_s, u"true"_s}, {u"created_at"_s, 12}}
                                         << QString() << qint64(0) << false << false;
        QTest::newRow("malformed time") << QJsonObject{{u"id"_s, u"t"_s}, {u"created_at"_s, u"hôm qua"_s}} << QString()
                                        << qint64(0) << false << false;
        QTest::newRow("a full row") << QJsonObject{{u"id"_s, u"t"_s}, {u"name"_s, u"Ads"_s}, {u"sort_order"_s, 4},
                                                   {u"collapsed"_s, true}, {u"created_at"_s, u"2025-03-01T02:00:00+00:00"_s}}
                                    << u"Ads"_s << qint64(4) << true << true;
    }

    void fromJson()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, name);
        QFETCH(qint64, sortOrder);
        QFETCH(bool, collapsed);
        QFETCH(bool, hasTime);
        // Every data row carries the id "t", so the id is compared with a constant and needs no
        // column.
        const ChatTag t = ChatTag::fromJson(row);
        QCOMPARE(t.id(), u"t"_s);
        QCOMPARE(t.name(), name);
        QCOMPARE(t.sortOrder(), sortOrder);
        QCOMPARE(t.collapsed(), collapsed);
        QCOMPARE(t.createdAt().has_value(), hasTime);
    }

    void order_data()
    {
        QTest::addColumn<ChatTag>("a");
        QTest::addColumn<ChatTag>("b");
        const QString nine = u"2025-03-01T09:00:00Z"_s;
        const QString ten = u"2025-03-01T10:00:00Z"_s;
        // The keys that come later in the comparison point the other way: a has the later time and
        // the later name, so only its sort order of 0 against 1 can put it first. The next two
        // rows are built likewise.
        QTest::newRow("smaller sort order") << tag(u"x"_s, 0, ten, u"z"_s) << tag(u"y"_s, 1, nine, u"a"_s);
        QTest::newRow("earlier time") << tag(u"x"_s, 2, nine, u"z"_s) << tag(u"y"_s, 2, ten, u"a"_s);
        QTest::newRow("with a time before without") << tag(u"x"_s, 2, ten, u"z"_s) << tag(u"y"_s, 2, QString(), u"a"_s);
        QTest::newRow("neither has a time: by name") << tag(u"x"_s, 2, QString(), u"Ads"_s) << tag(u"y"_s, 2, QString(), u"ads"_s);
        QTest::newRow("same time: by name") << tag(u"x"_s, 2, ten, u"a"_s) << tag(u"y"_s, 2, ten, u"b"_s);
        QTest::newRow("all equal but the id") << tag(u"a"_s, 2, ten, u"n"_s) << tag(u"b"_s, 2, ten, u"n"_s);
    }

    void order()
    {
        QFETCH(ChatTag, a);
        QFETCH(ChatTag, b);
        // These are the guarantees std::sort needs of its comparison: one direction only for a
        // pair, and no tag before itself. Breaking them makes the sort undefined behaviour.
        QVERIFY(ChatTag::lessThan(a, b));
        QVERIFY(!ChatTag::lessThan(b, a));
        QVERIFY(!ChatTag::lessThan(a, a));
    }

    // Three tags whose pairs, compared by time when both have one and by name otherwise, would go round
    // in a circle (A before C by time, C before B by name, B before A by name).
    void noCircleWhenSomeLackATime()
    {
        const ChatTag a = tag(u"A"_s, 0, u"2025-03-01T09:00:00Z"_s, u"z"_s);
        const ChatTag c = tag(u"C"_s, 0, u"2025-03-01T10:00:00Z"_s, u"a"_s);
        // B has no time, so it goes behind both timed tags although its name "m" comes before A's
        // "z".
        const ChatTag b = tag(u"B"_s, 0, QString(), u"m"_s);
        // The list starts in the exact reverse of the expected order, so the sort has to move
        // something.
        QList<ChatTag> list{b, c, a};
        std::sort(list.begin(), list.end(), &ChatTag::lessThan);
        QCOMPARE(list, (QList<ChatTag>{a, c, b}));
    }

    void aThousandRandomTagsSortConsistently()
    {
        // A fixed seed repeats the same draws on each run of a build, so a failing index can be
        // reproduced.
        QRandomGenerator random(20261214);
        const QStringList names{u"Ads"_s, u"ads"_s, u"Hệ thống"_s, u"Tài chính"_s, u""_s};
        QList<ChatTag> list;
        for (int i = 0; i < 1000; ++i) {
            // Hour 0 stands for no time. With four time choices, three sort orders and five names
            // for 1000 tags, ties are plentiful and the later keys get used.
            const int hour = random.bounded(4);
            const QString time = hour == 0 ? QString() : u"2025-03-01T0%1:00:00Z"_s.arg(hour);
            list.append(tag(u"t%1"_s.arg(random.bounded(400)), random.bounded(3), time, names.at(random.bounded(5))));
        }
        std::sort(list.begin(), list.end(), &ChatTag::lessThan);
        // The check is that no tag sorts before its predecessor, not that each predecessor is
        // smaller, because ids are drawn from 400 values and two tags may be equal in every key.
        for (qsizetype i = 1; i < list.size(); ++i)
            QVERIFY2(!ChatTag::lessThan(list.at(i), list.at(i - 1)), qPrintable(QString::number(i)));
        // Transitive over every triple of neighbours at distance: a sample across the whole list.
        for (qsizetype i = 0; i + 2 < list.size(); i += 7)
            for (qsizetype j = i + 1; j < list.size(); j += 97)
                QVERIFY(!ChatTag::lessThan(list.at(j), list.at(i)));
    }
};

QTEST_GUILESS_MAIN(TestChatTagRecords)
#include "tst_chat_tag_records.moc"

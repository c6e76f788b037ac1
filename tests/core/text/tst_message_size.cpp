// How big one message may be: its size in UTF-8 counted without encoding it, and a received text cut for
// drawing without splitting a character or leaving half a tag.
#include "utils/text/message_size.h"

#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestMessageSize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void utf8Size_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("ASCII") << u"abc"_s << qsizetype(3);
        QTest::newRow("Vietnamese letters") << u"ăệ"_s << qsizetype(5);
        QTest::newRow("emoji, a surrogate pair") << u"😀"_s << qsizetype(4);
        QTest::newRow("a lone surrogate, written as \"?\"") << QString(QChar(0xD800)) << qsizetype(1);
    }
    void utf8Size()
    {
        QFETCH(QString, text);
        QTEST(kv::utf8Size(text), "bytes");
        QCOMPARE(kv::utf8Size(text), text.toUtf8().size());
    }

    void cut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("maxBytes");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("html");
        QTest::newRow("fits exactly") << u"abcde"_s << qsizetype(5) << u"abcde"_s << u"abcde"_s;
        QTest::newRow("one byte over") << u"abcdef"_s << qsizetype(5) << u"abcde…"_s << u"abcde…"_s;
        QTest::newRow("never half a letter") << u"ăăă"_s << qsizetype(5) << u"ăă…"_s << u"ăă…"_s;
        QTest::newRow("never half an emoji") << u"ab😀c"_s << qsizetype(5) << u"ab…"_s << u"ab…"_s;
        QTest::newRow("a tag cut in half goes") << u"<b>ab</b><i>cd</i>"_s << qsizetype(11) << u"<b>ab</b><i…"_s
                                                << u"<b>ab</b>…"_s;
    }
    void cut()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, maxBytes);
        QTEST(cutForDrawing(text, maxBytes), "plain");
        QTEST(cutHtmlForDrawing(text, maxBytes), "html");
    }
};

QTEST_GUILESS_MAIN(TestMessageSize)
#include "tst_message_size.moc"

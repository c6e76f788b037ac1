/*
 * Runs small pieces of HTML through sanitizeMessageHtml and checks which span styles come out. The
 * table-driven test compares the exact output text, so the order, spelling and hex form of the
 * kept declarations all count. The other test loads the sanitized HTML into a QTextDocument and
 * reads back the character formats, because how nested spans combine shows only once the text is
 * laid out as a document.
 */
#include "features/chat/bubbles/html_sanitizer.h"

#include <QHash>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

namespace kv {

// What the HTML filter keeps of a span's styles: sizes within the styles' range, and colours only where
// the text stays readable on every bubble and card of both themes.
class TstHtmlStyles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spanStyles_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("kept"); // the style attribute's value, "" for none
        QTest::newRow("size in range") << u"style=\"font-size: 14px\""_s << u"font-size:14px"_s;
        // Together with the 2px case, which is raised to 13px, this fixes the range at 13 to 22px.
        // Sizes outside it are moved to the nearer end, but zero, exponent and em sizes are
        // dropped.
        QTest::newRow("huge size capped") << u"style=\"font-size:400px\""_s << u"font-size:22px"_s;
        QTest::newRow("size in exponent form") << u"style=\"font-size:1e19px\""_s << QString();
        QTest::newRow("zero size") << u"style=\"font-size:0\""_s << QString();
        QTest::newRow("zero pixels") << u"style=\"font-size:0px\""_s << QString();
        QTest::newRow("tiny size raised") << u"style=\"font-size:2px\""_s << u"font-size:13px"_s;
        // A point is 4/3 of a pixel, so 12pt becomes 16px, which is inside the range and needs no
        // capping.
        QTest::newRow("points") << u"style=\"font-size:12pt\""_s << u"font-size:16px"_s;
        QTest::newRow("relative size") << u"style=\"font-size:50em\""_s << QString();
        // A kept text colour is written as hex and always comes with an explicit background, here
        // transparent, so the span doesn't take on the highlight of a span around it.
        QTest::newRow("readable colour") << u"style=\"color: red\""_s << u"color:#ff0000;background-color:transparent"_s;
        QTest::newRow("white, as a light bubble") << u"style=\"color:#FFF\""_s << QString();
        QTest::newRow("black, as a dark bubble") << u"style=\"color:rgb(0, 0, 0)\""_s << QString();
        QTest::newRow("own light bubble's colour") << u"style=\"color:#effdde\""_s << QString();
        QTest::newRow("see-through") << u"style=\"color:rgba(255,0,0,0.1)\""_s << QString();
        QTest::newRow("transparent") << u"style=\"color:transparent\""_s << QString();
        // No text colour was given, so one is chosen to suit the highlight: black on yellow. The
        // nested test below gets white on dark red.
        QTest::newRow("highlight gets a readable text") << u"style=\"background-color: yellow\""_s
                                                        << u"color:#000000;background-color:#ffff00"_s;
        // When the two clash, the text colour wins and the highlight is given up.
        QTest::newRow("text the colour of its highlight")
            << u"style=\"color:#ff0000;background-color:#ff0000\""_s << u"color:#ff0000;background-color:transparent"_s;
        QTest::newRow("highlight hiding links") << u"style=\"background-color:#1a73e8\""_s << QString();
        QTest::newRow("a later declaration wins") << u"style=\"color:red;color:green\""_s
                                                  << u"color:#008000;background-color:transparent"_s;
        QTest::newRow("two style attributes read as one")
            << u"style=\"font-size:14px\" style=\"color:white\""_s << u"font-size:14px"_s;
        QTest::newRow("highlight in a second attribute")
            << u"style=\"color:red\" style=\"background-color:red\""_s << u"color:#ff0000;background-color:transparent"_s;
        QTest::newRow("script in a value") << u"style=\"color:expression(alert(1));background-color:url(x)\""_s << QString();
    }
    void spanStyles()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, kept);
        // With nothing kept, the style attribute goes away altogether, but the span and its text
        // remain.
        const QString expected = kept.isEmpty() ? u"<span>t</span>"_s : u"<span style=\"%1\">t</span>"_s.arg(kept);
        QCOMPARE(sanitizeMessageHtml(u"<span "_s + attributes + u">t</span>"_s), expected);
    }

    // A coloured span inside a highlight is drawn on the bubble its colour was measured against, not on
    // the highlight (which could be its own colour).
    void nestedColourLeavesTheHighlight()
    {
        QTextDocument doc;
        doc.setHtml(sanitizeMessageHtml(
            u"<span style=\"background-color:#800000\">a <span style=\"color:#ff0000\">b</span></span>"_s));
        QHash<QString, QTextCharFormat> formats;
        // Walks the fragments of the first block. Neighbouring text with equal formats forms a
        // single fragment, so the keys "a " and "b" exist only if the two spans really differ.
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
            formats.insert(it.fragment().text(), it.fragment().charFormat());
        QCOMPARE(formats.value(u"a "_s).background().color(), QColor(u"#800000"_s));
        QCOMPARE(formats.value(u"a "_s).foreground().color(), QColor(Qt::white));
        const QTextCharFormat inner = formats.value(u"b"_s);
        QCOMPARE(inner.foreground().color(), QColor(u"#ff0000"_s));
        // No brush and a fully transparent one look the same, so either is accepted. On failure
        // the colour is printed with its alpha.
        QVERIFY2(inner.background().style() == Qt::NoBrush || inner.background().color().alpha() == 0,
                 qPrintable(inner.background().color().name(QColor::HexArgb)));
    }
};

} // namespace kv

// QTextDocument works with fonts, so this test needs a GUI application object.
QTEST_MAIN(kv::TstHtmlStyles)
#include "tst_html_styles.moc"

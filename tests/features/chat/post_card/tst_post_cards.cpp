// Post cards: the HTML clean-up and what the card finally renders, the grid of a post's pictures,
// sizes, the header's name and the thread preview.
#include "features/chat/models/message.h"
#include "features/chat/post_card/post_html.h"
#include "features/chat/post_card/post_layout.h"

#include <QJsonObject>
#include <QTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a message from a JSON row shaped like a backend row, with the sender's name in a nested
// profile. The id doubles as the content. An empty replyTo leaves the reply_to key out, which
// makes the message a post of its own and not a reply to an empty id.
Message post(const QString &id, const QString &replyTo, const QString &createdAt, const QString &name = u"An"_s)
{
    QJsonObject row{{u"id"_s, id},         {u"group_id"_s, u"g1"_s},          {u"sender_id"_s, u"u1"_s},
                    {u"content"_s, id},    {u"content_type"_s, u"text"_s}, {u"metadata"_s, QJsonObject()},
                    {u"created_at"_s, createdAt},
                    {u"profiles"_s, QJsonObject{{u"id"_s, u"u1"_s}, {u"display_name"_s, name}}}};
    if (!replyTo.isEmpty())
        row.insert(u"reply_to"_s, replyTo);
    return Message::fromJson(row).value();
}

} // namespace

// Calls the post_cards functions directly with strings, numbers and hand-made messages, so no
// window is needed. Each slot ending in _data fills the table for the slot of the same name, which
// then runs once per row. The HTML rows cover two separate rewriting steps and then postHtml,
// whose output is what the card renders.
class TestPostCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanUp_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("clean");
        // The background declaration goes together with the space before it and its own semicolon,
        // so the declarations on either side stay correctly separated.
        QTest::newRow("background declarations") << u"<p style=\"color:red; background-image:url(x);font-weight:bold\">a</p>"_s
                                                 << u"<p style=\"color:red;font-weight:bold\">a</p>"_s;
        // The attribute name is matched in any case and written back in lower case, while the
        // semicolon after the last kept declaration stays.
        QTest::newRow("gradient, trailing ;") << u"<b STYLE=\"background:linear-gradient(red,blue);color:red;\">b</b>"_s
                                              << u"<b style=\"color:red;\">b</b>"_s;
        // This step rewrites double-quoted style attributes and passes single-quoted ones through
        // unchanged.
        QTest::newRow("single quotes kept") << u"<b style='background-image:url(x)'>b</b>"_s
                                            << u"<b style='background-image:url(x)'>b</b>"_s;
        // Each block ends at the nearest closing tag. Matching up to the last one would swallow
        // the word between the two blocks.
        QTest::newRow("two style blocks") << u"<style>a{}</style>text<STYLE type=\"x\">b{}</style>more"_s
                                          << u"textmore"_s;
        QTest::newRow("multi-line block") << u"<style>\n.a {\n color: red;\n}\n</style><p>x</p>"_s << u"<p>x</p>"_s;
        // The closing tag lacks its final bracket, so it does not end the block and nothing is
        // removed.
        QTest::newRow("block without its end kept") << u"a<style>b{}</style"_s << u"a<style>b{}</style"_s;
        // 150,000 openings of 7 characters make 1,050,000 characters. Searching from each opening
        // to the end of the text would take quadratic time, so this row shows up a slow matcher as
        // well as a wrong one.
        QTest::newRow("a megabyte of blocks never closed") << u"<style>"_s.repeated(150'000) << u"<style>"_s.repeated(150'000);
    }
    void cleanUp()
    {
        QFETCH(QString, html);
        QFETCH(QString, clean);
        QCOMPARE(post_cards::cleanPostHtml(html), clean);
    }

    void restyled_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("restyled");
        // Starts with a space and ends with the tag's closing bracket, so it can be joined
        // straight onto the attributes as they were written.
        const QString boxed = u" style=\"background-image:none;background-color:transparent;height:auto;min-height:0\">"_s;
        QTest::newRow("name as written, any case") << u"<DIV class=a>t</DIV>"_s << u"<DIV class=a"_s + boxed + u"t</DIV>"_s;
        QTest::newRow("tab before the attributes") << u"<span\tclass='a'>t</span>"_s << u"<span\tclass='a'"_s + boxed + u"t</span>"_s;
        // The old style attribute is cut from its place, which leaves two spaces before id, and is
        // written again at the end. Its color is kept, and its height gives way to the height in
        // the reset.
        QTest::newRow("style kept without the reset") << u"<div style=\"color:red;height:4px\" id=x>"_s
                                                      << u"<div  id=x style=\"color:red;background-image:none;background-color:transparent;height:auto;min-height:0\">"_s;
        QTest::newRow("bare tag, other names, no end") << u"<div><divx class=a><span class=a"_s << u"<div><divx class=a><span class=a"_s;
        // Two openings share one closing bracket, so the reset is added once, in front of that
        // bracket.
        QTest::newRow("a tag inside the attributes") << u"<div <span class=a>"_s << u"<div <span class=a"_s + boxed;
        QTest::newRow("a megabyte of tags never closed") << u"<div "_s.repeated(200'000) << u"<div "_s.repeated(200'000);
    }
    void restyled()
    {
        QFETCH(QString, html);
        QFETCH(QString, restyled);
        QCOMPARE(post_cards::restylePostElements(html), restyled);
    }

    void shown_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("shown");
        QTest::newRow("script dropped") << u"<p>a<script>alert(1)</script>b</p>"_s << u"<p>ab</p>"_s;
        QTest::newRow("javascript link") << u"<a href=\"javascript:alert(1)\">x</a>"_s << u"<a>x</a>"_s;
        QTest::newRow("https link") << u"<a href=\"https://e.com/a\">x</a>"_s << u"<a href=\"https://e.com/a\">x</a>"_s;
        QTest::newRow("https picture") << u"<img src=\"https://e.com/a.png\" onerror=\"x()\">"_s
                                       << u"<img src=\"https://e.com/a.png\">"_s;
        // A picture whose source is not accepted loses the whole tag, whereas the link above loses
        // just its address and keeps its text.
        QTest::newRow("other picture") << u"<img src=\"file:///etc/passwd\">"_s << u""_s;
        // Neither the class nor the height reaches the output. Of the reset declarations in the
        // table above, background-color:transparent is the one still there.
        QTest::newRow("boxed div") << u"<div class=\"hdr\" style=\"color:#2e7d32;height:40px\">t</div>"_s
                                   << u"<div style=\"color:#2e7d32;background-color:transparent\">t</div>"_s;
        QTest::newRow("plain span") << u"<span style=\"color:red\">t</span>"_s
                                    << u"<span style=\"color:#ff0000;background-color:transparent\">t</span>"_s;
        // The second style attribute must not bring its background back: the first one's color
        // stays and the background is transparent.
        QTest::newRow("background in a second style") << u"<div style=\"color:#2e7d32\" style=\"background-color:#ff0000\">t</div>"_s
                                                      << u"<div style=\"color:#2e7d32;background-color:transparent\">t</div>"_s;
        QTest::newRow("unquoted background") << u"<span style=background-color:#ff0000>t</span>"_s << u"<span>t</span>"_s;
    }
    void shown()
    {
        QFETCH(QString, html);
        QFETCH(QString, shown);
        QCOMPARE(post_cards::postHtml(html), shown);
    }

    void grids_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("overflow");
        QTest::addColumn<double>("aspect");
        QTest::newRow("one") << 1 << 1 << 0 << 1.4;
        QTest::newRow("two") << 2 << 2 << 0 << 2.0;
        QTest::newRow("three") << 3 << 3 << 0 << 1.5;
        QTest::newRow("four") << 4 << 4 << 0 << 1.4;
        QTest::newRow("six") << 6 << 4 << 2 << 1.4;
    }
    void grids()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(int, overflow);
        QFETCH(double, aspect);
        QCOMPARE(post_cards::gridShown(count), shown);
        QCOMPARE(post_cards::gridOverflow(count), overflow);
        // The aspect follows the number of cells and not of pictures, so six pictures get the same
        // 1.4 as four.
        QCOMPARE(post_cards::gridAspect(shown), aspect);
        const QList<QRectF> cells = post_cards::gridCells(shown, 402, 202);
        QCOMPARE(cells.size(), shown);
        for (const QRectF &c : cells)
            QVERIFY(QRectF(0, 0, 402, 202).contains(c));
        // With a gap of 2, each cell is (402 - 2) / 2 = 200 wide and (202 - 2) / 2 = 100 high, so
        // the fourth starts at 202, 102 and ends exactly on the grid's corner.
        if (shown == 4)
            QCOMPARE(cells[3], QRectF(202, 102, 200, 100));
    }

    void sizes()
    {
        QCOMPARE(post_cards::mediaMaxHeight(true, 300), 320.0);
        QCOMPARE(post_cards::mediaMaxHeight(false, 300), 200.0);
        // 272 is 0.34 of 800. The same share of 300 would be 102, yet the line above expects 200,
        // so small heights meet a lower bound.
        QCOMPARE(post_cards::mediaMaxHeight(false, 800), 272.0);
        QCOMPARE(post_cards::decodeWidth(1000, 0.5, 2), 1000);
        // 1000 x 1 x 2 would be 2000, but the result stops at 1080. The line above stays under
        // that limit with 1000 x 0.5 x 2 = 1000.
        QCOMPARE(post_cards::decodeWidth(1000, 1, 2), 1080);
    }

    void namesAndThreads()
    {
        QCOMPARE(post_cards::senderName(post(u"p"_s, {}, u"2025-03-01T00:00:00Z"_s, u""_s)), u"Bot Thông báo"_s);
        QCOMPARE(post_cards::senderName(post(u"p"_s, {}, u"2025-03-01T00:00:00Z"_s, u"Bình"_s)), u"Bình"_s);

        // This message replies to another post, so commentsOf has to leave it out and count five,
        // not six.
        QList<Message> loaded{post(u"other"_s, u"q"_s, u"2025-03-01T00:00:00Z"_s)};
        for (int i = 5; i >= 1; --i) // newest first, as the room holds them
            loaded.append(post(u"c%1"_s.arg(i), u"p"_s, u"2025-03-01T0%1:00:00Z"_s.arg(i)));
        const QList<Message> comments = post_cards::commentsOf(loaded, u"p"_s);
        QCOMPARE(comments.size(), 5);
        // The three newest comments are shown, oldest of them first: c3, c4, c5. The other 5 - 3 =
        // 2 go into the text for more replies, while the total still says 5.
        const post_cards::ThreadPreview p = post_cards::threadPreview(comments);
        QCOMPARE(p.moreText, u"Xem thêm 2 phản hồi…"_s);
        QCOMPARE(p.shown.size(), 3);
        QCOMPARE(p.shown[0].id(), u"c3"_s);
        QCOMPARE(p.shown[2].id(), u"c5"_s);
        QCOMPARE(p.countText, u"5 phản hồi"_s);
        QCOMPARE(p.commentText, u"Thêm bình luận"_s);

        // With no comments there is no line for more replies, and the button's label changes from
        // adding a comment to plain commenting.
        const post_cards::ThreadPreview none = post_cards::threadPreview({});
        QVERIFY(none.moreText.isEmpty());
        QVERIFY(none.shown.isEmpty());
        QCOMPARE(none.commentText, u"Bình luận"_s);
    }
};

QTEST_GUILESS_MAIN(TestPostCards)
#include "tst_post_cards.moc"

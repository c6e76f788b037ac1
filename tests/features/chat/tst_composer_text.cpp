// The composer's rules without a room: the format a text is sent in, mention ranges across edits,
// the mention query before the caret and its rows, the inserted tokens, the live styling ranges, the
// key table, wrapping and emoji insertion on the controller, the buzz cool-down and picker heights.
#include "features/chat/composer/composer_controller.h"
#include "features/chat/composer/composer_text.h"
#include "utils/text/text_format_utils.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// QTest carries data cells as meta types, so a list type used in addColumn and QFETCH is declared
// here. The macro has to stand outside any namespace, hence the kv:: in the names.
Q_DECLARE_METATYPE(QList<kv::MentionRange>)
Q_DECLARE_METATYPE(QList<kv::StyleRange>)

namespace {
// The zero-width space that closes an inserted mention token. It can't be seen inside a literal,
// so the tests join it on by name.
const QChar kZw(0x200B);

// Builds a profile from an id and a display name alone. The result is unwrapped without a check,
// so this relies on fromJson accepting a row with just these two fields.
Profile member(const QString &id, const QString &name)
{
    QJsonObject row{{u"id"_s, id}, {u"display_name"_s, name}};
    return Profile::fromJson(row).value();
}
} // namespace

// Most rules are tested as free functions over plain strings, with a `_data` slot giving the rows
// for the slot of the same name. Where caret, selection or ranges matter, a test makes its own
// ComposerController, so no state passes from one test to the next. Positions are UTF-16 units and
// ranges are half-open, so an emoji such as 😀 counts as two.
class TestComposerText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatChoice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("type");
        // A converted marker pair turns the whole text into HTML, and then the line break has to
        // become a br tag too.
        QTest::newRow("bold and italic") << u"**a**\n*b*"_s << u"<b>a</b><br><i>b</i>"_s << u"html"_s;
        // A star without a partner converts nothing, so the text goes out unchanged as plain text.
        QTest::newRow("lone star") << u"2 * 3"_s << u"2 * 3"_s << u"text"_s;
        // Escaping comes before the markers are converted. The other way round, the new b tags
        // would be escaped as well and shown as text.
        QTest::newRow("escaped before markers") << u"a < b **c**"_s << u"a &lt; b <b>c</b>"_s << u"html"_s;
        QTest::newRow("mention token kept") << (u"@An"_s + kZw + u" **hi**"_s) << (u"@An"_s + kZw + u" <b>hi</b>"_s) << u"html"_s;
    }
    void formatChoice()
    {
        QFETCH(QString, typed);
        QFETCH(QString, content);
        QFETCH(QString, type);
        // Content and type are compared as one value, because HTML sent under the type "text"
        // would show its tags.
        QCOMPARE(outgoingText(typed), (OutgoingText{content, type}));
    }

    void rangesFollowEdits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<MentionRange>>("ranges");
        QTest::addColumn<QList<MentionRange>>("expected");
        // The at sign is at 3 and the name ends before 6, where the zero-width space stands. That
        // space is not part of the range.
        const QString text = u"hi @An"_s + kZw + u" x"_s; // range (3, 6)
        const QList<MentionRange> r{{3, 6}};
        QTest::newRow("typing inside the name drops it") << text << (u"hi @Axn"_s + kZw + u" x"_s) << r << QList<MentionRange>{};
        // An insertion exactly at the range's start counts as being before it, so both ends move
        // by one, from 3 and 6 to 4 and 7.
        QTest::newRow("typing just before shifts it") << text << (u"hi z@An"_s + kZw + u" x"_s) << r << QList<MentionRange>{{4, 7}};
        // An insertion at 6, the exclusive end, lies outside the range, so the mention neither
        // grows nor drops.
        QTest::newRow("typing right after the name keeps it") << text << (u"hi @Anz"_s + kZw + u" x"_s) << r << r;
        QTest::newRow("typing at the end keeps it") << text << (text + u"y"_s) << r << r;
        // The edit removes positions 3 and 4, the at sign and the "A". Any overlap with the range
        // drops the whole mention; it is not cut down to what remains.
        QTest::newRow("deleting over it drops it") << text << (u"hi n"_s + kZw + u" x"_s) << r << QList<MentionRange>{};
        QTest::newRow("emoji before shifts by two units") << text << (u"😀hi @An"_s + kZw + u" x"_s) << r << QList<MentionRange>{{5, 8}};
        QTest::newRow("clearing drops it") << text << QString() << r << QList<MentionRange>{};
    }
    void rangesFollowEdits()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QList<MentionRange>, ranges);
        QFETCH(QList<MentionRange>, expected);
        // The function gets only the two texts and no edit position, so it has to work out the
        // change by comparing them.
        QCOMPARE(updateMentionRanges(before, after, ranges), expected);
    }

    void detection_data()
    {
        QTest::addColumn<QString>("text");
        // The position of the at sign in the text, which is also where a chosen mention would
        // begin.
        QTest::addColumn<int>("start"); // -1: no query
        QTest::addColumn<QString>("query");
        QTest::newRow("after a letter") << u"x@"_s << 1 << QString();
        // The query is lower-cased but keeps its accents, since the candidate search treats "binh"
        // and "bình" differently.
        QTest::newRow("lower-cased") << u"hi @Bì"_s << 3 << u"bì"_s;
        QTest::newRow("space right after") << u"@ "_s << -1 << QString();
        QTest::newRow("two words") << u"@Trần Bình"_s << 0 << u"trần bình"_s;
        QTest::newRow("double space") << u"@a  b"_s << -1 << QString();
        // One space at a time may stand inside a query, as names have several words, but the five
        // in this row are too many and end it.
        QTest::newRow("fifth space") << u"@a b c d e f"_s << -1 << QString();
        QTest::newRow("line break") << u"@a\nb"_s << -1 << QString();
        // The zero-width space marks a mention that is already inserted, so a caret right behind
        // one doesn't open the suggestions again.
        QTest::newRow("zero-width space") << (u"@An"_s + kZw) << -1 << QString();
        QTest::newRow("no at") << u"hello"_s << -1 << QString();
    }
    void detection()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(QString, query);
        // The caret is put at the end of the text, so each row describes what was typed just
        // before it.
        const std::optional<MentionQuery> found = detectMentionQuery(text, int(text.size()));
        // Checked before the result is read. For a row with start -1 the query column is not
        // compared.
        QCOMPARE(found.has_value(), start >= 0);
        if (found)
            QCOMPARE(*found, (MentionQuery{start, query}));
    }

    void allEntry_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("offered");
        // These queries are all beginnings of the two words for everybody, typed with accents,
        // without them, or even without the space between words. The empty query needs a row name
        // of its own.
        for (const QString &q : {u""_s, u"a"_s, u"al"_s, u"tất"_s, u"tat c"_s, u"tatc"_s})
            QTest::newRow(qPrintable(q.isEmpty() ? u"empty"_s : q)) << q << true;
        // One letter beyond "all" is enough to withdraw the entry: the query has to be a beginning
        // of the word, not contain it.
        QTest::newRow("alle") << u"alle"_s << false;
        QTest::newRow("binh") << u"binh"_s << false;
    }
    void allEntry()
    {
        QFETCH(QString, query);
        QFETCH(bool, offered);
        QCOMPARE(offersAllMention(query), offered);
    }

    void candidates()
    {
        // The names are chosen for the accents: "Bình" and "Binh" differ only by one, and the user
        // "me" is the only Nguyễn.
        const QList<Profile> members{member(u"me"_s, u"An Nguyễn"_s), member(u"b"_s, u"Trần Bình"_s),
                                     member(u"c"_s, u"Lê Binh"_s), member(u"d"_s, u"Hoa"_s)};
        // Reduces the candidates to their ids in the order offered, so a comparison covers the
        // order as well as the choice.
        auto ids = [&](const QString &q) {
            QStringList out;
            for (const MentionCandidate &c : mentionCandidates(members, q, u"me"_s))
                out << c.id;
            return out;
        };
        // With nothing typed, the entry for everybody comes first and the members keep their given
        // order, without the user.
        QCOMPARE(ids(QString()), (QStringList{u"__all__"_s, u"b"_s, u"c"_s, u"d"_s}));
        // A query without accents matches names with and without them.
        QCOMPARE(ids(u"binh"_s), (QStringList{u"b"_s, u"c"_s}));
        // An accent in the query is taken as meant, so "Binh" no longer matches.
        QCOMPARE(ids(u"bình"_s), (QStringList{u"b"_s}));
        QCOMPARE(ids(u"nguyen"_s), (QStringList{})); // only the user has that name
    }

    void insertion()
    {
        ComposerController c;
        c.setValue(u"hi @bi tail"_s, 6);
        // Without members only the "all" row can be built; the token and ranges come from the row.
        const MentionInsert person = mentionInsert({u"b"_s, u"Trần Bình"_s, {}});
        // The zero-width space ends the token, and the ordinary space after it lets typing go on
        // as a new word.
        QCOMPARE(person.text, u"@Trần Bình"_s + kZw + u' ');
        // The at sign plus the nine characters of "Trần Bình" make 10. The two spaces behind the
        // name are in the text but not in the range.
        QCOMPARE(person.rangeLength, 10);
        // Caret position 6 is right behind "@al", so the query is "al" although more text follows.
        c.setValue(u"hi @al tail"_s, 6);
        QVERIFY(c.mentionOpen());
        QCOMPARE(c.candidates().size(), 0); // members not loaded: no rows, Enter is not taken
        // With no row to choose, Tab has to be left untaken, so that it can still move the focus
        // out of the field.
        QVERIFY(!c.handleKey(Qt::Key_Tab, Qt::NoModifier));
    }

    void keysOnTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        // Key and modifiers are plain int, as handleKey takes them. QTest wants a cell to have
        // exactly its column's type, so the rows cast the Qt enumerators.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("afterStart");
        QTest::addColumn<int>("afterEnd");
        // Both markers go in at 1 and the caret lands between them, at 1 + 2 = 3, ready for the
        // bold text.
        QTest::newRow("ctrl+b empty selection") << u"ab"_s << 1 << 1 << int(Qt::Key_B) << int(Qt::ControlModifier) << true << u"a****b"_s << 3 << 3;
        // The new selection takes in the markers: it starts at 4 and ends at 4 + 2 + 2 + 2 = 10.
        QTest::newRow("ctrl+b word") << u"say hi"_s << 4 << 6 << int(Qt::Key_B) << int(Qt::ControlModifier) << true << u"say **hi**"_s << 4 << 10;
        QTest::newRow("ctrl+i") << u"x"_s << 0 << 1 << int(Qt::Key_I) << int(Qt::ControlModifier) << true << u"*x*"_s << 0 << 3;
        QTest::newRow("ctrl+u") << u"x"_s << 1 << 1 << int(Qt::Key_U) << int(Qt::ControlModifier) << true << u"x____"_s << 3 << 3;
        // A selection of -1 means that the field has never had a caret. The shortcut is still
        // taken, but there is no place to put markers.
        QTest::newRow("never focused: nothing") << u"x"_s << -1 << -1 << int(Qt::Key_B) << int(Qt::ControlModifier) << true << u"x"_s << -1 << -1;
        QTest::newRow("shift+enter") << u"ab"_s << 1 << 1 << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true << u"a\nb"_s << 2 << 2;
        QTest::newRow("keypad enter unbound") << u"ab"_s << 1 << 1 << int(Qt::Key_Enter) << int(Qt::NoModifier) << false << u"ab"_s << 1 << 1;
        // Return is taken even when nothing can be sent, so the field doesn't insert a line break,
        // and the text is not lost.
        QTest::newRow("enter without room keeps text") << u"ab"_s << 1 << 1 << int(Qt::Key_Return) << int(Qt::NoModifier) << true << u"ab"_s << 1 << 1;
        QTest::newRow("ctrl+c to the field") << u"ab"_s << 0 << 2 << int(Qt::Key_C) << int(Qt::ControlModifier) << false << u"ab"_s << 0 << 2;
    }
    void keysOnTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        QFETCH(QString, after);
        QFETCH(int, afterStart);
        QFETCH(int, afterEnd);
        ComposerController c;
        // The caret goes to the end of the selection, as it does after selecting forwards.
        c.setValue(text, selEnd, selStart, selEnd);
        QCOMPARE(c.handleKey(key, modifiers), taken);
        QCOMPARE(c.text(), after);
        QCOMPARE(c.selectionStart(), afterStart);
        QCOMPARE(c.selectionEnd(), afterEnd);
    }

    void escapeClearsSelectedMessages()
    {
        ComposerController c;
        QSignalSpy clear(&c, &ComposerController::clearSelectionRequested);
        // With no messages selected, Escape is not taken and stays free for other handlers.
        QVERIFY(!c.handleKey(Qt::Key_Escape, Qt::NoModifier));
        c.setMessagesSelected(true);
        QVERIFY(c.handleKey(Qt::Key_Escape, Qt::NoModifier));
        // Exactly one request, so the first Escape sent none. The controller only asks; whoever
        // owns the selection clears it.
        QCOMPARE(clear.size(), 1);
    }

    void emojiInsertion()
    {
        ComposerController c;
        // All three positions are -1, the state of a field that has never been focused.
        c.setValue(u"ab"_s, -1, -1, -1);
        c.insertEmoji(u"😀"_s); // never focused: at the end
        QCOMPARE(c.text(), u"ab😀"_s);
        c.setValue(u"ab"_s, 1);
        // Each insertion leaves the caret behind the new emoji, which is why three in a row come
        // out in the order they were picked.
        c.insertEmoji(u"😀"_s);
        c.insertEmoji(u"👍"_s);
        c.insertEmoji(u"❤️"_s);
        QCOMPARE(c.text(), u"a😀👍❤️b"_s);
        // The caret was at 1. The first two emoji are surrogate pairs, and the heart is one unit
        // plus a variation selector, so each adds 2 and the sum is 7.
        QCOMPARE(c.cursorPosition(), 1 + 2 + 2 + 2);
    }

    void mentionRangeShiftsOnEmoji()
    {
        ComposerController c;
        const QString text = u"@An"_s + kZw + u" x"_s;
        c.setValue(text, int(text.size()));
        c.addMentionRange(0, 3);
        // Setting the same text again only moves the caret to the front. The mention has to
        // survive that, because nothing was edited.
        c.setValue(text, 0);
        c.insertEmoji(u"😀"_s);
        // The emoji takes two units, so the range from 0 to 3 becomes 2 to 5.
        QCOMPARE(c.mentionRanges(), (QList<MentionRange>{{2, 5}}));
    }

    void styleRanges()
    {
        const QString text = u"@An"_s + kZw + u" **b** __u__ *i* ~~s~~"_s;
        const QList<StyleRange> r = findStyleRanges(text, {{0, 3}});
        // The mention comes first in the list, ahead of ranges found from markers.
        QCOMPARE(r.first(), (StyleRange{0, 3, StyleRange::Mention}));
        auto has = [&](int s, int e, StyleRange::Style st) { return r.contains(StyleRange{s, e, st}); };
        // The token takes 0 to 3 and a space follows, so the first stars are at 5 and 6, the
        // letter at 7 and the closing stars at 8 and 9.
        QVERIFY(has(5, 7, StyleRange::Marker) && has(7, 8, StyleRange::Bold) && has(8, 10, StyleRange::Marker));
        QVERIFY(has(13, 14, StyleRange::Underline));
        QVERIFY(has(18, 19, StyleRange::Italic));
        QVERIFY(has(23, 24, StyleRange::Strike));
        // A lone star styles nothing, as it is not converted either.
        QVERIFY(findStyleRanges(u"2 * 3"_s, {}).isEmpty());
    }

    // A marker pair is styled while typing exactly when the sent HTML converts it: markers inside a
    // kept span tag pair with nothing, and a pair around such a tag covers it whole.
    void markersBesideSpanTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<StyleRange>>("bold");
        QTest::newRow("marker inside the style") << u"<span style=\"a**b\">x**</span>"_s << QList<StyleRange>{};
        // The opening tag is 24 characters, the letter one and the closing tag 7, so the bold part
        // runs from 2 to 2 + 32 = 34.
        QTest::newRow("pair around a tag") << u"**<span style=\"color:red\">x</span>**"_s
                                           << QList<StyleRange>{{2, 34, StyleRange::Bold}};
        QTest::newRow("pair after a tag") << u"<span style=\"a\">x</span> **y**"_s
                                          << QList<StyleRange>{{27, 28, StyleRange::Bold}};
    }
    void markersBesideSpanTags()
    {
        QFETCH(QString, text);
        QFETCH(QList<StyleRange>, bold);
        QList<StyleRange> shown;
        for (const StyleRange &r : findStyleRanges(text, {}))
            if (r.style == StyleRange::Bold)
                shown << r;
        QCOMPARE(shown, bold);
        // Ties the field to the conversion: the sent HTML has a b tag exactly when the field shows
        // something bold.
        QCOMPARE(TextFormatUtils::markdownToHtml(text).contains(u"<b>"_s), !bold.isEmpty());
    }

    // Only the span form that the conversion keeps as a tag is drawn at its size; the size is what
    // the sent HTML carries.
    void fontSizeSpans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<StyleRange>>("expected");
        const QString open = u"<span style=\"font-size: 18px;\">"_s; // 31 characters
        // The text starts at 31, where the tag ends, and the closing tag adds 7 characters from 33
        // to 40. The fourth value of a size range is the size in pixels.
        QTest::newRow("sized") << (open + u"to</span> x"_s)
            << QList<StyleRange>{{0, 31, StyleRange::Marker}, {31, 33, StyleRange::FontSize, 18}, {33, 40, StyleRange::Marker}};
        QTest::newRow("property in capitals, across a line") << u"a<span style=\"FONT-SIZE:9px;\">b\nc</span>"_s
            << QList<StyleRange>{{1, 30, StyleRange::Marker}, {30, 33, StyleRange::FontSize, 9}, {33, 40, StyleRange::Marker}};
        // The first closing tag ends the sized text. What follows it, including the second closing
        // tag, gets no style.
        QTest::newRow("shortest pair") << (open + u"a</span>b</span>"_s)
            << QList<StyleRange>{{0, 31, StyleRange::Marker}, {31, 32, StyleRange::FontSize, 18}, {32, 39, StyleRange::Marker}};
        QTest::newRow("never closed") << (open + u"to"_s) << QList<StyleRange>{};
        QTest::newRow("colour, not size") << u"<span style=\"color: red;\">x</span>"_s << QList<StyleRange>{};
        QTest::newRow("size in em") << u"<span style=\"font-size: 2em;\">x</span>"_s << QList<StyleRange>{};
        QTest::newRow("tag in capitals is sent as text") << u"<SPAN style=\"font-size: 18px;\">x</span>"_s
            << QList<StyleRange>{};
    }
    void fontSizeSpans()
    {
        QFETCH(QString, text);
        QFETCH(QList<StyleRange>, expected);
        QCOMPARE(findStyleRanges(text, {}), expected);
        if (!expected.isEmpty()) {
            // Relies on the order of the expected rows: the opening tag at index 0, the sized text
            // at 1, the closing tag at 2.
            const StyleRange sized = expected.at(1);
            const QString inner = text.mid(sized.start, sized.end - sized.start);
            QVERIFY(TextFormatUtils::markdownToHtml(text).contains(
                text.mid(expected.at(0).start, expected.at(0).end - expected.at(0).start) + inner.toHtmlEscaped().replace(u'\n', u"<br>"_s)));
        }
    }

    void dragDismissal_data()
    {
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("composerDismisses");
        QTest::addColumn<bool>("sheetCloses"); // a sheet 500 px high
        // For the composer, the slow rows put the limit between 22 and 23 px, and the fling rows
        // need more than 300 px/s.
        QTest::newRow("22 px, slow") << 22.0 << 0.0 << false << false;
        QTest::newRow("23 px, slow") << 23.0 << 0.0 << true << false;
        QTest::newRow("short fling over 300 px/s") << 10.0 << 301.0 << true << false;
        QTest::newRow("short, 300 px/s") << 10.0 << 300.0 << false << false;
        // Only downward movement counts, however fast the finger goes up.
        QTest::newRow("upwards fling") << -80.0 << -2000.0 << false << false;
        // Half of the 500 px sheet is 250, so 251 px closes it even without speed.
        QTest::newRow("past half the sheet") << 251.0 << 0.0 << true << true;
        QTest::newRow("sheet flung") << 40.0 << 701.0 << true << true;
    }
    void dragDismissal()
    {
        QFETCH(double, dy);
        QFETCH(double, velocity);
        QFETCH(bool, composerDismisses);
        QFETCH(bool, sheetCloses);
        QCOMPARE(composerDragDismisses(dy, velocity), composerDismisses);
        QCOMPARE(sheetDragCloses(dy, velocity, 500), sheetCloses);
    }

    void buzzCoolDown_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("left");
        // The casts give the cell the column's exact type; a bare 0 would be an int.
        QTest::newRow("right after") << qint64(0) << 60;
        // The 0.1 s that remains is rounded up to 1, so the countdown doesn't show 0 while the
        // buzz is still blocked.
        QTest::newRow("59.9 s") << qint64(59'900) << 1;
        QTest::newRow("60 s") << qint64(60'000) << 0;
    }
    void buzzCoolDown()
    {
        QFETCH(qint64, elapsed);
        QFETCH(int, left);
        QCOMPARE(buzzSecondsLeft(elapsed), left);
    }

    void pickerHeights_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<int>("emoji");
        QTest::addColumn<int>("sticker");
        QTest::newRow("1000") << 1000.0 << 620 << 500;
        // The heights are not a fixed share of the screen: at the shares of the 1000 px row, 500
        // px would give 310 and 250. Low screens get relatively taller sheets.
        QTest::newRow("500") << 500.0 << 360 << 320;
    }
    void pickerHeights()
    {
        QFETCH(double, screen);
        QFETCH(int, emoji);
        QFETCH(int, sticker);
        QCOMPARE(pickerSheetHeight(PickerKind::Emoji, screen), emoji);
        QCOMPARE(pickerSheetHeight(PickerKind::Sticker, screen), sticker);
    }
};

// Runs on a QCoreApplication, so a test added here can't create windows or items.
QTEST_GUILESS_MAIN(TestComposerText)
#include "tst_composer_text.moc"

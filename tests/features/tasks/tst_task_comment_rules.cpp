// The comment thread's rules without a backend: the attachment text, the comment row, mime types, the
// mention ranges and queries, and the composer's keys, files and banners.
#include "features/tasks/comments/comment_composer_state.h"
#include "features/tasks/comments/comment_mentions.h"
#include "features/tasks/comments/task_comment.h"
#include "features/tasks/comments/task_comments_notifier.h"
#include "services/media/pasted_image.h"
#include "utils/clock.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_task_comment_rules {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Parses one JSON object for a test. Qt returns an empty object for malformed text or for an
// array, so a typo in a literal shows up as missing fields, not as a parse error.
QJsonObject row(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

MiniProfile person(const QString &id, const QString &name)
{
    return MiniProfile(id, name);
}

// U+200B, the zero-width space that closes a finished mention. It takes one UTF-16 unit, so it
// counts in every offset below although it can't be seen when printed.
const QString kZw = QString(QChar(0x200B));

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the same name plus _data first,
// to fill its table. The tests build their own objects, so none depends on another having run.
class TestTaskCommentRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The comment text as HTML: escaped, mentions bold, http(s) links as anchors.
    void contentHtml_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("html");
        const QString z(QChar(0x200B));
        // Both helpers build expected output and escape nothing themselves, so a row must pass
        // text that is already escaped.
        const auto b = [](const QString &t) -> QString { return u"<b style=\"color:#00ff00\">"_s + t + u"</b>"_s; };
        // The same string becomes both the address and the label, so an ampersand is expected in
        // escaped form in both places.
        const auto a = [](const QString &t) -> QString { return u"<a href=\""_s + t + u"\" style=\"color:#0000ff\">"_s + t + u"</a>"_s; };
        QTest::newRow("escapes") << u"a <b> & \"c\"\nd"_s << u"a &lt;b&gt; &amp; &quot;c&quot;<br>d"_s;
        // The first mention keeps its closing U+200B inside the bold part. The second has no
        // U+200B and ends at the line feed, which stays outside and becomes a break. An @ followed
        // directly by either terminator has no name and stays plain.
        QTest::newRow("mentions end at U+200B or a line")
            << u"@An"_s + z + u" xin @Bình Minh\n@"_s + z + u"@\nx"_s
            << b(u"@An"_s + z) + u" xin "_s + b(u"@Bình Minh"_s) + u"<br>@"_s + z + u"@<br>x"_s;
        QTest::newRow("a mention holds @") << u"@a@b"_s + z + u"c"_s << b(u"@a@b"_s + z) + u"c"_s;
        // A link stops before an angle bracket or a double quote, and the rest goes on as escaped
        // text. The scheme must be lower case, be exactly http or https with two slashes, and have
        // at least one character after it.
        QTest::newRow("links") << u"https://x.vn/?a=1&b=2<i> http://y\"z HTTP://no https:// http:/x httpsx://y"_s
                               << a(u"https://x.vn/?a=1&amp;b=2"_s) + u"&lt;i&gt; "_s + a(u"http://y"_s)
                                      + u"&quot;z HTTP://no https:// http:/x httpsx://y"_s;
        // Mentions win over links: an address inside a mention stays bold text without an anchor.
        // Link matching resumes right after the U+200B, with no space needed, and the tab ends
        // that link.
        QTest::newRow("a link inside a mention") << u"@An https://x.vn"_s + z + u"http://y\tz"_s
                                                 << b(u"@An https://x.vn"_s + z) + a(u"http://y"_s) + u"\tz"_s;
        // The no-break space stays part of the address while the vertical tab ends it, so a
        // matcher that uses Unicode whitespace would fail this row.
        QTest::newRow("links end at ASCII space only") << u"https://a\u00a0b\vc"_s << a(u"https://a\u00a0b"_s) + u"\vc"_s;
        // One unpaired surrogate turns off formatting for the whole text: the mention before it
        // and the link after it both stay plain.
        QTest::newRow("broken UTF-16 is plain") << u"@a"_s + z + QChar(0xD800) + u" http://x"_s
                                                << u"@a"_s + z + QChar(0xD800) + u" http://x"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void contentHtml()
    {
        QFETCH(QString, content);
        QFETCH(QString, html);
        // The link colour comes before the mention colour in the arguments; swapping them would
        // still compile. The pre-wrap span is always expected around the result, even for empty
        // content.
        QCOMPARE(commentContentHtml(content, u"#0000ff"_s, u"#00ff00"_s), u"<span style=\"white-space:pre-wrap\">"_s + html + u"</span>"_s);
    }

    void attachmentText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // compact JSON of the list of maps
        QTest::newRow("empty array") << u"[]"_s << u"[]"_s;
        // Text that can't be parsed isn't dropped: the whole string becomes the url of a single
        // image with an empty name.
        QTest::newRow("broken JSON") << u"[{\"url\":"_s << u"[{\"name\":\"\",\"type\":\"image\",\"url\":\"[{\\\"url\\\":\"}]"_s;
        QTest::newRow("URL strings") << u"[\"u1\", \"u2\"]"_s
                                     << u"[{\"name\":\"\",\"type\":\"image\",\"url\":\"u1\"},{\"name\":\"\",\"type\":\"image\",\"url\":\"u2\"}]"_s;
        QTest::newRow("plain URL") << u"https://x/a.png"_s << u"[{\"name\":\"\",\"type\":\"image\",\"url\":\"https://x/a.png\"}]"_s;
        // Values are flattened to strings: 12 becomes "12" and null becomes an empty string.
        // Unlike a bare URL, an object gets no default name or type, as the "huge numbers" row
        // shows by expecting only the keys it was given.
        QTest::newRow("objects") << u"[{\"url\":\"u\",\"type\":\"file\",\"name\":\"a.pdf\",\"mime\":\"application/pdf\",\"size\":12,\"x\":null}]"_s
                                 << u"[{\"mime\":\"application/pdf\",\"name\":\"a.pdf\",\"size\":\"12\",\"type\":\"file\",\"url\":\"u\",\"x\":\"\"}]"_s;
        // This is valid JSON, but no entry is a string or an object, so the original text is used
        // as one image url, the same fallback as for broken JSON.
        QTest::newRow("numbers") << u"[1, 2]"_s << u"[{\"name\":\"\",\"type\":\"image\",\"url\":\"[1, 2]\"}]"_s;
        // Numbers beyond the 64-bit integers keep their own text form.
        QTest::newRow("huge numbers") << u"[{\"url\":\"u\",\"size\":1e300,\"w\":-9.3e18,\"h\":9.1e18}]"_s
                                      << u"[{\"h\":\"9100000000000000000\",\"size\":\"1.0000000000000001e+300\",\"url\":\"u\",\"w\":\"-9.3e+18\"}]"_s;
    }
    void attachmentText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The maps are rebuilt as JSON objects because QJsonObject keeps its keys sorted. That
        // gives a fixed text to compare, and it is why the expected strings list their keys
        // alphabetically.
        QJsonArray out;
        for (const CommentAttachment &a : parseCommentAttachments(text)) {
            QJsonObject o;
            for (auto it = a.begin(); it != a.end(); ++it)
                o.insert(it.key(), it.value());
            out.append(o);
        }
        QCOMPARE(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)), expected);
    }

    void commentRowDefaults()
    {
        // The unreadable created_at falls back to the current time, so the clock has to be faked
        // for the result to be predictable.
        FakeClock fake;
        setClock(&fake);
        const auto c = TaskComment::fromJson(row(R"({"id":"c","task_id":"t","user_id":"u","content":null,
                                                     "created_at":"not a time","likes":null,"edited":null})"));
        // The fake is detached before the first check: a failing QVERIFY returns from the function
        // at once and would leave the global clock pointing at a destroyed local.
        setClock(nullptr);
        QVERIFY(c.ok());
        QCOMPARE(c.value().content(), QString());
        QCOMPARE(c.value().profiles().displayName(), u"Người dùng"_s);
        QVERIFY(c.value().likes().isEmpty());
        QVERIFY(!c.value().edited());
        QCOMPARE(c.value().createdAt(), fake.now().toLocalTime());
        // A row without its ids cannot be read.
        QVERIFY(!TaskComment::fromJson(row(R"({"id":"c","task_id":"t"})")).ok());
        // A numeric id is refused, not converted to the string "1".
        QVERIFY(!TaskComment::fromJson(row(R"({"id":1,"task_id":"t","user_id":"u"})")).ok());
        // A history row needs its three values.
        QVERIFY(CommentEditHistoryEntry::fromJson(row(R"({"id":"h","old_content":"a","edited_at":"2025-03-05T08:00:00Z"})")).ok());
        QVERIFY(!CommentEditHistoryEntry::fromJson(row(R"({"id":"h","edited_at":"2025-03-05T08:00:00Z"})")).ok());
    }

    void systemComments_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("system");
        // A system text needs the opening bracket at its very start and a closing one after it;
        // the next two rows each lack one of these.
        QTest::newRow("bracketed") << u"[x] y"_s << true;
        QTest::newRow("no closing") << u"[x y"_s << false;
        QTest::newRow("plain") << u"x] y"_s << false;
    }
    void systemComments()
    {
        QFETCH(QString, content);
        QFETCH(bool, system);
        QCOMPARE(isSystemCommentText(content), system);
    }

    // What a bubble is told: nobody signed in gets no "Sửa"/"Xoá" and no red heart; a bracketed text is
    // the system's.
    void rowsAsTheBubblesSeeThem()
    {
        // The fresh container has no signed-in user, and the rows are handed straight to the
        // notifier, so no request is needed to reach the Loaded state.
        ProviderContainer container;
        auto thread = container.read(taskCommentsProvider(u"t"_s));
        const QByteArray rows = "[{\"id\":\"a\",\"task_id\":\"t\",\"user_id\":\"u\",\"content\":\"[x] y\",\"likes\":[\"u\"]},"
                                "{\"id\":\"b\",\"task_id\":\"t\",\"user_id\":\"u\",\"content\":\"[x y\",\"parent_id\":\"gone\"}]";
        thread->deliver(TaskCommentsNotifier::readRows(rows));
        QCOMPARE(thread->state(), int(TaskCommentsNotifier::Loaded));
        const QModelIndex a = thread->index(0);
        const QModelIndex b = thread->index(1);
        QVERIFY(thread->data(a, TaskCommentsNotifier::SystemRole).toBool());
        QVERIFY(!thread->data(b, TaskCommentsNotifier::SystemRole).toBool());
        QVERIFY(!thread->data(a, TaskCommentsNotifier::MineRole).toBool());
        QVERIFY(!thread->data(b, TaskCommentsNotifier::MineRole).toBool());
        // The likes list holds "u", yet the row isn't liked by the viewer because there is no
        // viewer. The count still comes from the list and stays 1.
        QVERIFY(!thread->data(a, TaskCommentsNotifier::LikedRole).toBool());
        QCOMPARE(thread->data(a, TaskCommentsNotifier::LikeCountRole).toInt(), 1);
        QCOMPARE(thread->summary(u"a"_s).value(u"author"_s).toString(), u"Hệ thống"_s);
        // Row b names "gone" as its parent, which is not among the rows. The summary reports this
        // through its found flag, and b itself is still kept in the thread.
        QVERIFY(!thread->summary(u"gone"_s).value(u"found"_s).toBool());
        // A like with nobody signed in writes nothing and changes nothing.
        thread->toggleMyLike(u"b"_s);
        QVERIFY(thread->find(u"b"_s)->likes().isEmpty());
    }

    void mimeTypes_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("mime");
        QTest::newRow("upper case") << u"JPEG"_s << u"image/jpeg"_s;
        QTest::newRow("m4a") << u"m4a"_s << u"audio/m4a"_s;
        QTest::newRow("unknown") << u"README"_s << u"application/octet-stream"_s;
        QTest::newRow("pdf") << u"pdf"_s << u"application/pdf"_s;
        QTest::newRow("mts") << u"mts"_s << u"video/mp2t"_s;
    }
    void mimeTypes()
    {
        // The function takes the extension itself, without a dot or file name, so "README" is
        // looked up as if it were an extension and gets the generic type.
        QFETCH(QString, ext);
        QFETCH(QString, mime);
        QCOMPARE(commentMimeFromExt(ext), mime);
    }

    void mentionFragments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("query");
        QTest::newRow("bare @") << u"@"_s << true << QString();
        // The query comes back in lower case, and single spaces are allowed so that a full name
        // can be typed.
        QTest::newRow("words") << u"hi @Nguyen Van"_s << true << u"nguyen van"_s;
        QTest::newRow("line break") << u"@a\nb"_s << false << QString();
        QTest::newRow("two spaces") << u"@a  b"_s << false << QString();
        // Four single spaces are still within a name. Here a to f are separated by five, which
        // closes the mention.
        QTest::newRow("fifth space") << u"@a b c d e f"_s << false << QString();
        // The U+200B marks a mention as already inserted, so typing after it doesn't reopen the
        // suggestions.
        QTest::newRow("zero width") << u"@An"_s + kZw + u" x"_s << false << QString();
        QTest::newRow("no @") << u"hello"_s << false << QString();
    }
    void mentionFragments()
    {
        QFETCH(QString, text);
        QFETCH(bool, open);
        QFETCH(QString, query);
        // The caret is put at the end of the text, as if the user had just typed it. The query is
        // compared only when a mention is open, since the optional is empty otherwise.
        const auto m = detectMention(text, int(text.size()));
        QCOMPARE(m.has_value(), open);
        if (m)
            QCOMPARE(m->query, query);
    }

    void mentionSearchFoldsAccents()
    {
        const QList<MiniProfile> people{person(u"1"_s, u"Đồng Nai"_s), person(u"2"_s, u"Dong Hoi"_s)};
        // An unaccented query matches accented and plain names alike, while an accented one
        // matches only names with those accents. Unicode gives đ no decomposition, so stripping
        // combining marks alone would not make "dong" find "Đồng".
        QCOMPARE(filterMentionCandidates(people, u"dong"_s).size(), 2);
        QCOMPARE(filterMentionCandidates(people, u"đồng"_s).size(), 1);
        QCOMPARE(filterMentionCandidates(people, u"đồng"_s).first().displayName(), u"Đồng Nai"_s);
        QCOMPARE(filterMentionCandidates(people, QString()).size(), 2);
    }

    void mentionRangesFollowTheText()
    {
        // "@A\u200B @B\u200B " with both highlighted; a mention inserted between them moves the later.
        QString text;
        // Offsets refer to the current text, so the order at each edit matters: update moves the
        // existing ranges from the old text to the new one, and only then is the new range added.
        // Added earlier, it would be shifted by its own insertion.
        CommentMentionRanges ranges;
        MentionInsertion a = insertMention(u"@"_s, 1, 0, u"A"_s);
        ranges.update(text, a.text);
        text = a.text;
        ranges.add(a.rangeStart, a.rangeEnd);
        const QString withAt = text + u"@"_s;
        ranges.update(text, withAt);
        text = withAt;
        MentionInsertion b = insertMention(text, int(text.size()), int(text.size()) - 1, u"Bảo"_s);
        ranges.update(text, b.text);
        text = b.text;
        ranges.add(b.rangeStart, b.rangeEnd);
        QCOMPARE(text, u"@A"_s + kZw + u" @Bảo"_s + kZw + u" "_s);
        QCOMPARE(b.caret, int(text.size()));
        // Between them: "@" typed after "@A\u200B " and a person chosen.
        const int at = 4;
        const QString typed = text.left(at) + u"@"_s + text.mid(at);
        // The caret settles an ambiguous edit. The new @ lands right before the @ of "@Bảo", so
        // comparing the texts alone could place the insertion at 5, inside that mention. Caret 5
        // says the typed character is at 4, so the later range moves from 4 to 5 and survives.
        ranges.update(text, typed, at + 1);
        QCOMPARE(ranges.ranges().size(), 2);
        text = typed;
        MentionInsertion c = insertMention(text, at + 1, at, u"C"_s);
        ranges.update(text, c.text, c.caret);
        text = c.text;
        ranges.add(c.rangeStart, c.rangeEnd);
        QCOMPARE(ranges.ranges().size(), 3);
        for (const auto &r : ranges.ranges())
            QVERIFY2(text.mid(r.start, r.end - r.start).startsWith(u'@'), qPrintable(text.mid(r.start, r.end - r.start)));
        // "@Bảo" was added before "@C" but is found last: ranges are kept in text order, not in
        // the order of adding. Replacing the single @ with the four units of "@C", U+200B and a
        // space moved its start from 5 to 8.
        QCOMPARE(text.mid(ranges.ranges().at(2).start, 4), u"@Bảo"_s);
        // Deleting one character inside the middle mention drops only that range.
        const QString cut = text.left(c.rangeStart + 1) + text.mid(c.rangeStart + 2);
        ranges.update(text, cut);
        QCOMPARE(ranges.ranges().size(), 2);
        QCOMPARE(cut.mid(ranges.ranges().at(1).start, 4), u"@Bảo"_s);
    }

    // Text typed over a highlighted mention (a selection replaced) ends its highlight; the others move.
    void mentionRangesAfterTypingOver_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("starts"); // of the ranges kept
        // Before: "@An\u200B và @Bo\u200B ", both highlighted (0..3 and 8..11).
        QTest::newRow("same length over the first") << u"xyz"_s + kZw + u" và @Bo"_s + kZw + u" "_s << QList<int>{8};
        // The replacement is one unit longer than "@An", so the second range moves from 8 to 9; in
        // the next row it is two units shorter and the range moves to 6.
        QTest::newRow("longer over the first") << u"xyzw"_s + kZw + u" và @Bo"_s + kZw + u" "_s << QList<int>{9};
        QTest::newRow("shorter over the first") << u"x"_s + kZw + u" và @Bo"_s + kZw + u" "_s << QList<int>{6};
        // The @ at 8 is unchanged, but editing the name is enough to drop the range.
        QTest::newRow("over the second's name") << u"@An"_s + kZw + u" và @Xy"_s + kZw + u" "_s << QList<int>{0};
        QTest::newRow("over both") << u"hello"_s << QList<int>{};
        QTest::newRow("over the words between") << u"@An"_s + kZw + u" với @Bo"_s + kZw + u" "_s << QList<int>{0, 9};
        QTest::newRow("typed after the last") << u"@An"_s + kZw + u" và @Bo"_s + kZw + u" ok"_s << QList<int>{0, 8};
    }
    void mentionRangesAfterTypingOver()
    {
        QFETCH(QString, after);
        QFETCH(QList<int>, starts);
        const QString before = u"@An"_s + kZw + u" và @Bo"_s + kZw + u" "_s;
        CommentMentionRanges ranges;
        // The end is exclusive and leaves out the U+200B: "@An" fills 0 to 2 and its U+200B sits
        // at 3.
        ranges.add(0, 3);
        ranges.add(8, 11);
        ranges.update(before, after);
        QList<int> kept;
        for (const auto &r : ranges.ranges()) {
            kept.append(r.start);
            QCOMPARE(r.end - r.start, 3);
            // A right start and length aren't enough: the range must still cover one of the two
            // original mentions.
            QVERIFY(after.mid(r.start, 3) == before.mid(0, 3) || after.mid(r.start, 3) == before.mid(8, 3));
        }
        QCOMPARE(kept, starts);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("handled");
        QTest::newRow("Enter") << u"hi"_s << int(Qt::Key_Return) << 0 << true;
        // The numeric keypad's Enter arrives as a different key and carries KeypadModifier, so a
        // test for "no modifiers at all" would wrongly refuse it.
        QTest::newRow("Numpad Enter") << u"hi"_s << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Shift+Enter") << u"hi"_s << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Alt+Enter") << u"hi"_s << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
        QTest::newRow("letter") << u"hi"_s << int(Qt::Key_A) << 0 << false;
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, handled);
        CommentComposerState composer;
        composer.textEdited(text, int(text.size()));
        // True means the composer used the key up. With Shift or Alt, Enter is reported as
        // unhandled and left to the caller.
        QCOMPARE(composer.handleKey(key, modifiers), handled);
    }

    void suggestionKeys()
    {
        CommentComposerState composer;
        // The people come from a callback, so the composer can be tested without loading any
        // members.
        composer.setCandidateSource([] {
            return QList<MiniProfile>{person(u"1"_s, u"An"_s), person(u"2"_s, u"Bình"_s)};
        });
        composer.textEdited(u"@"_s, 1);
        QVERIFY(composer.mentionActive());
        QCOMPARE(composer.suggestions().size(), 2);
        QVERIFY(composer.handleKey(Qt::Key_Down, 0));
        QVERIFY(composer.handleKey(Qt::Key_Down, 0));
        QCOMPARE(composer.selectedSuggestion(), 1); // stays on the last row
        QVERIFY(composer.handleKey(Qt::Key_Escape, 0));
        QVERIFY(!composer.mentionActive());
        // Tab inserts the chosen person with the caret after the space.
        QSignalSpy replaced(&composer, &CommentComposerState::textReplaced);
        // The list reopens on this edit although Escape closed it before. "b" matches only "Bình",
        // so Tab has a single choice.
        composer.textEdited(u"@b"_s, 2);
        QVERIFY(composer.handleKey(Qt::Key_Tab, 0));
        QCOMPARE(composer.text(), u"@Bình"_s + kZw + u" "_s);
        // The second signal argument is the new caret position, here 7: five units of "@Bình", the
        // U+200B and the space.
        QCOMPARE(replaced.last().at(1).toInt(), int(composer.text().size()));
        QCOMPARE(composer.ranges().ranges().size(), 1);
        // The main Enter inserts; Numpad Enter is left to sending.
        composer.textEdited(composer.text() + u"@a"_s, int(composer.text().size()) + 2);
        QVERIFY(composer.handleKey(Qt::Key_Return, 0));
        QCOMPARE(composer.ranges().ranges().size(), 2);
        QVERIFY(!composer.mentionActive());
        // No match: the keys act as if there were no list (Enter goes to sending).
        composer.textEdited(composer.text() + u"@zz"_s, int(composer.text().size()) + 3);
        // An open mention doesn't mean a visible list: the fragment is still active with no
        // suggestions, so key handling has to depend on the suggestions too.
        QVERIFY(composer.mentionActive());
        QVERIFY(composer.suggestions().isEmpty());
        QVERIFY(!composer.handleKey(Qt::Key_Down, 0));
    }

    void fileSizes()
    {
        QTemporaryDir dir;
        const auto make = [&dir](const QString &name, qint64 size) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.resize(size); // sparse: nothing is written
            return f.fileName();
        };
        CommentComposerState composer;
        QSignalSpy errors(&composer, &CommentComposerState::errorToast);
        // The limit is inclusive: a file of exactly the maximum size is accepted and one byte more
        // is refused.
        const QString exact = make(u"exact.bin"_s, CommentComposerState::kMaxFileBytes);
        const QString over = make(u"big.mov"_s, CommentComposerState::kMaxFileBytes + 1);
        const QString empty = make(u"empty.txt"_s, 0);
        const QString bare = make(u"pdf"_s, 3);
        const QString readme = make(u"README"_s, 3);
        // Plain paths and a file URL are mixed in one list. Of the five, the oversized file is
        // refused with a message and the empty one is skipped silently, which leaves three pending
        // files and one error.
        composer.addPickedFiles({exact, over, empty, bare, QUrl::fromLocalFile(readme)});
        QCOMPARE(composer.pending().size(), 3);
        QCOMPARE(composer.pending().at(0).name, u"exact.bin"_s);
        // For a picked file without a dot, the whole name is taken as the extension, so "pdf" gets
        // the PDF type. The same file dropped below gets the generic type.
        QCOMPARE(composer.pending().at(1).mime, u"application/pdf"_s);
        QCOMPARE(composer.pending().at(2).mime, u"application/octet-stream"_s);
        QVERIFY(composer.pending().at(0).bytes.isEmpty()); // kept by path, read at upload
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), u"big.mov quá lớn — tối đa 100 MB"_s);
        // No text was entered, so files alone are enough to send.
        QVERIFY(composer.canSend());
        // A dropped file named without a dot has no extension to go by.
        composer.addDroppedFiles({QUrl::fromLocalFile(bare).toString()});
        QCOMPARE(composer.pending().last().mime, u"application/octet-stream"_s);
        // A pasted picture is "image.<ext>" in memory.
        composer.addPastedImages({QVariant::fromValue(PastedImage{QByteArray("\x89PNG"), u"png"_s, u"image/png"_s})});
        QCOMPARE(composer.pending().last().name, u"image.png"_s);
        QCOMPARE(composer.pending().last().bytes, QByteArray("\x89PNG"));
        // Files are removed by key, not by position. Three picked, one dropped and one pasted make
        // five, so four remain; the count also shows that dropping an already picked file adds a
        // second entry.
        composer.removeFile(composer.pending().first().key);
        QCOMPARE(composer.pending().size(), 4);
    }
};

} // namespace tst_task_comment_rules

// The guiless main creates only a QCoreApplication, so no display is needed. The moc include that
// follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_task_comment_rules::TestTaskCommentRules)
#include "tst_task_comment_rules.moc"

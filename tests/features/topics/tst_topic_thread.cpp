// The thread derived from a message list, and what its items show: quotes, previews, reaction chips,
// bodies and file cards.
#include "topic_fixture.h"

#include "features/topics/content/topic_content.h"
#include "features/topics/content/topic_item.h"
#include "features/topics/thread/topic_thread.h"

#include <QtTest>

using namespace kv;
using namespace topic_fixture;
using namespace Qt::Literals::StringLiterals;

// Messages are built in memory by the fixture's message(), whose arguments are id, answered post,
// time, sender, type, content, metadata, recalled and reactions. The tests pass them to
// deriveTopicThread(), TopicItem::describe() or the topics helpers and compare plain values, so no
// backend or event loop is needed.
class TestTopicThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commentsAreRepliesToThePostOldestFirst()
    {
        // Newest first, as the message list keeps it; one comment of another post, one with equal time.
        const QList<Message> list = {
            message(u"c3"_s, kPost, 9), message(u"other"_s, u"post-2"_s, 8), message(u"c2"_s, kPost, 5),
            message(kPost, {}, 1, u"u-author"_s, u"text"_s, u"bài từ danh sách"_s), message(u"c1"_s, kPost, 3),
            message(u"plain"_s, {}, 2)};
        // Same id as the post in the list but another text, so the root's content shows which copy
        // was taken.
        const Message caller = message(kPost, {}, 1, u"u-author"_s, u"text"_s, u"bản của người gọi"_s);
        const TopicThread t = deriveTopicThread(list, caller);
        QStringList ids;
        for (const Message &m : t.comments)
            ids << m.id();
        // "other" answers post-2 and "plain" answers nothing, so both drop out, and the post
        // becomes the root. What is left, c3, c2, c1, is turned round to oldest first.
        QCOMPARE(ids, (QStringList{u"c1"_s, u"c2"_s, u"c3"_s}));
        QCOMPARE(t.root.content(), u"bài từ danh sách"_s);
        QCOMPARE(t.indexOf(u"c2"_s), 1);
    }

    void rootIsTheCallersCopyWhenTheListLacksIt_data()
    {
        QTest::addColumn<bool>("hasData");
        QTest::newRow("list has data without the post (hidden)") << true;
        QTest::newRow("list not loaded") << false;
    }
    // The caller's copy stands in for the root in both cases. The flag decides only about the
    // comments: without data, c1 is ignored although the list passed in holds it.
    void rootIsTheCallersCopyWhenTheListLacksIt()
    {
        QFETCH(bool, hasData);
        const Message caller = message(kPost, {}, 1, u"u-author"_s, u"text"_s, u"bản của người gọi"_s);
        const TopicThread t = deriveTopicThread({message(u"c1"_s, kPost, 3)}, caller, hasData);
        QCOMPARE(t.root.content(), u"bản của người gọi"_s);
        QCOMPARE(t.comments.size(), hasData ? 1 : 0);
    }

    void quoteOfTheAnsweredComment_data()
    {
        QTest::addColumn<QJsonObject>("metadata");
        QTest::addColumn<int>("quote");
        QTest::addColumn<QString>("text");
        QTest::newRow("answers a comment of the thread") << QJsonObject{{u"reply_comment"_s, u"c1"_s}} << int(TopicKinds::QuoteShown) << u"câu hỏi"_s;
        // The metadata names a comment that the thread can't find, which gives QuoteMissing. That
        // differs from NoQuote, where no usable id is named at all.
        QTest::newRow("answers one not in the thread") << QJsonObject{{u"reply_comment"_s, u"gone"_s}} << int(TopicKinds::QuoteMissing) << QString();
        QTest::newRow("empty reply_comment") << QJsonObject{{u"reply_comment"_s, u""_s}} << int(TopicKinds::NoQuote) << QString();
        // A number is not converted to an id; it is treated like an absent answer.
        QTest::newRow("reply_comment not a text") << QJsonObject{{u"reply_comment"_s, 42}} << int(TopicKinds::NoQuote) << QString();
    }
    void quoteOfTheAnsweredComment()
    {
        QFETCH(QJsonObject, metadata);
        QFETCH(int, quote);
        QFETCH(QString, text);
        // c2 carries the row's metadata and c1 is the comment it may answer. The list is newest
        // first and the thread oldest first, so c2 ends up at index 1.
        const QList<Message> list = {message(u"c2"_s, kPost, 5, u"u-b"_s, u"text"_s, u"x"_s, metadata), message(u"c1"_s, kPost, 3, u"u-a"_s, u"text"_s, u"câu hỏi"_s)};
        const TopicThread t = deriveTopicThread(list, message(kPost, {}, 1));
        // answeredOf() looks up the answered comment in the thread and describe() turns the result
        // into a quote. The two ids are the current user and the post's author, in that order.
        const TopicItem item = TopicItem::describe(t.comments.at(1), u"u-b"_s, u"u-author"_s, t.answeredOf(t.comments.at(1)), false);
        QCOMPARE(int(item.quote), quote);
        QCOMPARE(item.quoteText, text);
        // The name comes from the answered comment's sender, u-a, so it can be checked only when
        // that comment was found.
        if (quote == TopicKinds::QuoteShown)
            QCOMPARE(item.quoteName, u"Tên u-a"_s);
    }

    // The sender is compared with "me" for isMine and with "u-author" for isAuthor. canEdit needs
    // three things together: an own comment, of type text or html, that is not recalled.
    void itemFlagsAndActions_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("recalled");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("author");
        QTest::addColumn<bool>("canEdit");
        QTest::newRow("own text") << u"me"_s << u"text"_s << false << true << false << true;
        QTest::newRow("own html") << u"me"_s << u"html"_s << false << true << false << true;
        QTest::newRow("own image: delete, no edit") << u"me"_s << u"image"_s << false << true << false << false;
        QTest::newRow("own recalled") << u"me"_s << u"text"_s << true << true << false << false;
        QTest::newRow("the post's author") << u"u-author"_s << u"text"_s << false << false << true << false;
    }
    void itemFlagsAndActions()
    {
        QFETCH(QString, sender);
        QFETCH(QString, type);
        QFETCH(bool, recalled);
        // Every row answers c0, which is passed on as not found. A comment that isn't recalled
        // must then still show some quote, and the last check tests both directions.
        const Message m = message(u"c1"_s, kPost, 3, sender, type, u"x"_s, QJsonObject{{u"reply_comment"_s, u"c0"_s}}, recalled);
        const TopicItem item = TopicItem::describe(m, u"me"_s, u"u-author"_s, std::nullopt, false);
        QTEST(item.isMine, "mine");
        QTEST(item.isAuthor, "author");
        QTEST(item.canEdit, "canEdit");
        // A recalled comment shows no quote.
        QCOMPARE(item.quote == TopicKinds::NoQuote, recalled);
    }

    void quotePreview_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("metadata");
        QTest::addColumn<bool>("recalled");
        QTest::addColumn<QString>("expected");
        const QJsonArray three{QJsonObject{{u"url"_s, u"https://x/1"_s}}, QJsonObject{{u"url"_s, u"https://x/2"_s}}, QJsonObject{{u"url"_s, u"https://x/3"_s}}};
        // Recalled wins over the type, so the text of a recalled comment does not leak into a
        // quote.
        QTest::newRow("recalled") << u"text"_s << QJsonObject() << true << u"Bình luận đã thu hồi"_s;
        // The number is the count of entries in "files", here 3. A single image gives a general
        // label without a number.
        QTest::newRow("album") << u"image"_s << QJsonObject{{u"files"_s, three}} << false << u"📷 3 ảnh"_s;
        QTest::newRow("one image") << u"image"_s << QJsonObject{{u"url"_s, u"https://x/1"_s}} << false << u"📷 Hình ảnh"_s;
        QTest::newRow("video") << u"video"_s << QJsonObject() << false << u"🎬 Video"_s;
        QTest::newRow("audio") << u"audio"_s << QJsonObject() << false << u"🎧 Âm thanh"_s;
        QTest::newRow("file with name") << u"file"_s << QJsonObject{{u"file_name"_s, u"a.pdf"_s}} << false << u"📎 a.pdf"_s;
        QTest::newRow("file without name") << u"file"_s << QJsonObject() << false << u"📎 Tệp"_s;
    }
    void quotePreview()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, metadata);
        QFETCH(bool, recalled);
        // Each row passes the same content, and none of the expected texts holds it: these
        // previews come from the type and the metadata.
        QTEST(topics::quotePreview(message(u"c"_s, kPost, 1, u"u"_s, type, u"nội dung"_s, metadata, recalled)), "expected");
    }

    void reactionGroupsKeepFirstSeenOrder()
    {
        const QJsonArray reactions{reaction(u"a"_s, u"heart"_s), reaction(u"b"_s, u"party_parrot"_s),
                                   reaction(u"me"_s, u"thumbs_up"_s), reaction(u"c"_s, u"heart"_s)};
        const Message m = message(u"c"_s, kPost, 1, u"u"_s, u"text"_s, u"x"_s, {}, false, reactions);
        // Groups stand in the order in which their key first appears. The second heart, from c,
        // joins the first group: heart 2, party_parrot 1, thumbs_up 1. Only the last is mine, as
        // "me" reacted just there.
        const QList<ReactionGroup> g = topics::reactionGroups(m.reactions(), u"me"_s);
        QCOMPARE(g.size(), 3);
        QCOMPARE(g[0].key, u"heart"_s);
        QCOMPARE(g[0].count(), 2);
        QVERIFY(!g[0].mine);
        QCOMPARE(g[1].key, u"party_parrot"_s);
        QCOMPARE(g[1].glyph, u"\u2754"_s); // an unknown key shows the placeholder, never its own text
        QCOMPARE(g[2].key, u"thumbs_up"_s);
        QVERIFY(g[2].mine);
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QJsonObject>("metadata");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        const QJsonArray album{QJsonObject{{u"url"_s, u"https://x/1"_s}, {u"caption"_s, u"chú thích"_s}}, QJsonObject{{u"url"_s, u"https://x/2"_s}}};
        // Three texts compete here: the content "2 ảnh", the message's caption "riêng" and the
        // first file's "chú thích". The file's caption wins.
        QTest::newRow("album: caption of its first file, not its own")
            << u"image"_s << u"2 ảnh"_s << QJsonObject{{u"files"_s, album}, {u"caption"_s, u"riêng"_s}} << int(TopicKinds::Images) << u"chú thích"_s;
        QTest::newRow("image without file data") << u"image"_s << u""_s << QJsonObject() << int(TopicKinds::Images) << QString();
        // The content differs from file_name, so it is text the sender wrote and becomes the
        // caption.
        QTest::newRow("file with text sent along")
            << u"file"_s << u"xem giúp"_s << QJsonObject{{u"file_name"_s, u"a.pdf"_s}, {u"url"_s, u"https://x/a.pdf"_s}} << int(TopicKinds::FileCard) << u"xem giúp"_s;
        // Here the content only repeats the file name. As a caption it would show the same name
        // twice, so the caption stays empty.
        QTest::newRow("file without text")
            << u"file"_s << u"a.pdf"_s << QJsonObject{{u"file_name"_s, u"a.pdf"_s}, {u"url"_s, u"https://x/a.pdf"_s}} << int(TopicKinds::FileCard) << QString();
        // A video is shown as a file card, even when its metadata gives neither name nor address.
        QTest::newRow("video without file data") << u"video"_s << u""_s << QJsonObject() << int(TopicKinds::FileCard) << QString();
        QTest::newRow("html") << u"html"_s << u"<b>đậm</b>"_s << QJsonObject() << int(TopicKinds::Html) << QString();
    }
    void bodies()
    {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(QJsonObject, metadata);
        QFETCH(int, kind);
        const TopicItem item = TopicItem::describe(message(u"c"_s, kPost, 1, u"u"_s, type, content, metadata), {}, {}, std::nullopt, false);
        QCOMPARE(int(item.bodyKind), kind);
        QTEST(item.caption, "caption");
        // This also holds for the row without file data: an image body has at least one entry in
        // its list.
        if (kind == TopicKinds::Images)
            QVERIFY(!item.imageUrls.isEmpty());
    }

    // The input mixes real markup with an escaped tag. The bold tag has to survive, while the
    // escaped one must stay text: unescaping it would turn it into an image element that a rich
    // text view could try to load.
    void htmlBodyNeverBecomesMarkup()
    {
        const TopicItem item = TopicItem::describe(
            message(u"c"_s, kPost, 1, u"u"_s, u"html"_s, u"<b>đậm</b> &lt;img src=\"http://evil/x.png\"&gt;"_s), {}, {},
            std::nullopt, false);
        QVERIFY(item.bodyHtml.contains(u"<b>đậm</b>"_s));
        QVERIFY(!item.bodyHtml.contains(u"<img"_s));
        QVERIFY(item.bodyHtml.contains(u"&lt;img"_s));
    }

    // Only http and https addresses make the card openable. Other schemes are refused even when
    // the address is well formed, and so is an empty one.
    void fileCardOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << u"https://files.example/a.pdf"_s << true;
        QTest::newRow("http") << u"http://files.example/a.pdf"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("custom scheme") << u"smb://host/share"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void fileCardOpensOnlyWebAddresses()
    {
        QFETCH(QString, url);
        // Only the address changes between rows; name, type and content stay equal, so the result
        // depends on the address alone.
        const TopicItem item = TopicItem::describe(
            message(u"c"_s, kPost, 1, u"u"_s, u"file"_s, u"a.pdf"_s, QJsonObject{{u"file_name"_s, u"a.pdf"_s}, {u"url"_s, url}}), {}, {},
            std::nullopt, false);
        QTEST(item.fileOpenable, "openable");
    }
};

// A core application is enough, since the tests compare values and open no window.
QTEST_GUILESS_MAIN(TestTopicThread)
#include "tst_topic_thread.moc"

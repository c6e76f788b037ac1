// The assistant's records and stored sessions: the configuration's completeness, the stored form (what
// is written, what reads, what makes the whole value unreadable), the token kept out of the disk, the
// files on disk, and the agent's Markdown.
#include "await_task.h"

#include "features/assistant/chat/agent_markdown.h"
#include "features/assistant/chat/agent_records.h"
#include "features/assistant/chat/agent_session_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace kv::assistant;
using kv::test::awaitTask;

namespace {
// Checks the configuration record, the session store and the Markdown renderer by feeding them
// small values and comparing what comes out. A slot whose name ends in _data fills a table, and Qt
// Test then runs the slot of the same name once per row, which takes its columns by name with
// QFETCH. The two helpers stamp their records with this one fixed local time, so encoding and
// decoding never depend on the clock. The slots share no other state and can run in any order;
// filesOnDisk alone creates a store object, in a temporary folder.
const QDateTime kNow(QDate(2025, 3, 5), QTime(8, 0));

AgentMessage message(const QString &id, const QString &text, bool fromUser = false, QStringList images = {})
{
    // Initialised by position, so this line depends on the order of the fields in AgentMessage.
    return AgentMessage{id, fromUser, text, std::move(images), kNow, 0};
}

// Title and context numbers keep their defaults here. With an empty message list the result is a
// session the store leaves out when it writes.
AgentSession session(const QString &id, QList<AgentMessage> messages)
{
    AgentSession s;
    s.id = id;
    s.messages = std::move(messages);
    s.createdAt = kNow;
    return s;
}
} // namespace

class TestAgentSessions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The columns are QVariant so that a row can tell a value never set, QVariant(), from one that
    // is set but blank.
    void configuredAfterTrimming_data()
    {
        QTest::addColumn<QVariant>("url");
        QTest::addColumn<QVariant>("token");
        QTest::addColumn<bool>("configured");
        QTest::newRow("both") << QVariant(u"http://127.0.0.1:5"_qs) << QVariant(u"tok"_qs) << true;
        QTest::newRow("blank url") << QVariant(u"   "_qs) << QVariant(u"tok"_qs) << false;
        QTest::newRow("url without token") << QVariant(u"http://h"_qs) << QVariant() << false;
        QTest::newRow("blank token") << QVariant(u"http://h"_qs) << QVariant(u" \t"_qs) << false;
        QTest::newRow("nothing") << QVariant() << QVariant() << false;
    }
    void configuredAfterTrimming()
    {
        QFETCH(QVariant, url);
        QFETCH(QVariant, token);
        QFETCH(bool, configured);
        AgentConfig c;
        // An invalid variant leaves the field as AgentConfig made it. A blank string is still
        // assigned, so those rows test the trimming and not the default.
        if (url.isValid())
            c.url = url.toString();
        if (token.isValid())
            c.token = token.toString();
        QCOMPARE(c.isConfigured(), configured);
    }

    // A container or number of the wrong type makes the whole value unreadable, while a wrong
    // element inside a list is only skipped.
    void storedValueReads_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("sessions"); // -1: the whole value is unreadable
        QTest::newRow("one with messages")
            << QByteArray(R"([{"id":"s1","title":"A","createdAt":"2025-03-05T08:00:00.000","messages":[{"id":"u_1","fromUser":true,"text":"hi","imageUrls":[],"createdAt":"2025-03-05T08:00:00.000"}]}])")
            << 1;
        // One session has an empty list and the other no messages key. Both are dropped, yet the
        // value itself was readable: 0 sessions, not -1.
        QTest::newRow("without messages left out")
            << QByteArray(R"([{"id":"s1","messages":[]},{"id":"s2"}])") << 0;
        QTest::newRow("messages as an object") << QByteArray(R"([{"id":"s1","messages":{"a":1}}])") << -1;
        QTest::newRow("context as text")
            << QByteArray(R"([{"id":"s1","contextUsed":"5","messages":[{"id":"m","text":"x"}]}])") << -1;
        QTest::newRow("imageUrls as text")
            << QByteArray(R"([{"id":"s1","messages":[{"id":"m","text":"x","imageUrls":"u"}]}])") << -1;
        // The 1 and "x" are dropped as sessions and the 2 as a message, which leaves s1 with its
        // one message.
        QTest::newRow("elements not objects skipped")
            << QByteArray(R"([1,"x",{"id":"s1","messages":[2,{"id":"m","text":"x"}]}])") << 1;
        QTest::newRow("not JSON") << QByteArray("[{") << -1;
        QTest::newRow("not a list") << QByteArray(R"({"id":"s1"})") << -1;
    }
    void storedValueReads()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, sessions);
        const auto read = AgentSessionStore::decode(stored, kNow);
        // For -1 the optional must be empty; for 0 it must hold an empty list. The two outcomes
        // must stay distinct.
        QCOMPARE(read.has_value(), sessions >= 0);
        // Rows expecting -1 get here with no value, and an empty optional must not be
        // dereferenced.
        if (read)
            QCOMPARE(read->size(), sessions);
    }

    // Covers the lenient side of reading: a missing title, a date that does not parse and a
    // missing message id each fall back to a default instead of rejecting the session.
    void fieldsReadWithTheirDefaults()
    {
        const auto read = AgentSessionStore::decode(
            R"([{"id":"s1","createdAt":"nonsense","contextUsed":90000.7,"contextWindow":200000,
                 "messages":[{"id":"m","fromUser":"true","text":"x","imageUrls":["a",3,"b"],"createdAt":"2025-01-02T03:04:05Z"}]},
                {"id":"s2","contextUsed":5,"contextWindow":0,"messages":[{"fromUser":true}]}])",
            kNow);
        QVERIFY(read);
        const AgentSession &a = read->at(0);
        QCOMPARE(a.title, AgentSession::kNewTitle);
        QCOMPARE(a.createdAt, kNow.toLocalTime());
        // The fraction is cut off, not rounded: 90000.7 becomes 90000, where rounding would give
        // 90001.
        QCOMPARE(a.contextUsed, std::optional<qint64>(90000));
        // 90000 used of a window of 200000 is 0.45.
        QCOMPARE(a.contextFraction().value(), 0.45);
        QCOMPARE(a.messages.at(0).fromUser, false); // "true" as text is not true
        QCOMPARE(a.messages.at(0).imageUrls, QStringList({u"a"_qs, u"b"_qs}));
        // The trailing Z marks UTC, so the expected value is built in UTC and then converted; the
        // check holds in whatever time zone the test runs.
        QCOMPARE(a.messages.at(0).createdAt, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC).toLocalTime());
        const AgentSession &b = read->at(1);
        // A window of 0 yields no fraction at all, so 5 used never gets divided by 0.
        QVERIFY(!b.contextFraction());
        QCOMPARE(b.messages.at(0).fromUser, true);
        QCOMPARE(b.messages.at(0).id, QString());
    }

    void storedFormKeepsOrderAndOptionalKeys()
    {
        AgentSession s = session(u"s1"_qs, {message(u"a_1"_qs, u"x"_qs)});
        s.messages[0].seq = 7;
        s.contextUsed = 10;
        // The second session has no messages and is left out, which is why the list read back has
        // one element.
        const QByteArray text = AgentSessionStore::encode({s, session(u"empty"_qs, {})});
        const QJsonArray list = QJsonDocument::fromJson(text).array();
        QCOMPARE(list.size(), 1);
        const QJsonObject o = list.at(0).toObject();
        QCOMPARE(o.value(u"contextUsed"_qs).toInt(), 10);
        // The window was never set, so its key is absent rather than written as 0 or null.
        QVERIFY(!o.contains(u"contextWindow"_qs));
        QCOMPARE(o.value(u"messages"_qs).toArray().at(0).toObject().value(u"seq"_qs).toInt(), 7);
        // Without the Z the text is a local time, and reading it back in the same zone gives kNow
        // again.
        QVERIFY(!o.value(u"createdAt"_qs).toString().endsWith(u'Z'));
        const auto back = AgentSessionStore::decode(text, kNow);
        QCOMPARE(back->at(0).messages.at(0).seq, 7);
        QCOMPARE(back->at(0).createdAt, kNow);
        // With nothing worth storing the result is an empty byte array, not "[]". filesOnDisk
        // shows the matching effect on disk: the file is removed.
        QVERIFY(AgentSessionStore::encode({session(u"empty"_qs, {})}).isEmpty());
    }

    // "held" is the picture address as the running program has it, "stored" the one that comes
    // back after encoding and decoding.
    void tokenStaysOffTheDisk_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("stored");
        QTest::newRow("token only") << u"http://127.0.0.1:5/file?t=sec&id=42"_qs << u"http://127.0.0.1:5/file?id=42"_qs;
        // When t is the only parameter, the question mark goes with it.
        QTest::newRow("token alone") << u"http://h/file?t=sec"_qs << u"http://h/file"_qs;
        QTest::newRow("no token") << u"https://h/x?a=1"_qs << u"https://h/x?a=1"_qs;
    }
    void tokenStaysOffTheDisk()
    {
        QFETCH(QString, held);
        QFETCH(QString, stored);
        const QByteArray text = AgentSessionStore::encode({session(u"s"_qs, {message(u"a"_qs, u"x"_qs, false, {held})})});
        // Searches the raw bytes, so the token would be found in whichever field it ended up. The
        // ids and text of this session must therefore not contain "sec" themselves.
        QVERIFY(!text.contains("sec"));
        QCOMPARE(AgentSessionStore::decode(text, kNow)->at(0).messages.at(0).imageUrls.at(0), stored);
    }

    void tokenPutBackOnlyForTheSameServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("gets");
        QTest::newRow("same") << u"http://127.0.0.1:5/file?id=42"_qs << true;
        QTest::newRow("other port") << u"http://127.0.0.1:6/file?id=42"_qs << false;
        QTest::newRow("other host") << u"http://localhost:5/file?id=42"_qs << false;
        QTest::newRow("other scheme") << u"https://127.0.0.1:5/file?id=42"_qs << false;
    }
    void tokenPutBackOnlyForTheSameServer()
    {
        QFETCH(QString, url);
        QFETCH(bool, gets);
        const QString out = AgentSessionStore::withToken(url, u"http://127.0.0.1:5"_qs, u"tok"_qs);
        QCOMPARE(out.contains(u"t=tok"_qs), gets);
        // The other parameters survive whether or not the token is added.
        QVERIFY(out.contains(u"id=42"_qs));
    }

    // One sequence on one folder: each step relies on what the previous ones left on disk, so the
    // order matters.
    void filesOnDisk()
    {
        QTemporaryDir dir;
        // This subfolder does not exist in the fresh temporary folder; the store has to create it.
        const AgentSessionStore store(dir.path() + u"/assistant"_qs);
        const QString key = AgentSessionStore::keyFor(u"user-1"_qs);
        QCOMPARE(key, u"agent_sessions_v1_user-1"_qs);
        // An empty user id has a key of its own, ending in "local".
        QCOMPARE(AgentSessionStore::keyFor(QString()), u"agent_sessions_v1_local"_qs);
        // The result is taken before the file is looked at, because the write must have finished
        // by then.
        QVERIFY(store.save(key, {session(u"s1"_qs, {message(u"u_1"_qs, u"hi"_qs, true)})}).result());
        QVERIFY(QFile::exists(store.pathFor(key)));
        // Masks out the two read bits for group and others; both must be clear, as the file holds
        // private conversations.
        QCOMPARE(QFile(store.pathFor(key)).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const auto loaded = awaitTask(store.load(key, kNow));
        // Two layers of optional: the outer one comes from awaitTask, the inner one from load,
        // which is empty when there is nothing to read for the key.
        QVERIFY(loaded && *loaded);
        QCOMPARE((*loaded)->at(0).messages.at(0).text, u"hi"_qs);
        // Another user's sessions are another file.
        QVERIFY(!awaitTask(store.load(AgentSessionStore::keyFor(u"user-2"_qs), kNow))->has_value());
        // None left: the key goes.
        QVERIFY(store.save(key, {session(u"s1"_qs, {})}).result());
        QVERIFY(!QFile::exists(store.pathFor(key)));
        // A user id cannot lead outside the folder.
        QVERIFY(store.pathFor(AgentSessionStore::keyFor(u"../../x"_qs)).startsWith(dir.path() + u"/assistant/agent_"_qs));
    }

    // Two trailing spaces are Markdown's hard line break. The last line gets them too: "a\nb"
    // becomes "a  \nb  ".
    void hardBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two lines stay two") << u"a\nb"_qs << u"a  \nb  "_qs;
        QTest::newRow("blank line gets nothing") << u"a\n   \nb"_qs << u"a  \n   \nb  "_qs;
        // Neither the fence lines nor the code between them change, since added spaces would alter
        // the code; the treatment resumes with "y" after the closing fence.
        QTest::newRow("fence unchanged") << u"x\n```js\nlet a\n  b\n```\ny"_qs << u"x  \n```js\nlet a\n  b\n```\ny  "_qs;
        QTest::newRow("tilde fence indented") << u"  ~~~\nq\n  ~~~"_qs << u"  ~~~\nq\n  ~~~"_qs;
    }
    void hardBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(hardLineBreaks(text), expected);
    }

    void markdownRendering()
    {
        const QString twoLines = agentMarkdownHtml(u"một\nhai"_qs, false);
        // Plain Markdown would join the two lines into one; here a single newline must stay
        // visible.
        QVERIFY2(twoLines.contains(u"<br"_qs), qPrintable(twoLines));
        const QString table = agentMarkdownHtml(u"| a | b |\n|---|---|\n| 1 | 2 |\n\n~~x~~ https://e.example"_qs, true);
        QVERIFY(table.contains(u"<table>"_qs));
        QVERIFY(table.contains(u"<del>"_qs));
        QVERIFY(table.contains(u"href=\"https://e.example\""_qs));
        QVERIFY(table.contains(u"#1F2937"_qs));
        // Raw HTML is text; pictures load nothing and leave their alternative text.
        const QString unsafe = agentMarkdownHtml(u"<img src=\"http://x/a.png\"> ![mô tả](http://x/b.png) <script>"_qs, false);
        QVERIFY2(!unsafe.contains(u"<img"_qs), qPrintable(unsafe));
        // Together with the check before it, this shows the tag was escaped and not silently
        // dropped.
        QVERIFY(unsafe.contains(u"&lt;img"_qs));
        QVERIFY(unsafe.contains(u"mô tả"_qs));
        QVERIFY(!unsafe.contains(u"<script"_qs));
    }

    // The Markdown library slows down with the square of the links or brackets in one paragraph and of
    // one line's nesting: past the bounds the text is shown as plain text, whole and escaped.
    void markdownBounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("markdown");
        const auto links = [](int count) { return u"https://e.example "_qs.repeated(count); };
        QTest::newRow("250 links in a paragraph") << links(250) << true;
        // The extra tag gives the slot something to look for: in the plain form it must not appear
        // as markup.
        QTest::newRow("251 links in a paragraph") << links(251) + u"<b>"_qs << false;
        // 125 + 126 is 251 links in total, but the blank line splits them and the bound counts
        // each paragraph by itself.
        QTest::newRow("251 links in two paragraphs") << links(125) + u"\n\n"_qs + links(126) << true;
        // The link after the fence is the one the slot expects to find rendered, as those inside
        // stay code.
        QTest::newRow("a fence does not count") << u"```\n"_qs + links(251) + u"\n```\nhttps://e.example"_qs << true;
        QTest::newRow("251 www links") << u"www.e.vn "_qs.repeated(251) << false;
        QTest::newRow("251 e-mails") << u"a@e.vn "_qs.repeated(251) << false;
        QTest::newRow("1 MB of links") << u"https://e.example\n"_qs.repeated(1 << 16) << false;
        QTest::newRow("1 MB of brackets") << u"[["_qs.repeated(1 << 19) << false;
        QTest::newRow("quotes 32 deep") << u"> "_qs.repeated(32) + u"q"_qs << true;
        QTest::newRow("quotes 33 deep") << u"> "_qs.repeated(33) + u"q"_qs << false;
        QTest::newRow("1 MB of nested quotes") << u"> "_qs.repeated(1 << 19) << false;
        // "dòng\n" is 5 QString characters, and 262144 / 5 + 1 = 52429 repeats make 262145, one
        // more than 256 * 1024.
        QTest::newRow("over 256 KiB of plain lines") << u"dòng\n"_qs.repeated(256 * 1024 / 5 + 1) << false;
        QTest::newRow("lists 33 deep") << u"- "_qs.repeated(33) + u"q"_qs << false;
    }
    void markdownBounds()
    {
        QFETCH(QString, text);
        QFETCH(bool, markdown);
        const QString html = agentMarkdownHtml(text, false);
        // The pre-wrap style marks the plain form, so its absence means the text went through
        // Markdown.
        QCOMPARE(!html.contains(u"white-space:pre-wrap"_qs), markdown);
        if (!markdown) {
            QVERIFY(!html.contains(u"<a "_qs) && !html.contains(u"<b>"_qs));
            // Cut before escaping, so that an entity such as &gt; cannot be split in half.
            QVERIFY(html.contains(text.left(64).toHtmlEscaped()));
        } else if (text.contains(u"https"_qs)) {
            QVERIFY(html.contains(u"<a href=\"https://e.example\""_qs));
        }
    }

    // Only listed schemes open. An address without a scheme is refused too, not completed to http.
    void linksOpened_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://e.example/a?b=1"_qs << true;
        QTest::newRow("http") << u"http://e.example"_qs << true;
        QTest::newRow("mailto") << u"mailto:a@e.example"_qs << true;
        QTest::newRow("javascript") << u"javascript:alert(1)"_qs << false;
        QTest::newRow("file") << u"file:///etc/passwd"_qs << false;
        QTest::newRow("no scheme") << u"e.example"_qs << false;
        // The IPv6 bracket is never closed, so this is not a valid URL although it starts with
        // http.
        QTest::newRow("unparsable") << u"http://[::1"_qs << false;
    }
    void linksOpened()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        QCOMPARE(isOpenableAgentLink(link), opened);
    }
};

// No display is needed, but there is still an application object with an event loop for awaitTask.
QTEST_GUILESS_MAIN(TestAgentSessions)
#include "tst_agent_sessions.moc"

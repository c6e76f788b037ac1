// The thread composer: mentions and live styling, keys, attachments (limits, folders, pastes) and the
// send with its failure paths, with the sends and uploads recorded instead of going out.
#include "topic_fixture.h"

#include "features/topics/attachments/topic_attachments.h"
#include "features/topics/composer/topic_mentions.h"
#include "features/topics/content/topic_content.h"
#include "features/topics/page/topic_thread_state.h"
#include "features/topics/send/topic_sender.h"
#include "services/files/folder_archive_service.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace topic_fixture;
using namespace Qt::Literals::StringLiterals;

namespace {

// Records every send; uploads and sends fail for the names and contents listed.
struct Recorder
{
    // One send as it was requested. It is recorded before the answer is decided, so refused sends
    // are in the list too.
    struct Sent
    {
        QString kind; // text, files, file
        QString contentType;
        QString content;
        QJsonObject extra;
        QList<FileMetadata> files;
    };
    QList<Sent> sent;
    // Names of files whose upload ends in an error. Like `refuseSend`, it is read at the moment of
    // the call, so a test can change it between two sends.
    QStringList refuseUpload;
    QStringList refuseSend; // file names or texts
    QStringList uploaded;
    // Runs inside a text or album send, before it is recorded, and lets a test act like a user who
    // types or drops a file meanwhile. Single-file sends do not call it.
    std::function<void()> duringSend;

    // The callbacks hold `this`, so the recorder must outlive whatever uses them. The tests
    // declare it before the thread state, which is therefore destroyed first.
    topics::SendOps ops()
    {
        topics::SendOps o;
        o.upload = [this](QByteArray bytes, QString name, QString mime) -> QCoro::Task<Result<FileMetadata>> {
            uploaded << name;
            if (refuseUpload.contains(name))
                co_return Error::other(u"upload refused"_s);
            // The made-up address ends in the file name, so a successful upload needs no network
            // and stays recognisable.
            co_return FileMetadata(name, bytes.size(), mime, u"https://files.example/"_s + name);
        };
        o.sendText = [this](QString content, QString type, std::optional<QJsonObject> meta) -> QCoro::Task<bool> {
            if (duringSend)
                duringSend();
            // Missing metadata is stored as an empty object, so a reply looked up in `extra`
            // simply reads as an empty string.
            sent.append({u"text"_s, type, content, meta.value_or(QJsonObject()), {}});
            co_return !refuseSend.contains(content);
        };
        o.sendFile = [this](QString type, FileMetadata f, QString caption, QJsonObject extra) -> QCoro::Task<bool> {
            sent.append({u"file"_s, type, caption, extra, {f}});
            co_return !refuseSend.contains(f.fileName());
        };
        o.sendFiles = [this](QString caption, QList<FileMetadata> files, QJsonObject extra) -> QCoro::Task<bool> {
            if (duringSend)
                duringSend();
            sent.append({u"files"_s, u"image"_s, caption, extra, files});
            // An album is refused by the name of its first file, so the list must not be empty.
            co_return !refuseSend.contains(files.first().fileName());
        };
        return o;
    }
};

// Takes a new id each time, so two attachments of one name stay distinct, and puts the name into
// the bytes to tell contents apart.
topics::PendingAttachment att(const QString &name, const QString &mime)
{
    return {topics::nextAttachmentId(), QByteArray("bytes of ") + name.toUtf8(), name, mime, std::nullopt};
}

// Built from a JSON row like a real profile; `value()` demands that the row parses.
Profile member(const QString &id, const QString &name, const QString &email)
{
    return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"email"_s, email}, {u"role"_s, u"member"_s}, {u"status"_s, u"active"_s}}).value();
}

} // namespace

// Some tests call the plain functions of `topics` directly, the others drive a `TopicThreadState`
// whose sends end in a `Recorder`. State and recorder are made anew in each test, so nothing
// carries over but the files in the temporary directory, which is removed with this object.
class TestTopicComposer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString makeFile(const QString &rel, qint64 size)
    {
        const QString path = m_dir.filePath(rel);
        // QFile does not create directories, so "limits/exact.bin" needs "limits" made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.resize(size); // sparse: the size on disk is what counts
        return path;
    }

    // A thread state with a post, the recorder's sends and the answered comment "c".
    std::unique_ptr<TopicThreadState> state(Recorder &rec)
    {
        auto s = std::make_unique<TopicThreadState>();
        // With the recorder's operations in place, whatever the state sends ends in `rec`. `rec`
        // must live longer than the returned state.
        s->setSendOps(rec.ops());
        s->setPost(message(kPost, {}, 1));
        return s;
    }

    // True means that sending has ended, not that it worked: a refused or failed send returns true
    // as well, so the tests look at the recorder, the text and the toasts afterwards. A send
    // refused at once leaves nothing to wait for.
    static bool sendAndWait(TopicThreadState &s)
    {
        s.send();
        return QTest::qWaitFor([&] { return !s.sending(); }, 5000);
    }

private Q_SLOTS:
    // ---- styling and mentions

    void styleRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<StyleRange>>("expected");
        using S = StyleRange;
        // Ranges are start and end offsets in UTF-16 units, the end not included. In "a **b** c"
        // the markers are 2 to 4 and 5 to 7, with the bold "b" at 4 to 5 between them.
        QTest::newRow("bold, markers dimmed") << u"a **b** c"_s << QList<S>{{2, 4, S::Marker}, {4, 5, S::Bold}, {5, 7, S::Marker}};
        QTest::newRow("lone asterisk") << u"2 * 3"_s << QList<S>{};
        QTest::newRow("underline") << u"__u__"_s << QList<S>{{0, 2, S::Marker}, {2, 3, S::Underline}, {3, 5, S::Marker}};
        QTest::newRow("italic") << u"*i*"_s << QList<S>{{0, 1, S::Marker}, {1, 2, S::Italic}, {2, 3, S::Marker}};
        QTest::newRow("strike") << u"~~s~~"_s << QList<S>{{0, 2, S::Marker}, {2, 3, S::Strike}, {3, 5, S::Marker}};
        const QString span = u"<span style=\"font-size: 20px;\">to</span>"_s;
        // The opening tag is 31 units long, "to" takes 31 to 33, and the 7 units of the closing
        // tag end at 40. The size follows as the fourth value.
        QTest::newRow("size span") << span << QList<S>{{0, 31, S::Marker}, {31, 33, S::FontSize, 20}, {33, 40, S::Marker}};
        const QString huge = u"<span style=\"font-size: 1234567890123456789012345px;\">to</span>"_s;
        // The 25 digits replace two, so the tag ends at 54 instead of 31. The number fits no
        // integer and the size falls back to 18, while the span itself still counts.
        QTest::newRow("size that is no number") << huge << QList<S>{{0, 54, S::Marker}, {54, 56, S::FontSize, 18}, {56, 63, S::Marker}};
        const QString small = u"<SPAN style=\"font-size:9px;\">"_s;
        // The first closing tag ends the outer span. The styled part is "to", the 29 units of the
        // inner tag and "b", so 31 + 2 + 29 + 1 = 63; what follows the closing tag at 70 is plain
        // text.
        QTest::newRow("a span opened inside a span is text") << span.left(33) + small + u"b</span>c</span>"_s
                                                           << QList<S>{{0, 31, S::Marker}, {31, 63, S::FontSize, 20}, {63, 70, S::Marker}};
        QTest::newRow("spans never closed") << span.left(31) + u"a"_s + small << QList<S>{};
        // Close to a million characters. A search that ran to the end of the text for each opening
        // tag would take time growing with the square of the length, and this row would show it.
        QTest::newRow("a megabyte of spans never closed") << span.left(31).repeated(32'000) << QList<S>{};
        // The first two stars open, so the third is content: "*a" is bold at 2 to 4.
        QTest::newRow("bold around a star") << u"***a**"_s << QList<S>{{0, 2, S::Marker}, {2, 4, S::Bold}, {4, 6, S::Marker}};
        // An opening and a closing pair with nothing between them style nothing.
        QTest::newRow("four stars") << u"****"_s << QList<S>{};
        // The doubled stars at 3 to 5 are passed over, so the star at 1 pairs with the one at 6
        // and "b**c" becomes italic.
        QTest::newRow("lone stars pair across doubled ones")
            << u"a*b**c*d"_s << QList<S>{{1, 2, S::Marker}, {2, 6, S::Italic}, {6, 7, S::Marker}};
        // The stars at 0 and 2 pair up; the one at 4 has no partner left and stays text.
        QTest::newRow("odd lone star") << u"*a* *b"_s << QList<S>{{0, 1, S::Marker}, {1, 2, S::Italic}, {2, 3, S::Marker}};
        // The emoji is one character but two UTF-16 units, so the bold range is 2 to 4 and must
        // not split it.
        QTest::newRow("bold around a pair of surrogates")
            << u"**😀**"_s << QList<S>{{0, 2, S::Marker}, {2, 4, S::Bold}, {4, 6, S::Marker}};
        // A single surrogate without its partner makes the whole text unstyled, even the "**a**"
        // that is fine by itself.
        QTest::newRow("broken UTF-16 is not styled") << u"**a**"_s + QChar(0xDC00) << QList<S>{};
        // The result is grouped by kind and not sorted by position: the three bold ranges come
        // first, then the underline ones, though the first underline marker at 4 lies inside the
        // bold part. A caller has to cope with ranges that cross.
        QTest::newRow("overlapping kinds") << u"**a __b** c__"_s
                                           << QList<S>{{0, 2, S::Marker}, {2, 7, S::Bold}, {7, 9, S::Marker},
                                                       {4, 6, S::Marker}, {6, 11, S::Underline}, {11, 13, S::Marker}};
    }
    void styleRanges()
    {
        QFETCH(QString, text);
        QTEST(topics::styleRanges(text, {}), "expected");
    }

    // Each styled stretch is drawn on its own: a megabyte of them is the drawing of one, repeated.
    void styledHtmlOfManyStretches()
    {
        // The unit ends in a space, so the markers of neighbouring copies never touch and each
        // copy is drawn the same. At 52 characters a copy, one mebibyte holds 20164 of them.
        const QString unit = u"**b** <span style=\"font-size: 12px;\">x</span> ~~s~~ "_s;
        const int times = 1024 * 1024 / int(unit.size());
        QCOMPARE(topics::styledMarkdownHtml(unit.repeated(times)), topics::styledMarkdownHtml(unit).repeated(times));
        // The user's own angle brackets are escaped and a line break becomes a tag, so typed text
        // cannot turn into markup.
        QCOMPARE(topics::styledMarkdownHtml(u"a **b** <c>\n"_s),
                 u"a <b>b</b> &lt;c&gt;<br>"_s);
        // A read-only formatted comment shows no markers, faded or not.
        QCOMPARE(topics::styledMarkdownHtml(u"<span style=\"font-size: 20px;\">to</span> ~~s~~"_s),
                 u"<span style=\"font-size:20px\">to</span> <s>s</s>"_s);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        // The id "all" stands for everyone. The user's own id "me" must be missing in each row,
        // although the name Tâm would match "ta".
        QTest::newRow("empty: everyone first, never the user") << QString() << QStringList{u"all"_s, u"u2"_s, u"u3"_s};
        // Accents are ignored: "ta" finds both "Tất cả" and "Tấn Phát".
        QTest::newRow("ta: everyone and names with or without accents") << u"ta"_s << QStringList{u"all"_s, u"u2"_s};
        QTest::newRow("all") << u"all"_s << QStringList{u"all"_s};
        // Spaces are ignored as well, so "tatca" finds "Tất cả".
        QTest::newRow("tatca") << u"tatca"_s << QStringList{u"all"_s};
        QTest::newRow("by e-mail") << u"lan.vo"_s << QStringList{u"u3"_s};
        QTest::newRow("nobody") << u"zzz"_s << QStringList{};
    }
    void candidates()
    {
        QFETCH(QString, query);
        const QList<Profile> members = {member(u"me"_s, u"Tâm"_s, u"me@x"_s), member(u"u2"_s, u"Tấn Phát"_s, u"phat@x"_s),
                                        member(u"u3"_s, u"Lan"_s, u"lan.vo@x"_s)};
        QStringList ids;
        // The ids are collected in the order they are offered, so the comparison also fixes that
        // everyone comes first.
        for (const MentionCandidate &c : topics::mentionCandidates(members, query, u"me"_s))
            ids << c.id;
        QTEST(ids, "ids");
    }

    void mentionQueryOpensAndCloses()
    {
        Recorder rec;
        auto s = state(rec);
        // The caret stands after "@ta". The "@" is at 3, and the query is the text from 4 up to
        // the caret at 6.
        s->setValue(u"hi @ta"_s, 6);
        QVERIFY(s->mentionOpen());
        QCOMPARE(s->mentionQuery(), u"ta"_s);
        QCOMPARE(s->mentionStart(), 3);
        // A single space does not end the query, since names have several words.
        s->setValue(u"@a b"_s, 4);
        QVERIFY(s->mentionOpen());
        // Four ways to end a query: two spaces in a row, too many words, a line break and a
        // zero-width space.
        for (const QString &closed : {u"@ab  c"_s, u"@a b c d e f"_s, u"@ab\nc"_s, u"@ab\u200Bc"_s}) {
            s->setValue(closed, int(closed.size()));
            QVERIFY2(!s->mentionOpen(), qPrintable(closed));
        }
    }

    void insertingReplacesOnlyUpToTheCaret()
    {
        Recorder rec;
        auto s = state(rec);
        s->setMembers(QList<Profile>{member(u"u2"_s, u"Tấn Phát"_s, u"phat@x"_s)});
        // The "@" is at 5 and the caret at 9, so the query is "tấn" and "xyz" behind the caret is
        // no part of it.
        s->setValue(u"chào @tấnxyz nhé"_s, 9); // caret after "@tấn"
        QVERIFY(s->mentionOpen());
        // Everyone is not offered here, as "Tất cả" does not match "tấn".
        QCOMPARE(s->candidates().size(), 1);
        QVERIFY(s->handleKey(Qt::Key_Tab, 0, false));
        // Positions 5 to 9 give way to "@Tấn Phát " with its 10 characters, which puts the caret
        // at 15. The mention range ends at 14, before the added space.
        QCOMPARE(s->text(), u"chào @Tấn Phát xyz nhé"_s);
        QCOMPARE(s->caret(), 15);
        QCOMPARE(s->mentionRanges(), (QList<MentionRange>{{5, 14}}));
        QVERIFY(!s->mentionOpen());
    }

    void suggestionKeys()
    {
        Recorder rec;
        auto s = state(rec);
        s->setMembers(QList<Profile>{member(u"u2"_s, u"Phát"_s, u"p@x"_s), member(u"u3"_s, u"Lan"_s, u"l@x"_s)});
        s->setValue(u"@"_s, 1);
        // Everyone at index 0, then the two members.
        QCOMPARE(s->candidates().size(), 3);
        QVERIFY(s->handleKey(Qt::Key_Down, 0, false));
        QVERIFY(s->handleKey(Qt::Key_Down, 0, false));
        QVERIFY(s->handleKey(Qt::Key_Down, 0, false));
        // Three steps down from 0 go 1, 2 and stay at 2: the list stops at its end instead of
        // wrapping round.
        QCOMPARE(s->mentionIndex(), 2);
        QVERIFY(s->handleKey(Qt::Key_Up, 0, false));
        QCOMPARE(s->mentionIndex(), 1);
        QVERIFY(s->handleKey(Qt::Key_Enter, 0, true)); // keypad Enter: taken, nothing happens
        QCOMPARE(s->text(), u"@"_s);
        // Index 1 is Phát. The same key would send the comment if no suggestions were open, and
        // the empty recorder below shows that it did not.
        QVERIFY(s->handleKey(Qt::Key_Return, 0, false));
        QCOMPARE(s->text(), u"@Phát "_s);
        QVERIFY(rec.sent.isEmpty());
        // The caret is behind the second "@" at 6, so a new query opens beside the finished
        // mention.
        s->setValue(u"@Phát @"_s, 7);
        QVERIFY(s->handleKey(Qt::Key_Escape, 0, false));
        QVERIFY(!s->mentionOpen());
        // Closing resets the highlight, so the next list starts from the top.
        QCOMPARE(s->mentionIndex(), 0);
    }

    void rangesFollowEdits_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QList<MentionRange>>("expected");
        // The mention "@Tất cả" covers 4 to 11 of the old text. Text typed within it breaks the
        // name, so the range is dropped.
        QTest::newRow("insert inside drops it") << u"xin @TấtX cả nhé"_s << QList<MentionRange>{};
        // Typed exactly at the start counts as before the mention, so both ends move by one to 5
        // and 12.
        QTest::newRow("insert at its start keeps it") << u"xin X@Tất cả nhé"_s << QList<MentionRange>{{5, 12}};
        // Typed exactly at the end counts as after it, so the range neither grows nor moves.
        QTest::newRow("insert at its end keeps it") << u"xin @Tất cảX nhé"_s << QList<MentionRange>{{4, 11}};
        QTest::newRow("deletion before shifts it") << u"in @Tất cả nhé"_s << QList<MentionRange>{{3, 10}};
    }
    void rangesFollowEdits()
    {
        QFETCH(QString, edited);
        const MentionInsert token = topics::mentionToken({u"all"_s, u"Tất cả"_s, {}});
        QCOMPARE(token.text, u"@Tất cả "_s);
        // The inserted text has 8 characters, but its trailing space does not belong to the
        // mention.
        QCOMPARE(token.rangeLength, 7);
        QTEST(updateMentionRanges(u"xin @Tất cả nhé"_s, edited, {{4, 11}}), "expected");
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<int>("sends");
        QTest::newRow("Enter sends") << int(Qt::Key_Return) << 0 << false << true << 1;
        QTest::newRow("keypad Enter sends") << int(Qt::Key_Enter) << 0 << true << true << 1;
        // Not consumed means that the state leaves the key to the text field, which is how a line
        // break gets in.
        QTest::newRow("Shift+Enter breaks the line") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false << 0;
        QTest::newRow("other keys pass") << int(Qt::Key_A) << 0 << false << false << 0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, keypad);
        Recorder rec;
        auto s = state(rec);
        // No "@" in the text, so no suggestions are open and the keypad Enter sends here, unlike
        // in `suggestionKeys`.
        s->setValue(u"chào"_s, 4);
        QTEST(s->handleKey(key, modifiers, keypad), "consumed");
        // Gives the send time to reach the recorder and, in the rows that expect none, gives a
        // wrong one time to show up.
        QTest::qWait(20);
        QTEST(int(rec.sent.size()), "sends");
    }

    // ---- attachments

    void mimeFromExt_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("mime");
        // The lookup ignores case.
        QTest::newRow("JPG") << u"JPG"_s << u"image/jpeg"_s;
        // Both spellings of the format share one type.
        QTest::newRow("heif") << u"heif"_s << u"image/heic"_s;
        QTest::newRow("m2ts") << u"m2ts"_s << u"video/mp2t"_s;
        QTest::newRow("m4a") << u"m4a"_s << u"audio/m4a"_s;
        QTest::newRow("docx") << u"docx"_s << u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s;
        QTest::newRow("unknown") << u"xyz"_s << u"application/octet-stream"_s;
        // A name without an extension gets the same general type as an unknown one.
        QTest::newRow("none") << QString() << u"application/octet-stream"_s;
    }
    void mimeFromExt()
    {
        QFETCH(QString, ext);
        QTEST(topics::mimeFromExt(ext), "mime");
    }

    void pickedAndDroppedLimits()
    {
        // The limit itself is allowed; one byte more is refused with a message that names the
        // file.
        const QString exact = makeFile(u"limits/exact.bin"_s, topics::kMaxFileBytes);
        const QString over = makeFile(u"limits/over.bin"_s, topics::kMaxFileBytes + 1);
        const QString empty = makeFile(u"limits/empty.txt"_s, 0);
        // A file called just "pdf", with no dot. Picking takes the whole name as the extension and
        // arrives at `application/pdf`; dropping finds no extension and falls back to the general
        // type.
        const QString dotless = makeFile(u"limits/pdf"_s, 10);
        const topics::Intake picked = topics::intakePicked({exact, over, empty, dotless});
        // The exact and the dotless file. The empty one is left out without an error, as the
        // single message below is about the file that is too large.
        QCOMPARE(picked.accepted.size(), 2);
        QCOMPARE(picked.accepted[0].bytes.size(), topics::kMaxFileBytes);
        QCOMPARE(picked.accepted[1].mimeType, u"application/pdf"_s);
        QCOMPARE(picked.errors, QStringList{u"over.bin quá lớn — tối đa 100 MB"_s});
        const topics::Intake dropped = topics::intakeDropped({dotless, m_dir.filePath(u"limits"_s)});
        QCOMPARE(dropped.accepted.size(), 1);
        QCOMPARE(dropped.accepted[0].mimeType, u"application/octet-stream"_s);
        // A dropped folder is neither accepted nor refused at this point but listed apart, to be
        // packed later.
        QCOMPARE(dropped.folders.size(), 1);
    }

    void droppedFolders_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        QTest::newRow("three files") << 3 << true << QString();
        QTest::newRow("empty folder") << 0 << false << u"Thư mục \"docs\" không có tệp nào để gửi"_s;
    }
    void droppedFolders()
    {
        QFETCH(int, files);
        QFETCH(bool, accepted);
        QTemporaryDir root;
        // Archives are written under a directory of their own, apart from the folder being packed.
        QTemporaryDir temp;
        const QString folder = root.filePath(u"docs"_s);
        QDir().mkpath(folder);
        for (int i = 0; i < files; ++i) {
            QFile f(folder + u"/f%1.txt"_s.arg(i));
            f.open(QIODevice::WriteOnly);
            f.write("nội dung");
        }
        // Declared before the state, which is given a plain pointer to it, so the service is
        // destroyed after the state.
        FolderArchiveService archives({temp.path()});
        Recorder rec;
        auto s = state(rec);
        s->setArchiveService(&archives);
        QStringList errors;
        connect(s.get(), &TopicThreadState::toastRequested, s.get(), [&](const QString &t, bool error) {
            if (error)
                errors << t;
        });
        s->addDroppedFiles({QUrl::fromLocalFile(folder)});
        // Packing runs on after the drop returns. The wait ends with either outcome, an attachment
        // or an error toast, so the failing row does not sit out the 10 s.
        QVERIFY(QTest::qWaitFor([&] { return !s->pendingList().isEmpty() || !errors.isEmpty(); }, 10000));
        QCOMPARE(s->pendingList().size(), accepted ? 1 : 0);
        if (accepted) {
            const topics::PendingAttachment &a = s->pendingList().first();
            QCOMPARE(a.name, u"docs.zip"_s);
            QCOMPARE(a.mimeType, u"application/zip"_s);
            // The accepted row has three files; -1 would mean that the count was not set.
            QCOMPARE(a.folderFileCount.value_or(-1), 3);
            // The two letters that begin a zip file, so the bytes are a real archive and not just
            // named like one.
            QVERIFY(a.bytes.startsWith("PK"));
        } else {
            QTEST(errors.value(0), "error");
        }
        // The temporary archive is gone either way.
        QVERIFY(QDir(archives.jobsRoot()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void twoPastesOfOneImageAddTwo()
    {
        Recorder rec;
        auto s = state(rec);
        const QVariantList one{QVariant::fromValue(PastedImage{"png bytes", u"png"_s, u"image/png"_s})};
        s->addPastedImages(one);
        s->addPastedImages(one);
        // Equal pastes are not merged: both stay, even under the same name.
        QCOMPARE(s->pendingList().size(), 2);
        QCOMPARE(s->pendingList()[1].name, u"image.png"_s);
    }

    // ---- sending

    void sendMatrix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("answering");
        QTest::addColumn<QStringList>("expected"); // kind:type:content:reply
        // Without attachments, formatted text is converted and its type becomes html; plain text
        // goes as text.
        QTest::newRow("markdown alone is html")
            << u"**a**"_s << QStringList{} << false << QStringList{u"text:html:<b>a</b>:"_s};
        QTest::newRow("markdown with an image is sent unconverted")
            << u"**a**"_s << QStringList{u"a.png"_s} << false << QStringList{u"files:image:**a**:"_s};
        // Beside nothing but images, the text travels as the caption of the album, in one message.
        QTest::newRow("text and two images: one album with the caption")
            << u"xem"_s << QStringList{u"a.png"_s, u"b.jpg"_s} << false << QStringList{u"files:image:xem:"_s};
        // Images are gathered into one album and other files go singly after it. The reply goes on
        // the first message alone, so the pdf has none.
        QTest::newRow("two images and a pdf answering, no text")
            << QString() << QStringList{u"a.png"_s, u"b.jpg"_s, u"c.pdf"_s} << true
            << QStringList{u"files:image::c"_s, u"file:file::"_s};
        // With images and another kind of file together, the text goes ahead as a message of its
        // own and takes the reply, leaving the album without caption or reply.
        QTest::newRow("text, image and video answering")
            << u"chào"_s << QStringList{u"a.png"_s, u"v.mp4"_s} << true
            << QStringList{u"text:text:chào:c"_s, u"files:image::"_s, u"file:video::"_s};
        // With no image among them, the text becomes the caption of the first file and the second
        // goes without.
        QTest::newRow("files only with text: the first carries it")
            << u"tài liệu"_s << QStringList{u"c.pdf"_s, u"s.mp3"_s} << false
            << QStringList{u"file:file:tài liệu:"_s, u"file:audio::"_s};
    }
    void sendMatrix()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, files);
        QFETCH(bool, answering);
        Recorder rec;
        auto s = state(rec);
        QList<topics::PendingAttachment> list;
        for (const QString &f : files)
            list.append(att(f, topics::mimeFromExt(f.section(u'.', -1))));
        // Both branches must give the same task type, so the plain bool of the text send is
        // wrapped into an outcome. QCoro starts a task at once, so the captures are read before
        // the first suspension; the lambda object is gone after this statement, and code behind
        // the `co_await` must not use them.
        QCoro::Task<topics::SendOutcome> task = list.isEmpty()
            ? [&]() -> QCoro::Task<topics::SendOutcome> {
                  QCoro::Task<bool> t = topics::sendTextOnly(rec.ops(), text, answering ? std::optional(u"c"_s) : std::nullopt);
                  const bool ok = co_await std::move(t);
                  co_return topics::SendOutcome{ok, ok, {}};
              }()
            : topics::sendWithAttachments(rec.ops(), text, answering ? std::optional(u"c"_s) : std::nullopt, list);
        const topics::SendOutcome out = QCoro::waitFor(std::move(task));
        QVERIFY(out.ok);
        QStringList got;
        // One line for each recorded message in the order sent, with an empty last part where
        // there is no reply.
        for (const Recorder::Sent &m : rec.sent)
            got << u"%1:%2:%3:%4"_s.arg(m.kind, m.contentType, m.content, m.extra.value(u"reply_comment"_s).toString());
        QTEST(got, "expected");
        // The album's first record carries the caption when the text travels with it.
        for (const Recorder::Sent &m : rec.sent) {
            // The caption is in two places, the message content and the record of the first file,
            // and the two must agree.
            if (m.kind == u"files"_s && !m.content.isEmpty())
                QCOMPARE(m.files.first().caption().value_or(QString()), m.content);
        }
    }

    // A comment over what one message may hold is refused as typed: nothing is sent or cleared.
    void aCommentOverOneMebibyteIsRefusedAndKept()
    {
        Recorder rec;
        auto s = state(rec);
        QStringList toasts;
        connect(s.get(), &TopicThreadState::toastRequested, s.get(), [&](const QString &t, bool) { toasts << t; });
        // The limit counts UTF-8 bytes, not characters: "ă" takes two, so 524288 of them fill
        // 1048576 bytes and the final "a" is one too many. Counted in characters, the text would
        // be far below the limit.
        const QString text = u"ă"_s.repeated(512 * 1024) + u"a"_s;
        s->setValue(text, 3);
        // The refusal leaves nothing in progress, so this returns at once and the checks below see
        // the final state.
        QVERIFY(sendAndWait(*s));
        QCOMPARE(toasts, QStringList{u"Bình luận quá dài (tối đa 1 MB), chưa gửi. Hãy chia thành nhiều bình luận."_s});
        QVERIFY(rec.sent.isEmpty());
        QCOMPARE(s->text(), text);
        // Cuts off the "a", so this also shows that the limit is inclusive.
        s->setValue(text.left(512 * 1024), 3); // exactly 1 MiB goes
        QVERIFY(sendAndWait(*s));
        QCOMPARE(rec.sent.size(), 1);
    }

    void partFailureKeepsOnlyWhatDidNotGo()
    {
        Recorder rec;
        rec.refuseSend = {u"b.pdf"_s};
        auto s = state(rec);
        QStringList toasts;
        connect(s.get(), &TopicThreadState::toastRequested, s.get(), [&](const QString &t, bool) { toasts << t; });
        // The two images go as an album and a.pdf by itself; b.pdf is the one refused. The
        // comment's text is sent too, so the composer stays empty despite the failure.
        s->addPending({att(u"1.png"_s, u"image/png"_s), att(u"2.png"_s, u"image/png"_s), att(u"a.pdf"_s, u"application/pdf"_s),
                       att(u"b.pdf"_s, u"application/pdf"_s)});
        s->setValue(u"nội dung"_s, 8);
        QVERIFY(sendAndWait(*s));
        QCOMPARE(s->pendingList().size(), 1);
        QCOMPARE(s->pendingList().first().name, u"b.pdf"_s);
        QVERIFY(s->text().isEmpty());
        // One toast for the whole send, although most of it went through.
        QCOMPARE(toasts, QStringList{u"Gửi bình luận thất bại"_s});
        // Sending again repeats only the refused file.
        rec.sent.clear();
        // Both lists are cleared: the record, so that it counts the second send alone, and the
        // refusals, so that b.pdf can pass.
        rec.refuseSend.clear();
        QVERIFY(sendAndWait(*s));
        QCOMPARE(rec.sent.size(), 1);
        QCOMPARE(rec.sent.first().files.first().fileName(), u"b.pdf"_s);
    }

    void uploadFailureSendsNothing()
    {
        Recorder rec;
        // The image uploads without trouble, but sending waits for all uploads, so one failure
        // holds back the image and the text too.
        rec.refuseUpload = {u"b.pdf"_s};
        auto s = state(rec);
        s->addPending({att(u"1.png"_s, u"image/png"_s), att(u"b.pdf"_s, u"application/pdf"_s)});
        s->setValue(u"x"_s, 1);
        QVERIFY(sendAndWait(*s));
        QVERIFY(rec.sent.isEmpty());
        // Both attachments stay, including the one that was uploaded, and a second attempt starts
        // from the full list.
        QCOMPARE(s->pendingList().size(), 2);
        QCOMPARE(s->text(), u"x"_s);
    }

    void fileDroppedDuringASendSurvivesIt()
    {
        Recorder rec;
        auto s = state(rec);
        // Adds a file while the album with early.png is being sent. Clearing the whole list after
        // the send would lose it; only what the send took may be removed.
        rec.duringSend = [&] { s->addPending({att(u"late.png"_s, u"image/png"_s)}); };
        s->addPending({att(u"early.png"_s, u"image/png"_s)});
        QVERIFY(sendAndWait(*s));
        QCOMPARE(s->pendingList().size(), 1);
        QCOMPARE(s->pendingList().first().name, u"late.png"_s);
    }

    // A failed text is put back unless something was typed in the meantime, which must not be
    // overwritten.
    void failedTextComesBackOnlyIntoAnEmptyComposer_data()
    {
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::addColumn<QString>("after");
        QTest::newRow("nothing typed") << QString() << u"xin chào"_s;
        QTest::newRow("typed since") << u"khác"_s << u"khác"_s;
    }
    void failedTextComesBackOnlyIntoAnEmptyComposer()
    {
        QFETCH(QString, typedMeanwhile);
        Recorder rec;
        // The refusal is matched against the text as sent, which is trimmed: "  xin chào " goes
        // out as "xin chào", and that form is also what returns to the composer.
        rec.refuseSend = {u"xin chào"_s};
        auto s = state(rec);
        // Runs in the middle of the send. The composer must be empty by now, and a value set here
        // plays the user typing on.
        rec.duringSend = [&] {
            QCOMPARE(s->text(), QString()); // emptied at once
            if (!typedMeanwhile.isEmpty())
                s->setValue(typedMeanwhile, int(typedMeanwhile.size()));
        };
        s->setValue(u"  xin chào "_s, 10);
        QVERIFY(sendAndWait(*s));
        QTEST(s->text(), "after");
    }

};

// A main without a GUI application is enough, since the thread state and the functions are tested
// with no window or QML.
QTEST_GUILESS_MAIN(TestTopicComposer)
#include "tst_topic_composer.moc"

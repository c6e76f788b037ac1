// The comment thread of a task on the "/tasks" page offscreen against the local backend: the thread and
// its actions as a person sees them, a comment written with a mention and sent with Enter, a reply and
// its quote's jump, "Dán ảnh" in the field's menu, and the task kept read while comments arrive. The grabs are kept as test artefacts.
#include "brand_fonts.h"
#include "features/tasks/comments/task_comments_notifier.h"
#include "features/tasks/comments/views/comment_views.h"
#include "features/tasks/models/task_list_model.h"
#include "paste_menu.h"
#include "providers/theme_settings.h"
#include "quick_find.h"
#include "state/provider_scope.h"
#include "task_actions_fixture.h"
#include "task_page_window.h"
#include "test_env.h"
#include "utils/clock.h"
#include "views/provider_watch.h"
#include "warning_log.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QClipboard>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextDocument>

// Drives the comment thread with key and mouse events sent to a window, then checks the result in
// the items on screen, in the thread's provider and in the backend's rows. The page cases start
// with openTask, which signs a user in, builds a fresh page and brings up the task; lookups by
// object name then find the bubbles and buttons to act on. The cases for the thread window and the
// text layout need no page and feed their objects directly. Backend data are reset before each
// case, and the page has to go before the fixture is torn down.
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_TasksPlugin)

namespace tst_task_comments_view {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Scrolls the page's details so that the item is on screen.
void reveal(QQuickWindow &w, QQuickItem *item)
{
    auto *list = qobject_cast<QQuickItem *>(findItem(w.contentItem(), u"detailList"_s));
    // On a page without a detailList, or for a null item, nothing is scrolled, so callers can
    // reveal before they check the item.
    if (!item || !list)
        return;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    // Measured inside the list's content, so the value does not depend on how far the list is
    // scrolled at the moment.
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    // Content shorter than the list would give a negative limit; 0 keeps the bounds of the clamp
    // below in order.
    const qreal most = std::max<qreal>(0, list->property("contentHeight").toReal() - list->height());
    // Puts the item a third of the way down the list. With a list 900 high and an item at y 1000,
    // contentY becomes 700; if the content is only 1500 high, it stops at 600.
    list->setProperty("contentY", std::clamp<qreal>(y - list->height() / 3, 0, most));
    // Lets the event loop act on the new position before a caller maps the item to window
    // coordinates.
    QTest::qWait(50);
}

// The mouse event goes to a point in the window, not to the item, so the item is scrolled into
// view first and its centre is mapped afterwards. Mapping before the scroll would hit whatever has
// moved to that point.
void click(QQuickWindow &w, QQuickItem *item)
{
    reveal(w, item);
    // A failed check leaves this helper only; the calling case runs on, already marked as failed.
    QVERIFY(item);
    QTest::mouseClick(&w, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

// Types the text into the window's focused item, one character at a time.
void typeText(QQuickWindow &w, const QString &text)
{
    // An ASCII character gets its upper-case code as the key, which is how Qt numbers those keys:
    // 'b' becomes Key_B, '@' becomes Key_At. Others, such as 'à', go as Key_unknown and carry only
    // their text, which is what a text field inserts. Enter and Tab are not typed this way; the
    // cases send them with keyClick.
    for (const QChar ch : text) {
        const Qt::Key key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, &w, key, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, &w, key, QString(ch), Qt::NoModifier);
    }
}

// The id of a seeded comment: n is written as two decimal digits, so 4 ends in 04 and the last
// group keeps its twelve digits for 0 to 99.
QString commentId(int n)
{
    return u"d4000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

class TestTaskCommentsView : public QObject
{
    Q_OBJECT

    TaskActionsFixture m;
    // Declared after the fixture, so it is destroyed before it. Null until openTask or openPage
    // has run; container, comment and grab dereference it without a check.
    std::unique_ptr<PageWindow> m_page;

    ProviderContainer &container() { return m_page->scope.container(); }

    // A width below 900 goes to openPage, which ignores the title and shows task 2, so a narrow
    // case has to pass that task's title to stay truthful. Wider windows load the list and click
    // the tile with the title. False means a step failed or ran out of time.
    bool openTask(const QString &user, QSize size, const QString &title)
    {
        if (size.width() < 900)
            return openPage(user, size);
        if (!m.fx.start(m.backend.baseUrl(), m.backend.anonKey(), user))
            return false;
        // No substituted clock may be left when the page is built: the waits of the page cases
        // pass in real time, and nothing in them would move a fake clock on.
        setClock(nullptr);
        m_page = std::make_unique<PageWindow>();
        if (!m_page->show(QUrl(u"qrc:/Kestrovane/Tasks/list/TasksPage.qml"_s), size))
            return false;
        if (!QTest::qWaitFor([&] { return withText(m_page->window, u"taskTile"_s, title) != nullptr; }, 15000))
            return false;
        click(m_page->window, withText(m_page->window, u"taskTile"_s, title));
        // The title is enough for the task to count as open. Its comments load on their own, so
        // the cases wait for a bubble separately.
        return QTest::qWaitFor([&] { return one(m_page->window, u"taskTitle"_s) != nullptr; }, 10000);
    }

    // The task's own page, as a narrow window opens it ("/tasks/<id>").
    bool openPage(const QString &user, QSize size)
    {
        if (!m.fx.start(m.backend.baseUrl(), m.backend.anonKey(), user))
            return false;
        setClock(nullptr);
        m_page = std::make_unique<PageWindow>();
        // The id in routeArgs alone chooses the task here; there is no tile to click. The wait
        // covers the whole first load of the page, hence 15 s.
        if (!m_page->show(QUrl(u"qrc:/Kestrovane/Tasks/detail/TaskDetailPage.qml"_s), size, {{u"routeArgs"_s, QVariantMap{{u"taskId"_s, taskId(2)}}}}))
            return false;
        return QTest::qWaitFor([&] { return one(m_page->window, u"taskTitle"_s) != nullptr; }, 15000);
    }

    // Saves a picture for people to look at and compares it with nothing; only an empty image
    // fails. The 300 ms let running transitions come to rest first.
    void grab(const QString &file)
    {
        QTest::qWait(300);
        const QImage image = m_page->window.grabWindow();
        QVERIFY(!image.isNull());
        saveArtifact(image, file);
    }

    // Finds the bubble anew at each call and gives null while there is none, so a case can poll
    // for its coming as well as its going. Comments written during a case have ids of their own
    // and are looked up through the thread's items instead.
    QQuickItem *comment(int n) { return one(m_page->window, u"comment_"_s + commentId(n)); }
    QQuickItem *in(QQuickItem *item, const QString &name) { return item ? findItem(item, name) : nullptr; }

    // Signs in again and asks the backend itself, so a count the page merely holds in memory
    // cannot pass for the stored one. A task that is not in the answer counts as 0 unread.
    int unreadAsServerSees(const QString &user, const QString &task)
    {
        const QString token = m.backend.signIn(user, seed::kPassword);
        QJsonValue answer;
        m.backend.call("POST", u"/rest/v1/rpc/get_task_comment_meta"_s, token, QJsonObject{}, &answer);
        for (const QJsonValue &v : answer.toArray())
            if (v.toObject().value(u"task_id"_s).toString() == task)
                return v.toObject().value(u"unread_count"_s).toInt();
        return 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        // Qt Quick Controls takes its style when the first control is loaded, so it has to be set
        // before any page is shown.
        QQuickStyle::setStyle(u"Basic"_s);
        loadBrandFonts();
        QVERIFY(m.backend.start());
        // Both controllers are single instances for the whole process, so attaching them once
        // serves all the cases.
        ToastController::instance()->attachHost();
        DialogController::instance()->attachHost();
    }
    void init()
    {
        test::failOnQmlFaults();
        // The cases write, like and edit comments. Each has to find task 2 with its four seeded
        // comments again, as the row counts 5, 6 and 11 below build on them.
        QVERIFY(m.backend.resetData());
    }
    void cleanup()
    {
        // The window and its providers go first, while the fixture they were started on still
        // stands. This runs after a failed case too.
        m_page.reset();
        m.fx.tearDown();
    }

    // The window over the thread: ten newest, ten more per "Xem thêm", a jump shows exactly enough.
    void theWindowShowsTheNewestAndGrowsToAJump_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("hidden"); // at first, then after each "Xem thêm"
        // Ten rows just fill the window and hide nothing; eleven is the first total that does.
        QTest::newRow("10") << 10 << QList<int>{0};
        QTest::newRow("11") << 11 << QList<int>{1, 0};
        // 25 rows: 10 shown and 15 hidden, then 20 and 5, then all 25, the last step adding just
        // the 5 that are left.
        QTest::newRow("25") << 25 << QList<int>{15, 5, 0};
    }
    void theWindowShowsTheNewestAndGrowsToAJump()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, hidden);
        ProviderContainer container;
        auto thread = container.read(taskCommentsProvider(u"t"_s));
        QList<TaskComment> rows;
        for (int i = 0; i < total; ++i)
            rows << TaskComment::fromJson(QJsonObject{{u"id"_s, QString::number(i)}, {u"task_id"_s, u"t"_s}, {u"user_id"_s, u"u"_s}}).value();
        // Hands the rows to the thread directly, so no user, backend or page is needed.
        thread->deliver(rows);
        CommentThreadWindow window;
        window.setThread(thread.get());
        for (int i = 0; i < hidden.size(); ++i) {
            QCOMPARE(window.hiddenCount(), hidden.at(i));
            QCOMPARE(window.rowCount(), total - hidden.at(i));
            // Also called after the last expected count, so asking for more with nothing hidden is
            // run through as well.
            window.showMore();
        }
    }
    void aJumpShowsItsTargetAndLightsItForAMoment()
    {
        FakeClock fake;
        // Set before the window exists, so that the end of the highlight is timed on this clock
        // and can be stepped to the millisecond.
        setClock(&fake);
        ProviderContainer container;
        auto thread = container.read(taskCommentsProvider(u"t"_s));
        QList<TaskComment> rows;
        // The id of each row equals its index, which makes the counts below easy to follow.
        for (int i = 0; i < 40; ++i)
            rows << TaskComment::fromJson(QJsonObject{{u"id"_s, QString::number(i)}, {u"task_id"_s, u"t"_s}, {u"user_id"_s, u"u"_s}}).value();
        thread->deliver(rows);
        {
            CommentThreadWindow window;
            window.setThread(thread.get());
            // An id the thread does not hold gives -1.
            QCOMPARE(window.jumpTo(u"nope"_s), -1);
            // The result is the row inside the window, not in the thread: the window grows just
            // far enough for the target to be its top row. Of 40 rows, 0 to 2 stay hidden and 37
            // are shown.
            QCOMPARE(window.jumpTo(u"3"_s), 0);
            QCOMPARE(window.visibleCount(), 37);
            QCOMPARE(window.highlightedId(), u"3"_s);
            // The highlight lasts 1600 ms: still there at 1599, gone one millisecond later.
            fake.advance(1599);
            QCOMPARE(window.highlightedId(), u"3"_s);
            fake.advance(1);
            QCOMPARE(window.highlightedId(), QString());
            // A comment arriving live is shown at once; the oldest shown one moves out.
            window.jumpTo(u"3"_s);
            // The window keeps its size of 37 rather than its first row: 41 rows less 37 leaves 4
            // hidden, so row 3, the jump's own target, is the one that moves out.
            thread->deliver(rows + QList<TaskComment>{TaskComment::fromJson(QJsonObject{{u"id"_s, u"40"_s}, {u"task_id"_s, u"t"_s}, {u"user_id"_s, u"u"_s}}).value()});
            QCOMPARE(window.rowCount(), 37);
            QCOMPARE(window.hiddenCount(), 4);
        }
        fake.advance(2000); // the window's clear after it is gone does nothing
        // The fake clock is a local of this case, so it has to be unset before it goes out of
        // scope.
        setClock(nullptr);
    }

    // The text as the bubble lays it out keeps the writer's spaces, indentation and lines.
    void commentTextKeepsItsSpacing_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a run of spaces") << u"a    b"_s << u"a    b"_s;
        QTest::newRow("indentation and lines") << u"x\n    y\n\tz"_s << u"x\n    y\n\tz"_s;
        QTest::newRow("around a link and a mention") << u"xem  https://a.test/x  @Bình\u200B  nhé"_s
                                                     << u"xem  https://a.test/x  @Bình\u200B  nhé"_s;
    }
    void commentTextKeepsItsSpacing()
    {
        QFETCH(QString, content);
        QFETCH(QString, shown);
        CommentTexts texts;
        QTextDocument doc;
        // Laid out by a real document because HTML folds runs of white space; looking at the
        // markup alone would not show what a reader gets.
        doc.setHtml(texts.contentHtml(content, Qt::blue, Qt::green));
        // toPlainText turns non-breaking spaces into plain ones, so the comparison is about how
        // many spaces there are and not about their kind.
        QString plain = doc.toPlainText();
        // A break inside a paragraph can stand as U+2028 in a Qt document; it is brought to the
        // '\n' the writer typed.
        plain.replace(QChar::LineSeparator, u'\n');
        QCOMPARE(plain, shown);
    }

    void theThreadShowsItsCommentsAndActions()
    {
        QVERIFY(openTask(u"an.nguyen"_s, QSize(1280, 900), u"Báo cáo quý I"_s));
        QQuickWindow &w = m_page->window;
        QTRY_VERIFY_WITH_TIMEOUT(comment(5) != nullptr, 10000);
        QVERIFY(textOf(one(w, u"commentsCard"_s)).contains(u"Bình luận"_s));
        QVERIFY(textOf(comment(4)).contains(u"Mình xem chiều nay."_s));
        // An's own comment has "Sửa" and "Xoá"; Bình's has only "Trả lời" beside the like.
        QVERIFY(isShown(in(comment(4), u"commentEdit"_s)));
        QVERIFY(isShown(in(comment(4), u"commentDelete"_s)));
        QVERIFY(!isShown(in(comment(2), u"commentEdit"_s)));
        QVERIFY(isShown(in(comment(2), u"commentReply"_s)));
        QCOMPARE(in(comment(2), u"commentLikeGlyph"_s)->property("text").toString(), u"🤍"_s);
        // A like turns the heart red with its count.
        click(w, in(comment(2), u"commentLike"_s));
        // The bubble is looked up again on each try, since the like may rebuild it. The count on
        // the next line is not waited for: it has to change together with the heart.
        QTRY_COMPARE(in(comment(2), u"commentLikeGlyph"_s)->property("text").toString(), u"❤️"_s);
        QCOMPARE(in(comment(2), u"commentLikeCount"_s)->property("text").toString(), u"1"_s);
        // Four comments fit the window of ten, so nothing is offered to show more.
        QVERIFY(!isShown(one(w, u"commentsMore"_s)));
        grab(u"task_comments_wide_light.png"_s);
        container().read(themeModeProvider)->setMode(u"dark"_s);
        grab(u"task_comments_wide_dark.png"_s);
        // Put back, so that dark mode does not outlast the one picture taken with it.
        container().read(themeModeProvider)->setMode(u"light"_s);
    }

    void aCommentWithAMentionIsSentWithEnterAndAnswered()
    {
        QVERIFY(openTask(u"an.nguyen"_s, QSize(1280, 900), u"Báo cáo quý I"_s));
        QQuickWindow &w = m_page->window;
        QTRY_VERIFY_WITH_TIMEOUT(comment(5) != nullptr, 10000);
        QQuickItem *field = one(w, u"commentField"_s);
        QVERIFY(field);
        field->forceActiveFocus();
        typeText(w, u"Xin chào @"_s);
        QTRY_VERIFY(isShown(one(w, u"mentionSuggestions"_s)));
        // Typing on narrows the suggestions to a single entry, so Tab has just one to take.
        typeText(w, u"binh"_s);
        QTRY_COMPARE(one(w, u"mentionSuggestions"_s)->property("count").toInt(), 1);
        QTest::keyClick(&w, Qt::Key_Tab);
        // The zero-width space ends the inserted name. It may not follow the @ directly, as that
        // would be a mention with no name in between.
        QTRY_VERIFY(field->property("text").toString().contains(u"@"_s + QChar(0x200B)) == false);
        QVERIFY(field->property("text").toString().contains(QChar(0x200B)));
        typeText(w, u"xem giúp"_s);
        QTest::keyClick(&w, Qt::Key_Return);
        // It arrives through the thread's insert and the field empties.
        auto thread = container().read(taskCommentsProvider(taskId(2)));
        QTRY_COMPARE_WITH_TIMEOUT(thread->rowCount(), 5, 10000);
        const QString sent = thread->items().last().content();
        // "xem giúp" was typed without a leading space, so the space after the zero-width mark is
        // the one the completion put in.
        QVERIFY2(sent.startsWith(u"Xin chào @"_s) && sent.endsWith(QChar(0x200B) + u" xem giúp"_s), qPrintable(sent));
        QTRY_COMPARE(field->property("text").toString(), QString());
        const QString newId = thread->items().last().id();
        QTRY_VERIFY(one(w, u"comment_"_s + newId));
        // The property holds the bubble's markup, so the mention's tag can be looked for in it.
        QVERIFY(in(one(w, u"comment_"_s + newId), u"commentText"_s)->property("text").toString().contains(u"<b"_s));

        // Answer comment 2: the banner, then the quote above the answer.
        click(w, in(comment(2), u"commentReply"_s));
        QTRY_VERIFY(isShown(one(w, u"replyBanner"_s)));
        QVERIFY(textOf(one(w, u"replyBanner"_s)).contains(u"Trả lời "_s));
        // Focus is not set here: the text reaches the field only if choosing to reply has left or
        // put the focus there.
        typeText(w, u"Đồng ý"_s);
        QTest::keyClick(&w, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(thread->rowCount(), 6, 10000);
        QTRY_VERIFY(!isShown(one(w, u"replyBanner"_s)));
        const QString answerId = thread->items().last().id();
        QTRY_VERIFY(one(w, u"comment_"_s + answerId));
        QQuickItem *quote = in(one(w, u"comment_"_s + answerId), u"commentQuote"_s);
        QVERIFY(isShown(quote));
        QVERIFY(textOf(quote).contains(u"Đã gửi bản nháp đầu tiên."_s));
        click(w, quote);
        // A lit bubble is told by its colour no longer being white. It stays lit for 1.6 s, which
        // leaves room for the 300 ms wait in grab.
        QTRY_VERIFY(in(comment(2), u"commentBubble"_s)->property("color").value<QColor>() != QColor(Qt::white));
        grab(u"task_comments_reply_light.png"_s);
    }

    // "đã chỉnh sửa" opens the history; an author's avatar opens their card.
    void historyAndAuthorCardOpenFromTheBubble()
    {
        QVERIFY(openTask(u"an.nguyen"_s, QSize(1280, 900), u"Báo cáo quý I"_s));
        QQuickWindow &w = m_page->window;
        QTRY_VERIFY_WITH_TIMEOUT(comment(4) != nullptr, 10000);
        auto thread = container().read(taskCommentsProvider(taskId(2)));
        // The edit goes through the provider and not the bubble, as only its trace matters here:
        // the label, and the earlier text kept in the history.
        QVERIFY(awaitTask(thread->editComment(commentId(4), u"Chiều mai"_s)).value().ok());
        QTRY_VERIFY(isShown(in(comment(4), u"commentEdited"_s)));
        click(w, in(comment(4), u"commentEdited"_s));
        QTRY_VERIFY(one(w, u"historyEntries"_s) != nullptr);
        QTRY_VERIFY(textOf(one(w, u"historyEntries"_s)).contains(u"Mình xem chiều nay."_s));
        grab(u"task_comment_history_light.png"_s);
        QTest::keyClick(&w, Qt::Key_Escape);
        QTRY_VERIFY(!isShown(one(w, u"historyEntries"_s)));

        // Bình's avatar: the card with the shared groups and "Nhắn tin".
        click(w, in(comment(2), u"commentAvatar"_s));
        QTRY_VERIFY(isShown(one(w, u"messageButton"_s)));
        QVERIFY(textOf(one(w, u"userDialogName"_s)).contains(u"Trần Thị Bình"_s));
        QTRY_VERIFY(textOf(one(w, u"sharedGroupsTitle"_s)).startsWith(u"Nhóm chung ("_s));
        grab(u"task_comment_author_light.png"_s);
        // New comments push Bình's out of the newest ten: the card it opened stays and works.
        const QString binh = m.backend.signIn(u"binh.tran"_s, seed::kPassword);
        // Four seeded comments and seven new ones make 11, one more than the window of ten shows.
        // Just the oldest is hidden, and that is comment 2; with six the bubble would stay and the
        // case would prove nothing.
        for (int i = 0; i < 7; ++i)
            QVERIFY(m.backend.call("POST", u"/rest/v1/task_comments"_s, binh,
                                   QJsonObject{{u"task_id"_s, taskId(2)}, {u"user_id"_s, seed::kBinhId}, {u"content"_s, u"Mới %1"_s.arg(i)}})
                    < 300);
        QTRY_COMPARE_WITH_TIMEOUT(thread->rowCount(), 11, 10000);
        QTRY_VERIFY(comment(2) == nullptr);
        QVERIFY(isShown(one(w, u"messageButton"_s)));
        click(w, one(w, u"userDialogClose"_s));
        QTRY_VERIFY(!isShown(one(w, u"messageButton"_s)));
    }

    // The comment field's right-click menu starts with "Dán ảnh": with no picture on the clipboard the
    // user is told so; a copied picture joins the comment as a pending attachment.
    void pasteImageFromTheCommentFieldMenu()
    {
        QVERIFY(openTask(u"an.nguyen"_s, QSize(1280, 900), u"Báo cáo quý I"_s));
        QQuickWindow &w = m_page->window;
        QQuickItem *field = one(w, u"commentField"_s);
        QVERIFY(field);
        // Scrolled by hand, since the menu is not opened through click.
        reveal(w, field);
        auto *composer = qobject_cast<CommentComposerState *>(one(w, u"commentBox"_s)->property("composer").value<QObject *>());
        QVERIFY(composer);

        // Text and not an empty clipboard: the entry has to stay enabled, and the text must not be
        // taken for a picture.
        QGuiApplication::clipboard()->setText(u"chỉ có chữ"_s);
        QQuickItem *entry = openPasteImageEntry(&w, field);
        QVERIFY(entry);
        QCOMPARE(entry->property("text").toString(), u"Dán ảnh"_s);
        QVERIFY(entry->isEnabled());
        grab(u"task_comment_paste_menu.png"_s);
        // Sent without the click helper, which would scroll the list under the open menu.
        QTest::mouseClick(&w, Qt::LeftButton, {}, entry->mapToScene(entry->boundingRect().center()).toPoint());
        QTRY_COMPARE(ToastController::instance()->message(), u"Clipboard không có ảnh để dán"_s);
        QCOMPARE(composer->pendingFiles().size(), 0);
        // The first menu has to be gone before the second is opened, or the old entry could be
        // found again.
        QTRY_VERIFY(!isShown(entry));

        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QGuiApplication::clipboard()->setImage(picture);
        entry = openPasteImageEntry(&w, field);
        QVERIFY(entry);
        QTest::mouseClick(&w, Qt::LeftButton, {}, entry->mapToScene(entry->boundingRect().center()).toPoint());
        QTRY_COMPARE(composer->pendingFiles().size(), 1);
        QTRY_VERIFY(isShown(one(w, u"pendingFiles"_s)));
        // The picture went to the attachments and left nothing in the text.
        QCOMPARE(field->property("text").toString(), QString());
    }

    // A delete the backend refuses puts the comment back and says so.
    void aFailedDeleteIsToldAndTheCommentComesBack()
    {
        QVERIFY(openTask(u"an.nguyen"_s, QSize(1280, 900), u"Báo cáo quý I"_s));
        QQuickWindow &w = m_page->window;
        QTRY_VERIFY_WITH_TIMEOUT(comment(4) != nullptr, 10000);
        auto answer = connect(DialogController::instance(), &DialogController::confirmRequested, this, [](int id, const QVariantMap &) {
            // Queued, so the answer comes after the signal has returned to the code that asked,
            // not from inside its own request.
            QMetaObject::invokeMethod(DialogController::instance(), [id] { DialogController::instance()->answerConfirm(id, true); },
                                      Qt::QueuedConnection);
        });
        // The dialog controller outlives the case. Without the guard, which also covers an early
        // return from a failed check, later confirmations would be answered with yes as well.
        auto gone = qScopeGuard([answer] { QObject::disconnect(answer); });
        // The request fails on the client's side with a network error, which is why the row is
        // still stored when the case looks for it below.
        m.fx.http->failKeys.insert(u"DELETE /rest/v1/task_comments"_s);
        ToastController *toasts = ToastController::instance();
        QSignalSpy shown(toasts, &ToastController::toastChanged);
        click(w, in(comment(4), u"commentDelete"_s));
        // Only the start of the message is fixed; the text of the error follows it.
        QTRY_VERIFY_WITH_TIMEOUT(toasts->message().startsWith(u"Xoá bình luận thất bại: "_s), 10000);
        QCOMPARE(toasts->type(), ToastController::Error);
        QTRY_VERIFY(comment(4) != nullptr);
        QVERIFY(m.stored(u"/rest/v1/task_comments?id=eq."_s + commentId(4)).size() == 1);
        m.fx.http->failKeys.clear();
    }

    // Narrow: a divider and the list under its own header with the count.
    void narrowThreadHasItsOwnHeader()
    {
        QVERIFY(openTask(u"an.nguyen"_s, QSize(600, 1000), u"Báo cáo quý I"_s));
        QQuickWindow &w = m_page->window;
        QTRY_VERIFY_WITH_TIMEOUT(comment(5) != nullptr, 10000);
        // The card belongs to the wide layout; finding none shows that 600 really led to the other
        // one.
        QVERIFY(!one(w, u"commentsCard"_s));
        QTRY_VERIFY(textOf(one(w, u"commentListHeader"_s)).contains(u"Bình luận (4)"_s));
        reveal(w, comment(5));
        grab(u"task_comments_narrow_light.png"_s);
    }

    void commentsArrivingWhileOpenStayRead()
    {
        QVERIFY(openTask(u"an.nguyen"_s, QSize(1280, 900), u"Báo cáo quý I"_s));
        QTRY_VERIFY_WITH_TIMEOUT(comment(5) != nullptr, 10000);
        // Opening the task has to bring the stored count to 0 first; otherwise the later 0 would
        // say nothing about the new comment.
        QTRY_COMPARE_WITH_TIMEOUT(unreadAsServerSees(u"an.nguyen"_s, taskId(2)), 0, 10000);
        const QString binh = m.backend.signIn(u"binh.tran"_s, seed::kPassword);
        QVERIFY(m.backend.call("POST", u"/rest/v1/task_comments"_s, binh,
                               QJsonObject{{u"task_id"_s, taskId(2)}, {u"user_id"_s, seed::kBinhId}, {u"content"_s, u"Mới đến"_s}})
                < 300);
        auto thread = container().read(taskCommentsProvider(taskId(2)));
        QTRY_COMPARE_WITH_TIMEOUT(thread->rowCount(), 5, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(unreadAsServerSees(u"an.nguyen"_s, taskId(2)), 0, 10000);
        QTest::qWait(500);
        // Asked again after half a second, so that a count which goes up late is caught too.
        QCOMPARE(unreadAsServerSees(u"an.nguyen"_s, taskId(2)), 0);
    }
};

} // namespace tst_task_comments_view

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(tst_task_comments_view::TestTaskCommentsView)
#include "tst_task_comments_view.moc"

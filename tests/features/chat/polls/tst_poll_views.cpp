// The poll form as a person sees it, offscreen: two empty option fields and the default summary, fields
// added up to six and the add row back after a removal, scrolling, the checks under the form, the
// deadline switch that stays off when its picker is dismissed; and the dialog of an added option.
#include "views/provider_watch.h"
#include "quick_find.h"
#include "test_env.h"

#include "app_calendar/date_pickers.h"
#include "state/provider_scope.h"

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>

// These QML modules are linked in statically, and the import is what pulls in and registers their
// plugins. Without it the scene could fail to find the types it uses.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using kv::test::findItem;
using namespace Qt::Literals::StringLiterals;

// Tests load PollScene into a real window, open a dialog through a function of the scene, find
// items by objectName and send mouse, wheel and key events to the window. Dialogs open and lists
// change with some delay, so results that take time are polled with the QTRY macros. Scope, engine
// and window belong to one test and are gone after it.
class TestPollViews : public QObject
{
    Q_OBJECT

private:
    // The engine gets a plain pointer to the scope, so the scope is created first and destroyed
    // last.
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Belongs to the engine as its root object; cleanup clears the pointer once the engine is
    // gone.
    QQuickWindow *m_window = nullptr;

    bool load()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        // Has to come before load, because the scene's items are created there and may look for
        // the scope at once.
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->load(QUrl(u"qrc:/scenes/PollScene.qml"_s));
        // A scene that fails to load leaves no root object.
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        // Clicks and window grabs need a window that is really shown.
        return m_window && QTest::qWaitForWindowExposed(m_window);
    }

    QObject *openDialog()
    {
        if (!load())
            return nullptr;
        QVariant dialog;
        // Functions written in QML return a QVariant to C++. The dialog may still be opening at
        // this point, so callers wait for its "opened" property.
        QMetaObject::invokeMethod(m_window, "openCreate", Q_RETURN_ARG(QVariant, dialog));
        return dialog.value<QObject *>();
    }

    QList<QQuickItem *> visibleNamed(const QString &name)
    {
        QList<QQuickItem *> out;
        // A std::function, because the lambda has to call itself. isVisible also takes hidden
        // ancestors into account, so an item inside a hidden parent is left out. Matches come in
        // tree order, parents before children.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == name && item->isVisible())
                out.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem() : m_window->contentItem());
        return out;
    }

    // Clicks the middle of the item in window coordinates. QVERIFY leaves only this helper when
    // the item is missing: the test is marked as failed, but its next lines still run.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // A missing item, a hidden one and an empty text all read as an empty string.
    QString textOf(const QString &name)
    {
        QQuickItem *item = findItem(m_window, name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }
    void init() { m_scope = std::make_unique<ProviderScope>(); }
    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        m_scope.reset();
    }

    void fieldsAndChecks()
    {
        QObject *dialog = openDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(textOf(u"pollDialogTitle"_s), u"Tạo bình chọn"_s);
        QCOMPARE(visibleNamed(u"pollOptionField"_s).size(), 2);
        QVERIFY(visibleNamed(u"pollRemoveOption"_s).isEmpty());
        QCOMPARE(textOf(u"pollSummary"_s),
                 u"Người tham gia có thể chọn một đáp án. Mọi người được thêm lựa chọn của riêng mình."_s);

        // The button is looked up again for each click, since every added field can push it
        // further down.
        for (int i = 0; i < 4; ++i)
            click(findItem(m_window, u"pollAddOption"_s));
        QTRY_COMPARE(visibleNamed(u"pollOptionField"_s).size(), 6);
        QVERIFY(visibleNamed(u"pollAddOption"_s).isEmpty());
        // Six fields, but the first two are the minimum and have no remove button.
        QCOMPARE(visibleNamed(u"pollRemoveOption"_s).size(), 4);
        click(visibleNamed(u"pollRemoveOption"_s).first());
        QTRY_COMPARE(visibleNamed(u"pollOptionField"_s).size(), 5);
        QCOMPARE(visibleNamed(u"pollAddOption"_s).size(), 1);
        kv::test::saveArtifact(m_window->grabWindow(), u"poll_dialog_fields.png"_s);

        // The form scrolls under its fixed header and button bar.
        QQuickItem *body = findItem(m_window, u"pollDialogBody"_s);
        QQuickItem *summary = findItem(m_window, u"pollSummary"_s);
        const qreal before = summary->mapToScene(QPointF()).y();
        const QPoint at = body->mapToScene(QPointF(body->width() / 2, body->height() / 2)).toPoint();
        // A negative angle scrolls towards the end: -360 is three notches of 120. The content then
        // moves up, so the summary's y must get smaller.
        QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &wheel);
        QTRY_VERIFY(summary->mapToScene(QPointF()).y() < before);

        // Question and options are both empty; the message for the question comes first and the
        // dialog stays open.
        click(findItem(m_window, u"pollSubmit"_s));
        QTRY_COMPARE(textOf(u"pollError"_s), u"Vui lòng nhập câu hỏi"_s);
        QVERIFY(dialog->property("opened").toBool());
    }

    void aDismissedDeadlinePickerLeavesTheSwitchOff()
    {
        QObject *dialog = openDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem *expiry = findItem(m_window, u"pollExpirySwitch"_s);
        // Set up before the click, so that a close signal cannot slip past it.
        QSignalSpy pickerClosed(DatePickers::instance(), &DatePickers::sheetClosed);
        click(expiry);
        QTest::qWait(400); // the picker's opening motion
        kv::test::saveArtifact(m_window->grabWindow(), u"poll_dialog_picker.png"_s);
        // Escape must close the picker alone. The switch goes back to off, no deadline row
        // appears, and the poll dialog underneath is still open.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(pickerClosed.wait(3000));
        QVERIFY(!expiry->property("checked").toBool());
        QVERIFY(visibleNamed(u"pollExpiryRow"_s).isEmpty());
        QVERIFY(dialog->property("opened").toBool());
    }

    void theAddedOptionDialogGivesItsTextOnlyWhenConfirmed()
    {
        QVERIFY(load());
        QVariant dialog;
        QMetaObject::invokeMethod(m_window, "askOption", Q_RETURN_ARG(QVariant, dialog));
        QTRY_VERIFY(dialog.value<QObject *>() && dialog.value<QObject *>()->property("opened").toBool());
        QQuickItem *field = findItem(m_window, u"addOptionField"_s);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("maximumLength").toInt(), 120);
        QTest::keyClick(m_window, Qt::Key_Escape);
        // The field disappears with its dialog, which is why it is looked up afresh after the
        // second opening.
        QTRY_VERIFY(!findItem(m_window, u"addOptionField"_s));
        // Escape hands over no text, so the scene still holds its marker for no answer.
        QCOMPARE(m_window->property("lastOption").toString(), u"<none>"_s);

        QMetaObject::invokeMethod(m_window, "askOption", Q_RETURN_ARG(QVariant, dialog));
        QTRY_VERIFY(findItem(m_window, u"addOptionField"_s) && findItem(m_window, u"addOptionField"_s)->hasActiveFocus());
        // The loop over a string literal also reaches its closing null character, which the check
        // below keeps from being sent as a key.
        for (const char c : "Bun bo")
            if (c)
                QTest::keyClick(m_window, c);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(m_window->property("lastOption").toString(), u"Bun bo"_s);
    }
};

// Needs a GUI application for its windows, unlike the other two poll tests, which use the GUI-less
// main.
QTEST_MAIN(TestPollViews)
#include "tst_poll_views.moc"

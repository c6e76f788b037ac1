// The tag name dialog and a tag section's header as a person sees them, offscreen: what "Lưu" and Enter
// do, the 40-character limit, the unread badge, the actions a single tag offers and the delete question.
#include "views/provider_watch.h"
#include "quick_find.h"
#include "test_env.h"

#include "dialog_controller.h"
#include "toast_controller.h"
#include "state/provider_scope.h"

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// Each test builds a fresh ProviderScope and QML engine, loads one scene, drives it with synthetic
// keys, clicks and QML function calls, then reads the result back through item properties and two
// singleton controllers. The scope has to exist before load(), since it is handed to the engine
// ahead of the scene, and cleanup() takes them down in the opposite order. Items are looked up by
// name afresh, because dialogs and sheets come and go while a test runs. What a dialog gave back
// is read from the window's lastName property.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using kv::test::findItem;
using namespace Qt::Literals::StringLiterals;

class TestTagViews : public QObject
{
    Q_OBJECT

private:
    // Declared before the engine, so it also outlives it if the members are destroyed without
    // cleanup().
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Borrowed from the engine's root objects: valid from a successful load() until the engine is
    // reset.
    QQuickWindow *m_window = nullptr;

    // Returns false unless the scene yields exactly one root object, that object is a window, and
    // the window becomes exposed. Tests call it first, because header() and openNameDialog() both
    // work on m_window.
    bool load()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        // The scope must be attached before the scene loads, since bindings may already ask for
        // providers while the items are being created.
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->load(QUrl(u"qrc:/scenes/TagScene.qml"_s));
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        return m_window && QTest::qWaitForWindowExposed(m_window);
    }

    // Calls the scene's own QML function. Untyped QML parameters and results travel as QVariant,
    // so the strings are wrapped and the dialog is unpacked from the result; the return is null if
    // the function gave no object.
    QObject *openNameDialog(const QString &initial, const QString &title)
    {
        QVariant dialog;
        QMetaObject::invokeMethod(m_window, "openNameDialog", Q_RETURN_ARG(QVariant, dialog), Q_ARG(QVariant, initial),
                                  Q_ARG(QVariant, title));
        return dialog.value<QObject *>();
    }

    QQuickItem *header() { return findItem(m_window, u"header"_s); }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // Mouse events take window coordinates, so the item's local centre is mapped to the scene
        // first. A 100 by 40 item is hit at its local point (50, 20).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }
    void init() { m_scope = std::make_unique<ProviderScope>(); }
    // The engine goes first because its items may still use the scope; the borrowed window pointer
    // is cleared with it.
    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        m_scope.reset();
    }

    void nameDialogTakesATrimmedNameOfAtMostFortyCharacters()
    {
        QVERIFY(load());
        QObject *dialog = openNameDialog(QString(), u"Tạo tag mới"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem *field = findItem(m_window, u"tagNameField"_s);
        QQuickItem *save = findItem(m_window, u"tagNameSave"_s);
        // Focus may arrive after the dialog reports itself opened, and keys sent before that would
        // miss the field.
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(!save->isEnabled());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(m_window, ' ');
        QVERIFY(!save->isEnabled()); // blanks only
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(dialog->property("opened").toBool()); // Enter does nothing
        kv::test::saveArtifact(m_window->grabWindow(), u"tag_name_dialog_blank.png"_s);
        // The field already holds three blanks, so these 41 keys would make 44 characters; the
        // field stops at 40 and the counter agrees.
        for (int i = 0; i < 41; ++i)
            QTest::keyClick(m_window, 'x');
        QCOMPARE(field->property("length").toInt(), 40);
        QCOMPARE(findItem(m_window, u"tagNameCount"_s)->property("text").toString(), u"40/40"_s);
        // Replaces the whole text instead of typing. The inner space must survive while the two
        // blanks on either side are dropped, which the lastName check below shows.
        field->setProperty("text", u"  Tài chính  "_s);
        QVERIFY(save->isEnabled());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(m_window->property("lastName").toString(), u"Tài chính"_s);
    }

    void nameDialogStartsWithTheGivenNameAndCancelGivesNothing()
    {
        QVERIFY(load());
        QObject *dialog = openNameDialog(u"Ads"_s, u"Đổi tên tag"_s);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(findItem(m_window, u"tagNameField"_s)->property("text").toString(), u"Ads"_s);
        QCOMPARE(findItem(m_window, u"dialogTitle"_s)->property("text").toString(), u"Đổi tên tag"_s);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(m_window, u"tagNameField"_s));
        QCOMPARE(m_window->property("lastName").toString(), u"<none>"_s);
    }

    // An empty badge stands for a hidden pill, and an empty tagId for the section of untagged
    // channels. 150 covers the cap at "99+", 0 the hidden pill, and 4 a count shown as it is.
    void headerBadgeAndButton_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("tagId");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("button");
        QTest::newRow("150 unread") << 150 << u"t1"_s << u"99+"_s << true;
        QTest::newRow("none unread") << 0 << u"t1"_s << QString() << true;
        QTest::newRow("untagged section") << 4 << QString() << u"4"_s << false;
    }

    void headerBadgeAndButton()
    {
        QFETCH(int, unread);
        QFETCH(QString, tagId);
        QFETCH(QString, badge);
        QFETCH(bool, button);
        QVERIFY(load());
        // The properties are set on the loaded header, so the bindings are tested as they react to
        // a change and not just with their initial values.
        header()->setProperty("unread", unread);
        header()->setProperty("tagId", tagId);
        QQuickItem *pill = findItem(header(), u"sectionUnread"_s);
        // The badge text is read only when the pill is visible; a hidden pill counts as an empty
        // string. With 0 unread the comparison therefore passes on visibility alone, whatever text
        // the hidden pill may hold.
        QCOMPARE(pill->isVisible() ? findItem(pill, u"countBadgeText"_s)->property("text").toString() : QString(), badge);
        QCOMPARE(findItem(header(), u"tagOptionsButton"_s)->isVisible(), button);
        QCOMPARE(findItem(header(), u"sectionName"_s)->property("text").toString(), u"Ads"_s);
    }

    // With one tag there is nothing to move past, so both move rows are hidden while rename and
    // delete stay. The rows still exist when hidden, which is why the test asks for isVisible()
    // and not for a missing item.
    void aSingleTagOffersNeitherMove()
    {
        QVERIFY(load());
        QVariant sheet;
        QMetaObject::invokeMethod(header(), "showTagActions", Q_RETURN_ARG(QVariant, sheet));
        QVERIFY(sheet.value<QObject *>());
        QTRY_VERIFY(findItem(m_window, u"tagActionsSheet"_s));
        QCOMPARE(findItem(m_window, u"tagActionsTitle"_s)->property("text").toString(), u"Ads"_s);
        QVERIFY(findItem(m_window, u"renameRow"_s)->isVisible());
        QVERIFY(findItem(m_window, u"deleteRow"_s)->isVisible());
        QVERIFY(!findItem(m_window, u"moveUpRow"_s)->isVisible());
        QVERIFY(!findItem(m_window, u"moveDownRow"_s)->isVisible());
        QTest::qWait(300); // the sheet fades in
        kv::test::saveArtifact(m_window->grabWindow(), u"tag_actions_single.png"_s);
    }

    // Without a backend the tags cannot load or be created: the picker lists only its fixed rows, and a
    // create ends in the failure toast.
    void pickerRowsAndTheCreateFlow()
    {
        QVERIFY(load());
        QVariant sheet;
        QMetaObject::invokeMethod(m_window, "openPicker", Q_RETURN_ARG(QVariant, sheet));
        QTRY_VERIFY(findItem(m_window, u"tagPickerSheet"_s));
        // Both rows hold a check mark with the same item name, so the search is limited to one row
        // at a time. The mark sits on the untagged row.
        QVERIFY(findItem(findItem(m_window, u"untaggedRow"_s), u"tagPickerCheck"_s)->isVisible());
        QVERIFY(!findItem(findItem(m_window, u"newTagRow"_s), u"tagPickerCheck"_s)->isVisible());
        QTest::qWait(300);
        kv::test::saveArtifact(m_window->grabWindow(), u"tag_picker_untagged.png"_s);
        // "Tạo tag mới…", then the dialog cancelled: nothing happens.
        click(findItem(m_window, u"newTagRow"_s));
        QTRY_VERIFY(findItem(m_window, u"tagNameField"_s));
        // The picker must already be gone once the name dialog is up; the two are not stacked.
        QVERIFY(!findItem(m_window, u"tagPickerSheet"_s));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(m_window, u"tagNameField"_s));
        // An absent toast cannot be waited for, so a late one gets 100 ms to appear before the
        // check.
        QTest::qWait(100);
        QVERIFY(!ToastController::instance()->isVisible());
        // Again with a name: the create fails and says so.
        QMetaObject::invokeMethod(m_window, "openPicker", Q_RETURN_ARG(QVariant, sheet));
        QTRY_VERIFY(findItem(m_window, u"newTagRow"_s));
        click(findItem(m_window, u"newTagRow"_s));
        QTRY_VERIFY(findItem(m_window, u"tagNameField"_s));
        // Without this wait the first letters could be typed before the field has focus.
        QTRY_VERIFY(findItem(m_window, u"tagNameField"_s)->hasActiveFocus());
        for (const char c : {'A', 'd', 's'})
            QTest::keyClick(m_window, c);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(ToastController::instance()->isVisible());
        QCOMPARE(ToastController::instance()->message(), u"Không tạo được tag"_s);
        QCOMPARE(ToastController::instance()->type(), ToastController::Error);
    }

    // Choosing "delete" must raise a confirm request at once, without waiting for the event loop,
    // so the spy is set up before the call and its count is read straight after it.
    void deleteAsksFirst()
    {
        QVERIFY(load());
        QSignalSpy asked(DialogController::instance(), &DialogController::confirmRequested);
        QMetaObject::invokeMethod(header(), "actionChosen", Q_ARG(QVariant, u"delete"_s));
        QCOMPARE(asked.size(), 1);
        // The request map is the signal's second argument, hence index 1.
        const QVariantMap request = asked.first().at(1).toMap();
        QCOMPARE(request.value(u"title"_s).toString(), u"Xoá tag \"Ads\"?"_s);
        QCOMPARE(request.value(u"message"_s).toString(),
                 u"Các kênh trong tag này sẽ chuyển về mục \"Chưa gắn tag\". Kênh và tin nhắn không bị ảnh hưởng."_s);
        QCOMPARE(request.value(u"confirmLabel"_s).toString(), u"Xoá"_s);
        // Marks the question as destructive, alongside its own wording for the confirm button.
        QVERIFY(request.value(u"destructive"_s).toBool());
        kv::test::saveArtifact(m_window->grabWindow(), u"tag_delete_confirm.png"_s);
    }
};

QTEST_MAIN(TestTagViews)
#include "tst_tag_views.moc"

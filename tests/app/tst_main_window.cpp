#include "test_env.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)

// The main window as a person first sees it: it opens, shows the product name, and can be grabbed to
// an image that later view tests compare against.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kv::test::initTestEnvironment(); }

    void opensAndShowsTheRootView()
    {
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/Kestrovane/App/MainWindow.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), QStringLiteral("Kestrovane"));

        auto *title = window->findChild<QQuickItem *>(QStringLiteral("titleText"));
        auto *subtitle = window->findChild<QQuickItem *>(QStringLiteral("subtitleText"));
        QVERIFY(title && subtitle);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Kestrovane"));
        QCOMPARE(subtitle->property("text").toString(), QStringLiteral("Không gian làm việc của công ty"));
        QVERIFY(title->isVisible());

        const QImage grab = window->grabWindow();
        QVERIFY(!grab.isNull());
        QCOMPARE(grab.size(), window->size() * window->devicePixelRatio());
        kv::test::saveArtifact(grab, QStringLiteral("main_window.png"));

        // Something was drawn: the logo's brand colour sits left of the letter, above the centre.
        const QColor logo = grab.pixelColor(grab.width() / 2 - 28, grab.height() / 2 - 40);
        QCOMPARE(logo, QColor(QStringLiteral("#2F6BFF")));
        QCOMPARE(grab.pixelColor(5, 5), QColor(QStringLiteral("#F5F6FA")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

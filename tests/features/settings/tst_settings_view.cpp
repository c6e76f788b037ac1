// The settings pages offscreen in the main window against the local backend: the hub of an
// administrator and of a member, the theme chooser and the text-size sheet, the version footer's door
// to the request counter, and the "Khác" page of narrow windows. The grabs are kept as artefacts.
#include "app/secondary_windows.h"
#include "app_view_fixture.h"
#include "config/deployment.h"
#include "features/settings/hub/settings_hub.h"
#include "features/settings/profile/profile_page_state.h"
#include "providers/theme_settings.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "theme/app_theme.h"
#include "warning_log.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// Each test starts a whole MainWindowApp, signs a seeded user in, and drives the window with mouse
// and key events, finding items by their object names. Pages load and animate on their own time,
// so the first check after an action polls with QTRY, and plain checks follow once that state is
// reached. Window width picks the layout: 1200 shows the hub at "/settings", 600 shows the "Khác"
// page there. Saved settings and the theme outlive an app, so init(), cleanup() and the
// administrator's test put them back.
class TestSettingsView : public QObject
{
    Q_OBJECT
    test::DevBackendProcess m_backend;
    // Made by start() and destroyed in cleanup(); null until a test has called start().
    std::unique_ptr<MainWindowApp> m_app;

    QQuickItem *find(QQuickWindow *w, const QString &name) { return test::findItem(w->contentItem(), name); }
    bool shown(QQuickWindow *w, const QString &name) { return test::isShown(find(w, name)); }
    // Looks for the child inside a named parent, because names such as "tileValue" and
    // "summaryValue" occur in several places. A missing item gives an empty string, so
    // QTRY_COMPARE can keep asking until the page is built.
    QString text(QQuickWindow *w, const QString &parent, const QString &child)
    {
        QQuickItem *p = find(w, parent);
        QQuickItem *c = p ? test::findItem(p, child) : nullptr;
        return c ? c->property("text").toString() : QString();
    }
    // The wait lets running transitions finish, so the kept picture shows the page at rest.
    void grab(QQuickWindow *w, const QString &file)
    {
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }
    // Sends a real click to the item's centre in window coordinates, so the item has to be inside
    // the window and not covered. A failed QVERIFY leaves only this helper; the calling test
    // carries on with the failure recorded.
    void click(QQuickWindow *w, QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
    }
    // Letters such as "ă" have no key code to pass to keyClick, so the events are made by hand and
    // carry the letter as their text. sendEvent() delivers at once and does not take ownership,
    // which is why they can live on the stack.
    static void typeText(QQuickWindow *w, const QString &text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &release);
        }
    }
    // Read anew on each call, since each test has its own app and container.
    AppRouter *router() { return m_app->scope().container().read(routerProvider).get(); }
    // Gives back null when the sign-in did not lead to a window, so callers check the result
    // before they use it.
    QQuickWindow *start(const QString &user, QSize size)
    {
        m_app = std::make_unique<MainWindowApp>();
        QQuickWindow *w = test::startSignedIn(*m_app, user);
        if (w)
            w->resize(size);
        return w;
    }
    // Waits for the profile card as well as the page, so the caller does not start on a hub that
    // is still empty.
    bool openHub(QQuickWindow *w)
    {
        router()->go(u"/settings"_s);
        return QTest::qWaitFor([&] { return shown(w, u"settingsPage"_s) && shown(w, u"settingsProfileCard"_s); }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::prepareAppViews(m_backend));
        // Uploads go to the stand-in's object store too.
        Deployment d = deployment();
        // The port is known only once the backend is running, so the addresses are adjusted here,
        // after prepareAppViews() and before the first app is made.
        d.objectStoreEndpoint = test::withPort(d.objectStoreEndpoint, m_backend.port());
        d.objectStorePublicBaseUrl = test::withPort(d.objectStorePublicBaseUrl, m_backend.port());
        setDeploymentForTesting(d);
    }
    void init()
    {
        QVERIFY(m_backend.resetData());
        // Values saved by an earlier run would change the start: the tests expect "Sáng" and
        // "Vừa", the state with neither key present.
        QSettings().remove(u"theme_mode"_s);
        QSettings().remove(u"text_scale"_s);
        test::failOnQmlFaults();
    }
    void cleanup()
    {
        // A test that stopped before start() has no app to sign out of.
        if (!m_app)
            return;
        if (AuthController *auth = m_app->scope().container().read(authControllerProvider).get())
            QCoro::waitFor(auth->signOut());
        QTRY_VERIFY(shown(m_app->window(), u"loginPage"_s));
        shutdownSecondaryWindows();
        m_app.reset();
        QSettings().remove(u"theme_mode"_s);
        QSettings().remove(u"text_scale"_s);
    }

    // An administrator's hub: the card, the rows in order with the administrators' two after "Trợ lý AI";
    // "Tối" turns the window dark at once and is saved; the text-size sheet previews without applying
    // and "Áp dụng" applies; "Quản trị" switches to the admin branch.
    void administratorsHub()
    {
        QQuickWindow *w = start(u"an.nguyen"_s, QSize(1200, 800));
        QVERIFY(w);
        QVERIFY(openHub(w));
        // The profile arrives later than the page, hence the retry; the role comes with the same
        // profile and can be compared directly afterwards.
        QTRY_COMPARE(text(w, u"settingsProfileCard"_s, u"profileCardName"_s), u"Nguyễn Văn An"_s);
        QCOMPARE(text(w, u"settingsProfileCard"_s, u"profileCardRole"_s), u"Quản trị viên"_s);
        QCOMPARE(text(w, u"versionFooter"_s, u"versionText"_s), SettingsHub::versionLine(QCoreApplication::applicationVersion(), u"1"_s));
        // In a wide window the hub has no bar of its own; narrowMorePage() checks the opposite
        // case.
        QVERIFY(!test::isShown(test::findItem(find(w, u"settingsPage"_s), u"pageBar"_s)));
        const QStringList order{u"settingsTheme"_s, u"settingsTextScale"_s, u"settingsNotifications"_s, u"settingsWhatsNew"_s,
                                u"settingsAssistant"_s, u"settingsMembers"_s, u"settingsAdmin"_s};
        // In this order, once the column has placed the administrators' rows.
        const auto ordered = [&] {
            // Starts below zero, so that a first row at y = 0 passes. Each further row has to lie
            // strictly lower than the one before, which also rejects rows still stacked at the
            // same place.
            qreal lastY = -1;
            for (const QString &name : order) {
                QQuickItem *row = find(w, name);
                if (!test::isShown(row) || row->y() <= lastY)
                    return false;
                lastY = row->y();
            }
            return true;
        };
        QTRY_VERIFY(ordered());
        QCOMPARE(text(w, u"settingsTheme"_s, u"tileValue"_s), u"Sáng"_s);
        QCOMPARE(text(w, u"settingsTextScale"_s, u"tileValue"_s), u"Vừa"_s);
        grab(w, u"settings_hub_light.png"_s);

        click(w, find(w, u"settingsTheme"_s));
        QTRY_VERIFY(shown(w, u"themeOption_dark"_s));
        // With no saved theme the light option carries the check mark.
        QVERIFY(test::isShown(test::findItem(find(w, u"themeOption_light"_s), u"themeCheck"_s)));
        grab(w, u"settings_theme_chooser.png"_s);
        click(w, find(w, u"themeOption_dark"_s));
        // One choice has to reach three places: the saved setting, the running theme and the value
        // on the hub's tile.
        QTRY_COMPARE(QSettings().value(u"theme_mode"_s).toString(), u"dark"_s);
        QTRY_VERIFY(AppTheme::instance()->dark());
        QTRY_COMPARE(text(w, u"settingsTheme"_s, u"tileValue"_s), u"Tối"_s);
        QTRY_VERIFY(!shown(w, u"themeChooser"_s));
        grab(w, u"settings_hub_dark.png"_s);
        // Opened again in the dark, the chooser's title stands out from its header.
        click(w, find(w, u"settingsTheme"_s));
        QTRY_VERIFY(shown(w, u"themeOption_dark"_s));
        QTest::qWait(400); // the sheet's opening transition
        {
            QQuickItem *header = find(w, u"themeChooserHeader"_s);
            // Hides the helper shown() inside this block, so the helper cannot be called before
            // the block ends.
            const QImage shown = w->grabWindow();
            // Four units in from the header's lower left corner, a spot of plain background beside
            // the title. The grabbed image is in device pixels, so the scene position is
            // multiplied by the pixel ratio.
            const QPointF corner = header->mapToScene(QPointF(4, header->height() - 4)) * shown.devicePixelRatio();
            const QColor band = shown.pixelColor(corner.toPoint());
            // Taken from the property and not from the picture, where smoothed letter edges mix
            // with the background.
            const QColor title = find(w, u"themeChooserTitle"_s)->property("color").value<QColor>();
            // Relative luminance as WCAG defines it: each sRGB channel is made linear, then
            // weighted, with green counting most. Black gives 0 and white 1.
            const auto luminance = [](const QColor &c) {
                const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
                return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
            };
            const qreal a = luminance(title);
            const qreal b = luminance(band);
            // The lighter colour goes on top, so the order of title and band does not matter.
            // White on black gives 1.05 / 0.05 = 21, equal colours give 1; 4.5 is the WCAG AA
            // minimum for normal text.
            const qreal contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(u"title %1 on %2: %3"_s.arg(title.name(), band.name()).arg(contrast)));
        }
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!shown(w, u"themeChooser"_s));

        // The slider moves the preview only; Escape leaves the size as it was.
        TextScaleController *scale = m_app->scope().container().read(textScaleProvider).get();
        click(w, find(w, u"settingsTextScale"_s));
        QTRY_VERIFY(shown(w, u"textScaleSlider"_s));
        QQuickItem *slider = find(w, u"textScaleSlider"_s);
        // Arrow keys reach the slider only while it has the focus. Two steps to the right lead
        // from 1.0 over 1.15 to 1.3.
        slider->forceActiveFocus();
        QTest::keyClick(w, Qt::Key_Right);
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_COMPARE(text(w, u"textScaleSheet"_s, u"textScaleLabel"_s), u"Rất lớn"_s);
        // 15 * 1.3 is 19.5, which qRound makes 20 pixels: the sample text grows while the app's
        // own scale below is still 1.0.
        QCOMPARE(test::findItem(find(w, u"textScaleSheet"_s), u"textScalePreviewText"_s)->property("font").value<QFont>().pixelSize(),
                 qRound(15 * 1.3));
        QCOMPARE(scale->scale(), 1.0);
        grab(w, u"settings_text_scale_sheet.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!shown(w, u"textScaleSheet"_s));
        QCOMPARE(scale->scale(), 1.0);
        // init() removed the key, so its absence shows that the cancelled sheet wrote nothing, not
        // even the old value.
        QVERIFY(!QSettings().contains(u"text_scale"_s));

        click(w, find(w, u"settingsTextScale"_s));
        QTRY_VERIFY(shown(w, u"textScaleSlider"_s));
        find(w, u"textScaleSlider"_s)->forceActiveFocus();
        // One step gives "Lớn", so the sheet opened again at the applied 1.0 and not at the 1.3
        // that was dropped with Escape.
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_COMPARE(text(w, u"textScaleSheet"_s, u"textScaleLabel"_s), u"Lớn"_s);
        click(w, find(w, u"textScaleApply"_s));
        QTRY_COMPARE(scale->scale(), 1.15);
        QCOMPARE(AppTheme::instance()->textScale(), 1.15);
        QCOMPARE(QSettings().value(u"text_scale"_s).toDouble(), 1.15);
        QTRY_COMPARE(text(w, u"settingsTextScale"_s, u"tileValue"_s), u"Lớn"_s);

        click(w, find(w, u"settingsAdmin"_s));
        // Branch 4 is the one the "Quản trị" row leads to.
        QTRY_COMPARE(router()->currentBranch(), 4);
        // AppTheme::instance() is shared by the whole process, so size and theme are set back
        // while the app that controls them still exists.
        scale->setScale(1.0);
        m_app->scope().container().read(themeModeProvider)->setMode(u"light"_s);
    }

    // A member's hub has neither administrator row; five quick taps on the version line open the
    // request counter, whose reset keeps the start time.
    void membersHubAndTheHiddenCounter()
    {
        QQuickWindow *w = start(u"binh.tran"_s, QSize(1200, 800));
        QVERIFY(w);
        QVERIFY(openHub(w));
        QTRY_COMPARE(text(w, u"settingsProfileCard"_s, u"profileCardRole"_s), u"Thành viên"_s);
        // Checked first, so the rows below are missing on a hub that is filled, not on one that is
        // still loading.
        QVERIFY(shown(w, u"settingsAssistant"_s));
        QVERIFY(!shown(w, u"settingsMembers"_s));
        QVERIFY(!shown(w, u"settingsAdmin"_s));

        QQuickItem *footer = find(w, u"versionFooter"_s);
        QVERIFY(footer);
        for (int i = 0; i < 4; ++i)
            click(w, footer);
        // Gives a page opened too early the time to appear, yet stays well under the 2 s allowed
        // between taps, so the next click is the fifth of the same run.
        QTest::qWait(100);
        QVERIFY(!shown(w, u"networkDebugPage"_s));
        click(w, footer);
        QTRY_VERIFY(shown(w, u"networkDebugPage"_s));
        QCOMPARE(router()->currentPath(), u"/settings/network-debug"_s);
        QTRY_VERIFY(shown(w, u"networkTable"_s));
        // The table has rows without any preparation, because signing in and loading the hub
        // already sent requests.
        QVERIFY(!test::shownItems(find(w, u"networkTable"_s), u"networkRow"_s).isEmpty());
        const QString started = text(w, u"summaryStartedAt"_s, u"summaryValue"_s);
        QVERIFY(!started.isEmpty());
        grab(w, u"settings_network_debug.png"_s);
        click(w, find(w, u"networkDebugReset"_s));
        QCOMPARE(text(w, u"summaryStartedAt"_s, u"summaryValue"_s), started);
    }

    // "Hồ sơ của tôi": the card, the login-name dialog (refusal under the field, dialog kept; unchanged
    // closes without a write), and a picked PNG uploaded as a JPEG under "chat/avatars".
    void profilePage()
    {
        QQuickWindow *w = start(u"binh.tran"_s, QSize(1200, 800));
        QVERIFY(w);
        router()->push(u"/settings/profile"_s);
        QTRY_VERIFY(shown(w, u"profilePage"_s));
        // The page's own state object; the test listens to its signal and calls the upload on it
        // directly, as no file dialog can be operated here.
        auto *state = qobject_cast<ProfilePageState *>(find(w, u"profilePage"_s)->property("pageState").value<QObject *>());
        QVERIFY(state);
        QTRY_COMPARE(find(w, u"profileName"_s)->property("text").toString(), u"Trần Thị Bình"_s);
        QCOMPARE(find(w, u"profileRole"_s)->property("text").toString(), u"Thành viên"_s);
        QCOMPARE(find(w, u"profileEmail"_s)->property("text").toString(), u"binh.tran@kestrovane.local"_s);
        QCOMPARE(find(w, u"profileUsername"_s)->property("text").toString(), u"@binh.tran"_s);
        grab(w, u"settings_profile.png"_s);

        click(w, find(w, u"profileUsernameTile"_s));
        QTRY_VERIFY(shown(w, u"usernameField"_s));
        QQuickItem *field = find(w, u"usernameField"_s);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), u"binh.tran"_s);
        // Unchanged: closes, nothing written.
        QSignalSpy saved(state, &ProfilePageState::usernameSaved);
        click(w, find(w, u"usernameSave"_s));
        QTRY_COMPARE(saved.size(), 1);
        // The signal comes for an unchanged name too; its first argument says whether anything was
        // written.
        QCOMPARE(saved.first().first().toBool(), false);
        QTRY_VERIFY(!shown(w, u"usernameField"_s));

        click(w, find(w, u"profileUsernameTile"_s));
        QTRY_VERIFY(shown(w, u"usernameField"_s));
        // Looked up again, since the dialog was closed in between and the earlier item may no
        // longer exist.
        field = find(w, u"usernameField"_s);
        QTRY_VERIFY(field->hasActiveFocus());
        // Selects the old name, so the typed text replaces it instead of being added to it.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        typeText(w, u"ă @#+đ"_s);
        // The blank and the signs are dropped while typing. Two letters remain, one short of the
        // minimum of 3, and that is what Return then runs into.
        QTRY_COMPARE(field->property("text").toString(), u"ăđ"_s);
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(test::isShown(find(w, u"usernameError"_s)));
        QCOMPARE(find(w, u"usernameError"_s)->property("text").toString(),
                 u"Tên đăng nhập 3–30 ký tự, chỉ gồm chữ, số và dấu . _ - (không dấu cách, không ký tự đặc biệt)"_s);
        QVERIFY(shown(w, u"usernameField"_s));
        QCOMPARE(field->property("text").toString(), u"ăđ"_s);
        grab(w, u"settings_username_refused.png"_s);
        click(w, find(w, u"usernameCancel"_s));
        QTRY_VERIFY(!shown(w, u"usernameField"_s));

        // A PNG picked: JPEG bytes are stored and become the avatar.
        QTemporaryDir dir;
        const QString png = dir.filePath(u"pick.png"_s);
        // Larger than what is stored: the longer side is brought down to 1024, a factor of 0.64,
        // and 1200 * 0.64 gives the 768 expected below.
        QImage picture(1600, 1200, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(png, "PNG"));
        QString said;
        // Catches the message the page would show, so the outcome of the upload can be compared as
        // text.
        state->toast = [&said](const QString &message) { said = message; };
        // Runs the event loop until the upload has finished, so busy() must already be false on
        // the next line.
        QCoro::waitFor(state->uploadAvatar(png));
        QVERIFY(!state->busy());
        QCOMPARE(said, u"Đã cập nhật ảnh đại diện"_s);
        QTRY_VERIFY(state->hasAvatar());
        const QUrl url(state->avatarUrl());
        QVERIFY2(url.path().contains(u"/chat/avatars/"_s), qPrintable(url.toString()));
        QVERIFY(QRegularExpression(u"avatar_\\d+\\.jpg$"_s).match(url.path()).hasMatch());
        QNetworkAccessManager nam;
        // Fetched with a new network manager that carries no session, as the address has to work
        // by itself. The caller owns the reply, and being declared after the manager it is deleted
        // before it.
        std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(url)));
        QTRY_VERIFY(reply->isFinished());
        const QByteArray bytes = reply->readAll();
        // The first bytes of a JPEG. The ".jpg" in the name would be there even if the PNG had
        // been stored as it was.
        QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
        const QImage stored = QImage::fromData(bytes);
        QCOMPARE(stored.size(), QSize(1024, 768));
        grab(w, u"settings_profile_avatar.png"_s);
    }

    // "Đổi ảnh đại diện" offers what a desktop can do, in the wide dialog and the narrow sheet alike:
    // the library, never a camera (there is none to take a picture with).
    void avatarChoiceOffersTheLibraryOnly_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1200, 800);
        QTest::newRow("narrow") << QSize(600, 800);
    }
    void avatarChoiceOffersTheLibraryOnly()
    {
        QFETCH(QSize, size);
        QQuickWindow *w = start(u"hoa.huynh"_s, size);
        QVERIFY(w);
        router()->push(u"/settings/profile"_s);
        QTRY_VERIFY(shown(w, u"profileAvatarTile"_s));
        click(w, find(w, u"profileAvatarTile"_s));
        QTRY_VERIFY(shown(w, u"avatarChoice"_s));
        QTRY_VERIFY(shown(w, u"avatarOption_gallery"_s));
        // Asks for the item itself, not whether it is visible: the camera option must not even
        // exist hidden. The library option was awaited first, so the list is already built.
        QVERIFY(!find(w, u"avatarOption_camera"_s));
        // The row's tag goes into the file name, so the wide and the narrow picture do not
        // overwrite each other.
        grab(w, u"settings_avatar_choice_%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
    }

    // Narrow: "/settings" shows "Khác" with its four rows; "Cài đặt" pushes the hub with its own bar.
    void narrowMorePage()
    {
        QQuickWindow *w = start(u"an.nguyen"_s, QSize(600, 800));
        QVERIFY(w);
        router()->go(u"/settings"_s);
        QTRY_VERIFY(shown(w, u"morePage"_s));
        // The name is passed along as the message, so a failure tells which of the four rows is
        // missing.
        for (const QString &name : {u"moreLeaves"_s, u"moreCalendar"_s, u"moreAssistant"_s, u"moreSettings"_s})
            QVERIFY2(shown(w, name), qPrintable(name));
        grab(w, u"settings_more_narrow.png"_s);
        click(w, find(w, u"moreSettings"_s));
        // The hub has a path of its own here, because "/settings" is already taken by the "Khác"
        // page at this width.
        QTRY_COMPARE(router()->currentPath(), u"/settings/all"_s);
        QTRY_VERIFY(shown(w, u"settingsPage"_s));
        QTRY_COMPARE(text(w, u"settingsPage"_s, u"pageTitle"_s), u"Cài đặt"_s);
        grab(w, u"settings_hub_narrow.png"_s);
    }
};

// Needs the full application object, since real windows are opened and grabbed; the other three
// tests get by with the guiless main.
QTEST_MAIN(TestSettingsView)
#include "tst_settings_view.moc"

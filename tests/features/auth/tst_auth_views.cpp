// The login page and the account action menu as a person sees them, offscreen, against the local
// backend stand-in, with saved accounts in the real secret store.
#include "devbackend_process.h"
#include "identity_fixture.h"
#include "views/provider_watch.h"
#include "quick_find.h"
#include "test_env.h"

#include "app_theme.h"
#include "brand_fonts.h"
#include "dialog_controller.h"
#include "features/auth/providers/login_form.h"
#include "features/auth/providers/saved_accounts_notifier.h"
#include "router/router_provider.h"
#include "state/provider_scope.h"
#include "toast_controller.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

// Drives the login page and the account action menu in real QML windows with synthetic mouse and
// key events. A test connects the fixture, puts accounts in the store or signs in, and then loads
// a scene. It then checks three things: what the items show, what the saved accounts hold and how
// many requests went out. The scene and the test read their providers from the same ProviderScope,
// so a click in the window can be checked on the form, the notifier or the auth controller. The
// scope has to exist before the scene is loaded and must outlive the engine, an order that init,
// load and cleanup keep.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)

namespace tst_auth_views {

using namespace kv;
using kv::test::findItem;
using kv::test::awaitTask;

namespace {

// These ids have to agree with the accounts the backend holds after resetData: kBinhId is used
// with binh.tran and kVinhId with vinh.phan. kUnknownId must belong to nobody, since the not_found
// row depends on that.
const QString kAnId = QStringLiteral("a0000000-0000-4000-8000-000000000001");
const QString kBinhId = QStringLiteral("a0000000-0000-4000-8000-000000000002");
const QString kCuongId = QStringLiteral("a0000000-0000-4000-8000-000000000003");
const QString kVinhId = QStringLiteral("a0000000-0000-4000-8000-000000000019");
const QString kUnknownId = QStringLiteral("a0000000-0000-4000-8000-0000000000ff");
const QString kDemoPassword = QStringLiteral("kestrovane-demo");

// Walks the item tree depth first and appends the rest of each matching name, so
// accountMenuEntry_create_task yields create_task for the prefix accountMenuEntry_. It adds to out
// without clearing it, so a caller that repeats the walk has to empty the list first.
void collectVisible(QQuickItem *item, const QString &prefix, QStringList &out)
{
    // Qt Quick reports an item inside a hidden parent as not visible too, so skipping the whole
    // subtree here loses no visible entry.
    if (!item || !item->isVisible())
        return;
    if (item->objectName().startsWith(prefix))
        out << item->objectName().mid(prefix.size());
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collectVisible(child, prefix, out);
}

// Sends the press through the window at the item's centre, so whatever lies on top there receives
// it. The item must exist and have its final place, because the position is worked out once, just
// before the click.
void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

QString text(QQuickItem *item)
{
    // A missing item gives a marker text, so a comparison fails with a readable message and the
    // test does not crash on a null pointer.
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// A port on which nothing listens.
QUrl deadUrl()
{
    QTcpServer s;
    // Port 0 lets the system choose a free port. The number has to be read before close(), because
    // a closed server reports port 0.
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// Builds the person from JSON, as an active member unless told otherwise. The id need not exist on
// the backend, which lets a menu be opened for an unknown account.
Profile profile(const QString &id, const QString &name, const QString &role = QStringLiteral("member"),
                const QString &status = QStringLiteral("active"))
{
    return Profile::fromJson(QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("display_name"), name},
                                         {QStringLiteral("role"), role},
                                         {QStringLiteral("status"), status}})
        .value();
}

} // namespace

// One backend process serves the whole run, while scope, engine and window are made anew for each
// test. Tests therefore share no provider state, but they do share singletons such as the theme
// and the toast controller.
class TestAuthViews : public QObject
{
    Q_OBJECT

private:
    kv::test::DevBackendProcess m_backend;
    // Connects the client to a backend address and counts the requests sent, looked up by method
    // and path, as in "POST /auth/v1/token".
    kv::test::IdentityFixture m_fx;
    // The engine is given a bare pointer to this scope, so the scope must stay alive until the
    // engine is gone.
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Not owned: the window is a root object of m_engine and dies with it.
    QQuickWindow *m_window = nullptr;

    // For the unreachable case only the address changes; the key stays the backend's own.
    bool connectBackend(bool reachable = true)
    {
        return m_fx.connect(reachable ? m_backend.baseUrl() : deadUrl(), m_backend.anonKey());
    }

    // Shows a scene and waits for its window. It returns false if the scene could not be created,
    // if its root is not a window or if the window is not exposed in time.
    bool load(const QString &scene, const QVariantMap &properties = {})
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        // Scope and initial properties are set before load(), because bindings already run while
        // the scene is being created.
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->setInitialProperties(properties);
        m_engine->load(QUrl(QStringLiteral("qrc:/scenes/") + scene));
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        return m_window && QTest::qWaitForWindowExposed(m_window);
    }

    // These three look the object up on each call and keep no pointer, since every test gets a new
    // scope.
    LoginForm *form() { return m_scope->container().read(loginFormProvider).get(); }
    SavedAccountsNotifier *saved() { return m_scope->container().read(savedAccountsProvider).get(); }
    AuthController *auth() { return m_scope->container().read(authControllerProvider).get(); }

    // Both fields name their inner input fieldInput, so the search has to start from the field and
    // not from the window.
    QQuickItem *input(const char *field) { return findItem(findItem(m_window, QLatin1String(field)), QStringLiteral("fieldInput")); }

    // Clicks the field for focus and then sends one key event per character, so the page reacts as
    // it does to a person typing. The text must be Latin-1: any other character would turn into 0.
    void typeInto(const char *field, const QString &typed)
    {
        QQuickItem *in = input(field);
        click(m_window, in);
        for (const QChar c : typed)
            QTest::keyClick(m_window, c.toLatin1());
    }

    // Goes by the visibility of the box, so an empty result means that no error is on screen,
    // whatever text the hidden item may hold.
    QString errorShown() { return findItem(m_window, QStringLiteral("errorBox"))->isVisible() ? text(findItem(m_window, QStringLiteral("errorText"))) : QString(); }

    // Opens the saved-accounts menu and picks the row of `identifier`.
    bool pickSaved(const QString &identifier)
    {
        // The saved accounts load asynchronously, and the button that opens their menu stays
        // hidden while there are none.
        if (!QTest::qWaitFor([this] { return saved()->isLoaded() && saved()->count() > 0; }, 10000))
            return false;
        QQuickItem *chevron = findItem(m_window, QStringLiteral("savedAccountsButton"));
        if (!chevron || !chevron->isVisible())
            return false;
        click(m_window, chevron);
        QQuickItem *row = nullptr;
        // The row may not exist until the menu has opened, so each try looks it up again and
        // leaves the result in row.
        if (!QTest::qWaitFor([&] { return (row = findItem(m_window, QStringLiteral("savedAccountRow"))) && row->isVisible(); }, 5000))
            return false;
        // The detail text starts with the identifier, with an optional note after the dot:
        // "binh.tran · cần nhập lại mật khẩu" gives "binh.tran". Without a note the split returns
        // the whole text. Only the first row found is compared, so the wanted account has to be
        // that one.
        if (text(findItem(row, QStringLiteral("savedAccountDetail"))).split(QStringLiteral(" · ")).constFirst() != identifier)
            return false;
        click(m_window, findItem(row, QStringLiteral("savedAccountName")));
        // Either sign ends the wait, because picking an account without a saved password puts up a
        // message at once.
        return QTest::qWaitFor([this] { return !form()->pickedUserId().isEmpty() || !form()->errorText().isEmpty(); }, 2000);
    }

    // Waits for the store to finish, so a scene loaded afterwards finds the account. A task that
    // yields no result counts as a failure, just like a result that is not ok.
    static bool save(const SavedAccount &account)
    {
        const auto done = awaitTask(SavedAccountsService::save(account));
        return done && done->ok();
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        kv::test::IdentityFixture::initProcess(QStringLiteral("auth-views"));
        QStringList fontDirs = fontDirectories();
        // Resolved against the folder of the test program, so the fonts are found whatever the
        // working directory is.
        fontDirs << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/fonts"));
        kv::loadBrandFonts(fontDirs);
        QVERIFY(m_backend.start());
    }

    // Backend data and saved accounts are reset before the new scope is made, so no provider can
    // pick up what the previous test left.
    void init()
    {
        QVERIFY(m_backend.resetData());
        QVERIFY(kv::test::IdentityFixture::clearSavedAccounts());
        m_scope = std::make_unique<ProviderScope>();
    }

    void cleanup()
    {
        // The engine goes first, since its QML objects still use the scope. Qt Test also runs
        // cleanup after a failed test, so a failure halfway leaves nothing open for the next one.
        m_engine.reset();
        m_window = nullptr;
        m_scope.reset();
        m_fx.tearDown();
        // The theme is a single shared instance, so without this the dark row of looks would
        // colour the tests after it.
        AppTheme::instance()->setDark(false);
    }

    // ---- login page ----

    void looks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Takes the page through its idle state, the blank-field error, the open account menu and the
    // forget question, once for each theme. The row decides only the theme and the picture names,
    // such as login_page_dark.png.
    void looks()
    {
        QFETCH(bool, dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        AppTheme::instance()->setDark(dark);
        QVERIFY(connectBackend());
        // The order of the two saves matters: Cường is saved last and is therefore expected in the
        // first row. He has no password, which brings the note into his detail text.
        QVERIFY(save(SavedAccount(kBinhId, QStringLiteral("binh.tran"), kDemoPassword, QStringLiteral("Trần Bình"))));
        QVERIFY(save(SavedAccount(kCuongId, QStringLiteral("cuong.le@kestrovane.local"), std::nullopt,
                                  QStringLiteral("Lê Cường"))));
        QVERIFY(load(QStringLiteral("LoginScene.qml")));

        QQuickItem *button = findItem(m_window, QStringLiteral("signInButton"));
        QVERIFY(button->isEnabled());
        QCOMPARE(text(button), QStringLiteral("Đăng nhập"));
        QCOMPARE(text(findItem(m_window, QStringLiteral("productName"))), QStringLiteral("Kestrovane"));
        QCOMPARE(input("identifierField")->property("placeholderText").toString(), QStringLiteral("Tên đăng nhập hoặc email"));
        QCOMPARE(input("passwordField")->property("placeholderText").toString(), QStringLiteral("Mật khẩu"));
        QVERIFY(findItem(m_window, QStringLiteral("rememberBox"))->property("checked").toBool());
        QVERIFY(!findItem(m_window, QStringLiteral("errorBox"))->isVisible());
        QTRY_VERIFY(findItem(m_window, QStringLiteral("savedAccountsButton"))->isVisible());
        // The card fades in, and a picture taken before full opacity would show it half
        // transparent.
        QTRY_COMPARE(findItem(m_window, QStringLiteral("loginCard"))->opacity(), 1.0);
        kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("login_page_%1.png").arg(suffix));

        // The error box, and the saved accounts under the identifier field, newest first.
        typeInto("identifierField", QStringLiteral("binh.tran"));
        // Only the identifier has been typed, so the missing password is what brings up the
        // message.
        click(m_window, button);
        QTRY_COMPARE(errorShown(), LoginForm::blankFieldsMessage());
        click(m_window, findItem(m_window, QStringLiteral("savedAccountsButton")));
        QQuickItem *menu = nullptr;
        QTRY_VERIFY((menu = findItem(m_window, QStringLiteral("savedAccountsMenu"))) || findItem(m_window, QStringLiteral("savedAccountRow")));
        QTRY_VERIFY(findItem(m_window, QStringLiteral("savedAccountRow"))->isVisible());
        QQuickItem *field = findItem(m_window, QStringLiteral("identifierField"));
        QQuickItem *row = findItem(m_window, QStringLiteral("savedAccountRow"));
        QCOMPARE(text(findItem(row, QStringLiteral("savedAccountName"))), QStringLiteral("Lê Cường"));
        QCOMPARE(text(findItem(row, QStringLiteral("savedAccountDetail"))),
                 QStringLiteral("cuong.le@kestrovane.local · cần nhập lại mật khẩu"));
        // The menu is meant to line up with the identifier field, so a row has to be exactly as
        // wide.
        QCOMPARE(row->width(), field->width());
        QTest::qWait(300);
        kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("login_page_saved_accounts_%1.png").arg(suffix));

        // The question before a saved account is forgotten.
        click(m_window, findItem(row, QStringLiteral("forgetAccountButton")));
        QQuickItem *name = nullptr;
        // The dialog is looked up afresh on each try until it shows. It must name the account
        // whose button was clicked, and the test leaves the question unanswered.
        QTRY_VERIFY((name = findItem(m_window, QStringLiteral("forgetAccountName"))) && name->isVisible());
        QCOMPARE(text(name), QStringLiteral("Lê Cường"));
        QTest::qWait(300);
        kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("forget_account_dialog_%1.png").arg(suffix));
    }

    void blankIdentifierSendsNothing()
    {
        QVERIFY(connectBackend());
        QVERIFY(load(QStringLiteral("LoginScene.qml")));
        QVERIFY(!findItem(m_window, QStringLiteral("savedAccountsButton"))->isVisible()); // no saved accounts
        // Three spaces must count as blank even though the password is filled in.
        typeInto("identifierField", QStringLiteral("   "));
        typeInto("passwordField", QStringLiteral("secret"));
        click(m_window, findItem(m_window, QStringLiteral("signInButton")));
        QTRY_COMPARE(errorShown(), QStringLiteral("Vui lòng nhập tên đăng nhập và mật khẩu"));
        // A count of zero cannot be waited for, so the pause gives a request sent by mistake time
        // to show up in the counter.
        QTest::qWait(200);
        QCOMPARE(m_fx.requests("POST /auth/v1/token"), 0);
        // Signing in by user name asks for the e-mail address first, so that request must be
        // missing as well as the token request.
        QCOMPARE(m_fx.requests("POST /rest/v1/rpc/email_for_username"), 0);
        QVERIFY(!auth()->hasSession());
    }

    // The mend: only a wrong identifier or password makes a picked account's saved password stale.
    void pickedAccountFailing_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("savedPassword");
        QTest::addColumn<QString>("expectedError");
        QTest::addColumn<bool>("keepsPassword");
        // The first two rows hold a password the backend refuses, once under the user name and
        // once under the e-mail address. The last two hold the right password and fail for another
        // reason, so dropping it there would lose a good one.
        QTest::newRow("wrong password") << true << kBinhId << "binh.tran" << "old-password"
                                        << LoginForm::stalePasswordMessage() << false;
        QTest::newRow("e-mail, wrong password") << true << kBinhId << "binh.tran@kestrovane.local" << "old-password"
                                                << LoginForm::stalePasswordMessage() << false;
        QTest::newRow("no server") << false << kBinhId << "binh.tran" << "kestrovane-demo"
                                   << QStringLiteral("Không thể kết nối máy chủ. Thử lại.") << true;
        QTest::newRow("locked account")
            << true << kVinhId << "vinh.phan" << "kestrovane-demo"
            << QStringLiteral("Tài khoản đã bị khoá. Liên hệ quản trị viên để được mở lại.") << true;
    }
    void pickedAccountFailing()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, userId);
        QFETCH(QString, identifier);
        QFETCH(QString, savedPassword);
        QFETCH(QString, expectedError);
        QFETCH(bool, keepsPassword);
        QVERIFY(connectBackend(reachable));
        // Saving needs no server, so this succeeds in the "no server" row as well.
        QVERIFY(save(SavedAccount(userId, identifier, savedPassword, QStringLiteral("Người thử"))));
        QVERIFY(load(QStringLiteral("LoginScene.qml")));

        QVERIFY(pickSaved(identifier));
        QCOMPARE(text(input("identifierField")), identifier);
        // Picking fills in both fields without a keystroke, so the form still counts the account
        // as picked when the sign-in starts.
        QCOMPARE(text(input("passwordField")), savedPassword);
        QCOMPARE(form()->pickedUserId(), userId);
        QCOMPARE(errorShown(), QString());

        click(m_window, findItem(m_window, QStringLiteral("signInButton")));
        // Waits for the end of the attempt and its message together; either one alone could be
        // seen too early.
        QTRY_VERIFY_WITH_TIMEOUT(!form()->isBusy() && !form()->errorText().isEmpty(), 15000);
        QTRY_COMPARE(errorShown(), expectedError);
        QVERIFY(findItem(m_window, QStringLiteral("signInButton"))->isEnabled());
        // A stale password is also taken out of the field: "old-password" becomes empty, while in
        // the two keeping rows "kestrovane-demo" stays for another try.
        QCOMPARE(text(input("passwordField")), keepsPassword ? savedPassword : QString());
        // Read through the fixture and not through the page's notifier, so the stored account is
        // checked apart from what the page shows.
        const QList<SavedAccount> after = kv::test::IdentityFixture::savedAccounts();
        QCOMPARE(after.size(), 1); // the account stays in the list
        QCOMPARE(after.constFirst().hasPassword(), keepsPassword);
        if (!keepsPassword) {
            // The notifier may catch up with the store a little later, hence the retry. Only then
            // is the menu opened to look for the note.
            QTRY_VERIFY(!saved()->accounts().constFirst().hasPassword());
            click(m_window, findItem(m_window, QStringLiteral("savedAccountsButton")));
            QTRY_VERIFY(findItem(m_window, QStringLiteral("savedAccountRow"))->isVisible());
            QCOMPARE(text(findItem(findItem(m_window, QStringLiteral("savedAccountRow")), QStringLiteral("savedAccountDetail"))),
                     identifier + QStringLiteral(" · cần nhập lại mật khẩu"));
        }
    }

    // Without a saved password the form says so at once; typing the password clears the mark, so a
    // failure then shows the service's own message and leaves the saved account alone.
    void pickedAccountWithoutPassword()
    {
        QVERIFY(connectBackend());
        QVERIFY(save(SavedAccount(kBinhId, QStringLiteral("binh.tran"), std::nullopt, QStringLiteral("Trần Bình"))));
        QVERIFY(load(QStringLiteral("LoginScene.qml")));
        // Remember starts switched on, so it is turned off first; otherwise the check after
        // picking would prove nothing.
        click(m_window, findItem(m_window, QStringLiteral("rememberRow")));
        QVERIFY(!form()->remember());

        QVERIFY(pickSaved(QStringLiteral("binh.tran")));
        QCOMPARE(errorShown(), LoginForm::noSavedPasswordMessage());
        QVERIFY(form()->remember()); // picking switches remember on
        QVERIFY(findItem(m_window, QStringLiteral("rememberBox"))->property("checked").toBool());

        typeInto("passwordField", QStringLiteral("wrong-password"));
        QCOMPARE(form()->pickedUserId(), QString());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(errorShown(), QStringLiteral("Tên đăng nhập/email hoặc mật khẩu không đúng"), 15000);
        // The typed password stays in the field, unlike a stale saved one, which is cleared.
        QCOMPARE(text(input("passwordField")), QStringLiteral("wrong-password"));
        const QList<SavedAccount> after = kv::test::IdentityFixture::savedAccounts();
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.constFirst().identifier(), QStringLiteral("binh.tran"));
    }

    // Moving the cursor in a field after picking also clears the mark.
    void cursorMoveClearsThePick()
    {
        QVERIFY(connectBackend());
        QVERIFY(save(SavedAccount(kBinhId, QStringLiteral("binh.tran"), QStringLiteral("old-password"),
                                  QStringLiteral("Trần Bình"))));
        QVERIFY(load(QStringLiteral("LoginScene.qml")));
        QVERIFY(pickSaved(QStringLiteral("binh.tran")));
        QCOMPARE(form()->pickedUserId(), kBinhId);
        QQuickItem *in = input("identifierField");
        // Four pixels from the left edge puts the cursor near the start of the text and changes no
        // character. The click helper would aim at the middle of the field.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, in->mapToScene(QPointF(4, in->height() / 2)).toPoint());
        QCOMPARE(form()->pickedUserId(), QString());
        click(m_window, findItem(m_window, QStringLiteral("signInButton")));
        QTRY_COMPARE_WITH_TIMEOUT(errorShown(), QStringLiteral("Tên đăng nhập/email hoặc mật khẩu không đúng"), 15000);
        // The password sent was the saved one and it was wrong, yet it stays stored, because the
        // attempt no longer belongs to a picked account.
        QVERIFY(kv::test::IdentityFixture::savedAccounts().constFirst().hasPassword());
    }

    // The mend: Enter in the password field while a sign-in runs starts nothing.
    void enterWhileSigningInStartsNothing()
    {
        QVERIFY(connectBackend());
        QVERIFY(load(QStringLiteral("LoginScene.qml")));
        click(m_window, findItem(m_window, QStringLiteral("rememberRow"))); // nothing to save
        typeInto("identifierField", QStringLiteral("binh.tran"));
        typeInto("passwordField", kDemoPassword);
        QTest::keyClick(m_window, Qt::Key_Return);
        // Checked right after the key press without waiting, so submitting has to mark the form
        // busy before it returns.
        QVERIFY(form()->isBusy());
        QVERIFY(!findItem(m_window, QStringLiteral("signInButton"))->isEnabled());
        QVERIFY(findItem(m_window, QStringLiteral("signInProgress"))->isVisible());
        QTest::keyClick(m_window, Qt::Key_Return);
        // The direct call shows that the form itself refuses a second start, whether or not the
        // page lets the key through.
        QVERIFY(!form()->submit());
        QTRY_VERIFY_WITH_TIMEOUT(auth()->hasSession() && !form()->isBusy(), 15000);
        // One sign-in by user name makes one address lookup and one token request. Had the second
        // Enter or the direct call started another, these counts would be higher.
        QCOMPARE(m_fx.requests("POST /rest/v1/rpc/email_for_username"), 1);
        QCOMPARE(m_fx.requests("POST /auth/v1/token"), 1);
        QCOMPARE(errorShown(), QString());
    }

    // ---- account action menu ----

    void ownRowOffersOnlyANewTask()
    {
        QVERIFY(connectBackend());
        // The value inside the awaited result is an optional error, so nullopt means that the
        // sign-in succeeded. Signing in comes before load, so the menu is created with the caller
        // already known.
        QVERIFY(awaitTask(auth()->signIn(QStringLiteral("an.nguyen"), kDemoPassword, false)).value() == std::nullopt);
        // Holding keep to the end of the test keeps the router watched for as long as its location
        // is read.
        auto [router, keep] = m_scope->container().watch(routerProvider);
        QVERIFY(load(QStringLiteral("MenuScene.qml"),
                     {{QStringLiteral("person"), QVariant::fromValue(profile(kAnId, QStringLiteral("Nguyễn An"),
                                                                            QStringLiteral("admin")))},
                      {QStringLiteral("ownRow"), true}}));
        // The row holds no menu until it is asked for, and none once an entry is chosen.
        QQuickItem *menu = findItem(m_window, QStringLiteral("menu"));
        QCOMPARE(menu->property("popup").value<QObject *>(), nullptr);
        click(m_window, findItem(m_window, QStringLiteral("accountMenuButton")));
        QStringList entries;
        // The macro evaluates its expression again after it has succeeded, so the list is cleared
        // on each pass; otherwise create_task would be listed twice.
        QTRY_VERIFY((entries.clear(), collectVisible(m_window->contentItem(), QStringLiteral("accountMenuEntry_"), entries),
                     !entries.isEmpty()));
        // The whole list is compared, so a lock or delete entry on the caller's own row would fail
        // here, even for an admin.
        QCOMPARE(entries, QStringList{QStringLiteral("create_task")});
        QQuickItem *entry = findItem(m_window, QStringLiteral("accountMenuEntry_create_task"));
        QCOMPARE(text(entry), QStringLiteral("Tạo nhiệm vụ"));
        click(m_window, entry);
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/tasks/new"));
        QTRY_COMPARE(menu->property("popup").value<QObject *>(), nullptr);
    }

    void lockCodesShowTheirToasts_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("personId");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("confirmTitle");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("toast");
        // The status picks the direction: active leads to locking, disabled to unlocking. All rows
        // show the name "Trần Bình", even for kVinhId, because the toast takes it from the person
        // given to the scene.
        QTest::newRow("ok") << "an.nguyen" << kBinhId << "active" << "Khoá tài khoản" << true
                            << QStringLiteral("Đã khoá tài khoản \"Trần Bình\"");
        QTest::newRow("ok, unlock") << "an.nguyen" << kVinhId << "disabled" << "Mở khoá tài khoản" << true
                                    << QStringLiteral("Đã mở khoá tài khoản \"Trần Bình\"");
        // The scene is not told that this is the caller's own row, so the lock entry is offered
        // and the refusal comes after the request.
        QTest::newRow("self") << "an.nguyen" << kAnId << "active" << "Khoá tài khoản" << false
                              << QStringLiteral("Không thể tự khoá tài khoản của mình");
        QTest::newRow("not_found") << "an.nguyen" << kUnknownId << "active" << "Khoá tài khoản" << false
                                   << QStringLiteral("Không tìm thấy tài khoản này");
        // Here the caller is an ordinary member. The entry still appears in this scene, and the
        // answer to the request decides the toast.
        QTest::newRow("not_admin") << "binh.tran" << kCuongId << "active" << "Khoá tài khoản" << false
                                   << QStringLiteral("Chỉ quản trị viên mới làm được việc này");
    }
    void lockCodesShowTheirToasts()
    {
        QFETCH(QString, caller);
        QFETCH(QString, personId);
        QFETCH(QString, status);
        QFETCH(QString, confirmTitle);
        QFETCH(bool, success);
        QFETCH(QString, toast);
        QVERIFY(connectBackend());
        QVERIFY(awaitTask(auth()->signIn(caller, kDemoPassword, false)).value() == std::nullopt);
        QVERIFY(load(QStringLiteral("MenuScene.qml"),
                     {{QStringLiteral("person"),
                       QVariant::fromValue(profile(personId, QStringLiteral("Trần Bình"), QStringLiteral("member"), status))}}));
        click(m_window, findItem(m_window, QStringLiteral("accountMenuButton")));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = findItem(m_window, QStringLiteral("accountMenuEntry_toggle_lock"))) && entry->isVisible());
        QCOMPARE(text(entry), status == QLatin1String("disabled") ? QStringLiteral("Mở khoá tài khoản")
                                                                  : QStringLiteral("Khoá tài khoản"));
        // Comparing with a QByteArray compares the characters, not the pointers. Only the row
        // named exactly "ok" saves a picture, so "ok, unlock" does not overwrite it.
        if (QTest::currentDataTag() == QByteArray("ok"))
            kv::test::saveArtifact(m_window->grabWindow(), QStringLiteral("account_menu_light.png"));
        click(m_window, entry);

        QQuickItem *title = nullptr;
        QTRY_VERIFY((title = findItem(m_window, QStringLiteral("confirmTitle"))) && title->isVisible());
        QCOMPARE(text(title), confirmTitle);
        // Counted while the dialog is open and not yet confirmed, so the one extra request
        // expected below comes from the confirm button. Refused calls count too.
        const qint64 readsBefore = m_fx.requests("POST /rest/v1/rpc/admin_set_user_locked");
        ToastController *toasts = ToastController::instance();
        QTest::qWait(300); // the dialog's opening motion
        click(m_window, findItem(m_window, QStringLiteral("confirmButton")));
        QTRY_COMPARE_WITH_TIMEOUT(toasts->message(), toast, 10000);
        QCOMPARE(toasts->type(), success ? ToastController::Success : ToastController::Error);
        QCOMPARE(m_fx.requests("POST /rest/v1/rpc/admin_set_user_locked"), readsBefore + 1);
        // The toast controller outlives the test and cleanup does not touch it, so the toast is
        // closed here before the next row.
        toasts->close();
    }

    // From the keyboard: Space on "⋮" opens the menu, Tab enters it, the arrows walk its entries
    // (round, never out of the menu) and Escape closes it, giving the focus back to "⋮".
    void theMenuWalksByKeyboard()
    {
        QVERIFY(connectBackend());
        QVERIFY(awaitTask(auth()->signIn(QStringLiteral("an.nguyen"), kDemoPassword, false)).value() == std::nullopt);
        QVERIFY(load(QStringLiteral("MenuScene.qml"),
                     {{QStringLiteral("person"), QVariant::fromValue(profile(kBinhId, QStringLiteral("Trần Bình")))}}));
        QQuickItem *button = findItem(m_window, QStringLiteral("accountMenuButton"));
        // The reason matters: Qt Quick Controls sets visualFocus only for focus gained by
        // keyboard, and the last check of this test relies on that property.
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(findItem(m_window, QStringLiteral("accountMenuEntry_delete_account"))
                    && findItem(m_window, QStringLiteral("accountMenuEntry_delete_account"))->isVisible());
        // Asks the window each time, so it follows the focus from the button into the menu and
        // back; with no focused item the name is empty.
        const auto focused = [&] {
            QQuickItem *item = m_window->activeFocusItem();
            return item ? item->objectName() : QString();
        };
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY(focused().startsWith(QStringLiteral("accountMenuEntry_")));
        const QString first = focused();
        QTest::keyClick(m_window, Qt::Key_Down);
        QVERIFY(focused().startsWith(QStringLiteral("accountMenuEntry_")));
        QVERIFY(focused() != first);
        // Eight presses go at least once round a menu of up to eight entries. The check after each
        // press catches the focus leaving at either end, which a single check after the loop could
        // miss.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(m_window, Qt::Key_Down);
            QVERIFY2(focused().startsWith(QStringLiteral("accountMenuEntry_")), qPrintable(focused()));
        }
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(m_window, Qt::Key_Up);
            QVERIFY2(focused().startsWith(QStringLiteral("accountMenuEntry_")), qPrintable(focused()));
        }
        QTest::keyClick(m_window, Qt::Key_Escape);
        // The focus is checked only after the popup is gone, since closing it is what hands the
        // focus back.
        QTRY_COMPARE(findItem(m_window, QStringLiteral("menu"))->property("popup").value<QObject *>(), nullptr);
        // The focus is back on "⋮", with its ring, for the next Tab.
        QCOMPARE(focused(), QStringLiteral("accountMenuButton"));
        QVERIFY(button->property("visualFocus").toBool());
    }

    void cancellingSendsNothing()
    {
        QVERIFY(connectBackend());
        QVERIFY(awaitTask(auth()->signIn(QStringLiteral("an.nguyen"), kDemoPassword, false)).value() == std::nullopt);
        QVERIFY(load(QStringLiteral("MenuScene.qml"),
                     {{QStringLiteral("person"), QVariant::fromValue(profile(kBinhId, QStringLiteral("Trần Bình")))}}));
        click(m_window, findItem(m_window, QStringLiteral("accountMenuButton")));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = findItem(m_window, QStringLiteral("accountMenuEntry_delete_account"))) && entry->isVisible());
        click(m_window, entry);
        QTRY_VERIFY(findItem(m_window, QStringLiteral("cancelButton")) && findItem(m_window, QStringLiteral("cancelButton"))->isVisible());
        QTest::qWait(300);
        click(m_window, findItem(m_window, QStringLiteral("cancelButton")));
        // No pending dialog means that the question has been answered, so a deletion would have
        // been started by now. The pause that follows leaves time for its request to be counted.
        QTRY_COMPARE(DialogController::instance()->pendingCount(), 0);
        QTest::qWait(200);
        QCOMPARE(m_fx.requests("POST /rest/v1/rpc/admin_delete_user"), 0);
    }
};

} // namespace tst_auth_views

// Creates the application and runs the private slots as tests. The .moc include below is needed
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_auth_views::TestAuthViews)
#include "tst_auth_views.moc"

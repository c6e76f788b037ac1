#include "state/provider_scope.h"

#include <QTest>

using namespace kv;

namespace {

class Greeter : public QObject
{
public:
    explicit Greeter(QString who) : who(std::move(who)) {}
    QString who;
};

int g_disposed = 0;
QString g_name = QStringLiteral("An");

const Provider<Greeter> greeterProvider{QStringLiteral("scopeGreeterProvider"), [](Ref &ref) {
                                            ref.onDispose([] { ++g_disposed; });
                                            return std::make_shared<Greeter>(g_name);
                                        }};
const ProviderFamily<Greeter, QString> chatProvider{QStringLiteral("scopeChatProvider"),
                                                    [](Ref &, const QString &id) { return std::make_shared<Greeter>(id); }};

} // namespace

// Views watch notifier providers by name; the provider lives as long as some view watches it.
class TestProviderScope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ViewProviders::add(greeterProvider);
        ViewProviders::add(chatProvider);
    }

    void viewsKeepProvidersAliveUntilTheyGo()
    {
        g_disposed = 0;
        ProviderScope scope;
        auto *viewA = new QObject;
        auto *viewB = new QObject;
        auto *a = qobject_cast<QObject *>(scope.watchObject(viewA, QStringLiteral("scopeGreeterProvider")));
        auto *b = scope.watchObject(viewB, QStringLiteral("scopeGreeterProvider"));
        QVERIFY(a);
        QCOMPARE(a, b);
        QCOMPARE(static_cast<Greeter *>(a)->who, QStringLiteral("An"));
        delete viewA;
        QCOMPARE(g_disposed, 0);
        delete viewB;
        QCOMPARE(g_disposed, 1);
        QVERIFY(!scope.container().exists(greeterProvider));
    }

    void familiesAndUnknownNames()
    {
        ProviderScope scope;
        QObject view;
        auto *g1 = static_cast<Greeter *>(scope.watchObject(&view, QStringLiteral("scopeChatProvider"), QStringLiteral("g1")));
        auto *g2 = static_cast<Greeter *>(scope.watchObject(&view, QStringLiteral("scopeChatProvider"), QStringLiteral("g2")));
        QCOMPARE(g1->who, QStringLiteral("g1"));
        QCOMPARE(g2->who, QStringLiteral("g2"));
        QVERIFY(!scope.watchObject(&view, QStringLiteral("noSuchProvider")));
        QVERIFY(!scope.watchObject(nullptr, QStringLiteral("scopeGreeterProvider")));
    }

    void rebuildIsAnnounced()
    {
        ProviderScope scope;
        QObject view;
        scope.watchObject(&view, QStringLiteral("scopeGreeterProvider"));
        QStringList rebuilt;
        connect(&scope, &ProviderScope::providerRebuilt, this, [&](const QString &name, const QString &) { rebuilt << name; });
        g_name = QStringLiteral("Bình");
        scope.container().invalidate(greeterProvider);
        QCOMPARE(rebuilt, QStringList{QStringLiteral("scopeGreeterProvider")});
        QCOMPARE(static_cast<Greeter *>(scope.watchObject(&view, QStringLiteral("scopeGreeterProvider")))->who, QStringLiteral("Bình"));
    }
};

QTEST_GUILESS_MAIN(TestProviderScope)
#include "tst_provider_scope.moc"

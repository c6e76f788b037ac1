#include "state/provider_scope.h"
#include "utils/log.h"
#include "views/provider_watch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace kv;

namespace {

class Greeter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString who MEMBER who CONSTANT)
public:
    explicit Greeter(QString w) : who(std::move(w)) {}
    QString who;
};

QString g_user = QStringLiteral("An");
int g_disposed = 0;

const Provider<Greeter> greeterProvider{QStringLiteral("watchGreeterProvider"), [](Ref &ref) {
                                            ref.onDispose([] { ++g_disposed; });
                                            return std::make_shared<Greeter>(g_user);
                                        }};
const ProviderFamily<Greeter, QString> roomProvider{
    QStringLiteral("watchRoomProvider"), [](Ref &, const QString &id) { return std::make_shared<Greeter>(id); }};

class GreeterWatch : public ProviderWatch
{
    Q_OBJECT
    Q_PROPERTY(Greeter *value READ value NOTIFY valueChanged)
public:
    explicit GreeterWatch(QObject *parent = nullptr) : ProviderWatch(greeterProvider, parent) {}
    Greeter *value() const { return valueAs<Greeter>(); }
};

class RoomWatch : public ProviderWatch
{
    Q_OBJECT
    Q_PROPERTY(Greeter *value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString roomId READ arg WRITE setArg NOTIFY argChanged)
public:
    explicit RoomWatch(QObject *parent = nullptr) : ProviderWatch(roomProvider, parent) {}
    Greeter *value() const { return valueAs<Greeter>(); }
};

} // namespace

// A view's typed watch: the provider's object while the view lives, the new object after a rebuild,
// the provider of the new argument when a family's argument changes, and a logged null without a scope.
class TestProviderWatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<QObject> load(QQmlEngine &engine, const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Test\n" + qml, QUrl());
        std::unique_ptr<QObject> root(component.create());
        if (!root)
            qWarning() << component.errors();
        return root;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qmlRegisterType<GreeterWatch>("Test", 1, 0, "GreeterWatch");
        qmlRegisterType<RoomWatch>("Test", 1, 0, "RoomWatch");
    }

    void viewKeepsTheProviderAndFollowsARebuild()
    {
        g_disposed = 0;
        g_user = QStringLiteral("An");
        ProviderScope scope;
        QQmlEngine engine;
        ProviderWatch::setScope(&engine, &scope);
        auto root = load(engine, "QtObject { property GreeterWatch w: GreeterWatch {}\n"
                                 "property string who: w.value ? w.value.who : \"\" }");
        QVERIFY(root);
        QCOMPARE(root->property("who").toString(), QStringLiteral("An"));
        QVERIFY(scope.container().exists(greeterProvider));

        g_user = QStringLiteral("Bình"); // a new user: the provider is built anew
        scope.container().invalidate(greeterProvider);
        QCOMPARE(root->property("who").toString(), QStringLiteral("Bình"));
        QCOMPARE(g_disposed, 1);

        root.reset(); // the view goes, and with it the provider
        QTest::qWait(0);
        QVERIFY(!scope.container().exists(greeterProvider));
        QCOMPARE(g_disposed, 2);
    }

    void familyWatchFollowsItsArgument()
    {
        ProviderScope scope;
        QQmlEngine engine;
        ProviderWatch::setScope(&engine, &scope);
        auto root = load(engine, "QtObject { property string room: \"g1\"\n"
                                 "property RoomWatch w: RoomWatch { roomId: room }\n"
                                 "property string who: w.value ? w.value.who : \"\" }");
        QVERIFY(root);
        QCOMPARE(root->property("who").toString(), QStringLiteral("g1"));
        root->setProperty("room", QStringLiteral("g2"));
        QCOMPARE(root->property("who").toString(), QStringLiteral("g2"));
        QTest::qWait(0);
        QVERIFY(!scope.container().exists(roomProvider(QStringLiteral("g1"))));
        root->setProperty("room", QString());
        QCOMPARE(root->property("who").toString(), QString());
    }

    void withoutAScopeTheWatchLogsAndStaysEmpty()
    {
        QStringList lines;
        setLogSink([&lines](const QString &line) { lines << line; });
        QQmlEngine engine; // nobody set a scope for this engine
        auto root = load(engine, "QtObject { property GreeterWatch w: GreeterWatch {}\n"
                                 "property bool empty: w.value === null }");
        setLogSink({});
        QVERIFY(root);
        QVERIFY(root->property("empty").toBool());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.constFirst().contains(u"watchGreeterProvider"));
    }
};

QTEST_MAIN(TestProviderWatch)
#include "tst_provider_watch.moc"

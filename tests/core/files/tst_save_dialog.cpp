// The desktop portal's save dialog against a stand-in portal on a private bus: what the request
// carries (title, suggested name, not modal), a chosen file, a cancel, a dialog that ended otherwise,
// and no portal at all.
#include "private_bus.h"
#include "services/files/save_dialog.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers SaveFile with the request's handle, then sends the Response the test asked for.
class FakeFileChooser : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit FakeFileChooser(QDBusConnection bus) : m_bus(std::move(bus)) {}

    uint code = 0;
    QVariantMap results;
    QString title;
    QVariantMap options;

public Q_SLOTS:
    QDBusObjectPath SaveFile(const QString &, const QString &title_, const QVariantMap &options_, const QDBusMessage &call)
    {
        title = title_;
        options = options_;
        const QString sender = call.service().mid(1).replace(u'.', u'_');
        const QString handle = u"/org/freedesktop/portal/desktop/request/%1/%2"_s.arg(
            sender, options_.value(u"handle_token"_s).toString());
        QTimer::singleShot(10, this, [this, handle] {
            QDBusMessage response = QDBusMessage::createSignal(handle, u"org.freedesktop.portal.Request"_s, u"Response"_s);
            response << code << results;
            m_bus.send(response);
        });
        return QDBusObjectPath(handle);
    }

private:
    QDBusConnection m_bus;
};

SaveChoice ask(const SaveDialog &dialog)
{
    return QCoro::waitFor(dialog(u"Lưu tệp về máy"_s, u"report.pdf"_s));
}

} // namespace

class TestSaveDialog : public QObject
{
    Q_OBJECT

    test::PrivateBus m_bus;
    std::unique_ptr<FakeFileChooser> m_portal;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_bus.start());
        QDBusConnection portalBus = m_bus.connect(u"portal"_s);
        QVERIFY(portalBus.isConnected());
        m_portal = std::make_unique<FakeFileChooser>(portalBus);
        QVERIFY(portalBus.registerObject(u"/org/freedesktop/portal/desktop"_s, m_portal.get(),
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    void answers_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QVariantMap>("results");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("path");
        QTest::newRow("chosen") << 0u << QVariantMap{{u"uris"_s, QStringList{u"file:///home/an/Tải về/report.pdf"_s}}}
                                << int(SaveChoice::Outcome::Chosen) << u"/home/an/Tải về/report.pdf"_s;
        QTest::newRow("cancelled") << 1u << QVariantMap() << int(SaveChoice::Outcome::Cancelled) << QString();
        QTest::newRow("ended otherwise") << 2u << QVariantMap() << int(SaveChoice::Outcome::Cancelled) << QString();
        QTest::newRow("no local file") << 0u << QVariantMap{{u"uris"_s, QStringList{u"https://e.com/x"_s}}}
                                       << int(SaveChoice::Outcome::Failed) << QString();
    }
    void answers()
    {
        QFETCH(uint, code);
        QFETCH(QVariantMap, results);
        QFETCH(int, outcome);
        QFETCH(QString, path);
        m_portal->code = code;
        m_portal->results = results;
        const SaveChoice choice = ask(portalSaveDialog(m_bus.connect(u"app"_s)));
        QCOMPARE(int(choice.outcome), outcome);
        QCOMPARE(choice.path, path);
        QCOMPARE(m_portal->title, u"Lưu tệp về máy"_s);
        QCOMPARE(m_portal->options.value(u"current_name"_s).toString(), u"report.pdf"_s);
        QCOMPARE(m_portal->options.value(u"modal"_s), QVariant(false));
    }

    void withoutAPortalTheDialogFails()
    {
        test::PrivateBus empty;
        QVERIFY(empty.start());
        const SaveChoice choice = ask(portalSaveDialog(empty.connect(u"lonely"_s)));
        QCOMPARE(int(choice.outcome), int(SaveChoice::Outcome::Failed));
    }
};

QTEST_GUILESS_MAIN(TestSaveDialog)
#include "tst_save_dialog.moc"

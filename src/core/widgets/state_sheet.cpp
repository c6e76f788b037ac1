#include "state_sheet.h"

#include "utils/async.h"
#include "utils/log.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

namespace kv {

namespace {

constexpr QStringView kStateSheetLog = u"[sheets] ";

// Answers once when its sheet finishes, or goes without finishing.
class StateSheetWaiter : public QObject
{
    Q_OBJECT
public:
    PendingResult<QVariant> result;
    void watch(QObject *sheet)
    {
        connect(sheet, SIGNAL(finished(QVariant)), this, SLOT(onFinished(QVariant)));
        connect(sheet, &QObject::destroyed, this, [this] { onFinished(QVariant()); });
    }
public Q_SLOTS:
    void onFinished(const QVariant &value)
    {
        if (result.set(value))
            deleteLater();
    }
};

} // namespace

QQuickItem *nearestItem(QObject *context)
{
    for (QObject *o = context; o; o = o->parent())
        if (auto *item = qobject_cast<QQuickItem *>(o))
            return item;
    return nullptr;
}

QObject *openAdaptiveSheet(QQuickItem *context, QQmlComponent *builder, const QVariantMap &options, QString *error)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine) {
        *error = QStringLiteral("no window to open it in");
        return nullptr;
    }
    // Sheets is a QML singleton: reach it through a small object made in the context's engine.
    QQmlComponent launcherComponent(engine);
    launcherComponent.setData(QByteArrayLiteral("import QtQml\nimport Kestrovane.Widgets\nQtObject {\n"
                                                "  function open(context, builder, options) {\n"
                                                "    return Sheets.showAdaptiveSheet(context, builder, options, null)\n"
                                                "  }\n}\n"),
                              QUrl(QStringLiteral("qrc:/Kestrovane/Widgets/SheetLauncher.qml")));
    std::unique_ptr<QObject> launcher(launcherComponent.create(qmlContext(context)));
    if (!launcher) {
        *error = QStringLiteral("Sheets is not available: ") + launcherComponent.errorString();
        return nullptr;
    }
    if (!builder->isReady()) {
        *error = builder->errorString();
        return nullptr;
    }
    QVariant opened;
    const bool called = QMetaObject::invokeMethod(
        launcher.get(), "open", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, QVariant::fromValue<QObject *>(context)),
        Q_ARG(QVariant, QVariant::fromValue<QObject *>(builder)), Q_ARG(QVariant, QVariant(options)));
    QObject *sheet = called ? opened.value<QObject *>() : nullptr;
    if (!sheet)
        *error = QStringLiteral("the sheet did not open");
    return sheet;
}

QCoro::Task<QVariant> showStateSheet(QObject *context, QUrl body, QObject *state, QVariantMap options, SheetState owner)
{
    QQuickItem *item = nearestItem(context);
    QQmlEngine *engine = item ? qmlEngine(item) : nullptr;
    auto *component = engine ? new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/Kestrovane/Widgets/StateSheetHost.qml")),
                                                 QQmlComponent::PreferSynchronous)
                             : nullptr;
    QString error;
    QObject *sheet = component ? openAdaptiveSheet(item, component, options, &error) : nullptr;
    if (!sheet) {
        logLine(kStateSheetLog, QStringLiteral("cannot open ") + body.toString() + QStringLiteral(": ") +
                          (component ? error : QStringLiteral("no window to open it in")));
        delete component;
        if (owner == SheetState::GoesWithSheet)
            delete state;
        co_return QVariant();
    }
    component->setParent(sheet);
    if (owner == SheetState::GoesWithSheet)
        state->setParent(sheet);
    auto *waiter = new StateSheetWaiter;
    waiter->watch(sheet);
    if (QObject *host = sheet->property("contentRoot").value<QObject *>()) {
        host->setProperty("state", QVariant::fromValue(state));
        host->setProperty("body", body);
    }
    const PendingResult<QVariant> result = waiter->result;
    co_return co_await result.wait();
}

} // namespace kv

#include "state_sheet.moc"

/*
 * Opens a QML body in a sheet from C++ and gives back, as an awaitable value, what the sheet
 * finished with. It finds the item and engine behind the context, calls the QML sheet function
 * through a small launcher object, then fills the sheet's host with the state and the body. A
 * waiter object turns the sheet's end, by its signal or by its destruction, into one result.
 */
#include "features/tasks/sections/task_sheets.h"

#include "utils/async.h"
#include "utils/log.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

namespace kv {

namespace {

const QString kLog = QStringLiteral("[tasks] ");

// Answers once when its sheet finishes, or goes without finishing.
class TaskSheetWaiter : public QObject
{
    Q_OBJECT
public:
    PendingResult<QVariant> result;
    void watch(QObject *sheet)
    {
        // The sheet is reached as a plain QObject, so `finished` is matched by its text signature
        // at run time.
        connect(sheet, SIGNAL(finished(QVariant)), this, SLOT(onFinished(QVariant)));
        // A sheet destroyed without finishing answers with an invalid QVariant, so the awaiting
        // caller is not left hanging.
        connect(sheet, &QObject::destroyed, this, [this] { onFinished(QVariant()); });
    }
public Q_SLOTS:
    void onFinished(const QVariant &value)
    {
        // A sheet that finishes and is then destroyed can call this twice; the waiter schedules
        // its deletion only when `set` reports true.
        if (result.set(value))
            deleteLater();
    }
};

} // namespace

QQuickItem *taskSheetItem(QObject *context)
{
    for (QObject *o = context; o; o = o->parent())
        if (auto *item = qobject_cast<QQuickItem *>(o))
            return item;
    return nullptr;
}

QCoro::Task<QVariant> showTaskSheet(QObject *context, QString body, QObject *state, QVariantMap options)
{
    QQuickItem *item = taskSheetItem(context);
    QQmlEngine *engine = item ? qmlEngine(item) : nullptr;
    if (!engine) {
        logLine(kLog, QStringLiteral("no window to open ") + body + QStringLiteral(" in"));
        co_return QVariant();
    }
    // `showAdaptiveSheet` is called from QML, so a tiny object is compiled from text just to give
    // C++ an invokable `open`.
    QQmlComponent launcherComponent(engine);
    launcherComponent.setData(QByteArrayLiteral("import QtQml\nimport Kestrovane.Widgets\nQtObject {\n"
                                                "  function open(context, builder, options) {\n"
                                                "    return Sheets.showAdaptiveSheet(context, builder, options, null)\n"
                                                "  }\n}\n"),
                              QUrl(QStringLiteral("qrc:/Kestrovane/Tasks/sections/TaskSheetLauncher.qml")));
    std::unique_ptr<QObject> launcher(launcherComponent.create(qmlContext(item)));
    // On the heap because the sheet builds its content from it and it must live as long as the
    // sheet does.
    auto *component = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/Kestrovane/Tasks/sections/TaskSheetHost.qml")),
                                        QQmlComponent::PreferSynchronous);
    QVariant opened;
    if (launcher && component->isReady())
        QMetaObject::invokeMethod(launcher.get(), "open", Q_RETURN_ARG(QVariant, opened),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(item)),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(component)),
                                  Q_ARG(QVariant, QVariant(options)));
    QObject *sheet = opened.value<QObject *>();
    // Covers a launcher that was not created, a host component that is not ready and a call that
    // returned no object. No sheet owns the component yet, so it is deleted here, after its error
    // text is logged.
    if (!sheet) {
        logLine(kLog, QStringLiteral("cannot open ") + body + QStringLiteral(": ") + component->errorString());
        delete component;
        co_return QVariant();
    }
    // From here the sheet owns the component and frees it with itself.
    component->setParent(sheet);
    auto *waiter = new TaskSheetWaiter;
    // Watching starts before the body is set, so an end during loading is caught.
    waiter->watch(sheet);
    if (QObject *host = sheet->property("contentRoot").value<QObject *>()) {
        // The state goes in before the body, so it is already there when the body loads.
        host->setProperty("state", QVariant::fromValue(state));
        host->setProperty("body", QUrl(QStringLiteral("qrc:/Kestrovane/Tasks/") + body));
    }
    // The waiter deletes itself once answered, so the wait runs on a copy of its result and not on
    // its member.
    const PendingResult<QVariant> result = waiter->result;
    co_return co_await result.wait();
}

} // namespace kv

#include "task_sheets.moc"

#include "dialog_controller.h"

#include "utils/log.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace kv {

DialogController::DialogController(QObject *parent) : QObject(parent) {}

DialogController *DialogController::instance()
{
    static DialogController *controller = new DialogController(QCoreApplication::instance());
    return controller;
}

DialogController *DialogController::create(QQmlEngine *, QJSEngine *)
{
    DialogController *c = instance();
    QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
    return c;
}

int DialogController::showAppConfirm(const QString &confirmLabel, const QString &message, const QString &title,
                                     const ConfirmOptions &options, std::function<void(bool)> onAnswer)
{
    const int id = m_nextId++;
    m_pending.insert(id, std::move(onAnswer));
    if (m_hosts <= 0) {
        answerConfirm(id, false);
        return id;
    }
    QVariantMap request{
        {QStringLiteral("id"), id},
        {QStringLiteral("confirmLabel"), confirmLabel},
        {QStringLiteral("message"), message},
        {QStringLiteral("title"), title},
        {QStringLiteral("cancelLabel"), options.cancelLabel},
        {QStringLiteral("destructive"), options.destructive},
        {QStringLiteral("icon"), options.icon},
    };
    Q_EMIT confirmRequested(id, request);
    return id;
}

int DialogController::showAppConfirm(const QString &confirmLabel, const QString &message, const QString &title,
                                     const QVariantMap &options, const QJSValue &onAnswer)
{
    ConfirmOptions o;
    if (options.contains(QStringLiteral("cancelLabel")))
        o.cancelLabel = options.value(QStringLiteral("cancelLabel")).toString();
    o.destructive = options.value(QStringLiteral("destructive")).toBool();
    if (options.contains(QStringLiteral("icon")))
        o.icon = options.value(QStringLiteral("icon")).toString();
    std::function<void(bool)> callback;
    if (onAnswer.isCallable()) {
        callback = [fn = onAnswer](bool confirmed) mutable {
            const QJSValue result = fn.call({QJSValue(confirmed)});
            if (result.isError())
                logLine(u"[dialog] ", QStringLiteral("confirm callback failed: ") + result.toString());
        };
    }
    return showAppConfirm(confirmLabel, message, title, o, std::move(callback));
}

QCoro::Task<bool> DialogController::confirm(QString confirmLabel, QString message, QString title,
                                            ConfirmOptions options)
{
    QPointer self(this);
    auto answer = std::make_shared<std::optional<bool>>();
    const int id = showAppConfirm(confirmLabel, message, title, options,
                                  [answer](bool confirmed) { *answer = confirmed; });
    while (!answer->has_value()) {
        co_await qCoro(this, &DialogController::confirmAnswered);
        if (!self)
            co_return false;
    }
    Q_UNUSED(id);
    co_return answer->value();
}

void DialogController::answerConfirm(int id, bool confirmed)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return; // answered already
    auto callback = std::move(it.value());
    m_pending.erase(it);
    if (callback) {
        try {
            callback(confirmed);
        } catch (const std::exception &e) {
            logLine(u"[dialog] ", QStringLiteral("confirm callback failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            logLine(u"[dialog] ", QStringLiteral("confirm callback failed"));
        }
    }
    Q_EMIT confirmAnswered(id, confirmed);
}

void DialogController::attachHost()
{
    ++m_hosts;
    Q_EMIT hostsChanged();
}

void DialogController::detachHost()
{
    if (m_hosts <= 0)
        return;
    if (--m_hosts == 0) {
        // Nobody can answer any more: every open question is a "no".
        const QList<int> ids = m_pending.keys();
        for (int id : ids)
            answerConfirm(id, false);
    }
    Q_EMIT hostsChanged();
}

} // namespace kv

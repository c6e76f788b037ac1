#include "toast_controller.h"

#include "kit_logic.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace kv {

namespace {
std::function<void()> wrapScriptCallback(const QJSValue &fn)
{
    if (!fn.isCallable())
        return {};
    return [fn]() mutable {
        const QJSValue result = fn.call();
        if (result.isError())
            logLine(u"[toast] ", QStringLiteral("action failed: ") + result.toString());
    };
}
} // namespace

ToastController::ToastController(QObject *parent) : QObject(parent) {}

ToastController *ToastController::instance()
{
    static ToastController *controller = new ToastController(QCoreApplication::instance());
    return controller;
}

ToastController *ToastController::create(QQmlEngine *, QJSEngine *)
{
    ToastController *c = instance();
    QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
    return c;
}

int ToastController::durationFor(ToastType type, bool hasAction)
{
    if (type == Error)
        return kErrorMs;
    return hasAction ? kActionMs : kShortMs;
}

void ToastController::showAppToast(const QString &message, ToastType type, const QString &actionLabel,
                                   std::function<void()> onAction)
{
    if (m_hosts <= 0 || message.trimmed().isEmpty())
        return;
    const bool hasAction = !actionLabel.isEmpty();
    // Whatever was on screen goes at once: no exit motion, and its pending timers die with it.
    m_displayTimer.stop();
    m_exitTimer.stop();

    m_visible = true;
    m_closing = false;
    m_message = message;
    m_type = type;
    m_actionLabel = hasAction ? actionLabel : QString();
    m_action = hasAction ? std::move(onAction) : std::function<void()>();
    m_durationMs = durationFor(type, hasAction);
    ++m_serial;
    m_displayTimer.start(m_durationMs, [this] { close(); });
    Q_EMIT toastChanged();
}

void ToastController::showAppSuccess(const QString &message, const QString &actionLabel,
                                     std::function<void()> onAction)
{
    showAppToast(message, Success, actionLabel, std::move(onAction));
}

void ToastController::showAppToast(const QString &message, ToastType type, const QString &actionLabel,
                                   const QJSValue &onAction)
{
    showAppToast(message, type, actionLabel, wrapScriptCallback(onAction));
}

void ToastController::showAppSuccess(const QString &message, const QString &actionLabel,
                                     const QJSValue &onAction)
{
    showAppToast(message, Success, actionLabel, wrapScriptCallback(onAction));
}

void ToastController::showAppError(const QString &message)
{
    showAppToast(message, Error, QString(), std::function<void()>());
}

void ToastController::showAppInfo(const QString &message)
{
    showAppToast(message, Info, QString(), std::function<void()>());
}

void ToastController::showAppAuto(const QString &message)
{
    showAppToast(message, widgets::looksLikeError(message) ? Error : Success, QString(),
                 std::function<void()>());
}

void ToastController::close()
{
    if (!m_visible || m_closing)
        return;
    m_closing = true;
    m_displayTimer.stop();
    const int serial = m_serial;
    m_exitTimer.start(kMotionMs, [this, serial] { dismiss(serial); });
    Q_EMIT toastChanged();
}

void ToastController::dismiss(int serial)
{
    if (serial != m_serial || !m_visible)
        return;
    m_visible = false;
    m_closing = false;
    m_action = {};
    Q_EMIT toastChanged();
}

void ToastController::triggerAction()
{
    if (!m_visible || m_closing || !m_action)
        return;
    auto action = m_action;
    close();
    try {
        action();
    } catch (const std::exception &e) {
        logLine(u"[toast] ", QStringLiteral("action failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logLine(u"[toast] ", QStringLiteral("action failed"));
    }
}

void ToastController::fling(qreal velocityY)
{
    if (velocityY < 0)
        close();
}

void ToastController::attachHost()
{
    ++m_hosts;
    Q_EMIT hostsChanged();
}

void ToastController::detachHost()
{
    if (m_hosts <= 0)
        return;
    if (--m_hosts == 0) {
        m_displayTimer.stop();
        m_exitTimer.stop();
        const bool wasVisible = m_visible;
        m_visible = false;
        m_closing = false;
        m_action = {};
        if (wasVisible)
            Q_EMIT toastChanged();
    }
    Q_EMIT hostsChanged();
}

void ToastController::showGlobalSnack(const QString &message)
{
    if (m_messengers <= 0)
        return;
    m_snackTimer.stop();
    m_snackVisible = true;
    m_snackMessage = message;
    ++m_snackSerial;
    m_snackTimer.start(kSnackMs, [this] { hideSnack(); });
    Q_EMIT snackChanged();
}

void ToastController::hideSnack()
{
    m_snackTimer.stop();
    if (!m_snackVisible)
        return;
    m_snackVisible = false;
    Q_EMIT snackChanged();
}

void ToastController::attachMessenger()
{
    ++m_messengers;
}

void ToastController::detachMessenger()
{
    if (m_messengers > 0 && --m_messengers == 0) {
        m_snackTimer.stop();
        if (m_snackVisible) {
            m_snackVisible = false;
            Q_EMIT snackChanged();
        }
    }
}

} // namespace kv

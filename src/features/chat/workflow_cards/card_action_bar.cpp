/*
 * Runs one card action at a time and gives the concrete bars their shared steps. run() checks the
 * button, marks the bar busy and hands the action name to the subclass's start(), which must end
 * with finish() or the bar stays busy. In between, a bar can wrap its call in guardedCode() and
 * show the result through patchMessage() and the toasts.
 */
#include "features/chat/workflow_cards/card_action_bar.h"

#include "features/chat/providers/messages_notifier.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include "utils/log.h"

#include <QQmlEngine>

#include <exception>

namespace kv {

void CardActionBar::componentComplete()
{
    // Without a scope the container stays as it was; if none was attached, patchMessage() does
    // nothing.
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        attach(&scope->container());
}

void CardActionBar::setGroupId(const QString &v)
{
    if (m_groupId == v)
        return;
    m_groupId = v;
    Q_EMIT inputChanged();
}

void CardActionBar::setMessageId(const QString &v)
{
    if (m_messageId == v)
        return;
    m_messageId = v;
    Q_EMIT inputChanged();
}

void CardActionBar::setTarget(const QString &v)
{
    if (m_target == v)
        return;
    m_target = v;
    Q_EMIT inputChanged();
}

void CardActionBar::setButtons(const QVariantList &v)
{
    if (m_buttons == v)
        return;
    m_buttons = v;
    Q_EMIT inputChanged();
}

void CardActionBar::run(int index)
{
    if (m_busy || index < 0 || index >= m_buttons.size() || !ready())
        return;
    const QVariantMap button = m_buttons.at(index).toMap();
    // A button without an "enabled" entry counts as enabled.
    if (!button.value(QStringLiteral("enabled"), true).toBool())
        return;
    // Busy is set before start(), because an action may end at once and call finish(), which
    // ignores a bar that isn't busy.
    m_busy = true;
    m_running = index;
    Q_EMIT stateChanged();
    start(button.value(QStringLiteral("action")).toString());
}

void CardActionBar::finish()
{
    if (!m_busy)
        return;
    m_busy = false;
    m_running = -1;
    Q_EMIT stateChanged();
}

// Taking the callable by value keeps it, and anything it captured, in this coroutine's frame until
// the awaited task is done. Both the call and the wait sit inside the try, so a throw from either
// ends as "error".
QCoro::Task<QString> CardActionBar::guardedCode(std::function<QCoro::Task<QString>()> call)
{
    try {
        QCoro::Task<QString> task = call();
        co_return co_await task;
    } catch (const std::exception &e) {
        logLine(u"[cards] ", QStringLiteral("thao tác của thẻ lỗi: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logLine(u"[cards] ", QStringLiteral("thao tác của thẻ lỗi"));
    }
    co_return QStringLiteral("error");
}

void CardActionBar::patchMessage(const QJsonObject &patch)
{
    if (!m_container || m_groupId.isEmpty())
        return;
    // Only a list that already exists is patched; read() is reached after this check.
    if (!m_container->exists(messagesProvider(m_groupId)))
        return;
    m_container->read(messagesProvider(m_groupId))->applyLocalMetadata(m_messageId, patch);
}

void CardActionBar::showAuto(const QString &text)
{
    ToastController::instance()->showAppAuto(text);
}

void CardActionBar::showInfo(const QString &text)
{
    ToastController::instance()->showAppInfo(text);
}

} // namespace kv

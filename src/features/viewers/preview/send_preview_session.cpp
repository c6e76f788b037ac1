/*
 * Turns one showing of the send preview into an awaitable call. A session carries the images and
 * caption to the pushed route, and the coroutine then sleeps until the session is answered. The
 * stored result becomes the caller's value.
 */
#include "features/viewers/preview/send_preview_session.h"

#include "router/router_provider.h"
#include "state/provider.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace kv {

SendPreviewSession::SendPreviewSession(QList<PickedImage> images, QString caption, QObject *parent)
    : QObject(parent), m_images(std::move(images)), m_caption(std::move(caption))
{
}

void SendPreviewSession::answer(std::optional<ImagePreviewResult> result)
{
    if (m_answered)
        return;
    m_answered = true;
    m_result = std::move(result);
    Q_EMIT answeredChanged();
}

QCoro::Task<std::optional<ImagePreviewResult>> showSendPreview(ProviderContainer &container, QList<PickedImage> images,
                                                               QString caption)
{
    const std::shared_ptr<AppRouter> router = container.read(routerProvider);
    if (!router)
        co_return std::nullopt;
    QPointer<SendPreviewSession> session = new SendPreviewSession(std::move(images), std::move(caption));
    router->push(QStringLiteral("/send-images"), QVariant::fromValue<QObject *>(session.data()));
    // An answer given while push() runs has already emitted its signal, so waiting for it here
    // would never end.
    if (!session->answered()) {
        auto answered = qCoro(session.data(), &SendPreviewSession::answeredChanged);
        co_await std::move(answered);
    }
    std::optional<ImagePreviewResult> result = session ? session->result() : std::nullopt;
    // The coroutine can resume from inside answer()'s emit, so the session must outlive this call
    // stack.
    if (session)
        session->deleteLater();
    co_return result;
}

} // namespace kv

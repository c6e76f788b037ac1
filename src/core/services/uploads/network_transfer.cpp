#include "services/uploads/network_transfer.h"

#include "utils/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace kv {

namespace {

// Watches one reply through its phases and aborts it when a phase runs out of time.
struct Watchdog
{
    enum class Phase { Connecting, Sending, Receiving };

    TransferTimeouts limits;
    QPointer<QNetworkReply> reply;
    Phase phase = Phase::Connecting;
    bool timedOut = false;
    Timer timer;

    void arm(qint64 ms)
    {
        timer.stop();
        if (ms <= 0)
            return;
        timer.start(ms, [this] {
            timedOut = true;
            if (reply && reply->isRunning())
                reply->abort();
        });
    }

    void enter(Phase next)
    {
        if (next == phase && next != Phase::Receiving)
            return;
        phase = next;
        arm(next == Phase::Sending ? limits.sendMs : limits.receiveMs);
    }
};

} // namespace

QCoro::Task<Result<supabase::HttpResponse>> sendRequest(QNetworkAccessManager &nam, QNetworkRequest request,
                                                        QByteArray method, QIODevice *device,
                                                        QByteArray bytes, TransferTimeouts timeouts,
                                                        TransferProgress onUpload)
{
    QNetworkReply *reply = device ? nam.sendCustomRequest(request, method, device)
                                  : nam.sendCustomRequest(request, method, bytes);
    const bool hasBody = device ? device->size() > 0 : !bytes.isEmpty();

    auto watchdog = std::make_shared<Watchdog>();
    watchdog->limits = timeouts;
    watchdog->reply = reply;
    // QNetworkReply does not tell when the connection stands. A body shows it by its first bytes going
    // out; without a body the connect and receive limits together bound the wait for the answer.
    watchdog->arm(hasBody || timeouts.connectMs <= 0 || timeouts.receiveMs <= 0
                      ? timeouts.connectMs
                      : timeouts.connectMs + timeouts.receiveMs);

    using Phase = Watchdog::Phase;
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [w = watchdog.get(), onUpload](qint64 sent, qint64 total) {
                         if (w->phase == Phase::Receiving)
                             return;
                         if (total > 0 && sent >= total)
                             w->enter(Phase::Receiving);
                         else if (sent > 0)
                             w->enter(Phase::Sending);
                         if (onUpload && sent > 0)
                             onUpload(sent, total);
                     });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [w = watchdog.get(), hasBody] {
        if (w->phase == Phase::Connecting)
            w->enter(hasBody ? Phase::Sending : Phase::Receiving);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [w = watchdog.get()] { w->enter(Phase::Receiving); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [w = watchdog.get()] { w->enter(Phase::Receiving); });

    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished();
    watchdog->timer.stop();
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (watchdog->timedOut)
        co_return Error::timeout();
    if (!status.isValid() || reply->error() == QNetworkReply::OperationCanceledError) {
        if (reply->error() == QNetworkReply::OperationCanceledError)
            co_return Error::network(QStringLiteral("request aborted"));
        co_return Error::network(reply->errorString());
    }

    supabase::HttpResponse response;
    response.status = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = reply->readAll();
    co_return response;
}

} // namespace kv

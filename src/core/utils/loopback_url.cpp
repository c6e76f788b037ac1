#include "utils/loopback_url.h"

#include <QHostAddress>

namespace kv {

bool isLoopbackHost(const QString &host)
{
    const QString h = host.toLower();
    return h == u"localhost" || QHostAddress(h).isLoopback();
}

bool isLoopbackHttp(const QUrl &url)
{
    return url.scheme().toLower() == u"http" && isLoopbackHost(url.host());
}

} // namespace kv

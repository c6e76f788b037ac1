#include "app/image_cache_setup.h"

#include "config/deployment.h"
#include "services/images/network_image_cache.h"
#include "widgets/widgets_kit.h"
#include "utils/loopback_url.h"

#include <QUrl>

#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>

namespace kv {

namespace {

class CachedImageFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override { return NetworkImageCache::newAccessManager(parent); }
};

} // namespace

void useImageCache(QQmlEngine *engine)
{
    static const bool configured = [] {
        NetworkImageCache::Options o;
        const QString base = deployment().objectStorePublicBaseUrl;
        if (!base.isEmpty())
            o.immutablePrefix = base + QStringLiteral("/chat/");
        NetworkImageCache::configure(o);
        // The local backend serves its pictures over plain http on this machine: the views may show
        // them (avatars, thread pictures). A real deployment's addresses stay https only.
        if (isLoopbackHttp(QUrl(base)))
            WidgetsKit::setAllowHttpImages(true);
        return true;
    }();
    Q_UNUSED(configured);
    engine->setNetworkAccessManagerFactory(new CachedImageFactory);
}

} // namespace kv

#include "app/image_cache_setup.h"

#include "config/deployment.h"
#include "services/images/network_image_cache.h"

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
        return true;
    }();
    Q_UNUSED(configured);
    engine->setNetworkAccessManagerFactory(new CachedImageFactory);
}

} // namespace kv

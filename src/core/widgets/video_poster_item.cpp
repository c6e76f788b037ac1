#include "video_poster_item.h"
#include "image_decode.h"

#include "services/media/video_poster_service.h"

#include <QPainter>
#include <QPainterPath>

namespace kv {

VideoPosterItem::VideoPosterItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void VideoPosterItem::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    if (isComponentComplete())
        load();
}

void VideoPosterItem::setFit(Fit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    Q_EMIT fitChanged();
    update();
}

void VideoPosterItem::setDecodeWidth(int width)
{
    width = qMax(0, width);
    if (width == m_decodeWidth)
        return;
    m_decodeWidth = width;
    Q_EMIT decodeWidthChanged();
    if (!m_bytes.isEmpty()) {
        decode();
        Q_EMIT posterChanged();
    }
}

void VideoPosterItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void VideoPosterItem::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void VideoPosterItem::load()
{
    // Every start and every URL change makes earlier answers stale.
    const quint64 request = ++m_request;
    const QByteArray cached = m_url.isEmpty() ? QByteArray() : VideoPosterService::instance().cached(m_url);
    show(cached, true);
    if (!cached.isEmpty() || m_url.isEmpty()) {
        setLoading(false);
        return;
    }
    setLoading(true);
    fetch(this, request, m_url);
}

QCoro::Task<> VideoPosterItem::fetch(QPointer<VideoPosterItem> self, quint64 request, QString url)
{
    QCoro::Task<QByteArray> getting = VideoPosterService::instance().get(url);
    const QByteArray bytes = co_await std::move(getting);
    if (!self || self->m_request != request || self->m_url != url)
        co_return;
    self->setLoading(false);
    if (!bytes.isEmpty())
        self->show(bytes, false);
}

void VideoPosterItem::show(const QByteArray &bytes, bool immediate)
{
    if (bytes.isEmpty() && m_bytes.isEmpty() && m_image.isNull())
        return;
    m_bytes = bytes;
    m_immediate = immediate;
    decode();
    Q_EMIT posterChanged();
}

void VideoPosterItem::decode()
{
    m_image = m_bytes.isEmpty() ? QImage() : decodeImage(m_bytes, m_decodeWidth);
    update();
}

void VideoPosterItem::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void VideoPosterItem::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    const QSizeF image = m_image.size();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(box, m_radius, m_radius);
        painter->setClipPath(rounded);
    }
    if (m_fit == Contain) {
        const QSizeF drawn = image.scaled(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), drawn);
        target.moveCenter(box.center());
        painter->drawImage(target, m_image);
        return;
    }
    // Cover: fill the box, cutting the overflow evenly from both sides.
    const QSizeF source = box.size().scaled(image, Qt::KeepAspectRatio);
    QRectF from(QPointF(), source);
    from.moveCenter(QRectF(QPointF(), image).center());
    painter->drawImage(box, m_image, from);
}

} // namespace kv

#include "circle_image.h"
#include "image_decode.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

namespace kv {

namespace {
constexpr qint64 kMaxImageBytes = 20 * 1024 * 1024;
}

CircleImage::CircleImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

CircleImage::~CircleImage()
{
    abort();
}

void CircleImage::setSource(const QUrl &url)
{
    if (url == m_source)
        return;
    m_source = url;
    Q_EMIT sourceChanged();
    if (isComponentComplete())
        load();
}

void CircleImage::setDecodeWidth(int w)
{
    if (w == m_decodeWidth)
        return;
    m_decodeWidth = w;
    Q_EMIT decodeWidthChanged();
}

void CircleImage::setBypassCache(bool bypass)
{
    if (bypass == m_bypassCache)
        return;
    m_bypassCache = bypass;
    Q_EMIT bypassCacheChanged();
}

void CircleImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void CircleImage::setStatus(Status s)
{
    if (s == m_status)
        return;
    m_status = s;
    Q_EMIT statusChanged();
}

void CircleImage::abort()
{
    // A decode not started yet is skipped; one under way finishes on its thread and is dropped.
    if (m_decoding)
        m_decoding->cancel();
    delete m_decoding;
    m_decoding = nullptr;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
}

void CircleImage::load()
{
    abort();
    m_image = QImage();
    update();
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *nam = engine ? engine->networkAccessManager() : nullptr;
    if (!nam) {
        setStatus(Error);
        return;
    }
    QNetworkRequest request(m_source);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         m_bypassCache ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    setStatus(Loading);
    QNetworkReply *reply = nam->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > kMaxImageBytes && reply == m_reply) {
            abort();
            setStatus(Error);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            setStatus(Error);
            return;
        }
        // Decoded on a worker thread: a large photo takes tens of milliseconds, a frame's worth and more.
        auto *decoding = new QFutureWatcher<QImage>(this);
        m_decoding = decoding;
        connect(decoding, &QFutureWatcher<QImage>::finished, this, [this, decoding] {
            if (decoding != m_decoding)
                return;
            m_decoding = nullptr;
            decoding->deleteLater();
            const QImage image = decoding->result();
            if (image.isNull()) {
                setStatus(Error);
                return;
            }
            m_image = image;
            setStatus(Ready);
            update();
        });
        decoding->setFuture(QtConcurrent::run(&decodeImage, reply->readAll(), m_decodeWidth));
    });
}

void CircleImage::setCorner(int index, qreal radius)
{
    if (qFuzzyCompare(m_corners[index], radius))
        return;
    m_corners[index] = radius;
    Q_EMIT cornersChanged();
    update();
}

void CircleImage::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void CircleImage::paint(QPainter *painter)
{
    if ((m_image.isNull() && m_color.alpha() == 0) || width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, width(), height());
    QPainterPath shape;
    const bool circle = m_corners[0] < 0 && m_corners[1] < 0 && m_corners[2] < 0 && m_corners[3] < 0;
    if (circle) {
        shape.addEllipse(box);
    } else {
        const qreal most = std::min(box.width(), box.height()) / 2;
        const auto r = [&](int i) { return std::clamp<qreal>(m_corners[i], 0, most); };
        const qreal w = box.width();
        const qreal h = box.height();
        shape.moveTo(r(0), 0);
        shape.lineTo(w - r(1), 0);
        shape.arcTo(QRectF(w - 2 * r(1), 0, 2 * r(1), 2 * r(1)), 90, -90);
        shape.lineTo(w, h - r(2));
        shape.arcTo(QRectF(w - 2 * r(2), h - 2 * r(2), 2 * r(2), 2 * r(2)), 0, -90);
        shape.lineTo(r(3), h);
        shape.arcTo(QRectF(0, h - 2 * r(3), 2 * r(3), 2 * r(3)), 270, -90);
        shape.lineTo(0, r(0));
        shape.arcTo(QRectF(0, 0, 2 * r(0), 2 * r(0)), 180, -90);
        shape.closeSubpath();
    }
    if (m_color.alpha() > 0) {
        if (circle) {
            // The disc as a rounded rectangle of half its side, the way a rectangle item draws one.
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_color);
            const qreal half = std::min(box.width(), box.height()) / 2;
            painter->drawRoundedRect(box, half, half);
        } else {
            painter->fillPath(shape, m_color);
        }
        if (m_image.isNull())
            return;
    }
    painter->setClipPath(shape);
    // Cover fit: scale to fill the box, crop the overflow around the centre.
    const QSizeF imageSize = m_image.size();
    const QSizeF scaled = imageSize.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    painter->drawImage(target, m_image);
}

} // namespace kv

#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;
template <typename T>
class QFutureWatcher;

namespace kv {

// A picture from the network drawn inside a circle with cover fit (the avatar's image), or, once a
// corner radius is set (≥ 0), inside a rectangle with those rounded corners (pictures in bubbles). Fetches
// through the QML engine's network manager, so the engine's cache applies unless `bypassCache` is
// set, and decodes at `decodeWidth` pixels. Only URLs already checked by Kit.loadableImageUrl are
// handed to it; an empty URL is simply nothing to show. Decoding runs off the interface thread. The
// shape is filled with `color` under the picture (while it loads, or without one: an avatar's disc).
class CircleImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)
    Q_PROPERTY(bool bypassCache READ bypassCache WRITE setBypassCache NOTIFY bypassCacheChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // The decoded picture's size (empty until it is ready).
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY statusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal topLeftRadius READ topLeftRadius WRITE setTopLeftRadius NOTIFY cornersChanged)
    Q_PROPERTY(qreal topRightRadius READ topRightRadius WRITE setTopRightRadius NOTIFY cornersChanged)
    Q_PROPERTY(qreal bottomLeftRadius READ bottomLeftRadius WRITE setBottomLeftRadius NOTIFY cornersChanged)
    Q_PROPERTY(qreal bottomRightRadius READ bottomRightRadius WRITE setBottomRightRadius NOTIFY cornersChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CircleImage(QQuickItem *parent = nullptr);
    ~CircleImage() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &url);
    int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int w);
    bool bypassCache() const { return m_bypassCache; }
    void setBypassCache(bool bypass);
    Status status() const { return m_status; }
    QSize imageSize() const { return m_image.size(); }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal topLeftRadius() const { return m_corners[0]; }
    qreal topRightRadius() const { return m_corners[1]; }
    qreal bottomRightRadius() const { return m_corners[2]; }
    qreal bottomLeftRadius() const { return m_corners[3]; }
    void setTopLeftRadius(qreal r) { setCorner(0, r); }
    void setTopRightRadius(qreal r) { setCorner(1, r); }
    void setBottomRightRadius(qreal r) { setCorner(2, r); }
    void setBottomLeftRadius(qreal r) { setCorner(3, r); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void decodeWidthChanged();
    void bypassCacheChanged();
    void statusChanged();
    void cornersChanged();
    void colorChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void setStatus(Status s);
    void abort();
    void setCorner(int index, qreal radius);

    QUrl m_source;
    int m_decodeWidth = 0;
    bool m_bypassCache = false;
    Status m_status = Null;
    QImage m_image;
    QColor m_color = Qt::transparent;
    qreal m_corners[4] = {-1, -1, -1, -1}; // top left, top right, bottom right, bottom left; < 0: a circle
    QPointer<QNetworkReply> m_reply;
    QFutureWatcher<QImage> *m_decoding = nullptr;
};

} // namespace kv

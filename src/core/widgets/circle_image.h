#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

namespace kv {

// A picture from the network drawn inside a circle with cover fit (the avatar's image). Fetches
// through the QML engine's network manager, so the engine's cache applies unless `bypassCache` is
// set, and decodes at `decodeWidth` pixels. Only URLs already checked by Kit.loadableImageUrl are
// handed to it; an empty URL is simply nothing to show.
class CircleImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)
    Q_PROPERTY(bool bypassCache READ bypassCache WRITE setBypassCache NOTIFY bypassCacheChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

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

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void decodeWidthChanged();
    void bypassCacheChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void setStatus(Status s);
    void abort();

    QUrl m_source;
    int m_decodeWidth = 0;
    bool m_bypassCache = false;
    Status m_status = Null;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
};

} // namespace kv

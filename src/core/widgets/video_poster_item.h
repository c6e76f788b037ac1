#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// QCoro brings <coroutine> in a form moc can read.
#include <QCoro/QCoroTask>

namespace kv {

// The poster frame of a video, drawn from the bytes VideoPosterService keeps in memory (no file is
// written for display). On start and whenever `url` changes it takes the poster from the service's
// memory cache, else asks the service for it; an answer is shown only while the item still exists and
// still shows the URL that was asked for, so a late poster of an earlier URL never appears.
//
// A URL change forgets the poster shown so far at once: the view underneath (VideoPoster's placeholder)
// shows until the new poster arrives. Decodes at `decodeWidth` pixels when set (never enlarging).
class VideoPosterItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Fit fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged)
    Q_PROPERTY(bool hasPoster READ hasPoster NOTIFY posterChanged)
    // The poster was already in memory when the URL was set: shown without a fade.
    Q_PROPERTY(bool immediate READ immediate NOTIFY posterChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Rounded corners of the drawn poster (0: square).
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    enum Fit { Cover, Contain };
    Q_ENUM(Fit)

    explicit VideoPosterItem(QQuickItem *parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);
    bool hasPoster() const { return !m_image.isNull(); }
    bool immediate() const { return m_immediate; }
    bool loading() const { return m_loading; }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    // The decoded poster as drawn (before fitting into the box).
    QImage posterImage() const { return m_image; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void urlChanged();
    void fitChanged();
    void decodeWidthChanged();
    void posterChanged();
    void loadingChanged();
    void radiusChanged();

protected:
    void componentComplete() override;

private:
    static QCoro::Task<> fetch(QPointer<VideoPosterItem> self, quint64 request, QString url);
    void load();
    void show(const QByteArray &bytes, bool immediate);
    void decode();
    void setLoading(bool loading);

    qreal m_radius = 0;

    QString m_url;
    Fit m_fit = Cover;
    int m_decodeWidth = 0;
    quint64 m_request = 0; // the request whose answer may still be shown
    QByteArray m_bytes;
    QImage m_image;
    bool m_immediate = false;
    bool m_loading = false;
};

} // namespace kv

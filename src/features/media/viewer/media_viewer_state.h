#pragma once

#include "features/media/models/media_window_payload.h"
#include "features/media/window/media_window_session.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace kv {

// The viewer below the media window's title bar: which item shows, its rotation and zoom, the rail and
// mute switches, the keyboard, and which video has a player. Index, rotation and zoom start again with
// each payload; mute and the rail switch last.
class MediaViewerState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::MediaWindowSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(QVariantMap current READ current NOTIFY indexChanged)
    Q_PROPERTY(QVariantList railRows READ railRows NOTIFY itemsChanged)
    Q_PROPERTY(int rotation READ rotation NOTIFY rotationChanged)
    Q_PROPERTY(qreal zoomScale READ zoomScale NOTIFY zoomChanged)
    Q_PROPERTY(qreal panX READ panX NOTIFY zoomChanged)
    Q_PROPERTY(qreal panY READ panY NOTIFY zoomChanged)
    Q_PROPERTY(QSizeF areaSize READ areaSize WRITE setAreaSize NOTIFY areaSizeChanged)
    Q_PROPERTY(bool railShown READ railShown NOTIFY railShownChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(QString videoId READ videoId NOTIFY videoChanged)
    Q_PROPERTY(int videoSerial READ videoSerial NOTIFY videoChanged)
    Q_PROPERTY(int revealSerial READ revealSerial NOTIFY revealRequested)

public:
    static constexpr qreal kMinScale = 1.0;
    static constexpr qreal kMaxScale = 6.0;

    explicit MediaViewerState(QObject *parent = nullptr);

    MediaWindowSession *session() const { return m_session; }
    void setSession(MediaWindowSession *session);
    // What the session's payload changes call; tests call it directly.
    void setPayload(const std::optional<MediaWindowPayload> &payload);

    int index() const { return m_index; }
    int count() const { return int(m_items.size()); }
    const QList<MediaWindowItem> &items() const { return m_items; }
    std::optional<MediaWindowItem> currentItem() const;
    QVariantMap current() const;
    QVariantList railRows() const { return m_railRows; }
    // The rail row of the shown item.
    Q_INVOKABLE int railRowOfIndex() const;
    int rotation() const { return m_rotation; }
    qreal zoomScale() const { return m_scale; }
    qreal panX() const { return m_pan.x(); }
    qreal panY() const { return m_pan.y(); }
    QSizeF areaSize() const { return m_area; }
    void setAreaSize(const QSizeF &size);
    bool railShown() const { return m_railShown; }
    bool muted() const { return m_muted; }
    QString videoId() const { return m_videoId; }
    int videoSerial() const { return m_videoSerial; }
    int revealSerial() const { return m_revealSerial; }

    Q_INVOKABLE void gotoIndex(int index);
    Q_INVOKABLE void zoomBy(qreal factor);
    Q_INVOKABLE void zoomAt(qreal factor, qreal x, qreal y);
    Q_INVOKABLE void doubleClicked();
    // A wheel turn at a point of the image area: up (negative dy) zooms in by 1.2, down out.
    Q_INVOKABLE void wheel(qreal dy, qreal x, qreal y);
    Q_INVOKABLE void panBy(qreal dx, qreal dy);
    Q_INVOKABLE void rotate();
    Q_INVOKABLE void toggleRail();
    Q_INVOKABLE void toggleMute();
    // A key press; true when handled. Repeats of a held key are ignored.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat, bool hasPlayer);
    Q_INVOKABLE int estimateRailOffset() const;
    Q_INVOKABLE QString timeLabel(const QString &createdAt) const;

Q_SIGNALS:
    void sessionChanged();
    void itemsChanged();
    void indexChanged();
    void rotationChanged();
    void zoomChanged();
    void areaSizeChanged();
    void railShownChanged();
    void mutedChanged();
    void videoChanged();
    // Scroll the rail to the shown item (a new index or a new payload).
    void revealRequested();
    void closeRequested();
    void togglePlayRequested();

private:
    void resetView();
    void setIndex(int index);
    void syncVideo();

    MediaWindowSession *m_session = nullptr;
    QMetaObject::Connection m_sessionConnection;
    QList<MediaWindowItem> m_items;
    QVariantList m_railRows; // built once per payload
    QList<int> m_rowOfItem;
    int m_index = 0;
    int m_rotation = 0;
    qreal m_scale = 1.0;
    QPointF m_pan;
    QSizeF m_area;
    bool m_railShown = true;
    bool m_muted = false;
    QString m_videoId;
    int m_videoSerial = 0;
    int m_revealSerial = 0;
};

QVariantMap mediaItemMap(const MediaWindowItem &item);

} // namespace kv

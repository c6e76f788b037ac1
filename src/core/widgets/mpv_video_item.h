#pragma once

#include "services/media/media_player.h"
#include "utils/async.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>

struct mpv_handle;
struct mpv_render_context;

namespace kv {

// A video player item on libmpv: it opens `source` (only the URLs isAllowedVideoUrl accepts) with
// autoplay, draws the frames into the item through libmpv's render API (software surfaces, so that it
// works on every scene graph back end), reports its times and states, keeps the screen awake while it
// plays (org.freedesktop.ScreenSaver) and pauses when its window is hidden or minimised.
class MpvVideoSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(kv::MediaPlayer *player READ player CONSTANT)

public:
    explicit MpvVideoSurface(QQuickItem *parent = nullptr);
    ~MpvVideoSurface() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    MediaPlayer *player() const;

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

Q_SIGNALS:
    void sourceChanged();

private Q_SLOTS:
    void onMpvEvents();
    void onMpvFrame();

private:
    class Player;
    friend class Player;
    bool ensureHandle();
    void drainEvents();
    void renderFrame();
    void setInhibited(bool inhibited);

    QString m_source;
    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    Player *m_player = nullptr;
    QImage m_frame;
    bool m_frameDirty = false;
    QPointer<QQuickWindow> m_window;
    uint m_inhibitCookie = 0;
    bool m_inhibitWanted = false;
    quint64 m_nextReply = 1;
    QHash<quint64, PendingResult<bool>> m_replies;
};

} // namespace kv

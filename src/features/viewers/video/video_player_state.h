#pragma once

#include "services/media/media_player.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace kv {

// The in-app video page's state over its player: controls that hide 3 s into playback, play and pause,
// mute, ±5 s seeks, the drag-down that closes the page and the download into Downloads.
class VideoPlayerState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::MediaPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY sourceChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY sourceChanged)
    Q_PROPERTY(double fileSize READ fileSizeValue WRITE setFileSizeValue NOTIFY sourceChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sourceChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(double dragOffset READ dragOffset NOTIFY dragChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragChanged)

public:
    static constexpr qint64 kHideAfterMs = 3000;

    explicit VideoPlayerState(QObject *parent = nullptr);
    ~VideoPlayerState() override;

    MediaPlayer *player() const { return m_player; }
    void setPlayer(MediaPlayer *player);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    qint64 fileSize() const { return m_fileSize; }
    void setFileSize(qint64 size);
    double fileSizeValue() const { return double(m_fileSize); }
    void setFileSizeValue(double size) { setFileSize(qint64(size)); }
    // The size as the controls show it; empty for 0 or less.
    QString sizeText() const;
    bool controlsVisible() const { return m_controlsVisible; }
    bool muted() const { return m_muted; }
    bool saving() const { return m_saving; }
    double dragOffset() const { return m_dragOffset; }
    bool dragging() const { return m_dragging; }

    Q_INVOKABLE void scheduleHide();
    Q_INVOKABLE void toggleControls();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void seekBy(qint64 deltaMs);
    Q_INVOKABLE void cancelHide();
    Q_INVOKABLE void dragStart();
    Q_INVOKABLE void dragBy(double dy);
    // True when the page closes (then `closeRequested`); otherwise the offset springs back to 0.
    Q_INVOKABLE bool dragRelease(double velocityY);
    // Downloads the video into `downloadsFolder` (the platform's Downloads by default) under a free
    // name; a second press while one runs does nothing.
    Q_INVOKABLE void save();

    void setDownloadsFolder(const QString &folder) { m_downloads = folder; }
    // Tests: the page's path once a download is over (empty after a failure).
    QString lastSavedPath() const { return m_lastSaved; }

Q_SIGNALS:
    void playerChanged();
    void sourceChanged();
    void controlsVisibleChanged();
    void mutedChanged();
    void savingChanged();
    void dragChanged();
    void closeRequested();
    void reported(const QString &message);
    void saveFinished();

private:
    void setControlsVisible(bool visible);
    void onPlayerState();
    QCoro::Task<> runSave();

    QPointer<MediaPlayer> m_player;
    QString m_url;
    QString m_fileName;
    qint64 m_fileSize = 0;
    bool m_controlsVisible = true;
    bool m_muted = false;
    bool m_saving = false;
    bool m_wasPlaying = false;
    bool m_wasCompleted = false;
    double m_dragOffset = 0;
    bool m_dragging = false;
    quint64 m_hideTimer = 0;
    QString m_downloads;
    QString m_lastSaved;
};

} // namespace kv

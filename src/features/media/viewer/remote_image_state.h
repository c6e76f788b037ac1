#pragma once

#include "features/media/viewer/remote_image_loader.h"
#include "utils/clock.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace kv {

// One picture of the media window: loads its URL through the loader, counts a load that brings no data
// for 12 s as failed (even if the data arrives later), and restarts when the shared retry counter moves
// while it is failed.
class RemoteImageState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(kv::RemoteImageState::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY statusChanged)
    Q_PROPERTY(QString source READ source NOTIFY statusChanged)
    Q_PROPERTY(int attempt READ attempt NOTIFY statusChanged)

public:
    enum class Status { Loading, Ready, Failed };
    Q_ENUM(Status)

    static constexpr qint64 kStallMs = 12000;
    static constexpr int kReasonLength = 160;

    explicit RemoteImageState(QObject *parent = nullptr);
    ~RemoteImageState() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    Status status() const { return m_status; }
    int attempt() const { return m_attempt; }
    // The image provider's address of the loaded picture; empty until loaded.
    QString source() const;
    QString reason() const { return reasonFor(m_error); }

    // Forgets this picture in memory and restarts every failed picture.
    Q_INVOKABLE void retry();

    // "Mạng không phản hồi sau 12 giây." for a stall; else the error on one line, cut to 160 characters
    // and "…".
    static QString reasonFor(const std::optional<QString> &error);

Q_SIGNALS:
    void urlChanged();
    void statusChanged();

private:
    void start();
    void stop();
    void armStallTimer();
    void markFailed(std::optional<QString> error);

    QString m_url;
    Status m_status = Status::Loading;
    std::optional<QString> m_error;
    int m_attempt = 0;
    QPointer<RemoteImageJob> m_job;
    QList<QMetaObject::Connection> m_connections;
    Timer m_stall;
};

} // namespace kv

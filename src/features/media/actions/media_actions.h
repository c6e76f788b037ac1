#pragma once

#include "services/files/save_dialog.h"
#include "features/media/models/media_window_payload.h"
#include "features/media/window/media_window_session.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace kv {

// The actions on the shown item of the media window: forward, download, copy and share. Every outcome
// is reported as one text (`reported`), which the view shows as a toast.
class MediaActions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::MediaWindowSession *session READ session WRITE setSession NOTIFY sessionChanged)

public:
    static constexpr qint64 kCopyLimitBytes = 100LL * 1024 * 1024;

    struct Options
    {
        SaveDialog saveDialog;   // the portal's by default
        QString downloadsDir;    // the platform's by default
        QString tempDir;         // the platform's by default
        // Shows a file in the file manager (org.freedesktop.FileManager1.ShowItems by default).
        std::function<QCoro::Task<Result<void>>(QString path)> showFile;
        std::function<QCoro::Task<bool>(QByteArray png)> copyImage; // ClipboardService by default
    };

    explicit MediaActions(QObject *parent = nullptr);
    MediaActions(Options options, QObject *parent = nullptr);
    ~MediaActions() override;

    MediaWindowSession *session() const { return m_session; }
    void setSession(MediaWindowSession *session);

    // Item by its index in the shown payload.
    Q_INVOKABLE void download(int index) { runDownload(itemAt(index)); }
    Q_INVOKABLE void copy(int index) { runCopy(itemAt(index)); }
    Q_INVOKABLE void share(int index) { runShare(itemAt(index)); }
    // The forward dialog's answer: the target by its index in the payload's targets.
    Q_INVOKABLE void forwardTo(int index, int targetIndex) { runForward(itemAt(index), targetIndex); }
    // No targets → reported, and false (the view then opens no dialog).
    Q_INVOKABLE bool canForward();

    QCoro::Task<> runDownload(std::optional<MediaWindowItem> item);
    QCoro::Task<> runCopy(std::optional<MediaWindowItem> item);
    QCoro::Task<> runShare(std::optional<MediaWindowItem> item);
    QCoro::Task<> runForward(std::optional<MediaWindowItem> item, int targetIndex);

Q_SIGNALS:
    void sessionChanged();
    void reported(const QString &message);

private:
    std::optional<MediaWindowItem> itemAt(int index) const;
    QString downloadsDir() const;
    QString tempDir() const;

    Options m_options;
    QPointer<MediaWindowSession> m_session;
};

} // namespace kv

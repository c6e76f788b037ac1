#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv::tasks {

// The download button of a task attachment (`SaveAs`) and the state of a comment's file card (`Cache`).
//
// Both start `Downloaded` when an earlier copy is found. SaveAs: a tap asks where to save
// (`saveRequested`, answered by the view's save dialog with saveChosen, saveCancelled or saveFailed; a
// failed dialog downloads into the cache), and a tap on a downloaded one shows the copy in its folder, or
// asks again when the copy is gone. Cache: a tap downloads into the cache, and a tap on a downloaded one
// opens the copy. A tap while downloading does nothing; a failure shows "Tải tệp thất bại" and leaves
// `Error`, from which the next tap starts over. Names from outside reach the disk only through the
// download service's sanitising.
class AttachmentDownload : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY sourceChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY sourceChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY sourceChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString localPath READ localPath NOTIFY stateChanged)
    Q_PROPERTY(QString tip READ tip NOTIFY stateChanged)
    Q_PROPERTY(QString downloadName READ downloadName NOTIFY sourceChanged)

public:
    enum Mode { SaveAs, Cache };
    Q_ENUM(Mode)
    enum State { Idle, Downloading, Downloaded, Error };
    Q_ENUM(State)

    static inline const QString kSaveTitle = QStringLiteral("Lưu tệp về máy");

    explicit AttachmentDownload(QObject *parent = nullptr);
    ~AttachmentDownload() override;
    void classBegin() override {}
    void componentComplete() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    State state() const { return m_state; }
    qreal progress() const { return m_progress; }
    QString localPath() const { return m_localPath; }
    QString tip() const;
    // The name the copy is saved under: the file name, else (for a comment's file) the last segment of
    // the URL's path, else "tệp"; sanitised to one base name.
    QString downloadName() const;

    // Where the save dialog starts: the downloaded name in the user's downloads folder.
    Q_INVOKABLE QUrl suggestedSaveUrl() const;
    Q_INVOKABLE QUrl suggestedSaveFolder() const;
    // Looks for an earlier copy (done once the view is complete, or by hosts without QML).
    Q_INVOKABLE void lookup();
    Q_INVOKABLE void press();
    Q_INVOKABLE void saveChosen(const QUrl &fileUrl);
    Q_INVOKABLE void saveCancelled();
    Q_INVOKABLE void saveFailed();

Q_SIGNALS:
    void sourceChanged();
    void stateChanged();
    // The view shows the save dialog titled kSaveTitle, proposing `suggestedName`.
    void saveRequested(const QString &suggestedName);

private:
    QCoro::Task<> download(std::optional<QString> path);
    void setState(State state, qreal progress, const QString &path);
    std::optional<QString> existingCopy();

    QString m_url;
    QString m_fileName;
    Mode m_mode = SaveAs;
    State m_state = Idle;
    qreal m_progress = 0;
    QString m_localPath;
    bool m_asking = false;
    bool m_complete = false;
};

} // namespace kv::tasks

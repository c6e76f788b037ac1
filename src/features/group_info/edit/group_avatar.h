#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace kv {

// A group's picture as uploaded: the bytes and the content type that matches them.
struct PreparedAvatar
{
    QByteArray bytes;
    QString contentType;
};

// Changes a group's picture from a file the user picked: the picture is read (with a bounded
// allocation), shrunk to fit 1024 × 1024, encoded as PNG when the name ends in "png" (any case) and as
// JPEG otherwise, uploaded under "group_avatars" and set with `update_group_avatar`. While it runs the
// picked picture shows (`previewUrl`); a failure drops it and reports the error.
class GroupAvatarChanger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QUrl previewUrl READ previewUrl NOTIFY stateChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY stateChanged)

public:
    static constexpr int kMaxSide = 1024;
    static constexpr int kAllocationLimitMb = 256;

    explicit GroupAvatarChanger(QObject *parent = nullptr);

    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &id) { if (id != m_groupId) { m_groupId = id; Q_EMIT groupIdChanged(); } }
    bool busy() const { return m_busy; }
    const QUrl &previewUrl() const { return m_preview; }
    bool hasPreview() const { return !m_preview.isEmpty(); }

    // "image/png" when the part after the last "." is "png" in any case, else "image/jpeg".
    static QString contentTypeFor(const QString &fileName);
    // Reads, shrinks and encodes the picture at `path` for `fileName`.
    static Result<PreparedAvatar> prepare(const QString &path, const QString &fileName);

    // Runs the whole change for a picked local file; nothing while one runs.
    QCoro::Task<> change(QString path);
    Q_INVOKABLE void changeTo(const QUrl &file) { if (!m_busy && file.isLocalFile()) change(file.toLocalFile()); }

Q_SIGNALS:
    void groupIdChanged();
    void stateChanged();
    void pictureChanged();
    void failed(const QString &message);

private:
    QString m_groupId;
    bool m_busy = false;
    QUrl m_preview;
};

} // namespace kv

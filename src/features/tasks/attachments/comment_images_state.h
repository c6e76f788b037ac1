#pragma once

#include "features/tasks/attachments/comment_attachments.h"

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QSizeF>
#include <QString>
#include <QtQml/qqml.h>

namespace kv {
class ProviderContainer;
}

namespace kv::tasks {

// The attachments of one comment for its bubble: the rows of `imageUrl` (the comment's attachment list)
// and the media window for its pictures and videos, titled after the task.
class CommentImagesState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY commentChanged)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY commentChanged)
    Q_PROPERTY(QString authorName READ authorName WRITE setAuthorName NOTIFY commentChanged)
    Q_PROPERTY(QString authorAvatarUrl READ authorAvatarUrl WRITE setAuthorAvatarUrl NOTIFY commentChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY commentChanged)
    Q_PROPERTY(QAbstractItemModel *attachments READ attachments CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The kinds of attachment (as CommentAttachmentsModel::Kind).
    enum Kind { Image, Video, File };
    Q_ENUM(Kind)

    explicit CommentImagesState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container) { m_container = container; }

    QString imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString &v);
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &v);
    QString authorName() const { return m_authorName; }
    void setAuthorName(const QString &v);
    QString authorAvatarUrl() const { return m_authorAvatarUrl; }
    void setAuthorAvatarUrl(const QString &v);
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(const QDateTime &v);
    QAbstractItemModel *attachments() { return &m_model; }
    const CommentAttachmentsModel &model() const { return m_model; }
    int count() const { return m_model.rowCount(); }

    // A tap on the picture or video with this media index.
    Q_INVOKABLE void openMedia(int mediaIndex);
    // A video tile's size in `available` width (-1: unbounded).
    Q_INVOKABLE QSizeF videoTileSize(qreal available) const { return commentVideoTileSize(available); }

Q_SIGNALS:
    void commentChanged();
    void countChanged();

private:
    void rebuild();

    ProviderContainer *m_container = nullptr;
    bool m_complete = false;
    QString m_imageUrl;
    QString m_taskId;
    QString m_authorName;
    QString m_authorAvatarUrl;
    QDateTime m_createdAt;
    CommentAttachmentsModel m_model;
};

} // namespace kv::tasks

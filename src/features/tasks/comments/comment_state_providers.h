#pragma once

#include "features/tasks/comments/task_comment.h"
#include "state/provider.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace kv {

class TaskCommentsNotifier;

// The comment a task's composer is editing, or the one it answers (one holder of each per task): set by
// the thread's "Sửa" and "Trả lời", cleared by the composer after a send and by the banners' crosses.
class CommentTargetHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString commentId READ commentId NOTIFY changed)
    Q_PROPERTY(QString author READ author NOTIFY changed)
    Q_PROPERTY(QString content READ content NOTIFY changed)

public:
    using QObject::QObject;

    bool active() const { return m_comment.has_value(); }
    const std::optional<TaskComment> &comment() const { return m_comment; }
    QString commentId() const { return m_comment ? m_comment->id() : QString(); }
    // The author as a banner names them: "Hệ thống" for a system comment.
    QString author() const;
    QString content() const { return m_comment ? m_comment->content() : QString(); }

    void set(std::optional<TaskComment> comment);
    // Holds the comment with that id in the thread (nothing when it is not there).
    Q_INVOKABLE void setFrom(kv::TaskCommentsNotifier *thread, const QString &commentId);
    Q_INVOKABLE void clear() { set(std::nullopt); }

Q_SIGNALS:
    void changed();

private:
    std::optional<TaskComment> m_comment;
};

// Files dropped on a task's comment area, waiting for the composer to take them.
class DroppedFilesHolder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Keeps the paths when there is at least one; an empty drop changes nothing.
    Q_INVOKABLE void drop(const QStringList &paths);
    // The files dropped and not yet taken; the holder is empty afterwards.
    QStringList take();
    bool isEmpty() const { return m_paths.isEmpty(); }

Q_SIGNALS:
    void dropped();

private:
    QStringList m_paths;
};

// A comment's earlier versions, newest first.
class CommentEditHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ state NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    enum State { Loading, Failed, Loaded };
    Q_ENUM(State)

    CommentEditHistory(Ref ref, QString commentId);
    int state() const { return m_state; }
    // Each entry: "id", "oldContent", "editedAt" (a local date-time).
    QVariantList entries() const;
    const QList<CommentEditHistoryEntry> &list() const { return m_entries; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load();

    Ref m_ref;
    QString m_commentId;
    int m_state = Loading;
    QList<CommentEditHistoryEntry> m_entries;
};

extern const ProviderFamily<CommentTargetHolder, QString> editingCommentProvider;
extern const ProviderFamily<CommentTargetHolder, QString> replyingToCommentProvider;
extern const ProviderFamily<DroppedFilesHolder, QString> taskDroppedFilesProvider;
extern const ProviderFamily<CommentEditHistory, QString> commentEditHistoryProvider;

} // namespace kv

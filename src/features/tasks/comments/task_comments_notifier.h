#pragma once

#include "features/tasks/comments/task_comment.h"
#include "state/provider.h"
#include "utils/keyed_list_model.h"

#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

namespace kv {

namespace supabase {
class RealtimeChannel;
enum class ChannelStatus;
} // namespace supabase

// The comment thread of one task, oldest first, kept live on the channel "task_comments:<task id>".
// Inserts, updates and deletes of the table are fetched one row at a time and merged by id; after a
// dropped channel the next subscription reloads the thread and merges it; a first load that failed is tried
// again at the next subscription. Edits, likes and deletions
// change the list at once and undo the change when the write fails.
class TaskCommentsNotifier : public kv::KeyedListModel<TaskComment>
{
    Q_OBJECT
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString taskId READ taskId CONSTANT)
    Q_PROPERTY(QString currentUserId READ currentUserId NOTIFY currentUserIdChanged)
    // Grows with every change of the thread (for views that read it through summary()).
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum State { Loading, Failed, Loaded };
    Q_ENUM(State)

    enum Role {
        IdRole = Qt::UserRole + 1,
        AuthorIdRole,
        AuthorNameRole,
        AvatarUrlRole,
        ContentRole,
        CreatedAtRole,
        SystemRole,
        MineRole,
        LikeCountRole,
        LikedRole,
        EditedRole,
        ParentIdRole,
        ImageUrlRole,
        TimeTextRole,
    };
    Q_ENUM(Role)

    TaskCommentsNotifier(Ref ref, QString taskId);
    ~TaskCommentsNotifier() override;

    // Opens the channel and starts the first load.
    void start();

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int state() const { return m_state; }
    int count() const { return rowCount(); }
    const QString &taskId() const { return m_taskId; }
    const QString &currentUserId() const { return m_me; }
    int revision() const { return m_revision; }
    const QString &loadError() const { return m_loadError; }
    const TaskComment *find(const QString &id) const;

    // The writes; each completes when the row is written or fails with the backend's error after the
    // list was put back as it was.
    QCoro::Task<Result<void>> editComment(QString commentId, QString content);
    QCoro::Task<Result<void>> toggleLike(QString commentId, QString userId);
    QCoro::Task<Result<void>> deleteComment(QString commentId);

    // From the views: the like of the signed-in user (nothing while nobody is), and a confirmed deletion,
    // whose failure is shown as "Xoá bình luận thất bại: " and the error.
    Q_INVOKABLE void toggleMyLike(const QString &commentId);
    Q_INVOKABLE void removeComment(const QString &commentId);
    // The comment's author, content and system flag for quotes and banners, as a map ("found" false when
    // the id is not in the list).
    Q_INVOKABLE QVariantMap summary(const QString &commentId) const;
    Q_INVOKABLE int rowOfId(const QString &commentId) const { return rowOf(commentId); }

    // The handlers of the channel's events and status (public for tests).
    QCoro::Task<> onInsert(QString id);
    QCoro::Task<> onUpdate(QString id);
    void onDelete(const QString &id);
    void onStatus(supabase::ChannelStatus status);
    // Reads the list of an answer body into records; unreadable rows are skipped and logged.
    static QList<TaskComment> readRows(const QByteArray &body);
    // Makes the thread this list, merged by id (what a load does with its answer).
    void deliver(const QList<TaskComment> &next);

Q_SIGNALS:
    void stateChanged();
    void countChanged();
    void currentUserIdChanged();
    void revisionChanged();
    void reloaded();
    // More comments than before arrived (the first load included).
    void grew();
    void errorShown(const QString &text);

protected:
    QString keyOf(const TaskComment &c) const override { return c.id(); }

private:
    QCoro::Task<> load();
    QCoro::Task<Result<std::optional<TaskComment>>> fetchOne(QString id);
    void setState(State s);
    QList<TaskComment> current() const { return items(); }
    // A write of a row begins and ends: reads of the row that overlap it are not applied, and the row is
    // read once more after the last write when one was overlapped.
    void beginWrite(const QString &id);
    void endWrite(const QString &id);
    void forgetIfIdle(const QString &id);
    // A write of one row, from construction to destruction (the thread may be gone by then).
    class RowWrite
    {
    public:
        RowWrite(TaskCommentsNotifier *owner, QString id) : m_owner(owner), m_id(std::move(id)) { owner->beginWrite(m_id); }
        ~RowWrite()
        {
            if (m_owner)
                m_owner->endWrite(m_id);
        }
        Q_DISABLE_COPY_MOVE(RowWrite)

    private:
        QPointer<TaskCommentsNotifier> m_owner;
        QString m_id;
    };

    // The reads and writes of one row in flight, so that an answer overtaken by a later read or by our
    // own write never replaces a newer row, whatever order the answers and live events come in.
    struct RowSync
    {
        quint64 reads = 0;      // reads started (and writes begun or ended); only the latest read applies
        int readsInFlight = 0;
        int writes = 0;
        bool readAgain = false;
    };
    QHash<QString, RowSync> m_sync;
    // Reads of the whole thread out, and the rows written, read, added or removed meanwhile: the thread's
    // answer is older than what the list shows of those, so they keep what the list has.
    int m_threadReads = 0;
    QSet<QString> m_changedDuringRead;
    void changedDuringRead(const QString &id)
    {
        if (m_threadReads > 0)
            m_changedDuringRead.insert(id);
    }
    QList<TaskComment> withNewerRows(const QList<TaskComment> &read, const QSet<QString> &changed) const;

    Ref m_ref;
    QString m_taskId;
    QString m_me;
    int m_state = Loading;
    int m_revision = 0;
    bool m_delivered = false;
    QString m_loadError;
    QPointer<supabase::RealtimeChannel> m_channel;
    bool m_subscribedOnce = false;
    bool m_dropped = false;
    ProviderSubscription m_meSub;
};

extern const ProviderFamily<TaskCommentsNotifier, QString> taskCommentsProvider;

} // namespace kv

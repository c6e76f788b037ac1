/*
 * Holds the small pieces of state around a comment thread: the comment being edited or answered,
 * dropped files on their way to the composer, and a comment's earlier versions. The two holders
 * change only through calls and announce it by signal, while the edit history fills itself with
 * one read begun in its constructor. The provider families at the end build the holders with their
 * default constructors; the history also gets the Ref it checks after its read.
 */
#include "features/tasks/comments/comment_state_providers.h"

#include "features/tasks/comments/task_comments_notifier.h"
#include "supabase/supabase_client.h"
#include "utils/text/formatters.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QPointer>

namespace kv {

using namespace Qt::Literals::StringLiterals;

QString CommentTargetHolder::author() const
{
    if (!m_comment)
        return {};
    return m_comment->isSystem() ? u"Hệ thống"_s : m_comment->profiles().displayName();
}

void CommentTargetHolder::set(std::optional<TaskComment> comment)
{
    // An equal comment emits nothing, so clearing an empty holder or setting the same comment
    // twice does not wake the bindings.
    if (comment == m_comment)
        return;
    m_comment = std::move(comment);
    Q_EMIT changed();
}

void CommentTargetHolder::setFrom(TaskCommentsNotifier *thread, const QString &commentId)
{
    if (!thread)
        return;
    // The holder keeps a copy: a later edit or removal in the thread does not reach it until it is
    // set again.
    if (const TaskComment *c = thread->find(commentId))
        set(*c);
}

void DroppedFilesHolder::drop(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    m_paths = paths;
    Q_EMIT dropped();
}

QStringList DroppedFilesHolder::take()
{
    // Moves the paths out and leaves an empty list in one step, so a second take() without a new
    // drop returns nothing.
    return std::exchange(m_paths, {});
}

CommentEditHistory::CommentEditHistory(Ref ref, QString commentId) : m_ref(std::move(ref)), m_commentId(std::move(commentId))
{
    load();
}

QVariantList CommentEditHistory::entries() const
{
    QVariantList out;
    for (const CommentEditHistoryEntry &e : m_entries)
        out.append(QVariantMap{{u"id"_s, e.id}, {u"oldContent"_s, e.oldContent}, {u"editedAt"_s, e.editedAt},
                               {u"time"_s, Formatters::messageTimestamp(e.editedAt)}});
    return out;
}

QCoro::Task<> CommentEditHistory::load()
{
    QPointer<CommentEditHistory> self(this);
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client) {
        // Reached before the first suspension, while the constructor is still running: nobody can
        // be connected yet, so no signal is sent.
        m_state = Failed;
        co_return;
    }
    supabase::PostgrestQuery q = client->from(u"task_comment_edit_history"_s);
    q.select(u"id, old_content, edited_at"_s)
        .eq(u"comment_id"_s, m_commentId)
        .order(u"edited_at"_s, supabase::Order::Descending);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    // The object may be gone after the wait; `self` is tested first because m_ref is a member of
    // it.
    if (!self || !m_ref.mounted())
        co_return;
    if (!r.ok()) {
        logLine(u"[comments] "_s, u"không tải được lịch sử: "_s + r.error().message);
        m_state = Failed;
        Q_EMIT changed();
        co_return;
    }
    for (const QJsonValue &v : r.value().data.toArray()) {
        Result<CommentEditHistoryEntry> e = CommentEditHistoryEntry::fromJson(v.toObject());
        if (e.ok())
            m_entries.append(std::move(e).value());
        else
            logLine(u"[comments] "_s, u"bỏ qua một dòng lịch sử: "_s + e.error().message);
    }
    m_state = Loaded;
    Q_EMIT changed();
}

namespace {

template<typename T>
ProviderFamily<T, QString> plainFamily(const QString &name)
{
    return ProviderFamily<T, QString>(name, [](Ref &, const QString &) { return std::make_shared<T>(); });
}

} // namespace

const ProviderFamily<CommentTargetHolder, QString> editingCommentProvider =
    plainFamily<CommentTargetHolder>(u"editingCommentProvider"_s);
const ProviderFamily<CommentTargetHolder, QString> replyingToCommentProvider =
    plainFamily<CommentTargetHolder>(u"replyingToCommentProvider"_s);
const ProviderFamily<DroppedFilesHolder, QString> taskDroppedFilesProvider =
    plainFamily<DroppedFilesHolder>(u"taskDroppedFilesProvider"_s);
const ProviderFamily<CommentEditHistory, QString> commentEditHistoryProvider{
    u"commentEditHistoryProvider"_s,
    [](Ref &ref, const QString &commentId) { return std::make_shared<CommentEditHistory>(ref, commentId); }};

} // namespace kv

/*
 * Makes the comment thread's provider objects known to QML and gives views a typed watch for each
 * kind of state. A view sets the watch's key, a task id or a comment id, which goes to
 * ProviderWatch as its argument, and then binds to value, which announces its changes through
 * valueChanged. The watches differ in the provider family they pass to the base class and in the
 * type they read back; the one for the thread also forwards signals of the watched object.
 */
#pragma once

#include "features/tasks/comments/comment_state_providers.h"
#include "features/tasks/comments/task_comments_notifier.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QtQml/qqml.h>

namespace kv {

// The comment thread's provider objects as view types, and the watches its views declare.

struct TaskCommentsNotifierForeign
{
    // Registers the notifier from outside its own class, which therefore needs no QML macros. QML
    // can then resolve the type of TaskCommentsWatch::value and the State and Role enums, but
    // cannot create an instance.
    Q_GADGET
    QML_FOREIGN(kv::TaskCommentsNotifier)
    QML_NAMED_ELEMENT(TaskCommentsNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

// Serves both the editing and the replying watch, whose values share this type.
struct CommentTargetHolderForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CommentTargetHolder)
    QML_NAMED_ELEMENT(CommentTargetHolder)
    QML_UNCREATABLE("Provided by its provider")
};

struct DroppedFilesHolderForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DroppedFilesHolder)
    QML_NAMED_ELEMENT(DroppedFilesHolder)
    QML_UNCREATABLE("Provided by its provider")
};

struct CommentEditHistoryForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CommentEditHistory)
    QML_NAMED_ELEMENT(CommentEditHistory)
    QML_UNCREATABLE("Provided by its provider")
};

class TaskCommentsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::TaskCommentsNotifier *value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString taskId READ arg WRITE setArg NOTIFY argChanged)
public:
    // The wiring hangs on valueChanged because the notifier is not known at construction and can
    // be replaced when taskId changes.
    explicit TaskCommentsWatch(QObject *parent = nullptr) : ProviderWatch(taskCommentsProvider, parent)
    {
        // A failed deletion is told once, however many views watch the thread.
        connect(this, &ProviderWatch::valueChanged, this, [this] {
            // Value can be null, and then there is nothing to connect.
            if (TaskCommentsNotifier *n = value()) {
                connect(n, &TaskCommentsNotifier::errorShown, ToastController::instance(),
                        &ToastController::showAppError, Qt::UniqueConnection);
                // UniqueConnection keeps a repeated valueChanged for the same notifier from
                // forwarding grew twice. It works only with member function pointers, since Qt
                // cannot recognise a lambda as a duplicate.
                connect(n, &TaskCommentsNotifier::grew, this, &TaskCommentsWatch::grew, Qt::UniqueConnection);
            }
        });
    }
    TaskCommentsNotifier *value() const { return valueAs<TaskCommentsNotifier>(); }

Q_SIGNALS:
    // More comments than before arrived in the watched thread (the first load included).
    void grew();
};

// Has the same value type as ReplyingCommentWatch but reads another provider family, so the edit
// target and the reply target of one task are separate objects.
class EditingCommentWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::CommentTargetHolder *value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString taskId READ arg WRITE setArg NOTIFY argChanged)
public:
    explicit EditingCommentWatch(QObject *parent = nullptr) : ProviderWatch(editingCommentProvider, parent) {}
    CommentTargetHolder *value() const { return valueAs<CommentTargetHolder>(); }
};

class ReplyingCommentWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::CommentTargetHolder *value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString taskId READ arg WRITE setArg NOTIFY argChanged)
public:
    explicit ReplyingCommentWatch(QObject *parent = nullptr) : ProviderWatch(replyingToCommentProvider, parent) {}
    CommentTargetHolder *value() const { return valueAs<CommentTargetHolder>(); }
};

// Keyed by task like the watches above, so views that set the same taskId ask the family for the
// same entry.
class DroppedFilesWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::DroppedFilesHolder *value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString taskId READ arg WRITE setArg NOTIFY argChanged)
public:
    explicit DroppedFilesWatch(QObject *parent = nullptr) : ProviderWatch(taskDroppedFilesProvider, parent) {}
    DroppedFilesHolder *value() const { return valueAs<DroppedFilesHolder>(); }
};

// The key here is a comment's id, not a task's, although the base class receives it through the
// same setArg().
class CommentEditHistoryWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::CommentEditHistory *value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString commentId READ arg WRITE setArg NOTIFY argChanged)
public:
    explicit CommentEditHistoryWatch(QObject *parent = nullptr) : ProviderWatch(commentEditHistoryProvider, parent) {}
    // The type named here has to match what the family given to the constructor provides.
    CommentEditHistory *value() const { return valueAs<CommentEditHistory>(); }
};

} // namespace kv

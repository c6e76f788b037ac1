#pragma once

#include "features/chat/tags/chat_tag.h"
#include "state/provider.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// What the tag picker and a tag section's actions do with the user's choice, over the tags and the group
// list of the same container. Views open the sheets and dialogs and show the toasts; the decisions and
// the writes are here.
class ChatTagActions : public QObject
{
    Q_OBJECT

public:
    explicit ChatTagActions(Ref ref, QObject *parent = nullptr);

    // The picker's value for a channel whose tag is `currentTagId` ("" for none): a tag id, or "" for no
    // tag. A choice equal to the current tag (a tag id naming no tag of the user included) writes nothing.
    QCoro::Task<> choose(QString groupId, QString currentTagId, QString value);
    // "Tạo tag mới…" with a name: the new tag, then the channel put into it. The new tag, or none when
    // either step failed.
    QCoro::Task<std::optional<ChatTag>> createAndTag(QString groupId, QString name);
    // A new name for the tag; the same name, spaces around it aside, writes nothing.
    QCoro::Task<> rename(QString tagId, QString name);

    // Whether another of the user's tags (not `exceptTagId`) has this name: spaces around and between
    // words and letter case aside. Such a name is neither created nor given by a rename.
    Q_INVOKABLE bool nameTaken(const QString &name, const QString &exceptTagId = {});

    // For views. The create's outcome arrives as createFinished with the request's number.
    Q_INVOKABLE void pick(const QString &groupId, const QString &currentTagId, const QString &value)
    {
        choose(groupId, currentTagId, value);
    }
    Q_INVOKABLE int createTagFor(const QString &groupId, const QString &name);
    Q_INVOKABLE void renameTag(const QString &tagId, const QString &name) { rename(tagId, name); }
    Q_INVOKABLE void moveTag(const QString &tagId, int step);
    Q_INVOKABLE void deleteTag(const QString &tagId);

Q_SIGNALS:
    // ok: the channel is in the new tag `name`; otherwise the picker reports the failure.
    void createFinished(int request, bool ok, const QString &name);

private:
    Ref m_ref;
    int m_nextRequest = 1;
};

// The tag actions of the window's container; kept for its life.
extern const Provider<ChatTagActions> chatTagActionsProvider;

} // namespace kv

#pragma once

#include "features/chat/models/message.h"
#include "state/provider.h"
#include "utils/keyed_list_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <vector>

namespace kv {

// One row of the pinned list.
struct PinnedRow
{
    QString id;
    QString senderName;
    QString avatarUrl;
    QString time;    // "HH:mm"
    QString preview;
    bool operator==(const PinnedRow &) const = default;
};

class PinnedRowsModel : public KeyedListModel<PinnedRow>
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SenderNameRole, AvatarUrlRole, TimeRole, PreviewRole };
    using KeyedListModel<PinnedRow>::KeyedListModel;
    void setRows(const QList<PinnedRow> &rows) { replaceAll(rows); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const PinnedRow &r) const override { return r.id; }
};

// The pinned messages dialog of one group: the 50 newest pinned messages (followed live while the
// dialog is open), and unpinning. An unpinned row leaves the list at once; a refused unpin brings it
// back. Unpinning is offered only with `canUnpin`, which follows whether the signed-in user is an
// administrator until a caller sets it.
class PinnedMessagesController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(bool canUnpin READ canUnpin WRITE setCanUnpin NOTIFY canUnpinChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY listChanged)
    Q_PROPERTY(bool failed READ hasFailed NOTIFY listChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY listChanged)
    Q_PROPERTY(QString title READ title NOTIFY listChanged)
    Q_PROPERTY(kv::PinnedRowsModel *rows READ rows CONSTANT)

public:
    explicit PinnedMessagesController(QObject *parent = nullptr);
    ~PinnedMessagesController() override;

    void attach(ProviderContainer *container);

    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &groupId);
    bool canUnpin() const { return m_canUnpin.value_or(m_isAdmin); }
    void setCanUnpin(bool canUnpin);
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    bool isEmpty() const { return !m_loading && !m_failed && m_rows.rowCount() == 0; }
    // "Tin nhắn đã ghim (n)" with a loaded, non-empty list; otherwise "Tin nhắn đã ghim".
    QString title() const;
    PinnedRowsModel *rows() { return &m_rows; }
    // The message of a row, as loaded.
    std::optional<Message> message(const QString &messageId) const;

    Q_INVOKABLE void unpin(const QString &messageId);

Q_SIGNALS:
    void groupIdChanged();
    void canUnpinChanged();
    void listChanged();

private:
    void follow();
    void rebuild();
    QCoro::Task<> runUnpin(QString messageId);

    ProviderContainer *m_container = nullptr;
    QString m_groupId;
    std::optional<bool> m_canUnpin;
    bool m_isAdmin = false;
    bool m_loading = true;
    bool m_failed = false;
    QList<Message> m_messages;
    QSet<QString> m_unpinning;
    ProviderSubscription m_listSub;
    ProviderSubscription m_profileSub;
    PinnedRowsModel m_rows;
};

} // namespace kv

#pragma once

#include "features/chat/models/group.h"
#include "features/chat/models/message.h"
#include "state/provider.h"
#include "utils/keyed_list_model.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

class AllGroupsNotifier;

// One chat offered as a target.
struct ForwardTarget
{
    QString id;
    QString name;
    QString avatarUrl;
    QString type;
    QString subtitle; // the stored content of the chat's last message
    bool selected = false;
    bool operator==(const ForwardTarget &) const = default;
};

class ForwardTargetsModel : public KeyedListModel<ForwardTarget>
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, AvatarUrlRole, TypeRole, SubtitleRole, SelectedRole };
    using KeyedListModel<ForwardTarget>::KeyedListModel;
    void setTargets(const QList<ForwardTarget> &targets) { replaceAll(targets); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const ForwardTarget &t) const override { return t.id; }
};

// The forward dialog: the message shown in the preview, the chats it may go to (the group list
// followed live, filtered by the query), the chats ticked in the order they were ticked, and the
// forward itself: one copy per chat, one after another, each stored copy handed to the group list.
// At the end the dialog closes with one toast; a dialog closed meanwhile shows nothing, and the copies
// still to write are written without being handed over or counted.
class ForwardController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sourceGroupId READ sourceGroupId WRITE setSourceGroupId NOTIFY sourceChanged)
    Q_PROPERTY(QString senderName READ senderName NOTIFY messageChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY messageChanged)
    Q_PROPERTY(QString previewThumbnail READ previewThumbnail NOTIFY messageChanged)
    Q_PROPERTY(QString previewIcon READ previewIcon NOTIFY messageChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY targetsChanged)
    Q_PROPERTY(bool failed READ hasFailed NOTIFY targetsChanged)
    Q_PROPERTY(int targetCount READ targetCount NOTIFY targetsChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY selectionChanged)
    Q_PROPERTY(bool sending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY sendingChanged)
    Q_PROPERTY(kv::ForwardTargetsModel *targets READ targets CONSTANT)

public:
    // Writes one copy's row and answers the stored row read back with the message select (none on any
    // failure). The backend's `messages` insert unless replaced.
    using CopyWriter = std::function<QCoro::Task<std::optional<QJsonObject>>(QJsonObject row)>;

    explicit ForwardController(QObject *parent = nullptr);
    ~ForwardController() override;

    void attach(ProviderContainer *container);
    void setWriter(CopyWriter writer) { m_writer = std::move(writer); }
    static QCoro::Task<std::optional<QJsonObject>> insertCopy(QJsonObject row);

    void setMessage(const Message &message);
    // A new forward of `message` from `sourceGroupId`: nothing selected, no query, not sending. A forward
    // still running from before goes on as if its dialog had closed.
    void reset(const Message &message, const QString &sourceGroupId);
    const Message &message() const { return m_message; }
    const QString &sourceGroupId() const { return m_sourceGroupId; }
    void setSourceGroupId(const QString &id);
    QString senderName() const { return m_message.sender().displayName(); }
    QString previewText() const;
    QString previewThumbnail() const;
    QString previewIcon() const;
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    int targetCount() const { return m_targets.rowCount(); }
    int selectedCount() const { return int(m_order.size()); }
    QString buttonText() const;
    bool isSending() const { return m_sending; }
    bool canSend() const { return !m_sending && !m_order.isEmpty(); }
    ForwardTargetsModel *targets() { return &m_targets; }
    const QStringList &selectionOrder() const { return m_order; }

    Q_INVOKABLE void toggle(const QString &groupId);
    Q_INVOKABLE void forward();
    // The dialog went away: nothing more is shown or handed over.
    Q_INVOKABLE void dialogClosed();

Q_SIGNALS:
    void sourceChanged();
    void messageChanged();
    void queryChanged();
    void targetsChanged();
    void selectionChanged();
    void sendingChanged();
    // The forward ended: close the dialog and show `toast` ("" for none, after a recalled message).
    void finished(const QString &toast);

private:
    struct Job;
    static QCoro::Task<> run(std::shared_ptr<Job> job);
    void watchGroups(const std::shared_ptr<AllGroupsNotifier> &groups);
    void rebuild();

    Message m_message;
    QString m_sourceGroupId;
    QString m_query;
    bool m_loading = true;
    bool m_failed = false;
    bool m_sending = false;
    QStringList m_order;
    QHash<QString, GroupWithPreview> m_selected;
    QSet<QString> m_locked;
    QString m_me;
    QPointer<AllGroupsNotifier> m_groups;
    std::shared_ptr<bool> m_closed = std::make_shared<bool>(false);
    std::vector<ProviderSubscription> m_subscriptions;
    CopyWriter m_writer;
    ForwardTargetsModel m_targets;
};

} // namespace kv

#pragma once

#include "features/chat/models/group.h"
#include "models/profile.h"
#include "state/provider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kv {

class ChatDraftsController;
class ChatDraftAttachmentsController;

// One reader under the user's own last message.
struct ChatRowReader
{
    QString userId;
    QString displayName;
    QString avatarUrl;
    bool operator==(const ChatRowReader &) const = default;
};

// The members who read the group's last message, when that message is the user's own: in a direct chat
// each id carries the peer's name ("Người dùng" when none) and avatar; elsewhere each id is looked up in
// `profiles`, and ids without a profile are skipped. Empty when the last message is someone else's.
QList<ChatRowReader> chatRowReaders(const GroupWithPreview &group, const QString &me, const QList<Profile> &profiles);

// What one chat row shows beyond its entry: the preview line (with the group's own draft), the readers of
// the user's last message and whether a direct chat's peer is online. It follows only its own entry of
// the two draft maps: typing in another chat's draft changes nothing here.
class ChatRowState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::GroupWithPreview group READ group WRITE setGroup NOTIFY groupChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewChanged)
    Q_PROPERTY(bool previewIsDraft READ previewIsDraft NOTIFY previewChanged)
    // The first three readers as {displayName, avatarUrl}, the count and names of the others.
    Q_PROPERTY(QVariantList readers READ readersForView NOTIFY readersChanged)
    Q_PROPERTY(int moreReaders READ moreReaders NOTIFY readersChanged)
    Q_PROPERTY(QString moreReaderNames READ moreReaderNames NOTIFY readersChanged)
    Q_PROPERTY(bool peerOnline READ peerOnline NOTIFY peerOnlineChanged)
    Q_PROPERTY(bool canTag READ canTag NOTIFY groupChanged)
    Q_PROPERTY(bool muteDisabled READ muteDisabled NOTIFY groupChanged)
    Q_PROPERTY(bool muted READ isMuted NOTIFY groupChanged)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY groupChanged)
    // The last message's time as the list shows it ("5 phút"), worked out again every minute.
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(bool unread READ unread NOTIFY groupChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY groupChanged)

public:
    static constexpr int kShownReaders = 3;

    explicit ChatRowState(QObject *parent = nullptr);
    ~ChatRowState() override;

    // Starts following the user, the drafts, the profiles and the peer's presence through `container`.
    void attach(ProviderContainer *container);

    const GroupWithPreview &group() const { return m_group; }
    void setGroup(const GroupWithPreview &group);

    QString previewText() const { return m_preview.text; }
    bool previewIsDraft() const { return m_preview.draft; }
    const QList<ChatRowReader> &readers() const { return m_readers; }
    QVariantList readersForView() const;
    int moreReaders() const { return std::max(0, int(m_readers.size()) - kShownReaders); }
    QString moreReaderNames() const;
    bool peerOnline() const { return m_peerOnline; }
    bool canTag() const { return m_group.type() == u"bot"; }
    bool muteDisabled() const { return m_group.type() == u"topic"; }
    bool isMuted() const { return m_group.isMuted(); }
    QString kindLabel() const;
    const QString &timeText() const { return m_timeText; }
    bool unread() const { return m_group.unreadCount() > 0; }
    // Capped for views: the badge shows at most "5+".
    int unreadCount() const { return int(std::min<qint64>(m_group.unreadCount(), 999)); }

Q_SIGNALS:
    void groupChanged();
    void previewChanged();
    void readersChanged();
    void peerOnlineChanged();
    void timeTextChanged();

private:
    void watchDrafts(const std::shared_ptr<ChatDraftsController> &drafts);
    void watchAttachments(const std::shared_ptr<ChatDraftAttachmentsController> &attachments);
    void watchPeer();
    void readDraft();
    void updatePreview();
    void updateReaders();
    void updateTime();

    ProviderContainer *m_container = nullptr;
    GroupWithPreview m_group;
    QString m_me;
    QString m_draftText;
    QString m_draftLabel;
    std::optional<QList<Profile>> m_profiles;
    QString m_peerId;
    bool m_peerOnline = false;
    struct Line
    {
        QString text;
        bool draft = false;
    } m_preview;
    QList<ChatRowReader> m_readers;
    QString m_timeText;
    QPointer<ChatDraftsController> m_drafts;
    QPointer<ChatDraftAttachmentsController> m_attachments;
    std::vector<ProviderSubscription> m_subs;
    ProviderSubscription m_peerSub;
};

} // namespace kv

#pragma once

#include "features/chat/models/poll.h"
#include "features/chat/polls/poll_tally.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <optional>

namespace kv {

class CreatePollForm;
class MessagesNotifier;

// The live state of one poll message's card: its poll row and vote rows (followed through their
// providers), the signed-in user and the creator's name, and what the card shows from them. Edits
// and deletion go through the chat's list; the vote sheet takes its snapshot from here.
class PollCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY changed)
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY changed)
    Q_PROPERTY(bool hasPoll READ hasPoll NOTIFY changed)
    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(QString creatorLine READ creatorLine NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    Q_PROPERTY(bool multipleChoice READ multipleChoice NOTIFY changed)
    Q_PROPERTY(bool anonymous READ anonymous NOTIFY changed)
    Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY changed)
    Q_PROPERTY(QString expiryBadge READ expiryBadge NOTIFY changed)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool hasVoted READ hasVoted NOTIFY changed)
    Q_PROPERTY(QString voteButtonText READ voteButtonText NOTIFY changed)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)

public:
    explicit PollCardModel(QObject *parent = nullptr);
    ~PollCardModel() override;

    void attach(ProviderContainer *container);
    // Shows these values as if the providers had given them (a card without a container).
    void show(std::optional<Poll> poll, QList<PollVote> votes, QString me);

    const QString &messageId() const { return m_messageId; }
    void setMessageId(const QString &id);
    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &id);

    bool hasPoll() const { return m_poll.has_value(); }
    const std::optional<Poll> &poll() const { return m_poll; }
    const QList<PollVote> &votes() const { return m_votes; }
    const QString &currentUserId() const { return m_me; }
    const PollTally &tally() const { return m_tally; }
    ProviderContainer *container() const { return m_container; }
    MessagesNotifier *list() const;

    QString question() const;
    QString creatorLine() const;
    bool isOwner() const;
    bool expired() const;
    bool multipleChoice() const { return m_poll && m_poll->multipleChoice(); }
    bool anonymous() const { return m_poll && m_poll->anonymous(); }
    bool hasExpiry() const { return m_poll && m_poll->expiresAt().has_value(); }
    QString expiryBadge() const;
    // Per option: {text, count, fraction, percentText, mine, voters: [{name, avatarUrl}] (the first
    // three), moreVoters}.
    QVariantList options() const;
    int total() const { return m_tally.total(); }
    QString totalText() const;
    bool hasVoted() const { return !m_tally.myChoices().isEmpty(); }
    QString voteButtonText() const;
    QString deleteMessage() const;

    // The voters sheet's snapshot: per option {text, summary, voters: [{name, avatarUrl, mine}]}; none
    // for an anonymous poll.
    Q_INVOKABLE QVariantList voterGroups() const;
    // The edit dialog starts from the poll and its number of vote rows.
    Q_INVOKABLE void loadInto(kv::CreatePollForm *form) const;
    // Saves a form that passed its checks; "Sửa bình chọn thất bại" on failure.
    Q_INVOKABLE void saveEdit(kv::CreatePollForm *form);
    // After the user confirmed; "Xoá bình chọn thất bại" on failure.
    Q_INVOKABLE void deletePoll();

Q_SIGNALS:
    void changed();
    void errorRaised(const QString &message);

private:
    void follow();
    void followVotes(const QString &pollId);
    void followCreator(const QString &userId);
    void recount();

    ProviderContainer *m_container = nullptr;
    QString m_messageId;
    QString m_groupId;
    QString m_me;
    std::optional<Poll> m_poll;
    QList<PollVote> m_votes;
    PollTally m_tally;
    QString m_votesPollId;
    QString m_creatorId;
    QString m_creatorName;
    ProviderSubscription m_meSub;
    ProviderSubscription m_pollSub;
    ProviderSubscription m_votesSub;
    ProviderSubscription m_creatorSub;
};

} // namespace kv

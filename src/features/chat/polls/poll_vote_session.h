#pragma once

#include "features/chat/models/poll.h"
#include "features/chat/polls/poll_tally.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>

namespace kv {

class MessagesNotifier;
class PollCardModel;
class ProviderContainer;

// One opening of the vote sheet: the poll's options and votes as they were when it opened, the
// selection (starting from the user's own choices), options added here, and the save.
class PollVoteSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString question READ question NOTIFY updated)
    Q_PROPERTY(bool multipleChoice READ multipleChoice NOTIFY updated)
    Q_PROPERTY(QVariantList options READ options NOTIFY updated)
    Q_PROPERTY(bool canAddOption READ canAddOption NOTIFY updated)
    Q_PROPERTY(bool changed READ isChanged NOTIFY updated)
    Q_PROPERTY(bool submitting READ submitting NOTIFY updated)
    Q_PROPERTY(bool addingOption READ addingOption NOTIFY updated)

public:
    static constexpr int kMaxOptions = 12;
    static constexpr int kMaxOptionLength = 120;

    explicit PollVoteSession(QObject *parent = nullptr);

    // Takes the card's poll, votes and user; false when there is no poll or no user.
    Q_INVOKABLE bool start(kv::PollCardModel *card);
    // The same from plain values (the list that saves, and the container whose votes are read again).
    void start(const Poll &poll, const QList<PollVote> &votes, const QString &me, MessagesNotifier *list,
               ProviderContainer *container);

    QString question() const { return m_poll.question(); }
    bool multipleChoice() const { return m_poll.multipleChoice(); }
    // Per option: {text, selected, voters: [{name, avatarUrl}], names ("\n"-joined)}.
    QVariantList options() const;
    bool canAddOption() const;
    bool isChanged() const;
    bool submitting() const { return m_submitting; }
    bool addingOption() const { return m_addingOption; }
    const QSet<int> &selection() const { return m_selected; }

    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void addOption(const QString &text);
    // An option this sheet added: it comes last, selected (alone in a single-choice poll).
    void optionAdded(const QString &text);

Q_SIGNALS:
    void updated();
    void closeRequested();
    void errorRaised(const QString &message);

private:
    friend struct PollVoteSessionRuns;
    void setSubmitting(bool v);
    void setAddingOption(bool v);

    Poll m_poll;
    PollTally m_tally;
    QList<PollOption> m_options;
    QSet<int> m_initial;
    QSet<int> m_selected;
    QPointer<PollCardModel> m_card;
    QPointer<MessagesNotifier> m_list;
    ProviderContainer *m_container = nullptr;
    bool m_submitting = false;
    bool m_addingOption = false;
};

} // namespace kv

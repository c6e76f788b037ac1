#pragma once

#include "features/chat/models/poll.h"
#include "utils/result.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

class MessagesNotifier;
struct PollDraft;
struct PollOptionPairing;

// The poll writes of an open chat: create, edit and delete a poll, vote and add an option, with the
// notices that votes and new options post into the chat. The list learns of them by its channel.
class PollActions : public QObject
{
    Q_OBJECT

public:
    explicit PollActions(MessagesNotifier &list);
    ~PollActions() override;

    QCoro::Task<bool> sendPoll(PollDraft draft);
    QCoro::Task<bool> updatePoll(Poll poll, PollDraft draft);
    QCoro::Task<bool> deletePoll(Poll poll);
    QCoro::Task<Result<void>> setMyPollVotes(QSet<int> optionIndexes, QString pollId);
    // None on success, else the text to show.
    QCoro::Task<std::optional<QString>> addPollOption(QString pollId, QString text);

private:
    // The votes after an edit of the options: those of dropped options deleted, the kept ones renumbered.
    QCoro::Task<Result<void>> followOptions(QString pollId, PollOptionPairing pairing);
    // A write that stopped after the poll row was stored: views read the stored poll and its votes again.
    void reloadStoredPoll(const Poll &poll, const Error &error);

    MessagesNotifier &m_list;
};

} // namespace kv

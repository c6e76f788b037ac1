#pragma once

#include "features/chat/models/poll.h"
#include "state/provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The poll of a poll message, or none; reloaded on every change of its `polls` row (channel "poll-"
// followed by the message id). Auto-disposed; the channel goes with it.
extern const ProviderFamily<AsyncValue<std::optional<Poll>>, QString> pollByMessageIdProvider;

// The votes of a poll with each voter's profile; reloaded on every change of its `poll_votes` rows
// (channel "poll-votes-" followed by the poll id). Auto-disposed; the channel goes with it.
extern const ProviderFamily<AsyncValue<QList<PollVote>>, QString> pollVotesProvider;

} // namespace kv

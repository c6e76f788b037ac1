#pragma once

#include "features/chat/models/poll.h"

#include <QList>
#include <QStringList>

namespace kv {

// How an edit maps a poll's options onto the new option texts. An old option whose trimmed text is
// still among the new texts keeps its votes at the new place; equal texts pair in order. An old option
// left without a partner (removed or reworded) loses its votes.
struct PollOptionPairing
{
    QList<int> newIndexOfOld;  // per old option: its new index, or -1
    QList<int> oldIndexOfNew;  // per new text: the old option it continues, or -1

    QList<int> droppedOld() const;                 // old indexes whose votes go, ascending
    QList<std::pair<int, int>> moves() const;      // (old, new) of kept options that change place
};

PollOptionPairing pairPollOptions(const QList<PollOption> &old, const QStringList &newTexts);

} // namespace kv

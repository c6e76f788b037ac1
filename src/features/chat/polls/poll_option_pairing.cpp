#include "features/chat/polls/poll_option_pairing.h"

#include <QHash>

#include <deque>

namespace kv {

PollOptionPairing pairPollOptions(const QList<PollOption> &old, const QStringList &newTexts)
{
    PollOptionPairing p;
    p.newIndexOfOld = QList<int>(old.size(), -1);
    p.oldIndexOfNew = QList<int>(newTexts.size(), -1);
    // The old options by trimmed text, each text's in order; a new text takes the first one left.
    QHash<QString, std::deque<int>> waiting;
    for (qsizetype i = 0; i < old.size(); ++i)
        waiting[old[i].text().trimmed()].push_back(int(i));
    for (qsizetype j = 0; j < newTexts.size(); ++j) {
        const auto it = waiting.find(newTexts[j].trimmed());
        if (it == waiting.end() || it->empty())
            continue;
        const int i = it->front();
        it->pop_front();
        p.newIndexOfOld[i] = int(j);
        p.oldIndexOfNew[j] = i;
    }
    return p;
}

QList<int> PollOptionPairing::droppedOld() const
{
    QList<int> out;
    for (qsizetype i = 0; i < newIndexOfOld.size(); ++i)
        if (newIndexOfOld[i] < 0)
            out.append(int(i));
    return out;
}

QList<std::pair<int, int>> PollOptionPairing::moves() const
{
    QList<std::pair<int, int>> out;
    for (qsizetype i = 0; i < newIndexOfOld.size(); ++i)
        if (newIndexOfOld[i] >= 0 && newIndexOfOld[i] != i)
            out.append({int(i), newIndexOfOld[i]});
    return out;
}

} // namespace kv

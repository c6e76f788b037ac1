#include "features/chat/polls/poll_option_pairing.h"

#include <QHash>

namespace kv {

PollOptionPairing pairPollOptions(const QList<PollOption> &old, const QStringList &newTexts)
{
    PollOptionPairing p;
    p.newIndexOfOld = QList<int>(old.size(), -1);
    p.oldIndexOfNew = QList<int>(newTexts.size(), -1);
    // The old options by trimmed text: the first one left of each text, and after each option the next
    // one with its text. A new text takes the first one left.
    // Indexes are stored one up, so that a new entry (0) means none.
    QHash<QString, int> firstLeft;
    QList<int> nextOfSameText(old.size(), -1);
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        int &first = firstLeft[old[i].text().trimmed()];
        nextOfSameText[i] = first - 1;
        first = int(i) + 1;
    }
    for (qsizetype j = 0; j < newTexts.size(); ++j) {
        const auto it = firstLeft.find(newTexts[j].trimmed());
        if (it == firstLeft.end() || *it == 0)
            continue;
        const int i = *it - 1;
        *it = nextOfSameText[i] + 1;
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

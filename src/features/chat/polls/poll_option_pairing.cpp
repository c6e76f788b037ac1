#include "features/chat/polls/poll_option_pairing.h"

namespace kv {

PollOptionPairing pairPollOptions(const QList<PollOption> &old, const QStringList &newTexts)
{
    PollOptionPairing p;
    p.newIndexOfOld = QList<int>(old.size(), -1);
    p.oldIndexOfNew = QList<int>(newTexts.size(), -1);
    for (qsizetype j = 0; j < newTexts.size(); ++j) {
        const QString text = newTexts[j].trimmed();
        for (qsizetype i = 0; i < old.size(); ++i) {
            if (p.newIndexOfOld[i] < 0 && old[i].text().trimmed() == text) {
                p.newIndexOfOld[i] = int(j);
                p.oldIndexOfNew[j] = int(i);
                break;
            }
        }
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

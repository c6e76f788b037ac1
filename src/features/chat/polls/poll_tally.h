#pragma once

#include "features/chat/models/poll.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

namespace kv {

// What the poll card and its two sheets work out from a poll and its vote rows, so that they agree:
// the total (one row per voter and chosen option), each option's count and voters, and the signed-in
// user's own choices. A vote whose option index matches no option counts in the total only.
class PollTally
{
public:
    PollTally() = default;
    PollTally(const Poll &poll, const QList<PollVote> &votes, const QString &me);

    int total() const { return m_total; }
    int count(int option) const { return m_voters.value(option).size(); }
    const QList<PollVote> &voters(int option) const;
    const QSet<int> &myChoices() const { return m_mine; }

    // Rounded to the nearest whole percent, halves up; 0 when there are no votes.
    static int percent(int count, int total);
    // The vote's display name, "Người dùng" when it has none.
    static QString voterName(const PollVote &vote);

    // The voters sheet: per option {text, summary ("N phiếu · P%"), voters: [{name, avatarUrl, mine}]}.
    QVariantList voterGroups(const Poll &poll, const QString &me) const;
    // A list of voters for the small avatar stacks: [{name, avatarUrl}].
    static QVariantList avatarList(const QList<PollVote> &voters);

private:
    int m_total = 0;
    QList<QList<PollVote>> m_voters;
    QSet<int> m_mine;
};

} // namespace kv

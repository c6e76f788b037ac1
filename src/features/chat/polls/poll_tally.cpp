/*
 * Sorts a poll's vote rows by option once, in the constructor, and answers the card and its sheets
 * from that result. The user's own choices are picked out in the same pass. The list builders turn
 * the sorted rows into variant maps for QML, and share voterName() so that a voter is named alike
 * everywhere.
 */
#include "features/chat/polls/poll_tally.h"

#include <QVariantMap>

namespace kv {

using namespace Qt::Literals::StringLiterals;

PollTally::PollTally(const Poll &poll, const QList<PollVote> &votes, const QString &me)
    : m_total(int(votes.size())), m_voters(poll.options().size())
{
    for (const PollVote &v : votes) {
        const qint64 i = v.optionIndex();
        if (i >= 0 && i < m_voters.size())
            m_voters[i].append(v);
        if (!me.isEmpty() && v.userId() == me)
            m_mine.insert(int(i));
    }
}

const QList<PollVote> &PollTally::voters(int option) const
{
    // The result is a reference, so the empty list must outlive the call.
    static const QList<PollVote> none;
    return option >= 0 && option < m_voters.size() ? m_voters[option] : none;
}

int PollTally::percent(int count, int total)
{
    if (total <= 0)
        return 0;
    // Adding half the divisor before the truncating division rounds to nearest: 1 of 8 (12.5%)
    // gives (200 + 8) / 16 = 13. Each option is rounded alone, so three options with one vote each
    // show 33% and sum to 99.
    return int((200LL * count + total) / (2LL * total));
}

QString PollTally::voterName(const PollVote &vote)
{
    const QString name = vote.displayNameText().trimmed();
    return name.isEmpty() ? u"Người dùng"_s : name;
}

QVariantList PollTally::voterGroups(const Poll &poll, const QString &me) const
{
    QVariantList groups;
    for (qsizetype i = 0; i < poll.options().size(); ++i) {
        QVariantList rows;
        for (const PollVote &v : voters(int(i)))
            rows.append(QVariantMap{{u"name"_s, voterName(v)},
                                    {u"avatarUrl"_s, v.avatarUrlText()},
                                    {u"mine"_s, !me.isEmpty() && v.userId() == me}});
        const int n = count(int(i));
        groups.append(QVariantMap{
            {u"text"_s, poll.options()[i].text()},
            {u"summary"_s, QString(QString::number(n) + u" phiếu · "_s + QString::number(percent(n, m_total)) + u'%')},
            {u"voters"_s, rows}});
    }
    return groups;
}

QVariantList PollTally::avatarList(const QList<PollVote> &voters)
{
    QVariantList out;
    for (const PollVote &v : voters)
        out.append(QVariantMap{{u"name"_s, voterName(v)}, {u"avatarUrl"_s, v.avatarUrlText()}});
    return out;
}

} // namespace kv

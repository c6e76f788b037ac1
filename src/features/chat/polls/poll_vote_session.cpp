/*
 * Runs one vote sheet from snapshot to saved vote. start() copies the poll and its options,
 * tallies the votes and sets the initial and current selections alike; toggle() and optionAdded()
 * then change only the current one. submit() and addOption() each raise a busy flag and start a
 * coroutine, which lowers the flag when the chat's list answers and reports through signals. State
 * changes are announced by updated(), which all the properties share.
 */
#include "features/chat/polls/poll_vote_session.h"

#include "features/chat/polls/poll_card_model.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/providers/poll_providers.h"
#include "utils/clock.h"

#include <QVariantMap>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kSaveFailed = u"Gửi bình chọn thất bại"_s;
} // namespace

// The coroutines behind submit() and addOption(). They are static and hold the session through a
// QPointer, since the sheet can be closed and destroyed while a request is under way.
struct PollVoteSessionRuns
{
    static QCoro::Task<> save(QPointer<PollVoteSession> self, QPointer<MessagesNotifier> list, QString pollId,
                              QSet<int> wanted)
    {
        QCoro::Task<Result<void>> saving = list->setMyPollVotes(wanted, pollId);
        const Result<void> r = co_await saving;
        // The request itself has already ended here; without a session there is nobody left to
        // report to.
        if (!self)
            co_return;
        // Lowered before the result is looked at, so that after a failure the sheet stays open and
        // can submit again.
        self->setSubmitting(false);
        if (!r) {
            Q_EMIT self->errorRaised(kSaveFailed);
            co_return;
        }
        if (self->m_container)
            self->m_container->invalidate(pollVotesProvider(pollId));
        Q_EMIT self->closeRequested();
    }

    static QCoro::Task<> add(QPointer<PollVoteSession> self, QPointer<MessagesNotifier> list, QString pollId,
                             QString text)
    {
        QCoro::Task<std::optional<QString>> adding = list->addPollOption(pollId, text);
        // The answer is an error text, or nothing when the option was accepted.
        const std::optional<QString> refused = co_await adding;
        if (!self)
            co_return;
        self->setAddingOption(false);
        if (refused)
            Q_EMIT self->errorRaised(*refused);
        else
            self->optionAdded(text);
    }
};

PollVoteSession::PollVoteSession(QObject *parent) : QObject(parent) {}

bool PollVoteSession::start(PollCardModel *card)
{
    if (!card || !card->poll() || card->currentUserId().isEmpty())
        return false;
    m_card = card;
    start(*card->poll(), card->votes(), card->currentUserId(), card->list(), card->container());
    return true;
}

void PollVoteSession::start(const Poll &poll, const QList<PollVote> &votes, const QString &me, MessagesNotifier *list,
                            ProviderContainer *container)
{
    m_poll = poll;
    m_tally = PollTally(poll, votes, me);
    m_options = poll.options();
    // Kept apart from m_selected as the baseline for isChanged().
    m_initial = m_tally.myChoices();
    m_selected = m_initial;
    m_list = list;
    m_container = container;
    Q_EMIT updated();
}

QVariantList PollVoteSession::options() const
{
    QVariantList rows;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        // The conditional yields a temporary list, which the const reference keeps alive for the
        // rest of the loop body.
        const QList<PollVote> &voters = m_poll.anonymous() ? QList<PollVote>() : m_tally.voters(int(i));
        QStringList names;
        for (const PollVote &v : voters)
            names.append(PollTally::voterName(v));
        rows.append(QVariantMap{{u"text"_s, m_options[i].text()},
                                {u"selected"_s, m_selected.contains(int(i))},
                                {u"voters"_s, PollTally::avatarList(voters)},
                                {u"names"_s, names.join(u'\n')}});
    }
    return rows;
}

bool PollVoteSession::canAddOption() const
{
    return m_poll.allowAddOptions() && !m_poll.isExpired() && m_options.size() < kMaxOptions;
}

bool PollVoteSession::isChanged() const
{
    // With equal sizes, one missing initial choice proves a difference: {0, 2} against {0, 1}
    // differs at 2.
    if (m_selected.size() != m_initial.size())
        return true;
    for (int i : m_initial)
        if (!m_selected.contains(i))
            return true;
    return false;
}

void PollVoteSession::toggle(int index)
{
    if (m_submitting || index < 0 || index >= m_options.size())
        return;
    if (m_poll.multipleChoice()) {
        if (!m_selected.remove(index))
            m_selected.insert(index);
    } else if (m_selected.contains(index)) {
        // Tapping the chosen option again clears it, so a single-choice vote can be withdrawn by
        // submitting an empty selection.
        m_selected.clear();
    } else {
        m_selected = {index};
    }
    Q_EMIT updated();
}

void PollVoteSession::submit()
{
    if (m_submitting || !isChanged())
        return;
    // The poll as the card has it now: an edit may have moved its deadline since the sheet opened. A
    // closed poll takes no vote, so saving then is a failure, not a silent close.
    const Poll current = m_card && m_card->poll() ? *m_card->poll() : m_poll;
    if (current.isExpired() || !m_list) {
        Q_EMIT errorRaised(kSaveFailed);
        return;
    }
    // Raised before the call because a QCoro task starts running at once; if it finished without
    // suspending, a later raise would leave the flag set.
    setSubmitting(true);
    PollVoteSessionRuns::save(this, m_list, m_poll.id(), m_selected);
}

void PollVoteSession::addOption(const QString &text)
{
    const QString trimmed = text.trimmed().left(kMaxOptionLength);
    if (m_addingOption || m_submitting || trimmed.isEmpty() || !m_list)
        return;
    setAddingOption(true);
    PollVoteSessionRuns::add(this, m_list, m_poll.id(), trimmed);
}

void PollVoteSession::optionAdded(const QString &text)
{
    // The size before the append is the new option's index: with 3 options the new one gets 3.
    // m_initial is left alone, so isChanged() turns true and the vote on it still has to be
    // submitted.
    const int index = int(m_options.size());
    m_options.append(PollOption(text));
    if (!m_poll.multipleChoice())
        m_selected.clear();
    m_selected.insert(index);
    Q_EMIT updated();
}

void PollVoteSession::setSubmitting(bool v)
{
    m_submitting = v;
    Q_EMIT updated();
}

void PollVoteSession::setAddingOption(bool v)
{
    m_addingOption = v;
    Q_EMIT updated();
}

} // namespace kv

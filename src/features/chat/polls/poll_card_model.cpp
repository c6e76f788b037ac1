/*
 * Feeds a poll card with one message's poll, its votes and its creator's name, and starts edits
 * and deletions of it. A new poll value from the container makes the votes and creator
 * subscriptions follow its ids, then recount rebuilds the tally and emits changed. New votes or
 * another current user lead to a recount as well, while a creator name only signals. Writes run as
 * detached coroutines on the group's message list, and a successful edit invalidates the poll and
 * its votes so that the card reloads through the same subscriptions.
 */
#include "features/chat/polls/poll_card_model.h"

#include "features/chat/polls/create_poll_form.h"
#include "features/chat/polls/poll_time.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/providers/poll_providers.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "utils/clock.h"

#include <QVariantMap>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kShownAvatars = 3;

// Poll and draft are copied into the coroutine frame, so the form may close and the card may show
// another poll during the write. The model and the list are held by QPointer, since either may be
// destroyed meanwhile.
QCoro::Task<> runEdit(QPointer<PollCardModel> self, QPointer<MessagesNotifier> list, Poll poll, PollDraft draft)
{
    if (!list)
        co_return;
    QCoro::Task<bool> saving = list->updatePoll(poll, draft);
    const bool ok = co_await saving;
    if (!self)
        co_return;
    if (!ok) {
        Q_EMIT self->errorRaised(u"Sửa bình chọn thất bại"_s);
        co_return;
    }
    if (ProviderContainer *c = self->container()) {
        c->invalidate(pollByMessageIdProvider(poll.messageId()));
        // Editing options can remove votes, so the votes are fetched again along with the poll.
        c->invalidate(pollVotesProvider(poll.id()));
    }
}

QCoro::Task<> runDelete(QPointer<PollCardModel> self, QPointer<MessagesNotifier> list, Poll poll)
{
    if (!list)
        co_return;
    QCoro::Task<bool> deleting = list->deletePoll(poll);
    const bool ok = co_await deleting;
    if (self && !ok)
        Q_EMIT self->errorRaised(u"Xoá bình chọn thất bại"_s);
}

} // namespace

PollCardModel::PollCardModel(QObject *parent) : QObject(parent) {}

PollCardModel::~PollCardModel() = default;

void PollCardModel::attach(ProviderContainer *container)
{
    m_container = container;
    if (!m_container)
        return;
    m_meSub = m_container->listen<QString>(currentUserIdProvider, [this](const std::shared_ptr<QString> &id) {
        m_me = id ? *id : QString();
        recount();
    });
    const auto me = m_container->read(currentUserIdProvider);
    // The user id must be set before follow, whose recount hands it to the tally to find the
    // user's own choices.
    m_me = me ? *me : QString();
    follow();
}

void PollCardModel::show(std::optional<Poll> poll, QList<PollVote> votes, QString me)
{
    m_poll = std::move(poll);
    m_votes = std::move(votes);
    m_me = std::move(me);
    recount();
}

void PollCardModel::setMessageId(const QString &id)
{
    if (id == m_messageId)
        return;
    m_messageId = id;
    follow();
}

void PollCardModel::setGroupId(const QString &id)
{
    if (id == m_groupId)
        return;
    m_groupId = id;
    Q_EMIT changed();
}

MessagesNotifier *PollCardModel::list() const
{
    if (!m_container || m_groupId.isEmpty())
        return nullptr;
    // The shared_ptr ends here, so the caller gets a pointer that owns nothing; both coroutines
    // wrap it in a QPointer.
    return m_container->read(messagesProvider(m_groupId)).get();
}

void PollCardModel::follow()
{
    m_pollSub = {};
    m_poll.reset();
    if (!m_container || m_messageId.isEmpty()) {
        recount();
        return;
    }
    using Value = AsyncValue<std::optional<Poll>>;
    auto take = [this](const std::shared_ptr<Value> &v) {
        // A failed read keeps showing the placeholder; the poll it last had is kept on reload.
        m_poll = v && v->hasValue() ? v->value() : std::nullopt;
        // Votes and creator are switched before the recount, so that one poll's votes are not
        // tallied against another poll's options.
        followVotes(m_poll ? m_poll->id() : QString());
        followCreator(m_poll ? m_poll->createdBy() : QString());
        recount();
    };
    m_pollSub = m_container->listen<Value>(pollByMessageIdProvider(m_messageId), take);
    take(m_container->read(pollByMessageIdProvider(m_messageId)));
}

void PollCardModel::followVotes(const QString &pollId)
{
    // A reload of the same poll keeps its votes and subscription, so the card does not drop to
    // zero votes for a moment.
    if (pollId == m_votesPollId)
        return;
    m_votesPollId = pollId;
    m_votesSub = {};
    m_votes.clear();
    if (pollId.isEmpty())
        return;
    using Value = AsyncValue<QList<PollVote>>;
    auto take = [this](const std::shared_ptr<Value> &v) {
        // While the votes cannot be read, the last list stays.
        if (v && v->hasValue())
            m_votes = v->value();
        recount();
    };
    m_votesSub = m_container->listen<Value>(pollVotesProvider(pollId), take);
    // No recount here, as the caller does one straight after.
    if (auto v = m_container->read(pollVotesProvider(pollId)); v && v->hasValue())
        m_votes = v->value();
}

void PollCardModel::followCreator(const QString &userId)
{
    if (userId == m_creatorId)
        return;
    m_creatorId = userId;
    m_creatorSub = {};
    m_creatorName.clear();
    if (userId.isEmpty())
        return;
    using Value = AsyncValue<std::optional<Profile>>;
    auto take = [this](const std::shared_ptr<Value> &v) {
        m_creatorName = v && v->hasValue() && v->value() ? v->value()->displayName().trimmed() : QString();
        Q_EMIT changed();
    };
    m_creatorSub = m_container->listen<Value>(profileByIdProvider(userId), take);
    if (auto v = m_container->read(profileByIdProvider(userId)); v && v->hasValue() && v->value())
        m_creatorName = v->value()->displayName().trimmed();
}

void PollCardModel::recount()
{
    m_tally = m_poll ? PollTally(*m_poll, m_votes, m_me) : PollTally();
    Q_EMIT changed();
}

QString PollCardModel::question() const
{
    return m_poll ? m_poll->question() : QString();
}

QString PollCardModel::creatorLine() const
{
    // The name is required even for the user's own poll, so the line stays empty until the profile
    // has loaded.
    if (!m_poll || m_poll->createdBy().isEmpty() || m_creatorName.isEmpty())
        return {};
    return m_poll->createdBy() == m_me ? u"Bạn đã tạo"_s : u"Tạo bởi "_s + m_creatorName;
}

bool PollCardModel::isOwner() const
{
    // Without the check on m_me, an empty user id would match a poll with an empty creator.
    return m_poll && !m_me.isEmpty() && m_poll->createdBy() == m_me;
}

bool PollCardModel::expired() const
{
    return m_poll && m_poll->isExpired();
}

QString PollCardModel::expiryBadge() const
{
    if (!hasExpiry())
        return {};
    return expired() ? u"Đã đóng"_s : u"Hạn: "_s + poll_time::shortText(*m_poll->expiresAt());
}

QVariantList PollCardModel::options() const
{
    QVariantList rows;
    if (!m_poll)
        return rows;
    const int total = m_tally.total();
    for (qsizetype i = 0; i < m_poll->options().size(); ++i) {
        const int count = m_tally.count(int(i));
        // The conditional yields a temporary list whose life the reference extends. For an
        // anonymous poll it is empty, so the row carries no avatars and a moreVoters of 0.
        const QList<PollVote> &voters = m_poll->anonymous() ? QList<PollVote>() : m_tally.voters(int(i));
        // With a count of 3 and a total of 4 the fraction is 0.75; with a total of 0 it is 0.0 and
        // the percent text is empty, which avoids a division by zero. Five voters give three
        // avatars and a moreVoters of 2.
        rows.append(QVariantMap{
            {u"text"_s, m_poll->options()[i].text()},
            {u"count"_s, count},
            {u"fraction"_s, total > 0 ? std::clamp(double(count) / total, 0.0, 1.0) : 0.0},
            {u"percentText"_s, total > 0 ? QString(QString::number(PollTally::percent(count, total)) + u'%') : QString()},
            {u"mine"_s, m_tally.myChoices().contains(int(i))},
            {u"voters"_s, PollTally::avatarList(voters.mid(0, kShownAvatars))},
            {u"moreVoters"_s, std::max(0, int(voters.size()) - kShownAvatars)}});
    }
    return rows;
}

QString PollCardModel::totalText() const
{
    return QString::number(total()) + u" phiếu"_s;
}

QString PollCardModel::voteButtonText() const
{
    return hasVoted() ? u"Thay đổi bình chọn"_s : u"Bình chọn"_s;
}

QString PollCardModel::deleteMessage() const
{
    if (total() == 0)
        return u"Cuộc bình chọn sẽ bị xoá khỏi nhóm. Không khôi phục lại được."_s;
    return u"Cuộc bình chọn và "_s + QString::number(total())
           + u" phiếu đã bầu sẽ bị xoá khỏi nhóm. Không khôi phục lại được."_s;
}

QVariantList PollCardModel::voterGroups() const
{
    return m_poll && !m_poll->anonymous() ? m_tally.voterGroups(*m_poll, m_me) : QVariantList();
}

void PollCardModel::loadInto(CreatePollForm *form) const
{
    if (form && m_poll)
        form->load(*m_poll, total());
}

void PollCardModel::saveEdit(CreatePollForm *form)
{
    // A draft exists only after a submit that passed its checks, so a form that never passed
    // writes nothing.
    if (!form || !form->draft() || !m_poll)
        return;
    runEdit(this, list(), *m_poll, *form->draft());
}

void PollCardModel::deletePoll()
{
    if (m_poll)
        runDelete(this, list(), *m_poll);
}

} // namespace kv

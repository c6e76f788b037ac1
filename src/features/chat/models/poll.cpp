/*
 * Converts polls, their options and their votes between JSON rows and value types. A poll or vote
 * is refused only when an identifying field is not text; other fields fall back to defaults. The
 * with… methods copy the whole object, replace one field and return the copy, so the object they
 * are called on stays as it was. Expiry is not stored but worked out from the clock at each call.
 */
#include "features/chat/models/poll.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "utils/clock.h"

#include <QJsonArray>

namespace kv {

PollOption::PollOption(QString text, std::optional<QString> by) : m_text(std::move(text)), m_by(std::move(by)) {}

PollOption PollOption::fromJson(const QJsonValue &json)
{
    if (json.isString())
        return PollOption(json.toString());
    if (json.isObject()) {
        const QJsonObject o = json.toObject();
        return PollOption(json::text(o.value(QLatin1String("text"))), json::optText(o.value(QLatin1String("by"))));
    }
    return PollOption();
}

// Writes the object form even for an option that was read from a bare text: "A" comes back as
// {"text": "A"}, which fromJson reads as an equal option.
QJsonObject PollOption::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("text"), m_text);
    if (m_by)
        o.insert(QLatin1String("by"), *m_by);
    return o;
}

// Keeps m_by, so an option added later still counts as such after its text is changed.
PollOption PollOption::withText(QString text) const
{
    PollOption c = *this;
    c.m_text = std::move(text);
    return c;
}

std::optional<Poll> Poll::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    const QJsonValue messageId = json.value(QLatin1String("message_id"));
    if (!id.isString() || !messageId.isString())
        return std::nullopt;
    Poll p;
    p.m_id = id.toString();
    p.m_messageId = messageId.toString();
    p.m_question = json::text(json.value(QLatin1String("question")));
    const QJsonArray options = json.value(QLatin1String("options")).toArray();
    p.m_options.reserve(options.size());
    // A malformed element is kept as an empty option rather than skipped, because votes refer to
    // options by position. With ["A", 5, "B"] the list is "A", "", "B", and a vote for index 2
    // still means "B".
    for (const QJsonValue &o : options)
        p.m_options.append(PollOption::fromJson(o));
    p.m_multipleChoice = json::flag(json.value(QLatin1String("multiple_choice")), false);
    p.m_anonymous = json::flag(json.value(QLatin1String("anonymous")), false);
    // Unlike the two flags above, this one defaults to true, matching the member's initial value.
    p.m_allowAddOptions = json::flag(json.value(QLatin1String("allow_add_options")), true);
    p.m_createdBy = json::text(json.value(QLatin1String("created_by")));
    p.m_expiresAt = parseWireTime(json.value(QLatin1String("expires_at")));
    return p;
}

QJsonObject Poll::toJson() const
{
    QJsonArray options;
    for (const PollOption &o : m_options)
        options.append(o.toJson());
    QJsonObject o;
    o.insert(QLatin1String("id"), m_id);
    o.insert(QLatin1String("message_id"), m_messageId);
    o.insert(QLatin1String("question"), m_question);
    o.insert(QLatin1String("options"), options);
    o.insert(QLatin1String("multiple_choice"), m_multipleChoice);
    o.insert(QLatin1String("anonymous"), m_anonymous);
    o.insert(QLatin1String("allow_add_options"), m_allowAddOptions);
    o.insert(QLatin1String("created_by"), m_createdBy);
    // No end is written as an explicit null, so the key is present either way, whereas an option's
    // "by" is left out when unset.
    o.insert(QLatin1String("expires_at"), m_expiresAt ? QJsonValue(wireTimeText(*m_expiresAt)) : QJsonValue());
    return o;
}

bool Poll::isExpired() const
{
    // The comparison is strict: at the exact end time the poll is not yet expired. A poll without
    // an end stops at the first operand, so the empty optional is not dereferenced.
    return m_expiresAt && clock().now() > *m_expiresAt;
}

Poll Poll::withQuestion(QString question) const
{
    Poll c = *this;
    c.m_question = std::move(question);
    return c;
}

// Replaces the whole list. Votes hold positions, so removing or reordering options changes what
// existing votes point to.
Poll Poll::withOptions(QList<PollOption> options) const
{
    Poll c = *this;
    c.m_options = std::move(options);
    return c;
}

Poll Poll::withMultipleChoice(bool v) const
{
    Poll c = *this;
    c.m_multipleChoice = v;
    return c;
}

Poll Poll::withAnonymous(bool v) const
{
    Poll c = *this;
    c.m_anonymous = v;
    return c;
}

Poll Poll::withAllowAddOptions(bool v) const
{
    Poll c = *this;
    c.m_allowAddOptions = v;
    return c;
}

// Passing nullopt removes the end, after which isExpired() is false.
Poll Poll::withExpiresAt(std::optional<QDateTime> v) const
{
    Poll c = *this;
    c.m_expiresAt = std::move(v);
    return c;
}

PollVote::PollVote(QString userId, qint64 optionIndex, std::optional<QString> displayName,
                   std::optional<QString> avatarUrl)
    : m_userId(std::move(userId)), m_optionIndex(optionIndex), m_displayName(std::move(displayName)),
      m_avatarUrl(std::move(avatarUrl))
{
}

// poll_id must be present as text but is not kept, so toJson() cannot write it and its output is
// not accepted here again.
std::optional<PollVote> PollVote::fromJson(const QJsonObject &json)
{
    const QJsonValue user = json.value(QLatin1String("user_id"));
    if (!json.value(QLatin1String("poll_id")).isString() || !user.isString())
        return std::nullopt;
    const QJsonObject profile = json.value(QLatin1String("profiles")).toObject();
    // The index is not checked against any poll's options, since none are at hand here; code that
    // uses it to index a list has to check the range.
    return PollVote(user.toString(), json::optInt(json.value(QLatin1String("option_index"))).value_or(0),
                    json::optText(profile.value(QLatin1String("display_name"))),
                    json::optText(profile.value(QLatin1String("avatar_url"))));
}

QJsonObject PollVote::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("user_id"), m_userId);
    o.insert(QLatin1String("option_index"), m_optionIndex);
    if (m_displayName || m_avatarUrl) {
        QJsonObject profile;
        profile.insert(QLatin1String("display_name"), json::optionalValue(m_displayName));
        profile.insert(QLatin1String("avatar_url"), json::optionalValue(m_avatarUrl));
        o.insert(QLatin1String("profiles"), profile);
    }
    return o;
}

} // namespace kv

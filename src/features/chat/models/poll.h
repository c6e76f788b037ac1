#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kv {

// One choice of a poll. Stored in polls.options either as a bare text or as {"text", "by"}, where "by"
// is the user who added the option after the poll was created. Votes refer to options by position.
class PollOption
{
    Q_GADGET
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString by READ byText CONSTANT)
    Q_PROPERTY(bool addedLater READ addedLater CONSTANT)

public:
    PollOption() = default;
    explicit PollOption(QString text, std::optional<QString> by = std::nullopt);

    // A text gives that option; an object gives its "text" (empty when missing) and "by"; anything
    // else gives an empty option.
    static PollOption fromJson(const QJsonValue &json);
    // "text", and "by" only when set.
    QJsonObject toJson() const;

    const QString &text() const { return m_text; }
    const std::optional<QString> &by() const { return m_by; }
    QString byText() const { return m_by.value_or(QString()); }
    bool addedLater() const { return m_by.has_value(); }

    PollOption withText(QString text) const;

    bool operator==(const PollOption &other) const = default;

private:
    QString m_text;
    std::optional<QString> m_by;
};

// One row of polls. The poll's message (content type "poll") carries the question as its content.
class Poll
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString messageId READ messageId CONSTANT)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QList<kv::PollOption> options READ options CONSTANT)
    Q_PROPERTY(bool multipleChoice READ multipleChoice CONSTANT)
    Q_PROPERTY(bool anonymous READ anonymous CONSTANT)
    Q_PROPERTY(bool allowAddOptions READ allowAddOptions CONSTANT)
    Q_PROPERTY(QString createdBy READ createdBy CONSTANT)
    Q_PROPERTY(QDateTime expiresAt READ expiresAtOrInvalid CONSTANT)

public:
    Poll() = default;

    // None when id or message_id is missing or not text. Other fields take their defaults: empty
    // question and options, single choice, not anonymous, options may be added, no creator, no end.
    // An expires_at that is not a valid time reads as no end.
    static std::optional<Poll> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    const QString &messageId() const { return m_messageId; }
    const QString &question() const { return m_question; }
    const QList<PollOption> &options() const { return m_options; }
    bool multipleChoice() const { return m_multipleChoice; }
    bool anonymous() const { return m_anonymous; }
    bool allowAddOptions() const { return m_allowAddOptions; }
    const QString &createdBy() const { return m_createdBy; }
    const std::optional<QDateTime> &expiresAt() const { return m_expiresAt; }
    QDateTime expiresAtOrInvalid() const { return m_expiresAt.value_or(QDateTime()); }

    // The end is set and the process clock is past it.
    Q_INVOKABLE bool isExpired() const;

    Poll withQuestion(QString question) const;
    Poll withOptions(QList<PollOption> options) const;
    Poll withMultipleChoice(bool v) const;
    Poll withAnonymous(bool v) const;
    Poll withAllowAddOptions(bool v) const;
    Poll withExpiresAt(std::optional<QDateTime> v) const;

    bool operator==(const Poll &other) const = default;

private:
    QString m_id;
    QString m_messageId;
    QString m_question;
    QList<PollOption> m_options;
    bool m_multipleChoice = false;
    bool m_anonymous = false;
    bool m_allowAddOptions = true;
    QString m_createdBy;
    std::optional<QDateTime> m_expiresAt;
};

// One row of poll_votes with the voter's profile embedded.
class PollVote
{
    Q_GADGET
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(int optionIndex READ optionIndexInt CONSTANT)
    Q_PROPERTY(QString displayName READ displayNameText CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText CONSTANT)

public:
    PollVote() = default;
    PollVote(QString userId, qint64 optionIndex, std::optional<QString> displayName = std::nullopt,
             std::optional<QString> avatarUrl = std::nullopt);

    // None when poll_id or user_id is missing or not text. option_index: any number truncated, else 0.
    static std::optional<PollVote> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const QString &userId() const { return m_userId; }
    qint64 optionIndex() const { return m_optionIndex; }
    int optionIndexInt() const { return int(m_optionIndex); }
    const std::optional<QString> &displayName() const { return m_displayName; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    QString displayNameText() const { return m_displayName.value_or(QString()); }
    QString avatarUrlText() const { return m_avatarUrl.value_or(QString()); }

    bool operator==(const PollVote &other) const = default;

private:
    QString m_userId;
    qint64 m_optionIndex = 0;
    std::optional<QString> m_displayName;
    std::optional<QString> m_avatarUrl;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::PollOption)
Q_DECLARE_METATYPE(kv::Poll)
Q_DECLARE_METATYPE(kv::PollVote)

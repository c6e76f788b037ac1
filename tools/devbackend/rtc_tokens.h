#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv::devbackend {

// What a media-channel token lets its holder do: join `channel` of the call service `appId` as `uid`
// until `expiresAt` (seconds since the epoch).
struct RtcGrant
{
    QString appId;
    QString channel;
    qint64 uid = 0;
    qint64 expiresAt = 0;
};

// The tokens of the call service's stand-in: HS256 tokens over the grant, signed with a key derived from the
// backend's secret for this use alone, so that neither kind of token passes for the other (an access token
// is never a media token, nor the reverse).
class RtcTokens
{
public:
    static constexpr qint64 kDefaultTtlSecs = 3600;

    RtcTokens(const QByteArray &jwtSecret, QString appId);

    QString appId() const { return m_appId; }
    // A token for `uid` on `channel` that lasts the current lifetime from now.
    QString issue(const QString &channel, qint64 uid) const;

    enum class Failure { Invalid, Expired };
    struct Check
    {
        std::optional<RtcGrant> grant; // set when the token is good
        Failure failure = Failure::Invalid;
    };
    // A good token is one of ours, for this service, not expired.
    Check verify(const QString &token) const;

    // How long new tokens last (a test hook shortens it); 0 makes tokens that are expired at once.
    void setTtl(qint64 secs) { m_ttlSecs = secs; }
    void resetTtl() { m_ttlSecs = kDefaultTtlSecs; }

private:
    QByteArray m_key;
    QString m_appId;
    qint64 m_ttlSecs = kDefaultTtlSecs;
};

} // namespace kv::devbackend

/*
 * Answers calls to named functions with JSON replies and keeps what it issued in memory, one link
 * object per user id. handle() picks the function by exact name; the provisioning call then checks
 * method, role and e-mail in that order before it reads or changes the stored link.
 */
#include "edge_functions.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

namespace kv::devbackend {

namespace {

// Gives two hex digits per byte, so randomHex(3) is six characters. The buffer starts
// uninitialized, and the loop overwrites every byte before it is read.
QString randomHex(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    for (char &c : b)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex());
}

} // namespace

HttpReply EdgeFunctions::handle(const HttpRequest &request, const AuthContext &caller, const QString &name)
{
    if (name == QLatin1String("provision-agent-tunnel"))
        return provisionAgentTunnel(request, caller);
    return HttpReply::json(404, QJsonObject{{QStringLiteral("code"), QStringLiteral("NOT_FOUND")},
                                            {QStringLiteral("message"), QStringLiteral("Requested function was not found")}});
}

HttpReply EdgeFunctions::provisionAgentTunnel(const HttpRequest &request, const AuthContext &caller)
{
    if (request.method != QLatin1String("POST"))
        return HttpReply::json(405, QJsonObject{{QStringLiteral("error"), QStringLiteral("method_not_allowed")}});
    if (!caller.isUser())
        return HttpReply::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("unauthorized")},
                                                {QStringLiteral("message"), QStringLiteral("Cần đăng nhập")}});
    // Lower-cased input is matched up to the @ only; one dot must separate two runs of letters and
    // digits, so a hyphen or second dot is refused.
    static const QRegularExpression firstLast(QStringLiteral("^([a-z0-9]+)\\.([a-z0-9]+)@"));
    const QRegularExpressionMatch m = firstLast.match(caller.email.toLower());
    if (!m.hasMatch())
        return HttpReply::json(400, QJsonObject{{QStringLiteral("error"), QStringLiteral("bad_email_format")}});
    // A missing or malformed body parses to an empty object and counts as no reset; so does a
    // "reset" that is not a JSON boolean.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const bool reset = body.value(QStringLiteral("reset")).toBool(false);
    // The link is keyed by user id, so a later change of e-mail leaves the issued host name as it
    // was until a reset.
    if (reset || !m_links.contains(caller.uid)) {
        QJsonObject link;
        const QString host = m.captured(1) + QLatin1Char('-') + m.captured(2) + QLatin1Char('-') + randomHex(3)
                             + QStringLiteral(".agent.kestrovane.local");
        link.insert(QStringLiteral("hostname"), host);
        link.insert(QStringLiteral("tunnel_id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Goes through hex back to 32 raw bytes, so the Base64 text encodes the bytes themselves
        // and is 44 characters long.
        link.insert(QStringLiteral("tunnel_secret"), QString::fromLatin1(QByteArray::fromHex(randomHex(32).toLatin1()).toBase64()));
        link.insert(QStringLiteral("account_tag"), randomHex(16));
        link.insert(QStringLiteral("bridge_token"), randomHex(24));
        m_links.insert(caller.uid, link);
    }
    return HttpReply::json(200, m_links.value(caller.uid));
}

} // namespace kv::devbackend

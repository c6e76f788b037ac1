/*
 * Builds the texts the bridge puts on the wire, and makes and compares its tokens. A reply becomes
 * one JSON object, with its strings escaped by jsonString, and eventWireText then frames that
 * object as a server-sent event with the padding behind it. The padding is the one piece of shared
 * state: it is built on first use and afterwards only read.
 */
#include "features/assistant/runtime/bridge_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <array>

namespace kv::assistant::bridge {

const QByteArray &flushPad()
{
    // A line that starts with a colon is a comment in an event stream, so clients skip the padding
    // instead of seeing an event.
    static const QByteArray pad = QByteArray(":") + QByteArray(kPadLength, 'x') + QByteArray("\n\n");
    return pad;
}

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // A JSON document needs an array or object at its top, so the number is wrapped and the
        // brackets are cut off again: 5 becomes "[5]", then "5]", then "5".
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QByteArray jsonString(const QString &text)
{
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

QByteArray replyJson(const ReplyEvent &event, qint64 seq)
{
    QByteArray out;
    out.reserve(event.text.size() + event.conv.size() + 96);
    out += "{\"type\":\"reply\",\"text\":";
    out += jsonString(event.text);
    out += ",\"conv\":";
    out += jsonString(event.conv);
    if (event.ctxLost)
        out += ",\"ctxLost\":true";
    // The two counts go out together or not at all, so a client never has to handle one without
    // the other.
    if (event.ctxUsed && event.ctxWindow) {
        out += ",\"ctxUsed\":" + QByteArray::number(*event.ctxUsed);
        out += ",\"ctxWindow\":" + QByteArray::number(*event.ctxWindow);
    }
    out += ",\"seq\":" + QByteArray::number(seq) + "}";
    return out;
}

QByteArray eventWireText(const QByteArray &json)
{
    const QByteArray &pad = flushPad();
    QByteArray out;
    out.reserve(json.size() + 8 + pad.size());
    out += "data: ";
    out += json;
    out += "\n\n";
    out += pad;
    return out;
}

namespace {
QString hexOf(const quint8 *bytes, int n)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), n).toHex());
}
} // namespace

QString randomToken()
{
    std::array<quint8, 24> bytes{};
    // The generator fills 32-bit words, so the array size must stay a multiple of four; 24 bytes
    // are 6 words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), int(bytes.size() / 4));
    return hexOf(bytes.data(), int(bytes.size()));
}

QString randomUuidV4()
{
    std::array<quint8, 16> b{};
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(b.data()), int(b.size() / 4));
    // Sets the version in the high four bits, and the next line sets the variant in the top two:
    // 0xff becomes 0x4f here and 0xbf there.
    b[6] = (b[6] & 0x0f) | 0x40;
    b[8] = (b[8] & 0x3f) | 0x80;
    const QString h = hexOf(b.data(), int(b.size()));
    return h.mid(0, 8) + QLatin1Char('-') + h.mid(8, 4) + QLatin1Char('-') + h.mid(12, 4) + QLatin1Char('-')
           + h.mid(16, 4) + QLatin1Char('-') + h.mid(20, 12);
}

bool tokensEqual(const QByteArray &presented, const QByteArray &expected)
{
    // Every byte of the longer text is looked at, whatever the first difference.
    const qsizetype n = std::max(presented.size(), expected.size());
    // Missing bytes are read as 0 below, so without this bit a text and the same text plus a zero
    // byte would match.
    unsigned diff = presented.size() == expected.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned a = i < presented.size() ? quint8(presented[i]) : 0u;
        const unsigned b = i < expected.size() ? quint8(expected[i]) : 0u;
        diff |= a ^ b;
    }
    // An empty expected token matches nothing, not even an empty presented one.
    return diff == 0 && !expected.isEmpty();
}

} // namespace kv::assistant::bridge

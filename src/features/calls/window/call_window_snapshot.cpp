/*
 * Turns a call snapshot and the list of speakers into JSON text and back, for the channel between
 * the two windows. Encoding appends to one string through a small writer that keeps the keys in a
 * fixed order. Decoding parses with Qt and reads the fields through a reader that remembers any
 * wrong type, so a snapshot is accepted whole or refused whole. Uids in lists and participants are
 * brought into the engine's 32-bit range on the way in.
 */
#include "features/calls/window/call_window_snapshot.h"

#include "models/json_whole_number.h"
#include "models/wire_time.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace kv {

namespace {

// The text as a JSON string, escaped as Qt's document writer escapes it: the quote, the backslash and the
// control characters; everything else as it is.
void appendQuoted(QString &out, const QString &value)
{
    if (!QStringView(value).isValidUtf16()) {
        // The writer's own form for a lone surrogate; the brackets of the one-element array are cut off.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // The compact array is the quoted string between [ and ], so dropping the first and the
        // last byte leaves just the string with its quotes.
        out += QString::fromUtf8(array.mid(1, array.size() - 2));
        return;
    }
    out += u'"';
    // Start of the stretch not copied yet. Plain characters are copied in whole stretches: for a"b
    // the loop copies a at i = 1, moves run to 2 and writes the escape, and the line after the
    // loop copies b.
    qsizetype run = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        out += QStringView(value).sliced(run, i - run);
        run = i + 1;
        switch (c) {
        case u'"': out += u"\\\""; break;
        case u'\\': out += u"\\\\"; break;
        case u'\b': out += u"\\b"; break;
        case u'\f': out += u"\\f"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        default: {
            static constexpr char16_t kHex[] = u"0123456789abcdef";
            const char16_t escaped[] = {u'\\', u'u', u'0', u'0', kHex[c >> 4], kHex[c & 0xF]};
            out += QStringView(escaped, 6);
        }
        }
    }
    // The rest after the last escape, or the whole value when nothing needed escaping.
    out += QStringView(value).sliced(run);
    out += u'"';
}

void appendInteger(QString &out, qint64 value)
{
    // The longest qint64, the minimum with its sign, takes 20 characters, so to_chars cannot run
    // out of room and its error code needs no check. It writes no terminator, hence the length
    // taken from written.ptr.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out += QLatin1StringView(digits, written.ptr - digits);
}

// Writes one JSON object into `out` with its keys in the order they are added (QJsonObject sorts them).
class OrderedJsonWriter
{
public:
    explicit OrderedJsonWriter(QString &out) : m_out(out) {}
    void text(const char *key, const QString &value)
    {
        this->key(key);
        appendQuoted(m_out, value);
    }
    // An absent value is written as null, not left out, so every snapshot carries the same keys.
    void optionalText(const char *key, const std::optional<QString> &value)
    {
        this->key(key);
        if (value)
            appendQuoted(m_out, *value);
        else
            m_out += u"null";
    }
    void boolean(const char *key, bool value)
    {
        this->key(key);
        m_out += value ? u"true" : u"false";
    }
    void integer(const char *key, qint64 value)
    {
        this->key(key);
        appendInteger(m_out, value);
    }
    void integers(const char *key, const QList<qint64> &values)
    {
        this->key(key);
        m_out += u'[';
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i)
                m_out += u',';
            appendInteger(m_out, values.at(i));
        }
        m_out += u']';
    }
    // The key; its value is written next, straight into the text.
    void key(const char *key)
    {
        // The first key opens the object and each later one brings the comma before it. The key
        // itself is not escaped, so it has to be plain text without quotes or backslashes.
        m_out += m_first ? u'{' : u',';
        m_first = false;
        m_out += u'"';
        m_out += QLatin1StringView(key);
        m_out += u"\":";
    }
    void finish()
    {
        // Without any key the brace is still unopened, and this makes the result {}. Call it once,
        // after the last value.
        if (m_first)
            m_out += u'{';
        m_out += u'}';
    }

private:
    // The caller's string, which must outlive the writer. Several writers may append to the same
    // one in turn, as encode() does for the participants.
    QString &m_out;
    bool m_first = true;
};

// Reads typed fields from one object. A missing or null key gives the default and is no error; a
// wrong type gives the default too but clears ok. Nothing sets ok back to true, so one check after
// the last read covers all fields.
struct Reader
{
    const QJsonObject &object;
    bool ok = true;

    bool boolean(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return false;
        if (!v.isBool()) {
            ok = false;
            return false;
        }
        return v.toBool();
    }
    qint64 integer(const char *key, qint64 fallback)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return fallback;
        const std::optional<qint64> i = json::optWholeInt(v);
        if (!i) {
            ok = false;
            return fallback;
        }
        return *i;
    }
    QString text(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return QString();
        if (!v.isString()) {
            ok = false;
            return QString();
        }
        return v.toString();
    }
    // Unlike text(), keeps a missing value apart from an empty string.
    std::optional<QString> optionalText(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            ok = false;
            return std::nullopt;
        }
        return v.toString();
    }
    QList<qint64> integers(const char *key)
    {
        QList<qint64> out;
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return out;
        if (!v.isArray()) {
            ok = false;
            return out;
        }
        for (const QJsonValue &item : v.toArray()) {
            // One entry that is not a number discards the whole list and clears ok, so no partial
            // list gets through.
            const std::optional<qint64> uid = engineUid(item);
            if (!uid) {
                ok = false;
                return {};
            }
            out.append(*uid);
        }
        return out;
    }
};

} // namespace

QString callWindowChannelName()
{
    return QStringLiteral("kestrovane/call_window");
}

std::optional<qint64> truncatedInteger(const QJsonValue &value)
{
    return json::optInt(value);
}

// Gives a uid from 0 to 4294967295, or nothing when the value is not a number; a string such as
// "7" is refused. Examples: 7.9 becomes 7, -1 becomes 4294967295, and 4294967301 becomes 5.
std::optional<qint64> engineUid(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The fraction goes before the wrap: -0.5 becomes 0, where wrapping first would end at
    // 4294967295.
    const double d = std::trunc(value.toDouble());
    if (!std::isfinite(d))
        return std::nullopt;
    // The engine keeps a uid as a 32-bit unsigned number: the number modulo 2^32, as its own
    // conversion does (fmod is exact for every double).
    constexpr double kRange = 4294967296.0;
    double wrapped = std::fmod(d, kRange);
    // fmod keeps the sign of its first operand, so -1 is still -1 here and needs one range added
    // to become 4294967295. The result is below 2^32 and the cast loses nothing.
    if (wrapped < 0)
        wrapped += kRange;
    return qint64(wrapped);
}

QString snapshotTimeText(const QDateTime &time)
{
    // The local time with its offset: in the hour that repeats when summer time ends, the local time
    // alone names two moments, and the reader would take the wrong one.
    const QDateTime local = time.toLocalTime();
    const int offsetMinutes = local.offsetFromUtc() / 60;
    // The sign is written separately, so hours and minutes are taken from the magnitude. An offset
    // of -12600 seconds is -210 minutes, and 210 / 60 = 3 with 210 % 60 = 30 gives -03:30; a
    // negative remainder would put a second minus into the text.
    const int magnitude = std::abs(offsetMinutes);
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offsetMinutes < 0 ? u'-' : u'+')
           + QStringLiteral("%1:%2").arg(magnitude / 60, 2, 10, QLatin1Char('0')).arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parseSnapshotTime(const QString &text)
{
    return parseWireTime(text);
}

QString CallWindowSnapshot::encode() const
{
    QString out;
    // A size estimate that saves reallocations; a wrong one costs time, not correctness. Two uids
    // and one participant with a five-letter name and no avatar give 1024 + 48 + 69 = 1141.
    qsizetype expected = 1024 + 24 * (remoteUids.size() + remoteVideoOnUids.size() + remoteScreenSharingUids.size());
    for (const CallWindowParticipant &p : remoteParticipants)
        expected += 64 + p.name.size() + (p.avatarUrl ? p.avatarUrl->size() : 0);
    out.reserve(expected);
    OrderedJsonWriter w(out);
    // The key names here have to match the ones fromJson() looks up: a renamed optional key would
    // read as missing and quietly take its default.
    w.text("callId", callId);
    w.text("groupId", groupId);
    w.text("phase", phase);
    w.boolean("isIncoming", isIncoming);
    w.text("title", title);
    w.optionalText("avatarUrl", avatarUrl);
    w.optionalText("myAvatarUrl", myAvatarUrl);
    w.boolean("isVideo", isVideo);
    w.boolean("cameraOn", cameraOn);
    w.boolean("micMuted", micMuted);
    w.boolean("speakerOn", speakerOn);
    w.integer("remoteCount", remoteCount);
    w.optionalText("startedAt", startedAt ? std::optional<QString>(snapshotTimeText(*startedAt)) : std::nullopt);
    w.boolean("showEndScreen", showEndScreen);
    w.boolean("endedByNetworkLoss", endedByNetworkLoss);
    w.boolean("endedByBusy", endedByBusy);
    w.text("channelName", channelName);
    w.text("agoraToken", agoraToken);
    w.integer("myUid", myUid);
    w.integers("remoteUids", remoteUids);
    w.integers("remoteVideoOnUids", remoteVideoOnUids);
    w.boolean("screenSharing", screenSharing);
    w.integer("screenSourceId", screenSourceId);
    w.boolean("screenSourceIsWindow", screenSourceIsWindow);
    w.integers("remoteScreenSharingUids", remoteScreenSharingUids);
    w.key("remoteParticipants");
    out += u'[';
    for (qsizetype i = 0; i < remoteParticipants.size(); ++i) {
        const CallWindowParticipant &p = remoteParticipants.at(i);
        if (i)
            out += u',';
        // Each participant gets its own writer on the same string, because the record of whether a
        // key was written belongs to one object. The array's brackets and commas are written by
        // hand around them.
        OrderedJsonWriter pw(out);
        pw.integer("agoraUid", p.agoraUid);
        pw.text("name", p.name);
        pw.optionalText("avatarUrl", p.avatarUrl);
        pw.finish();
    }
    out += u']';
    w.finish();
    return out;
}

std::optional<CallWindowSnapshot> CallWindowSnapshot::decode(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text that is valid JSON but not an object, such as [], is refused like a parse error.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return fromJson(doc.object());
}

std::optional<CallWindowSnapshot> CallWindowSnapshot::fromJson(const QJsonObject &object)
{
    const QJsonValue callId = object.value(QLatin1String("callId"));
    const QJsonValue groupId = object.value(QLatin1String("groupId"));
    const QJsonValue phase = object.value(QLatin1String("phase"));
    // These three must be present as strings, though they may be empty. The other fields fall back
    // to defaults when missing.
    if (!callId.isString() || !groupId.isString() || !phase.isString())
        return std::nullopt;
    Reader r{object};
    CallWindowSnapshot s;
    s.callId = callId.toString();
    s.groupId = groupId.toString();
    s.phase = phase.toString();
    s.isIncoming = r.boolean("isIncoming");
    s.title = r.text("title");
    s.avatarUrl = r.optionalText("avatarUrl");
    s.myAvatarUrl = r.optionalText("myAvatarUrl");
    s.isVideo = r.boolean("isVideo");
    s.cameraOn = r.boolean("cameraOn");
    s.micMuted = r.boolean("micMuted");
    s.speakerOn = r.boolean("speakerOn");
    s.remoteCount = r.integer("remoteCount", 0);
    // A start time that does not read as a date-time is no start time.
    if (const QJsonValue started = object.value(QLatin1String("startedAt")); started.isString())
        s.startedAt = parseSnapshotTime(started.toString());
    s.showEndScreen = r.boolean("showEndScreen");
    s.endedByNetworkLoss = r.boolean("endedByNetworkLoss");
    s.endedByBusy = r.boolean("endedByBusy");
    s.channelName = r.text("channelName");
    s.agoraToken = r.text("agoraToken");
    s.myUid = r.integer("myUid", 0);
    s.remoteUids = r.integers("remoteUids");
    s.remoteVideoOnUids = r.integers("remoteVideoOnUids");
    s.screenSharing = r.boolean("screenSharing");
    // Defaults to -1 instead of 0, so a missing id cannot be taken for a source numbered 0. It is
    // also the value the media controller starts with.
    s.screenSourceId = r.integer("screenSourceId", -1);
    s.screenSourceIsWindow = r.boolean("screenSourceIsWindow");
    s.remoteScreenSharingUids = r.integers("remoteScreenSharingUids");
    const QJsonValue people = object.value(QLatin1String("remoteParticipants"));
    if (people.isArray()) {
        for (const QJsonValue &item : people.toArray()) {
            if (!item.isObject())
                return std::nullopt;
            const QJsonObject o = item.toObject();
            const std::optional<qint64> uid = engineUid(o.value(QLatin1String("agoraUid")));
            // A participant without a usable uid makes the whole snapshot unreadable, while a name
            // or avatar of the wrong type is just left unset.
            if (!uid)
                return std::nullopt;
            CallWindowParticipant p;
            p.agoraUid = *uid;
            if (const QJsonValue name = o.value(QLatin1String("name")); name.isString())
                p.name = name.toString();
            if (const QJsonValue avatar = o.value(QLatin1String("avatarUrl")); avatar.isString())
                p.avatarUrl = avatar.toString();
            s.remoteParticipants.append(p);
        }
    } else if (!people.isUndefined() && !people.isNull()) {
        return std::nullopt;
    }
    // Looked at only now because the reader carries on after an error; a wrong type in any field
    // read through it refuses the snapshot here.
    if (!r.ok)
        return std::nullopt;
    return s;
}

// Writes a bare array: {7, 0} gives [0,7] and an empty set gives [].
QString encodeSpeaking(const std::set<qint64> &uids)
{
    QString out = QStringLiteral("[");
    bool first = true;
    for (const qint64 uid : uids) { // a std::set is sorted ascending
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += QString::number(uid);
    }
    return out + QLatin1Char(']');
}

// An empty set means that nobody speaks; no value means that the text could not be read. Callers
// have to keep the two apart.
std::optional<std::set<qint64>> decodeSpeaking(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    std::set<qint64> out;
    for (const QJsonValue &v : doc.array()) {
        const std::optional<qint64> uid = engineUid(v);
        if (!uid)
            return std::nullopt;
        // Uids that meet after wrapping merge in the set: [5, 4294967301] gives {5}.
        out.insert(*uid);
    }
    return out;
}

} // namespace kv

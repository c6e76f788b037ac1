#include "features/updates/manifest/app_update_info.h"

#include <QCborValue>
#include <QJsonArray>

#include <algorithm>

namespace kv {

namespace {

Error typeError(const QString &key)
{
    Error e = Error::other(QStringLiteral("trường \"%1\" sai kiểu").arg(key));
    e.kind = Error::Kind::Parse;
    return e;
}

// A text field: text or null (none); any other JSON type is an error.
Result<std::optional<QString>> textField(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::optional<QString>();
    if (!v.isString())
        return typeError(key);
    return std::optional<QString>(v.toString());
}

// A text field trimmed, blank reading as none.
Result<std::optional<QString>> trimmedField(const QJsonObject &o, const QString &key)
{
    Result<std::optional<QString>> r = textField(o, key);
    if (!r || !r.value())
        return r;
    const QString t = r.value()->trimmed();
    return t.isEmpty() ? std::optional<QString>() : std::optional<QString>(t);
}

bool isMarker(QChar c)
{
    return c == u'-' || c == u'•' || c == u'*';
}

// Whether Qt's JSON reader takes the whole token as one number it can hold: "-"? then "0" or digits,
// then "." and digits, then "e" or "E", a sign and digits, with a value that is neither too large nor
// too small for a double (the reader refuses those).
bool isReadableFraction(QByteArrayView token)
{
    qsizetype i = 0;
    const qsizetype n = token.size();
    const auto digits = [&] {
        while (i < n && token.at(i) >= '0' && token.at(i) <= '9')
            ++i;
    };
    if (i < n && token.at(i) == '-')
        ++i;
    if (i < n && token.at(i) == '0')
        ++i;
    else
        digits();
    if (i < n && token.at(i) == '.') {
        ++i;
        digits();
    }
    if (i < n && (token.at(i) == 'e' || token.at(i) == 'E')) {
        ++i;
        if (i < n && (token.at(i) == '-' || token.at(i) == '+'))
            ++i;
        digits();
    }
    if (i != n)
        return false;
    bool ok = false;
    QByteArray::fromRawData(token.data(), token.size()).toDouble(&ok);
    return ok;
}

} // namespace

QJsonDocument readManifestJson(const QByteArray &raw, QJsonParseError *error)
{
    // One pass outside strings: a number token with ".", "e" or "E" is made a plain non-integer.
    QByteArray out;
    out.reserve(raw.size() + 64);
    bool inString = false;
    qsizetype i = 0;
    const qsizetype n = raw.size();
    while (i < n) {
        const char c = raw.at(i);
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < n) {
                out += raw.at(i + 1);
                i += 2;
                continue;
            }
            if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            qsizetype end = i;
            bool fraction = false;
            while (end < n) {
                const char d = raw.at(end);
                if (d == '.' || d == 'e' || d == 'E')
                    fraction = true;
                else if (!(d == '-' || d == '+' || (d >= '0' && d <= '9')))
                    break;
                ++end;
            }
            const QByteArrayView token(raw.constData() + i, end - i);
            if (fraction && isReadableFraction(token)) {
                // Only integers are ever read from a manifest, so what a fraction is worth never matters:
                // any one it could be is the same non-integer here, which Qt's reader keeps without
                // building an object for it.
                out += "0.5";
            } else if (fraction) {
                // One Qt's reader refuses: wrapped as ever, so the document fails where it failed.
                out += "{\"number\":";
                out += token;
                out += '}';
            } else {
                out += token;
            }
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return QJsonDocument::fromJson(out, error);
}

std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // A number the manifest reader left as a number was written as an integer; it is one here when it
    // fits in 64 bits.
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (!cbor.isInteger())
        return std::nullopt;
    return cbor.toInteger();
}

QStringList AppUpdateInfo::bullets() const
{
    if (!items.isEmpty())
        return items;
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = notes.size();
    while (i < n) {
        qsizetype end = i;
        while (end < n && notes.at(end) != u'\r' && notes.at(end) != u'\n')
            ++end;
        QString line = notes.mid(i, end - i).trimmed();
        if (!line.isEmpty() && isMarker(line.at(0)))
            line = line.mid(1).trimmed();
        if (!line.isEmpty())
            out.append(line);
        i = end;
        while (i < n && (notes.at(i) == u'\r' || notes.at(i) == u'\n'))
            ++i;
    }
    return out;
}

Result<std::optional<AppUpdateInfo>> AppUpdateInfo::fromJson(const QJsonObject &o)
{
    const std::optional<qint64> code = jsonInteger(o.value(QLatin1String("versionCode")));
    if (!code)
        return std::optional<AppUpdateInfo>();
    AppUpdateInfo info;
    info.versionCode = *code;
    info.size = jsonInteger(o.value(QLatin1String("size")));

    const Result<std::optional<QString>> name = textField(o, QStringLiteral("versionName"));
    if (!name)
        return name.error();
    info.versionName = name.value().value_or(QString::number(info.versionCode));

    const auto take = [&o](const char *key, std::optional<QString> &into) -> std::optional<Error> {
        Result<std::optional<QString>> r = trimmedField(o, QString::fromLatin1(key));
        if (!r)
            return r.error();
        into = r.value();
        return std::nullopt;
    };
    if (auto e = take("versionFull", info.versionFull))
        return *e;
    if (auto e = take("date", info.date))
        return *e;
    if (auto e = take("title", info.title))
        return *e;
    if (auto e = take("url", info.url))
        return *e;
    if (auto e = take("sha256", info.sha256))
        return *e;
    if (info.sha256)
        info.sha256 = info.sha256->toLower();

    const Result<std::optional<QString>> notes = textField(o, QStringLiteral("notes"));
    if (!notes)
        return notes.error();
    info.notes = notes.value().value_or(QString());

    const QJsonValue mandatory = o.value(QLatin1String("mandatory"));
    if (mandatory.isBool())
        info.mandatory = mandatory.toBool();
    else if (!mandatory.isUndefined() && !mandatory.isNull())
        return typeError(QStringLiteral("mandatory"));

    const QJsonValue items = o.value(QLatin1String("items"));
    if (items.isArray()) {
        const QJsonArray array = items.toArray();
        for (const QJsonValue &item : array) {
            if (!item.isString())
                continue;
            const QString t = item.toString().trimmed();
            if (!t.isEmpty())
                info.items.append(t);
        }
    }
    return std::optional<AppUpdateInfo>(std::move(info));
}

Result<QList<AppUpdateInfo>> AppUpdateInfo::listFromJson(const QJsonValue &value)
{
    QJsonArray elements;
    if (value.isArray()) {
        elements = value.toArray();
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        const QJsonValue versions = o.value(QLatin1String("versions"));
        if (versions.isArray()) {
            elements = versions.toArray();
        } else {
            const QJsonValue code = o.value(QLatin1String("versionCode"));
            if (code.isUndefined() || code.isNull())
                return QList<AppUpdateInfo>();
            elements.append(o);
        }
    } else {
        return QList<AppUpdateInfo>();
    }
    QList<AppUpdateInfo> out;
    for (const QJsonValue &element : std::as_const(elements)) {
        if (!element.isObject())
            continue;
        Result<std::optional<AppUpdateInfo>> entry = fromJson(element.toObject());
        if (!entry)
            return entry.error();
        if (entry.value())
            out.append(std::move(*entry.value()));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const AppUpdateInfo &a, const AppUpdateInfo &b) { return a.versionCode > b.versionCode; });
    return out;
}

} // namespace kv

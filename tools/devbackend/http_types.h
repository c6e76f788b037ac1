#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace kv::devbackend {

struct HttpRequest
{
    QString method;                    // "GET", "POST", ...
    QString path;                      // decoded path
    QByteArray rawPath;                // the path as sent, still percent-encoded
    QByteArray rawQuery;               // as sent, still percent-encoded
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const char *name) const { return headers.value(QByteArray(name)); }
    // Query pairs as the form decoding reads them: "+" is a space, then each part is percent-decoded
    // exactly once (so "%2B" is the one way to send a "+").
    QList<QPair<QString, QString>> queryItems() const
    {
        QList<QPair<QString, QString>> items;
        if (rawQuery.isEmpty())
            return items;
        const auto decode = [](QByteArray part) {
            part.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
        };
        for (const QByteArray &piece : rawQuery.split('&')) {
            if (piece.isEmpty())
                continue;
            const qsizetype eq = piece.indexOf('=');
            items.append({decode(eq < 0 ? piece : piece.left(eq)), decode(eq < 0 ? QByteArray() : piece.mid(eq + 1))});
        }
        return items;
    }
    QString queryValue(const QString &key) const
    {
        for (const auto &[k, v] : queryItems())
            if (k == key)
                return v;
        return {};
    }
};

struct HttpReply
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpReply json(int status, const QJsonValue &value)
    {
        HttpReply r;
        r.status = status;
        r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
        if (value.isObject())
            r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        else if (value.isArray())
            r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
        else // a bare scalar: wrap and strip, QJsonDocument only writes containers
            r.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
        return r;
    }
    static HttpReply empty(int status)
    {
        HttpReply r;
        r.status = status;
        return r;
    }
    void setHeader(const QByteArray &name, const QByteArray &value)
    {
        for (auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
                h.second = value;
                return;
            }
        headers.append({name, value});
    }
};

} // namespace kv::devbackend

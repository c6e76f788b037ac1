#pragma once

#include "utils/result.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// One release entry of the update manifest ("linux/latest.json", "linux/history.json").
struct AppUpdateInfo
{
    qint64 versionCode = 0;
    QString versionName;                 // as published, not trimmed
    std::optional<QString> versionFull;  // trimmed; none when blank
    std::optional<QString> date;         // a display text, never parsed
    std::optional<QString> title;
    QString notes;
    QStringList items;
    bool mandatory = false;              // read, acted on by nothing
    std::optional<QString> url;          // the release archive
    std::optional<qint64> size;          // the archive's size in bytes
    std::optional<QString> sha256;       // lower-case hexadecimal

    // `items` when there are any, else the lines of `notes` without their "-", "•" or "*" markers.
    QStringList bullets() const;

    // None when "versionCode" is not a JSON integer; an error when another field has the wrong JSON type.
    static Result<std::optional<AppUpdateInfo>> fromJson(const QJsonObject &object);
    // The entries of an array, of {"versions": [...]}, or of one entry object; newest `versionCode`
    // first. A wrong-typed field in any entry fails the whole list.
    static Result<QList<AppUpdateInfo>> listFromJson(const QJsonValue &value);

    bool operator==(const AppUpdateInfo &other) const = default;
};

// A manifest document. Qt's reader keeps 5.0 or 1e3 as the integers they equal, but a manifest number
// counts as an integer only when written without fraction or exponent; every other number is read as
// a number that is no integer (its value is never read), so it is never taken for an integer and
// fails where text is expected. One Qt refuses still makes the document fail.
QJsonDocument readManifestJson(const QByteArray &raw, QJsonParseError *error = nullptr);

// The value as a 64-bit integer when it is one (see readManifestJson), else none.
std::optional<qint64> jsonInteger(const QJsonValue &value);

} // namespace kv

Q_DECLARE_METATYPE(kv::AppUpdateInfo)

#include "windows/window_dispatch.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kv {

std::optional<QString> subWindowType(const QString &argument)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(argument.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue type = doc.object().value(QLatin1String("type"));
    if (!type.isString())
        return std::nullopt;
    return type.toString();
}

WindowKind windowKindFor(const QString &argument)
{
    if (argument.isEmpty())
        return WindowKind::Main;
    if (subWindowType(argument) == QLatin1String("media_window"))
        return WindowKind::Media;
    return WindowKind::Call;
}

} // namespace kv

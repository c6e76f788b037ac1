#pragma once

#include "models/file_metadata.h"
#include "utils/result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

class ProviderContainer;

// A chat a picture can be forwarded to.
struct ImageForwardTarget
{
    QString id;
    QString name;
    QString avatar;
};

// What the gallery's actions do outside: fetch a picture, the clipboard, the backend writes and the album.
// The defaults use the program's services and the window's providers; tests put fakes in their place.
struct ImageViewerOps
{
    std::function<QCoro::Task<Result<QByteArray>>(QString url)> fetchBytes;
    std::function<QCoro::Task<bool>(QByteArray bytes)> copyImage;
    std::function<QList<ImageForwardTarget>()> chats;
    std::function<QString()> currentUserId;
    std::function<QCoro::Task<Result<void>>(QJsonObject row)> insertMessage;
    std::function<QCoro::Task<Result<FileMetadata>>(QByteArray bytes, QString name, QString groupId)> upload;
    std::function<QCoro::Task<bool>(QString groupId, FileMetadata file)> sendImage;
    QString albumFolder;

    // Every missing piece from the program's services and `container` (may be null: no chats, no user).
    static ImageViewerOps withDefaults(ImageViewerOps ops, ProviderContainer *container);
};

} // namespace kv

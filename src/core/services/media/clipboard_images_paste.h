#pragma once

#include "services/media/pasted_image.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace kv {

// What a composer's "Dán ảnh" says when the clipboard holds no picture.
inline const QString kNoClipboardImageText = QStringLiteral("Clipboard không có ảnh để dán");

// Reads the clipboard's pictures for `owner` ("Dán ảnh"): `onImages` gets them, or `onNone` runs when
// there are none; neither runs once the owner is gone.
void pasteClipboardImages(QObject *owner, std::function<void(const QList<PastedImage> &)> onImages,
                          std::function<void()> onNone = {});

} // namespace kv

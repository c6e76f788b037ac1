#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

namespace kv::chat_media_rules {

// The tab shown first: the route's number held to 0..2; anything that is not a number gives 0.
int firstTab(const QVariant &tab);
// Grid columns for an available width: width / 160 rounded down, held to 3..10.
int gridColumns(double width);
// The icon of a file by its MIME type (none counts as "application/octet-stream").
QString fileIcon(const QString &mimeType);
// A link's title: its host, or the whole address when it has none or does not parse.
QString linkTitle(const QString &address);
// Whether an address from a chat may be opened outside: https with a host only.
bool isOpenable(const QUrl &url);
// A picture's address as the views may load it: the allowed web addresses only, else empty (a grey tile).
QString loadableImageUrl(const QString &address);

} // namespace kv::chat_media_rules

/*
 * Small stateless rules for the media page: the starting tab, the grid's width, icons and titles,
 * and which addresses may be opened or loaded. Bad input gives a usable fallback or a refusal
 * instead of an error.
 */
#include "features/viewers/media_page/chat_media_rules.h"

#include "features/media/actions/media_fetch.h"

#include <algorithm>
#include <cmath>

namespace kv::chat_media_rules {

int firstTab(const QVariant &tab)
{
    bool ok = false;
    // "5" gives 2 and "-1" gives 0, while text that is not a whole number, or an unset value,
    // gives 0.
    const int n = tab.toString().toInt(&ok);
    return ok ? std::clamp(n, 0, 2) : 0;
}

int gridColumns(double width)
{
    // A width of 1000 gives 6.25, so 6 columns; 400 gives 2, raised to 3; 2000 gives 12, cut to
    // 10.
    return std::clamp(int(std::floor(width / 160.0)), 3, 10);
}

QString fileIcon(const QString &mimeType)
{
    // The first match wins, so the order of the tests matters. An empty type ends at the outline
    // icon.
    const QString m = mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : mimeType.toLower();
    if (m.startsWith(u"image/"))
        return QStringLiteral("image");
    if (m.startsWith(u"video/"))
        return QStringLiteral("filmstrip");
    if (m.startsWith(u"audio/"))
        return QStringLiteral("music-note");
    if (m.contains(u"pdf"))
        return QStringLiteral("file-document");
    if (m.contains(u"zip") || m.contains(u"compressed"))
        return QStringLiteral("archive");
    if (m.contains(u"word") || m.contains(u"document"))
        return QStringLiteral("file-document");
    if (m.contains(u"sheet") || m.contains(u"excel"))
        return QStringLiteral("table");
    return QStringLiteral("file-outline");
}

QString linkTitle(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // An address without a host, such as a mail address, is shown whole.
    return url.isValid() && !url.host().isEmpty() ? url.host() : address;
}

bool isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && scheme == u"https" && !url.host().isEmpty();
}

QString loadableImageUrl(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // Uses the fetcher's own rule, and an empty result leaves the view nothing to load.
    return media_fetch::isAllowed(url) ? url.toString() : QString();
}

} // namespace kv::chat_media_rules

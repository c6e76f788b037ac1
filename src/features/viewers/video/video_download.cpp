/*
 * Picks a name for a downloaded video and fetches it into a folder. saveInto() checks the address
 * before it touches the disk, then the final path before it fetches, and hands back an error at
 * the first step that fails.
 */
#include "features/viewers/video/video_download.h"

#include "features/media/actions/media_fetch.h"
#include "features/media/actions/media_names.h"
#include "utils/safe_path.h"

#include <QDir>
#include <QFileInfo>

namespace kv::video_download {

QString targetName(const QString &fileName, qint64 nowMs)
{
    // Cuts at both separators, whatever the platform: "a/b\clip.mp4" gives "clip.mp4".
    const QString base = fileName.section(u'/', -1).section(u'\\', -1);
    const QString name = media_names::safeName(base);
    if (!name.isEmpty() && name != u"." && name != u"..")
        return name;
    const QString suffix = QFileInfo(base).suffix();
    // A suffix of more than five characters is not taken as an extension. For ".." at 1700 ms the
    // result is "media_1700.mp4".
    const QString ext = suffix.isEmpty() || suffix.size() > 5 ? QStringLiteral(".mp4") : u'.' + suffix;
    return QStringLiteral("media_") + QString::number(nowMs) + ext;
}

QCoro::Task<Result<QString>> saveInto(QUrl url, QString fileName, QString folder, qint64 nowMs)
{
    if (!media_fetch::isAllowed(url))
        co_return Error::other(QStringLiteral("địa chỉ không được phép"));
    if (!QDir().mkpath(folder))
        co_return Error::other(QStringLiteral("không tạo được thư mục"));
    const QString target = media_names::freePathIn(folder, targetName(fileName, nowMs));
    if (!isPathInside(folder, target))
        co_return Error::other(QStringLiteral("tên tệp không hợp lệ"));
    QCoro::Task<Result<void>> fetching = media_fetch::fetchToFile(url, target);
    const Result<void> fetched = co_await std::move(fetching);
    if (!fetched.ok())
        co_return fetched.error();
    co_return target;
}

} // namespace kv::video_download

/*
 * Turns a picked file into a bounded PNG or JPEG and makes it the group's picture. prepare works
 * synchronously and without object state, while change adds the busy flag, the preview and two
 * awaited server steps: the upload, then the call that stores the resulting URL. Success and
 * failure both end in the same tail, which settles the preview and reports.
 */
#include "features/group_info/edit/group_avatar.h"

#include "services/uploads/s3_service.h"
#include "supabase/supabase_client.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>

namespace kv {

GroupAvatarChanger::GroupAvatarChanger(QObject *parent) : QObject(parent) {}

// "photo.PNG" gives PNG and "a.png.jpg" gives JPEG. A name without a dot, even "png" itself, gives
// JPEG.
QString GroupAvatarChanger::contentTypeFor(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool png = dot >= 0 && fileName.mid(dot + 1).compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    return png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

Result<PreparedAvatar> GroupAvatarChanger::prepare(const QString &path, const QString &fileName)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file to the pixels, so the re-encoded picture stays
    // upright.
    reader.setAutoTransform(true);
    // This is a static setting in Qt, so the limit holds for other image readers in the process
    // too.
    reader.setAllocationLimit(kAllocationLimitMb);
    const QSize size = reader.size();
    // Scales during decoding when the size is known up front: 4000 × 3000 becomes 1024 × 768.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return Error::other(QStringLiteral("không đọc được ảnh (") + reader.errorString() + QLatin1Char(')'));
    // Catches pictures whose size the reader could not tell before decoding.
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    PreparedAvatar out;
    out.contentType = contentTypeFor(fileName);
    const bool png = out.contentType == QLatin1String("image/png");
    // JPEG has no alpha channel, so it is dropped before encoding.
    if (!png && image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    QBuffer buffer(&out.bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 90))
        return Error::other(QStringLiteral("không mã hoá được ảnh"));
    return out;
}

QCoro::Task<> GroupAvatarChanger::change(QString path)
{
    if (m_busy || path.isEmpty())
        co_return;
    const QString fileName = QFileInfo(path).fileName();
    QPointer<GroupAvatarChanger> self(this);
    const Result<PreparedAvatar> prepared = prepare(path, fileName);
    if (!prepared.ok()) {
        Q_EMIT failed(QStringLiteral("Đổi ảnh thất bại: ") + prepared.error().toString());
        co_return;
    }
    m_busy = true;
    m_preview = QUrl::fromLocalFile(path);
    Q_EMIT stateChanged();
    // Copied because the property can change while the upload runs.
    const QString groupId = m_groupId;
    QString error;
    QCoro::Task<Result<FileMetadata>> upload = S3Service::instance()->upload(
        prepared.value().bytes, fileName, QStringLiteral("group_avatars"), prepared.value().contentType);
    const Result<FileMetadata> uploaded = co_await std::move(upload);
    if (!uploaded.ok()) {
        error = uploaded.error().toString();
    } else if (supabase::SupabaseClient *client = supabase::supabaseClient()) {
        const supabase::PostgrestQuery call = client->rpc(
            QStringLiteral("update_group_avatar"),
            QJsonObject{{QStringLiteral("p_group_id"), groupId}, {QStringLiteral("p_avatar_url"), uploaded.value().url()}});
        QCoro::Task<Result<supabase::PostgrestResponse>> pending = call.execute();
        const Result<supabase::PostgrestResponse> r = co_await std::move(pending);
        if (!r.ok())
            error = r.error().toString();
    } else {
        error = QStringLiteral("chưa kết nối máy chủ");
    }
    // Up to here the code after the first await used locals alone, so the server steps finish even
    // if the object is gone.
    if (!self)
        co_return;
    if (error.isEmpty())
        Q_EMIT pictureChanged();
    else
        m_preview.clear();
    m_busy = false;
    Q_EMIT stateChanged();
    if (!error.isEmpty())
        Q_EMIT failed(QStringLiteral("Đổi ảnh thất bại: ") + error);
}

} // namespace kv

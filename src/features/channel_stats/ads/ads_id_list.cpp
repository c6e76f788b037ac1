/*
 * Holds the list of IDs and carries out copying and the two exports. An export resolves its
 * folder, creates it if needed, asks for a free path and hands the list to a writer, then emits
 * saved() and a toast. The two differ on failure: CSV falls back to the clipboard, Excel reports
 * an error. With an empty list the actions return without a toast.
 */
#include "features/channel_stats/ads/ads_id_list.h"

#include "features/channel_stats/ads/ads_export.h"
#include "utils/clock.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

namespace kv {

AdsIdList::AdsIdList(QObject *parent) : QObject(parent) {}

void AdsIdList::setIds(const QStringList &ids)
{
    if (ids == m_ids)
        return;
    m_ids = ids;
    Q_EMIT idsChanged();
}

QString AdsIdList::exportFolder() const
{
    // An empty m_folder stands for the default, which is looked up anew at each call.
    return m_folder.isEmpty() ? defaultExportFolder() : m_folder;
}

void AdsIdList::setExportFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    Q_EMIT exportFolderChanged();
}

QString AdsIdList::defaultExportFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // An empty path means that the system names no such location.
    if (!downloads.isEmpty())
        return downloads;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void AdsIdList::setClipboardText(const QString &text)
{
    // The clipboard needs a QGuiApplication; under a plain core application the text is dropped.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->clipboard()->setText(text);
}

void AdsIdList::copy()
{
    if (m_ids.isEmpty())
        return;
    setClipboardText(adsClipboardText(m_ids));
    Q_EMIT toast(QStringLiteral("Đã sao chép danh sách"), false);
}

void AdsIdList::exportCsv()
{
    if (m_ids.isEmpty())
        return;
    const QString folder = exportFolder();
    AdsExportResult r;
    // mkpath() also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        r.error = QStringLiteral("Không có thư mục lưu");
    else
        r = writeAdsCsv(adsExportPath(folder, clock().now().toLocalTime(), QStringLiteral(".csv")), m_ids);
    if (!r.ok()) {
        // A missing folder and a failed write both end here. The text starts with the same
        // byte-order mark as the file, and the toast is not marked as failed.
        setClipboardText(QChar(0xFEFF) + adsCsvBody(m_ids));
        Q_EMIT toast(QStringLiteral("Đã sao chép CSV vào clipboard"), false);
        return;
    }
    Q_EMIT saved(r.path);
    Q_EMIT toast(QStringLiteral("Đã lưu: ") + r.path, false);
}

void AdsIdList::exportExcel()
{
    if (m_ids.isEmpty())
        return;
    const QString folder = exportFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        Q_EMIT toast(QStringLiteral("Lỗi lưu file: Không có thư mục lưu"), true);
        return;
    }
    const AdsExportResult r = writeAdsXlsx(adsExportPath(folder, clock().now().toLocalTime(), QStringLiteral(".xlsx")), m_ids);
    // Tested before ok(), which is false here too, because this kind of failure brings no error
    // text to show.
    if (r.encodeFailed) {
        Q_EMIT toast(QStringLiteral("Không thể tạo file Excel"), true);
        return;
    }
    if (!r.ok()) {
        Q_EMIT toast(QStringLiteral("Lỗi lưu file: ") + r.error, true);
        return;
    }
    Q_EMIT saved(r.path);
    Q_EMIT toast(QStringLiteral("Đã lưu: ") + r.path, false);
}

} // namespace kv

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

// The clipboard text: the IDs joined by line feeds, none after the last.
QString adsClipboardText(const QStringList &ids);
// The CSV text: "STT,Ads ID", then "n,<field>" per ID, where the field is the formula ="<id>" quoted by
// RFC 4180 (so an ID holding commas or quotes stays one cell), lines joined by line feeds, none after
// the last. Without the byte-order mark.
QString adsCsvBody(const QStringList &ids);

// A free path in `folder` for "ads_ids_<yyyyMMdd_HHmm of localNow>" and `extension` (".csv"):
// "…_2", "…_3" and so on when the name is taken.
QString adsExportPath(const QString &folder, const QDateTime &localNow, const QString &extension);

// The outcome of writing one export: the path written, or the error's text.
struct AdsExportResult
{
    QString path;
    QString error;
    bool encodeFailed = false; // the workbook could not be built at all
    bool ok() const { return error.isEmpty() && !encodeFailed; }
};

// Writes the byte-order mark and the CSV text in UTF-8 to `path` atomically.
AdsExportResult writeAdsCsv(const QString &path, const QStringList &ids);
// Writes the one-sheet workbook "AdsID" (A1 "STT", B1 "Ads ID", then the position as a number and the
// ID as text per row) under a temporary name in the target folder, then renames it to `path`.
AdsExportResult writeAdsXlsx(const QString &path, const QStringList &ids);

} // namespace kv

/*
 * Turns a list of IDs into clipboard text, CSV or a workbook, and picks a free file name for an
 * export. Both writers work through a temporary file, so a failure part way leaves no half-written
 * file at the target path. Failures come back in the result: as an error text, or as encodeFailed
 * when the workbook library gives up.
 */
#include "features/channel_stats/ads/ads_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace kv {

namespace {

QString quotedFormula(const QString &id)
{
    // Quotes are doubled twice, once for the formula's string and once for the CSV field: a"b
    // becomes ="a""b", then "=""a""""b""". The formula makes a spreadsheet keep a long numeric ID
    // as text.
    QString formula = QStringLiteral("=\"") + QString(id).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return QLatin1Char('"') + formula.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

QString adsClipboardText(const QStringList &ids)
{
    return ids.join(QLatin1Char('\n'));
}

QString adsCsvBody(const QStringList &ids)
{
    QStringList lines;
    lines.reserve(ids.size() + 1);
    lines.append(QStringLiteral("STT,Ads ID"));
    for (qsizetype i = 0; i < ids.size(); ++i)
        lines.append(QString::number(i + 1) + QLatin1Char(',') + quotedFormula(ids.at(i)));
    return lines.join(QLatin1Char('\n'));
}

QString adsExportPath(const QString &folder, const QDateTime &localNow, const QString &extension)
{
    const QDir dir(folder);
    const QString stem = QStringLiteral("ads_ids_") + localNow.toString(QStringLiteral("yyyyMMdd_HHmm"));
    QString path = dir.filePath(stem + extension);
    // The stem stops at the minute, so a second export within it finds the name taken and gets
    // "_2".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(stem + QLatin1Char('_') + QString::number(n) + extension);
    return path;
}

AdsExportResult writeAdsCsv(const QString &path, const QStringList &ids)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {path, file.errorString()};
    // The mark lets spreadsheet programs recognise UTF-8.
    const QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF") + adsCsvBody(ids).toUtf8();
    // Until commit() succeeds the data sits in a temporary file, which is discarded on an early
    // return.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return {path, file.errorString()};
    return {path, {}};
}

AdsExportResult writeAdsXlsx(const QString &path, const QStringList &ids)
{
    const QFileInfo target(path);
    // Created beside the target so that the final rename stays on one file system. Each return
    // before that rename lets the destructor delete it.
    QTemporaryFile temp(target.dir().filePath(QStringLiteral(".ads_ids_XXXXXX.xlsx")));
    if (!temp.open())
        return {path, temp.errorString()};
    const QByteArray tempPath = QFile::encodeName(temp.fileName());
    // Opening reserved the unique name; the library now writes to that path itself.
    temp.close();

    lxw_workbook *workbook = workbook_new(tempPath.constData());
    if (!workbook)
        return {path, {}, true};
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "AdsID");
    bool written = sheet != nullptr;
    if (sheet) {
        written = worksheet_write_string(sheet, 0, 0, "STT", nullptr) == LXW_NO_ERROR
                  && worksheet_write_string(sheet, 0, 1, "Ads ID", nullptr) == LXW_NO_ERROR;
        for (qsizetype i = 0; written && i < ids.size(); ++i) {
            // Row 0 holds the headings, so index 0 goes to row 1 with the number 1.
            const lxw_row_t row = lxw_row_t(i + 1);
            const QByteArray id = ids.at(i).toUtf8();
            written = worksheet_write_number(sheet, row, 0, double(i + 1), nullptr) == LXW_NO_ERROR
                      && worksheet_write_string(sheet, row, 1, id.constData(), nullptr) == LXW_NO_ERROR;
        }
    }
    // Called even after a failed cell, because it also frees the workbook.
    const lxw_error closed = workbook_close(workbook);
    if (!written || closed != LXW_NO_ERROR)
        return {path, {}, true};
    // The finished workbook takes its name only now; an existing file of that name is never replaced.
    if (!QFile::rename(temp.fileName(), path))
        return {path, QStringLiteral("Không đổi được tên tệp thành %1").arg(target.fileName())};
    temp.setAutoRemove(false);
    return {path, {}};
}

} // namespace kv

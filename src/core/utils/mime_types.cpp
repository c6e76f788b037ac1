#include "utils/mime_types.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <utility>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> t = [] {
        const QList<std::pair<QString, QStringList>> rows = {
            {u"image/jpeg"_s, {u"jpg"_s, u"jpeg"_s, u"jfif"_s, u"jpe"_s}},
            {u"image/png"_s, {u"png"_s}},
            {u"image/gif"_s, {u"gif"_s}},
            {u"image/webp"_s, {u"webp"_s}},
            {u"image/heic"_s, {u"heic"_s, u"heif"_s}},
            {u"image/bmp"_s, {u"bmp"_s}},
            {u"image/vnd.wap.wbmp"_s, {u"wbmp"_s}},
            {u"video/mp4"_s, {u"mp4"_s}},
            {u"video/quicktime"_s, {u"mov"_s}},
            {u"video/x-msvideo"_s, {u"avi"_s}},
            {u"video/x-matroska"_s, {u"mkv"_s}},
            {u"video/webm"_s, {u"webm"_s}},
            {u"video/x-m4v"_s, {u"m4v"_s}},
            {u"video/3gpp"_s, {u"3gp"_s}},
            {u"video/x-ms-wmv"_s, {u"wmv"_s}},
            {u"video/x-ms-asf"_s, {u"asf"_s}},
            {u"video/x-flv"_s, {u"flv"_s}},
            {u"video/mpeg"_s, {u"mpg"_s, u"mpeg"_s}},
            {u"video/mp2t"_s, {u"ts"_s, u"mts"_s, u"m2ts"_s}},
            {u"video/ogg"_s, {u"ogv"_s}},
            {u"audio/mpeg"_s, {u"mp3"_s}},
            {u"audio/wav"_s, {u"wav"_s}},
            {u"audio/aac"_s, {u"aac"_s}},
            {u"audio/m4a"_s, {u"m4a"_s}},
            {u"application/pdf"_s, {u"pdf"_s}},
            {u"application/msword"_s, {u"doc"_s}},
            {u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s, {u"docx"_s}},
            {u"application/vnd.ms-excel"_s, {u"xls"_s}},
            {u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s, {u"xlsx"_s}},
            {u"text/plain"_s, {u"txt"_s}},
            {u"text/csv"_s, {u"csv"_s}},
            {u"application/zip"_s, {u"zip"_s}},
        };
        QHash<QString, QString> out;
        for (const auto &[mime, extensions] : rows) {
            for (const QString &e : extensions)
                out.insert(e, mime);
        }
        return out;
    }();
    return t;
}

} // namespace

QString mimeFromExtension(QStringView extension)
{
    return table().value(extension.toString().toLower(), u"application/octet-stream"_s);
}

} // namespace kv

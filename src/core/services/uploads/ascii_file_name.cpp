#include "services/uploads/ascii_file_name.h"

#include <QHash>

namespace kv {

namespace {

const QHash<QChar, QChar> &baseLetters()
{
    static const QHash<QChar, QChar> table = [] {
        QHash<QChar, QChar> t;
        const auto add = [&t](QStringView forms, char base) {
            for (const QChar c : forms)
                t.insert(c, QLatin1Char(base));
        };
        add(u"àáảãạăằắẳẵặâầấẩẫậ", 'a');
        add(u"èéẻẽẹêềếểễệ", 'e');
        add(u"ìíỉĩị", 'i');
        add(u"òóỏõọôồốổỗộơờớởỡợ", 'o');
        add(u"ùúủũụưừứửữự", 'u');
        add(u"ỳýỷỹỵ", 'y');
        add(u"đ", 'd');
        return t;
    }();
    return table;
}

bool isKept(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_'
           || u == '-';
}

} // namespace

QString asciiFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    bool onlyUnderscores = true;
    for (const QChar c : name) {
        QChar mapped;
        if (const auto it = baseLetters().constFind(c.toLower()); it != baseLetters().constEnd())
            mapped = (c == c.toUpper()) ? it->toUpper() : *it;
        else if (isKept(c))
            mapped = c;
        else
            mapped = QLatin1Char('_');
        if (mapped != QLatin1Char('_'))
            onlyUnderscores = false;
        out.append(mapped);
    }
    return onlyUnderscores ? QStringLiteral("file") : out;
}

} // namespace kv

#include "html_entities.h"

#include <array>

namespace kv {

bool decodeHtmlEntities(QStringView text, QString &out)
{
    struct Ref
    {
        QLatin1StringView name;
        QChar value;
    };
    static const std::array<Ref, 7> refs{{
        {QLatin1StringView("&amp;"), u'&'},
        {QLatin1StringView("&lt;"), u'<'},
        {QLatin1StringView("&gt;"), u'>'},
        {QLatin1StringView("&nbsp;"), u' '},
        {QLatin1StringView("&#39;"), u'\''},
        {QLatin1StringView("&quot;"), u'"'},
        {QLatin1StringView("&apos;"), u'\''},
    }};
    if (!text.contains(u'&'))
        return false;
    out.reserve(out.size() + text.size());
    qsizetype copied = 0;
    for (qsizetype p = text.indexOf(u'&'); p >= 0; p = text.indexOf(u'&', p + 1)) {
        for (const Ref &r : refs) {
            if (text.sliced(p).startsWith(r.name)) {
                out.append(text.sliced(copied, p - copied));
                out += r.value;
                copied = p + r.name.size();
                p = copied - 1;
                break;
            }
        }
    }
    out.append(text.sliced(copied));
    return true;
}

QString decodeHtmlEntities(QStringView text)
{
    QString out;
    if (!decodeHtmlEntities(text, out))
        return text.toString();
    return out;
}

} // namespace kv

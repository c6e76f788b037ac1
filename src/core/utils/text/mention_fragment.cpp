#include "utils/text/mention_fragment.h"

namespace kv {

bool isMentionFragmentEnded(QStringView fragment)
{
    constexpr qsizetype kMaxSpaces = 4;
    if (fragment.startsWith(u' '))
        return true;
    qsizetype spaces = 0;
    QChar previous;
    for (const QChar c : fragment) {
        if (c == u'\n' || c == QChar(0x200B))
            return true;
        if (c == u' ') {
            if (previous == u' ' || ++spaces > kMaxSpaces)
                return true;
        }
        previous = c;
    }
    return false;
}

} // namespace kv

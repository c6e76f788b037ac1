/*
 * Folds Vietnamese names by lower-casing the text and then swapping each character through a
 * lookup table that is built once, on first use.
 */
#include "features/tasks/models/name_fold.h"

#include <array>

namespace kv {

namespace {

struct FoldTable
{
    // Indexed by the code point minus kFirst; 0 for a character that is not folded.
    static constexpr char16_t kFirst = 0x00E0;
    static constexpr char16_t kLast = 0x1EF9;
    // One slot per code point in the range: ế (U+1EBF) sits at 0x1EBF - 0x00E0 = 0x1DDF and holds
    // e.
    std::array<char16_t, kLast - kFirst + 1> base{};

    FoldTable()
    {
        const auto add = [this](char16_t to, std::u16string_view letters) {
            for (const char16_t c : letters)
                base[c - kFirst] = to;
        };
        add(u'a', u"àáạảãâầấậẩẫăằắặẳẵ");
        add(u'e', u"èéẹẻẽêềếệểễ");
        add(u'i', u"ìíịỉĩ");
        add(u'o', u"òóọỏõôồốộổỗơờớợởỡ");
        add(u'u', u"ùúụủũưừứựửữ");
        add(u'y', u"ỳýỵỷỹ");
        add(u'd', u"đ");
    }
};

const FoldTable &table()
{
    static const FoldTable t;
    return t;
}

} // namespace

QString foldPersonName(const QString &text)
{
    // Lower-casing comes first because the table holds lower-case letters only; Ế would otherwise
    // hit an empty slot and stay as it is.
    QString out = text.toLower();
    const FoldTable &t = table();
    for (QChar &ch : out) {
        const char16_t c = ch.unicode();
        if (c < FoldTable::kFirst || c > FoldTable::kLast)
            continue;
        if (const char16_t to = t.base[c - FoldTable::kFirst])
            ch = QChar(to);
    }
    return out;
}

} // namespace kv

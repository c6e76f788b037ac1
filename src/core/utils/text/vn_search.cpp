#include "utils/text/vn_search.h"

#include <array>

namespace kv {

namespace {

// The accented small letters of Vietnamese and the plain letter each folds to.
constexpr char16_t kAccented[] =
    u"àáạảãâầấậẩẫăằắặẳẵèéẹẻẽêềếệểễìíịỉĩòóọỏõôồốộổỗơờớợởỡùúụủũưừứựửữỳýỵỷỹđ";
constexpr char16_t kPlain[] =
    u"aaaaaaaaaaaaaaaaaeeeeeeeeeeeiiiiiooooooooooooooooouuuuuuuuuuuyyyyyd";
static_assert(std::size(kAccented) == 68 && std::size(kPlain) == 68, "67 letters each");

// Every letter of the table lies below U+1F00: a flat table indexed by code unit.
constexpr char16_t kTableEnd = 0x1F00;

const std::array<char16_t, kTableEnd> &foldTable()
{
    static const std::array<char16_t, kTableEnd> table = [] {
        std::array<char16_t, kTableEnd> t{};
        for (size_t i = 0; i + 1 < std::size(kAccented); ++i)
            t[kAccented[i]] = kPlain[i];
        return t;
    }();
    return table;
}

bool isCombiningMark(char16_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

} // namespace

QString normalizeVn(const QString &text)
{
    // Compose first so that a letter typed as base + marks folds exactly like its precomposed
    // form; marks that have no precomposed letter are then dropped.
    const QString lower = text.normalized(QString::NormalizationForm_C).toLower();
    const auto &table = foldTable();
    QString out;
    out.reserve(lower.size());
    for (QChar ch : lower) {
        const char16_t c = ch.unicode();
        if (isCombiningMark(c))
            continue;
        if (c < kTableEnd && table[c] != 0)
            out += QChar(table[c]);
        else
            out += ch;
    }
    return out;
}

bool vnContains(const QString &text, const QString &query)
{
    if (query.isEmpty())
        return true;
    const QString q = query.normalized(QString::NormalizationForm_C).toLower();
    if (normalizeVn(q) == q)
        return normalizeVn(text).contains(q);
    return text.normalized(QString::NormalizationForm_C).toLower().contains(q);
}

} // namespace kv

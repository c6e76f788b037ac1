/*
 * Pure text helpers for names, roles, document types, errors and links. The avatar colour is
 * derived from the name alone, so a name has the same colour wherever it is shown. The link check
 * only judges a link and words the refusal; opening it is left to the caller.
 */
#include "features/documents/share_utils.h"

#include "config/deployment.h"

#include <QStringList>
#include <QUrl>

namespace kv {

namespace {
constexpr quint32 kPalette[6] = {0xFF2563EB, 0xFF16A34A, 0xFF9333EA, 0xFFEA580C, 0xFF0891B2, 0xFFDB2777};

QString firstLetter(const QString &word)
{
    // A letter outside the basic plane stays whole.
    const int n = word.size() > 1 && word.at(0).isHighSurrogate() ? 2 : 1;
    return word.left(n).toUpper();
}
} // namespace

QString erpInitials(const QString &name)
{
    // simplified() trims the ends and collapses inner whitespace, so a blank name leaves no words.
    // "an van binh" gives "AB": the middle word is skipped.
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return firstLetter(words.first());
    return firstLetter(words.first()) + firstLetter(words.last());
}

int erpAvatarColorIndex(const QString &name)
{
    if (name.isEmpty())
        return 0;
    quint32 h = 0;
    // The mask keeps 31 bits after each step. "AB" gives 65, then 65 * 31 + 66 = 2081, and 2081 %
    // 6 is index 5.
    for (QChar c : name)
        h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    // The divisor must match the size of kPalette, which is indexed with the result unchecked.
    return int(h % 6u);
}

quint32 erpAvatarColor(const QString &name)
{
    return kPalette[erpAvatarColorIndex(name)];
}

QString cleanErrorMessage(const QString &error)
{
    static const QString marker = QStringLiteral("Exception: ");
    const qsizetype at = error.indexOf(marker);
    if (at < 0)
        return error;
    QString out = error;
    out.remove(at, marker.size());
    return out;
}

QString roleLabelVi(const QString &role)
{
    if (role == QLatin1String("writer"))
        return QStringLiteral("Chỉnh sửa");
    if (role == QLatin1String("commenter"))
        return QStringLiteral("Bình luận");
    return QStringLiteral("Xem");
}

QString docTypeLabelVi(const QString &docType)
{
    return docType == QLatin1String("sheet") ? QStringLiteral("Bảng tính") : QStringLiteral("Tài liệu");
}

DocumentLinkCheck checkDocumentLink(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return {false, kNoDocumentLink};
    const QUrl url(trimmed, QUrl::TolerantMode);
    // Plain text can parse as a relative URL, so a missing scheme counts as having no link.
    if (!url.isValid() || url.scheme().isEmpty())
        return {false, kNoDocumentLink};
    // QUrl returns the scheme in lower case, so "HTTPS" passes as well.
    const bool schemeOk = url.scheme() == QLatin1String("https")
                          || (deployment().erpAllowHttp && url.scheme() == QLatin1String("http"));
    if (!schemeOk || url.host().isEmpty())
        return {false, kCannotOpenDocumentLink};
    return {true, {}};
}

} // namespace kv

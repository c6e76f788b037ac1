#include "services/push/notification_text.h"

#include <QTextBoundaryFinder>

namespace kv {

namespace {
constexpr qsizetype kPreviewLimit = 150;
constexpr qsizetype kPreviewCut = 147;
} // namespace

QString notificationPreview(const QString &text)
{
    if (text.size() <= kPreviewLimit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(kPreviewCut);
    qsizetype cut = kPreviewCut;
    if (!finder.isAtBoundary()) {
        const qsizetype previous = finder.toPreviousBoundary();
        cut = previous < 0 ? 0 : previous;
    }
    return text.left(cut) + QChar(0x2026);
}

QString escapeNotificationMarkup(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

} // namespace kv

#include "widgets_kit.h"

#include "brand_fonts.h"
#include "emoji.h"
#include "kit_logic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJSEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace kv {

namespace {
bool g_allowHttp = false;
QString g_emojiRoot;
QHash<QString, QUrl> g_assetCache;

qreal glyphSize(qreal fontSize)
{
    return fontSize > 0 ? fontSize : 14;
}
} // namespace

WidgetsKit::WidgetsKit(QObject *parent) : QObject(parent) {}

WidgetsKit *WidgetsKit::instance()
{
    static WidgetsKit *kit = new WidgetsKit(QCoreApplication::instance());
    return kit;
}

WidgetsKit *WidgetsKit::create(QQmlEngine *, QJSEngine *)
{
    WidgetsKit *k = instance();
    QJSEngine::setObjectOwnership(k, QJSEngine::CppOwnership);
    return k;
}

void WidgetsKit::setAllowHttpImages(bool allow)
{
    if (g_allowHttp == allow)
        return;
    g_allowHttp = allow;
    Q_EMIT instance()->settingsChanged();
}

void WidgetsKit::setEmojiAssetRoot(const QString &dir)
{
    g_emojiRoot = dir;
    g_assetCache.clear();
}

QString WidgetsKit::countBadgeText(int count, int cap) const
{
    return widgets::countBadgeText(count, cap);
}

bool WidgetsKit::isWideLayout(qreal width) const
{
    return widgets::isWideLayout(width);
}

qreal WidgetsKit::adaptiveDialogMaxHeight(qreal windowHeight, qreal givenMaxHeight) const
{
    return widgets::adaptiveDialogMaxHeight(windowHeight, givenMaxHeight);
}

QString WidgetsKit::avatarInitials(const QString &displayName) const
{
    return widgets::avatarInitials(displayName);
}

QColor WidgetsKit::avatarColor(const QString &displayName) const
{
    return widgets::avatarColor(displayName);
}

int WidgetsKit::avatarDecodeWidth(qreal devicePixelRatio, qreal radius) const
{
    return widgets::avatarDecodeWidth(devicePixelRatio, radius);
}

qreal WidgetsKit::speakingRingWidth(qreal radius) const
{
    return widgets::speakingRingWidth(radius);
}

QString WidgetsKit::groupAvatarIcon(const QString &type) const
{
    return widgets::groupAvatarIcon(type);
}

QUrl WidgetsKit::loadableImageUrl(const QString &url) const
{
    if (!widgets::isLoadableImageUrl(url, g_allowHttp))
        return {};
    return QUrl(url.trimmed(), QUrl::StrictMode);
}

QString WidgetsKit::icon(const QString &name) const
{
    return iconFontAvailable() ? widgets::iconGlyph(name) : widgets::iconFallbackGlyph(name);
}

QVariantList WidgetsKit::emojiAwareSpans(const QString &text, qreal fontSize) const
{
    QVariantList out;
    const qreal size = glyphSize(fontSize);
    for (const emoji::Span &s : emoji::awareSpans(text)) {
        QVariantMap m{{QStringLiteral("emoji"), s.isEmoji}, {QStringLiteral("text"), s.text}};
        if (s.isEmoji) {
            m.insert(QStringLiteral("size"), size);
            m.insert(QStringLiteral("source"), emojiAssetUrl(s.text));
        }
        out << m;
    }
    return out;
}

QString WidgetsKit::emojiStyledText(const QString &text, qreal fontSize) const
{
    const int size = qRound(glyphSize(fontSize));
    QString out;
    for (const emoji::Span &s : emoji::awareSpans(text)) {
        const QUrl asset = s.isEmoji ? emojiAssetUrl(s.text) : QUrl();
        if (asset.isValid() && !asset.isEmpty()) {
            out += QStringLiteral("<img src=\"") + asset.toString(QUrl::FullyEncoded).toHtmlEscaped()
                   + QStringLiteral("\" width=\"") + QString::number(size) + QStringLiteral("\" height=\"")
                   + QString::number(size) + QStringLiteral("\" align=\"middle\">");
            continue;
        }
        QString escaped = s.text.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        out += escaped;
    }
    return out;
}

QUrl WidgetsKit::emojiAssetUrl(const QString &cluster) const
{
    if (!emoji::isKnown(cluster))
        return {};
    const auto cached = g_assetCache.constFind(cluster);
    if (cached != g_assetCache.cend())
        return *cached;
    const QString root = g_emojiRoot.isEmpty() ? QCoreApplication::applicationDirPath() : g_emojiRoot;
    const QString path = QDir(root).filePath(emoji::assetPath(cluster));
    const QUrl url = QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl();
    g_assetCache.insert(cluster, url);
    return url;
}

bool WidgetsKit::looksLikeError(const QString &text) const
{
    return widgets::looksLikeError(text);
}

bool WidgetsKit::iconFontAvailable() const
{
    return fontFamilyAvailable(QString::fromLatin1(widgets::kIconFontFamily));
}

QString WidgetsKit::iconFontFamily() const
{
    return QString::fromLatin1(widgets::kIconFontFamily);
}

qreal WidgetsKit::wideLayoutMinWidth() const
{
    return widgets::kWideLayoutMinWidth;
}

bool WidgetsKit::allowHttpImages() const
{
    return g_allowHttp;
}

QQuickItem *WidgetsKit::activeFocusItem(QQuickItem *within) const
{
    return within && within->window() ? within->window()->activeFocusItem() : nullptr;
}

} // namespace kv

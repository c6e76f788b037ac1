#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace kv {

// The pure helpers of the shared views as the `Kit` singleton for QML. Every function here is a thin
// call into kit_logic.h / emoji.h, which C++ uses directly.
class WidgetsKit : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Kit)
    QML_SINGLETON
    Q_PROPERTY(bool iconFontAvailable READ iconFontAvailable CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(qreal wideLayoutMinWidth READ wideLayoutMinWidth CONSTANT)
    Q_PROPERTY(bool allowHttpImages READ allowHttpImages NOTIFY settingsChanged)

public:
    static WidgetsKit *instance();
    static WidgetsKit *create(QQmlEngine *, QJSEngine *);

    // Plain-http picture URLs are loaded only when the deployment says so (a local backend).
    static void setAllowHttpImages(bool allow);
    // Folder holding "assets/emoji/…svg"; by default the program's folder. Emoji without a picture
    // there are drawn as text in the colour emoji font.
    static void setEmojiAssetRoot(const QString &dir);

    Q_INVOKABLE QString countBadgeText(int count, int cap) const;
    Q_INVOKABLE bool isWideLayout(qreal width) const;
    Q_INVOKABLE qreal adaptiveDialogMaxHeight(qreal windowHeight, qreal givenMaxHeight) const;

    Q_INVOKABLE QString avatarInitials(const QString &displayName) const;
    Q_INVOKABLE QColor avatarColor(const QString &displayName) const;
    Q_INVOKABLE int avatarDecodeWidth(qreal devicePixelRatio, qreal radius) const;
    Q_INVOKABLE qreal speakingRingWidth(qreal radius) const;
    Q_INVOKABLE QString groupAvatarIcon(const QString &type) const;
    // The URL to load for a picture from outside, or an empty URL when it must not be fetched.
    Q_INVOKABLE QUrl loadableImageUrl(const QString &url) const;

    // The character to draw for an icon name: the icon font's glyph when the font is installed,
    // else a plain text glyph.
    Q_INVOKABLE QString icon(const QString &name) const;

    // [{emoji: bool, text: string, size: real, source: url}] — see kv::emoji::awareSpans.
    Q_INVOKABLE QVariantList emojiAwareSpans(const QString &text, qreal fontSize = 0) const;
    // The same spans as styled text: plain runs escaped (never read as markup), line breaks kept, and
    // each known emoji as an inline picture at the font size when its file exists.
    Q_INVOKABLE QString emojiStyledText(const QString &text, qreal fontSize = 0) const;
    Q_INVOKABLE QUrl emojiAssetUrl(const QString &cluster) const;

    Q_INVOKABLE bool looksLikeError(const QString &text) const;

    // The item with the keyboard focus in the window showing `within`, or null.
    Q_INVOKABLE QQuickItem *activeFocusItem(QQuickItem *within) const;

    bool iconFontAvailable() const;
    QString iconFontFamily() const;
    qreal wideLayoutMinWidth() const;
    bool allowHttpImages() const;

Q_SIGNALS:
    void settingsChanged();

private:
    explicit WidgetsKit(QObject *parent = nullptr);
};

} // namespace kv

#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kv {

// One entry of the fixed table of status stickers ("Đã hiểu", "OK", ...). A sticker message is a "text"
// message whose metadata holds kind "sticker" and the sticker's key, with previewText as its content.
// Colours are 0xAARRGGBB values; the core library has no GUI types.
class StatusSticker
{
    Q_GADGET
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString emoji READ emoji CONSTANT)
    Q_PROPERTY(QString color READ colorName CONSTANT)
    Q_PROPERTY(QString labelOnLight READ labelOnLightName CONSTANT)
    Q_PROPERTY(QString labelOnDark READ labelOnDarkName CONSTANT)
    Q_PROPERTY(QString previewText READ previewText CONSTANT)

public:
    StatusSticker() = default;
    StatusSticker(QString key, QString label, QString emoji, quint32 color);

    const QString &key() const { return m_key; }
    const QString &label() const { return m_label; }
    const QString &emoji() const { return m_emoji; }
    quint32 color() const { return m_color; }

    // The emoji, one blank and the label ("👌 Đã hiểu").
    QString previewText() const;
    // Label colours: 0x33000000 over the colour on a light theme, 0x57FFFFFF over it on a dark one.
    quint32 labelOnLight() const;
    quint32 labelOnDark() const;
    quint32 labelColor(bool darkTheme) const { return darkTheme ? labelOnDark() : labelOnLight(); }
    // The colour at the given opacity (0 to 1) laid over a background.
    quint32 tintOn(quint32 background, double opacity) const;

    QString colorName() const { return argbName(m_color); }
    QString labelOnLightName() const { return argbName(labelOnLight()); }
    QString labelOnDarkName() const { return argbName(labelOnDark()); }

    // "#AARRGGBB", as QML reads colours from text.
    static QString argbName(quint32 argb);
    // Source-over blending of two 0xAARRGGBB colours, channels rounded to the nearest whole value.
    static quint32 blend(quint32 source, quint32 destination);

    bool operator==(const StatusSticker &other) const = default;

private:
    QString m_key;
    QString m_label;
    QString m_emoji;
    quint32 m_color = 0xFF000000;
};

// The 18 stickers in their fixed order.
const QList<StatusSticker> &statusStickers();
// The entry with exactly that key, searched in table order; none for no key or an unknown one.
std::optional<StatusSticker> stickerByKey(const std::optional<QString> &key);

} // namespace kv

Q_DECLARE_METATYPE(kv::StatusSticker)

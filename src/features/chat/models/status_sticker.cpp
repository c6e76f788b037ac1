/*
 * Holds a fixed table of coloured message stickers and does the colour arithmetic behind their
 * labels and tints. Every derived colour goes through blend, which works on 0xAARRGGBB integers,
 * and argbName turns a result into text for QML. The table is built once and shared by reference,
 * while a lookup by key hands out a copy of the entry it finds.
 */
#include "features/chat/models/status_sticker.h"

#include <algorithm>
#include <cmath>

namespace kv {

StatusSticker::StatusSticker(QString key, QString label, QString emoji, quint32 color)
    : m_key(std::move(key)), m_label(std::move(label)), m_emoji(std::move(emoji)), m_color(color)
{
}

QString StatusSticker::previewText() const
{
    return m_emoji + QLatin1Char(' ') + m_label;
}

quint32 StatusSticker::labelOnLight() const
{
    // The sticker colour is the destination and the black veil the source: 0x33 is 51/255 = 0.2,
    // so 0xFF0E9F5D keeps 80% of each channel and gives 0xFF0B7F4A.
    return blend(0x33000000u, m_color);
}

quint32 StatusSticker::labelOnDark() const
{
    return blend(0x57FFFFFFu, m_color);
}

quint32 StatusSticker::tintOn(quint32 background, double opacity) const
{
    // Clamping does not remove NaN and std::lround has no defined value for it, so a NaN or
    // infinite opacity counts as fully opaque.
    const double o = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    const auto alpha = static_cast<quint32>(std::lround(o * 255.0));
    // The sticker's own alpha is masked off and replaced by the opacity: 0.15 gives lround(38.25)
    // = 38, or 0x26 in the top byte.
    return blend((alpha << 24) | (m_color & 0x00FFFFFFu), background);
}

QString StatusSticker::argbName(quint32 argb)
{
    // Padding to eight digits keeps leading zeros, so alpha stays in the first two places:
    // 0x0A000000 becomes "#0a000000".
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
}

quint32 StatusSticker::blend(quint32 source, quint32 destination)
{
    const double sa = double(source >> 24) / 255.0;
    const double da = double(destination >> 24) / 255.0;
    const double oa = sa + da * (1.0 - sa);
    // Two fully transparent colours leave nothing to divide by below, so the answer is transparent
    // black.
    if (oa <= 0.0)
        return 0;
    auto channel = [&](int shift) {
        const double sc = double((source >> shift) & 0xFF);
        const double dc = double((destination >> shift) & 0xFF);
        // Channels are weighted by alpha and divided by the resulting alpha, because the stored
        // colours are not premultiplied. For 0x80FF0000 over 0x800000FF, oa is about 0.752, red
        // 170 and blue 85, giving 0xC0AA0055.
        const double v = (sc * sa + dc * da * (1.0 - sa)) / oa;
        return static_cast<quint32>(std::clamp<long>(std::lround(v), 0, 255)) << shift;
    };
    const auto a = static_cast<quint32>(std::clamp<long>(std::lround(oa * 255.0), 0, 255)) << 24;
    return a | channel(16) | channel(8) | channel(0);
}

const QList<StatusSticker> &statusStickers()
{
    static const QList<StatusSticker> table{
        {QStringLiteral("got_it"), QStringLiteral("Đã hiểu"), QStringLiteral("👌"), 0xFF0E9F5Du},
        {QStringLiteral("ok"), QStringLiteral("OK"), QStringLiteral("✅"), 0xFF0E9F5Du},
        {QStringLiteral("confirm"), QStringLiteral("Xác nhận"), QStringLiteral("\u2714\uFE0F"), 0xFF2F80EDu},
        {QStringLiteral("agree"), QStringLiteral("Đồng ý"), QStringLiteral("👍"), 0xFF0E9F5Du},
        {QStringLiteral("done"), QStringLiteral("Đã xong"), QStringLiteral("🎉"), 0xFF13A8A8u},
        {QStringLiteral("noted"), QStringLiteral("Đã ghi nhận"), QStringLiteral("📝"), 0xFF2F80EDu},
        {QStringLiteral("processing"), QStringLiteral("Đang xử lý"), QStringLiteral("⏳"), 0xFFE8732Cu},
        {QStringLiteral("waiting"), QStringLiteral("Chờ chút"), QStringLiteral("✋"), 0xFFC99A2Bu},
        {QStringLiteral("thanks"), QStringLiteral("Cảm ơn"), QStringLiteral("🙏"), 0xFF13A8A8u},
        {QStringLiteral("not_understand"), QStringLiteral("Chưa hiểu"), QStringLiteral("❓"), 0xFFE8732Cu},
        {QStringLiteral("invalid"), QStringLiteral("Không hợp lệ"), QStringLiteral("\u26A0\uFE0F"), 0xFFE8732Cu},
        {QStringLiteral("hurry"), QStringLiteral("Nhanh lên"), QStringLiteral("⚡"), 0xFFE8732Cu},
        {QStringLiteral("asap"), QStringLiteral("Làm gấp"), QStringLiteral("🚨"), 0xFFE53935u},
        {QStringLiteral("reminder"), QStringLiteral("Nhắc nhé"), QStringLiteral("🔔"), 0xFFC99A2Bu},
        {QStringLiteral("urgent"), QStringLiteral("Khẩn cấp"), QStringLiteral("🔥"), 0xFFE53935u},
        {QStringLiteral("disagree"), QStringLiteral("Không đồng ý"), QStringLiteral("👎"), 0xFFE53935u},
        {QStringLiteral("reject"), QStringLiteral("Từ chối"), QStringLiteral("❌"), 0xFFE53935u},
        {QStringLiteral("dont_do"), QStringLiteral("Đừng làm thế"), QStringLiteral("🚫"), 0xFFE53935u},
    };
    return table;
}

std::optional<StatusSticker> stickerByKey(const std::optional<QString> &key)
{
    if (!key)
        return std::nullopt;
    for (const StatusSticker &s : statusStickers())
        if (s.key() == *key)
            return s;
    return std::nullopt;
}

} // namespace kv

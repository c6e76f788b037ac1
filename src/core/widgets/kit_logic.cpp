#include "kit_logic.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace kv::widgets {

bool isWideLayout(qreal width)
{
    return width >= kWideLayoutMinWidth;
}

QString countBadgeText(int count, int cap)
{
    if (count <= 0)
        return {};
    if (count > cap)
        return QString::number(cap) + QLatin1Char('+');
    return QString::number(count);
}

int avatarColorIndex(const QString &displayName)
{
    // Unsigned arithmetic wraps exactly like the signed 64-bit product the rule describes.
    quint64 h = 0;
    for (const QChar c : displayName)
        h = h * 31u + c.unicode();
    const qint64 signedH = qint64(h);
    // |h|; for the most negative value the negation wraps back to itself, so take the remainder of
    // the unsigned magnitude, which stays non-negative either way.
    const quint64 magnitude = signedH < 0 ? quint64(0) - h : h;
    return int(magnitude % kAvatarPalette.size());
}

QColor avatarColor(const QString &displayName)
{
    return QColor::fromRgba(kAvatarPalette[size_t(avatarColorIndex(displayName))]);
}

namespace {
QString firstGrapheme(const QString &word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? word.left(end) : word;
}
} // namespace

QString avatarInitials(const QString &displayName)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = displayName.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    const QStringList parts = trimmed.split(blanks, Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.first().isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return firstGrapheme(parts.first()).toUpper();
    return (firstGrapheme(parts.first()) + firstGrapheme(parts.last())).toUpper();
}

int avatarDecodeWidth(qreal devicePixelRatio, qreal radius)
{
    const qreal w = devicePixelRatio * 2 * radius;
    if (!(w >= 1)) // also NaN
        return 1;
    return int(std::lround(std::min<qreal>(w, 1024)));
}

qreal speakingRingWidth(qreal radius)
{
    return std::clamp<qreal>(radius * 0.1, 2, 4);
}

QString groupAvatarIcon(const QString &type)
{
    if (type == u"bot")
        return QStringLiteral("chip");
    if (type == u"announcement")
        return QStringLiteral("megaphone");
    if (type == u"topic")
        return QStringLiteral("hash");
    return QStringLiteral("group");
}

qreal adaptiveDialogMaxHeight(qreal windowHeight, qreal givenMaxHeight)
{
    return givenMaxHeight > 0 ? givenMaxHeight : windowHeight * 0.85;
}

bool isLoadableImageUrl(const QString &url, bool allowHttp)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return false;
    const QUrl u(text, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == u"https" || (allowHttp && scheme == u"http");
}

bool looksLikeError(const QString &text)
{
    static const QStringList fragments = {
        QStringLiteral("lỗi"),     QStringLiteral("thất bại"), QStringLiteral("không thể"),
        QStringLiteral("không tìm"), QStringLiteral("không được"), QStringLiteral("không ghi"),
        QStringLiteral("quá lớn"), QStringLiteral("quá ngắn"), QStringLiteral("quá dài"),
        QStringLiteral("tối đa"),  QStringLiteral("từ chối"),  QStringLiteral("hết hạn"),
        QStringLiteral("vượt"),    QStringLiteral("failed"),   QStringLiteral("error"),
    };
    const QString lower = text.toLower();
    return std::any_of(fragments.cbegin(), fragments.cend(),
                       [&lower](const QString &f) { return lower.contains(f); });
}

namespace {
struct IconDef
{
    char32_t codepoint; // Material Design Icons
    const char16_t *fallback;
};

const QHash<QString, IconDef> &icons()
{
    static const QHash<QString, IconDef> map = {
        {QStringLiteral("success"), {0xF05E0, u"\u2713"}},   // check-circle
        {QStringLiteral("error"), {0xF0028, u"!"}},          // alert-circle
        {QStringLiteral("info"), {0xF02FC, u"i"}},           // information
        {QStringLiteral("cloud-off"), {0xF0164, u"\u2601"}}, // cloud-off-outline
        {QStringLiteral("refresh"), {0xF0450, u"\u21BB"}},
        {QStringLiteral("person"), {0xF0009, u"\u25CF"}},    // account-circle
        {QStringLiteral("group"), {0xF0849, u"\u2237"}},     // account-group
        {QStringLiteral("chip"), {0xF061A, u"\u25A3"}},
        {QStringLiteral("megaphone"), {0xF00E6, u"\u25B7"}}, // bullhorn
        {QStringLiteral("hash"), {0xF0423, u"#"}},           // pound
        {QStringLiteral("close"), {0xF0156, u"\u2715"}},
        {QStringLiteral("check"), {0xF012C, u"\u2713"}},
        {QStringLiteral("plus"), {0xF0415, u"+"}},
        {QStringLiteral("inbox"), {0xF1274, u"\u25A1"}},     // inbox-outline
        {QStringLiteral("bell"), {0xF009C, u"\u25B3"}},      // bell-outline
        {QStringLiteral("chat"), {0xF0EDE, u"\u25AD"}},      // chat-outline
        {QStringLiteral("search"), {0xF0349, u"\u2315"}},    // magnify
        {QStringLiteral("folder"), {0xF0256, u"\u25A4"}},    // folder-outline
        {QStringLiteral("folder-open"), {0xF0770, u"\u25A4"}},
        {QStringLiteral("folder-download"), {0xF024D, u"\u2913"}},
        {QStringLiteral("calendar"), {0xF0B66, u"\u25A6"}},  // calendar-blank-outline
        {QStringLiteral("calendar-remove"), {0xF0C45, u"\u2715"}}, // calendar-remove-outline
        {QStringLiteral("task"), {0xF08A8, u"\u2611"}},      // clipboard-check-outline
        {QStringLiteral("account"), {0xF0013, u"\u25CB"}},   // account-outline
        {QStringLiteral("image-broken"), {0xF02EE, u"\u25A8"}},
        {QStringLiteral("sync"), {0xF04E6, u"\u21BB"}},           // circular arrows
        {QStringLiteral("forum"), {0xF028C, u"\u25AD"}},          // two speech bubbles
        {QStringLiteral("clipboard-list"), {0xF10D5, u"\u2630"}}, // clipboard-list-outline
        {QStringLiteral("clock"), {0xF0150, u"\u25F7"}},          // clock-outline
        {QStringLiteral("tag"), {0xF04FC, u"\u25C7"}},            // tag-outline
        {QStringLiteral("pin"), {0xF0403, u"\u2020"}},            // pin
        {QStringLiteral("bell-off"), {0xF009B, u"\u2205"}},       // bell-off
        {QStringLiteral("account-plus"), {0xF0014, u"+"}},        // account-plus
        {QStringLiteral("pencil"), {0xF0CB6, u"\u270E"}},         // pencil-outline
        {QStringLiteral("arrow-up"), {0xF005D, u"\u2191"}},
        {QStringLiteral("arrow-down"), {0xF0045, u"\u2193"}},
        {QStringLiteral("delete"), {0xF09E7, u"\u2716"}},         // delete-outline
        {QStringLiteral("dots-horizontal"), {0xF01D8, u"\u22EF"}},
        {QStringLiteral("chevron-down"), {0xF0140, u"\u25BE"}},
        {QStringLiteral("arrow-left"), {0xF004D, u"\u2190"}},
        {QStringLiteral("info-outline"), {0xF02FD, u"i"}},
        {QStringLiteral("reply"), {0xF045A, u"\u21A9"}},
        {QStringLiteral("phone"), {0xF03F2, u"\u260E"}},
        {QStringLiteral("video"), {0xF0567, u"\u25B6"}},
        {QStringLiteral("phone-missed"), {0xF03F7, u"\u2199"}},
        {QStringLiteral("phone-declined"), {0xF03F5, u"\u2715"}},   // phone-hangup
        {QStringLiteral("bell-alert"), {0xF009E, u"\u25B3"}},       // bell-ring
        {QStringLiteral("thumb-up"), {0xF0513, u"\u261D"}},
        {QStringLiteral("no-entry"), {0xF073A, u"\u2298"}},         // cancel
        {QStringLiteral("edit"), {0xF03EB, u"\u270E"}},             // pencil
        {QStringLiteral("forwarded"), {0xF0496, u"\u21AA"}},        // share
        {QStringLiteral("upload"), {0xF0552, u"\u2191"}},
        {QStringLiteral("task-done"), {0xF05E1, u"\u2713"}},        // check-circle-outline
        // The media window's title bar, viewer and toolbar.
        {QStringLiteral("minus"), {0xF0374, u"\u2212"}},
        {QStringLiteral("fullscreen"), {0xF0293, u"\u2922"}},
        {QStringLiteral("fullscreen-exit"), {0xF0294, u"\u2921"}},
        {QStringLiteral("chevron-up"), {0xF0143, u"\u25B2"}},
        {QStringLiteral("play"), {0xF040A, u"\u25B6"}},
        {QStringLiteral("pause"), {0xF03E4, u"\u2016"}},
        {QStringLiteral("replay"), {0xF0456, u"\u21BA"}},
        {QStringLiteral("volume-high"), {0xF057E, u"\u266B"}},
        {QStringLiteral("volume-off"), {0xF0581, u"\u2298"}},
        {QStringLiteral("arrow-right"), {0xF0054, u"\u2192"}},
        {QStringLiteral("tray-arrow-down"), {0xF0120, u"\u2913"}},
        {QStringLiteral("tray-arrow-up"), {0xF0121, u"\u2912"}},
        {QStringLiteral("content-copy"), {0xF018F, u"\u2750"}},
        {QStringLiteral("link"), {0xF0337, u"\u221E"}},
        {QStringLiteral("open-in-new"), {0xF03CC, u"\u2197"}},
        {QStringLiteral("eye-off"), {0xF0209, u"\u2298"}},
        {QStringLiteral("cursor-text"), {0xF05E7, u"\u2336"}},
        {QStringLiteral("check-circle"), {0xF05E0, u"\u2714"}},
        {QStringLiteral("rotate-right"), {0xF0467, u"\u27F3"}},
        {QStringLiteral("zoom-out"), {0xF06EC, u"\u2296"}},
        {QStringLiteral("zoom-in"), {0xF06ED, u"\u2295"}},
        {QStringLiteral("view-column"), {0xF057C, u"\u25A5"}},
        {QStringLiteral("image"), {0xF02E9, u"\u25A8"}},
        {QStringLiteral("emoticon-outline"), {0xF01F5, u"\u263A"}},
        {QStringLiteral("send"), {0xF048A, u"\u27A4"}},
        {QStringLiteral("poll"), {0xF0128, u"\u2261"}},
        {QStringLiteral("microphone"), {0xF036C, u"\u25CE"}},
        {QStringLiteral("paperclip"), {0xF03E2, u"\u2225"}},
        {QStringLiteral("chevron-right"), {0xF0142, u"\u203A"}},
        {QStringLiteral("account-minus"), {0xF000D, u"\u2212"}},
        {QStringLiteral("dots-vertical"), {0xF01D9, u"\u22EE"}},
        {QStringLiteral("alert"), {0xF0026, u"\u26A0"}},
        {QStringLiteral("plus-circle"), {0xF0417, u"\u2295"}},
        {QStringLiteral("minus-circle"), {0xF0376, u"\u2296"}},
        // Attachments: files by kind.
        {QStringLiteral("file-outline"), {0xF0224, u"\u25AF"}},
        {QStringLiteral("file-document"), {0xF0219, u"\u2630"}},
        {QStringLiteral("table"), {0xF04EB, u"\u25A6"}},
        {QStringLiteral("archive"), {0xF003C, u"\u25A3"}},
        {QStringLiteral("music-note"), {0xF0388, u"\u266A"}},
        {QStringLiteral("play-circle"), {0xF040C, u"\u25B6"}},
        {QStringLiteral("filmstrip"), {0xF0231, u"\u25A4"}},
        {QStringLiteral("crop"), {0xF019E, u"\u2317"}},
        {QStringLiteral("rotate-left"), {0xF0465, u"\u21BA"}},
        {QStringLiteral("brush"), {0xF00E3, u"\u270E"}},
        {QStringLiteral("undo"), {0xF054C, u"\u21B6"}},
        {QStringLiteral("moon"), {0xF0594, u"\u263E"}},             // weather-night
        {QStringLiteral("sun"), {0xF05A8, u"\u2600"}},              // white-balance-sunny
        {QStringLiteral("monitor"), {0xF0379, u"\u25AD"}},
        {QStringLiteral("camera-flip"), {0xF15D9, u"\u21C4"}},
        {QStringLiteral("phone-remove"), {0xF152F, u"\u2715"}},
        {QStringLiteral("format-size"), {0xF0284, u"A"}},
        {QStringLiteral("sparkles"), {0xF0674, u"\u2728"}},         // creation
        {QStringLiteral("shield-check"), {0xF0565, u"\u2713"}},
        {QStringLiteral("logout"), {0xF0343, u"\u21A6"}},
        {QStringLiteral("cog"), {0xF0493, u"\u2699"}},
        {QStringLiteral("camera"), {0xF0100, u"\u25CE"}},
        {QStringLiteral("at"), {0xF0065, u"@"}},
        {QStringLiteral("restart"), {0xF0709, u"\u21BB"}},
        {QStringLiteral("calendar-month"), {0xF0E17, u"\u25A6"}},
        {QStringLiteral("circle-small"), {0xF09DF, u"\u2022"}},
        {QStringLiteral("airplane-takeoff"), {0xF05D5, u"\u2708"}},
        {QStringLiteral("beach"), {0xF0092, u"\u2600"}},
        {QStringLiteral("school"), {0xF0474, u"\u25B2"}},
        {QStringLiteral("party-popper"), {0xF1056, u"\u2736"}},
        {QStringLiteral("calendar-sync"), {0xF0E8E, u"\u21BB"}},
        {QStringLiteral("shape"), {0xF0831, u"\u25C6"}},
        // The call window's controls and screens.
        {QStringLiteral("monitor-share"), {0xF1483, u"\u25AD"}},
        {QStringLiteral("monitor-off"), {0xF0D90, u"\u25AD"}},
        {QStringLiteral("application"), {0xF08C6, u"\u25A2"}},
        {QStringLiteral("signal-off"), {0xF0783, u"\u2298"}},
        {QStringLiteral("alert-circle-outline"), {0xF05D6, u"!"}},
    };
    return map;
}
} // namespace

QString iconGlyph(const QString &name)
{
    const auto it = icons().constFind(name);
    if (it == icons().cend())
        return {};
    const char32_t cp = it->codepoint;
    return QString::fromUcs4(&cp, 1);
}

QString iconFallbackGlyph(const QString &name)
{
    const auto it = icons().constFind(name);
    return it == icons().cend() ? QString() : QString::fromUtf16(it->fallback);
}

} // namespace kv::widgets

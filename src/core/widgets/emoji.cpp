#include "emoji.h"

#include <QTextBoundaryFinder>

namespace kv::emoji {

namespace {

QStringList splitList(const char *utf8)
{
    return QString::fromUtf8(utf8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

const QList<Category> &pickerCategories()
{
    static const QList<Category> categories = {
        {QStringLiteral("smileys"), QStringLiteral("Mặt cười"), QStringLiteral("😀"),
         splitList("😀 😃 😄 😁 😆 😅 😂 🤣 🥲 😊 😇 🙂 🙃 😉 😌 "
                   "😍 🥰 😘 😗 😙 😚 😋 😛 😝 😜 🤪 🤨 🧐 🤓 😎 "
                   "🥳 🤩 😏 😒 😞 😔 😟 😕 🙁 ☹️ 😣 😖 😫 😩 🥺 "
                   "😢 😭 😤 😠 😡 🤬 🤯 😳 🥵 🥶 😱 😨 😰 😥 😓 "
                   "🤗 🤔 🤭 🤫 🤥 😶 😐 😑 😬 🙄 😯 😦 😧 😮 😲 "
                   "🥱 😴 🤤 😪 😵 🤐 🥴 🤢 🤮 🤧 😷 🤒 🤕 😈 👿 "
                   "💀 💩 🤡 👻 👽 🤖")},
        {QStringLiteral("hands"), QStringLiteral("Cử chỉ"), QStringLiteral("👍"),
         splitList("👋 🤚 🖐️ ✋ 🖖 👌 🤌 🤏 ✌️ 🤞 🤟 🤘 🤙 👈 👉 "
                   "👆 👇 ☝️ 👍 👎 ✊ 👊 🤛 🤜 👏 🙌 👐 🤲 🙏 ✍️ "
                   "💅 🤳 💪 🦾 🦵 🦶 👂 👃 🧠 👀 👁️ 👅 👄 💋")},
        {QStringLiteral("hearts"), QStringLiteral("Trái tim"), QStringLiteral("❤️"),
         splitList("❤️ 🧡 💛 💚 💙 💜 🖤 🤍 🤎 💔 ❣️ 💕 💞 💓 💗 "
                   "💖 💘 💝 💟 ♥️ 💌 💢 💥 💫 💦 💨 🔥 ✨ 🌟 ⭐ "
                   "💯 💤")},
        {QStringLiteral("animals"), QStringLiteral("Động vật"), QStringLiteral("🐶"),
         splitList("🐶 🐱 🐭 🐹 🐰 🦊 🐻 🐼 🐨 🐯 🦁 🐮 🐷 🐸 🐵 "
                   "🙈 🙉 🙊 🐔 🐧 🐦 🐤 🦄 🐝 🦋 🐢 🐍 🐠 🐬 🐳 "
                   "🐙 🦀 🌸 🌹 🌻 🌷 🌲 🌴 🌵 🍀 🍁 🌙 ☀️ ⛅ 🌈 "
                   "⚡ ❄️ 💧")},
        {QStringLiteral("food"), QStringLiteral("Đồ ăn"), QStringLiteral("🍔"),
         splitList("🍏 🍎 🍐 🍊 🍋 🍌 🍉 🍇 🍓 🫐 🍒 🍑 🥭 🍍 🥥 "
                   "🥝 🍅 🥑 🌽 🥕 🍞 🧀 🍔 🍟 🍕 🌭 🥪 🌮 🍿 🧂 "
                   "🍳 🥚 🍜 🍝 🍣 🍱 🍩 🍪 🎂 🍰 🧁 🍫 🍬 🍭 🍦 "
                   "🍯 ☕ 🍵 🧋 🍺 🍻 🥂 🍷 🥤")},
        {QStringLiteral("activities"), QStringLiteral("Hoạt động"), QStringLiteral("⚽"),
         splitList("⚽ 🏀 🏈 ⚾ 🎾 🏐 🏉 🎱 🏓 🏸 🥅 ⛳ 🏆 🥇 🥈 🥉 "
                   "🎮 🕹️ 🎲 🎯 🎳 🎸 🎹 🎺 🎻 🥁 🎤 🎧 🎬 🎨 🎉 "
                   "🎊 🎈 🎁 🎀 🎵 🎶 🚀 ✈️ 🚗 🏠")},
        {QStringLiteral("objects"), QStringLiteral("Ký hiệu"), QStringLiteral("✅"),
         splitList("✅ ❌ ⭕ ❎ ✔️ ☑️ ❓ ❗ ‼️ ⁉️ 💯 🔔 🔕 📌 📎 "
                   "✏️ 📝 📚 📅 ⏰ 💡 🔦 📱 💻 ⌚ 📷 🔋 💰 💎 🔑 "
                   "🔒 🔓 🔧 🔨 ⚙️ 🆗 🆕 🆒 🔝 ➕ ➖ ♻️ ⚠️ 🚫 🉑 "
                   "💊 🩹")},
    };
    return categories;
}

const QSet<QString> &knownSet()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const Category &c : pickerCategories())
            for (const QString &e : c.items)
                s.insert(e);
        return s;
    }();
    return set;
}

bool isKnown(const QString &cluster)
{
    return knownSet().contains(cluster);
}

QStringList graphemeClusters(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end <= start) // defensive: never loop in place
            end = text.size();
        out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

QString assetPath(const QString &cluster)
{
    QStringList hex;
    for (const char32_t cp : cluster.toUcs4()) {
        if (cp == 0xFE0E || cp == 0xFE0F)
            continue;
        hex << QString::number(uint(cp), 16);
    }
    return QStringLiteral("assets/emoji/emoji_u") + hex.join(QLatin1Char('_')) + QStringLiteral(".svg");
}

QList<Span> awareSpans(const QString &text)
{
    QList<Span> spans;
    QString buffer;
    for (const QString &cluster : graphemeClusters(text)) {
        if (!isKnown(cluster)) {
            buffer += cluster;
            continue;
        }
        if (!buffer.isEmpty()) {
            spans.append({false, buffer});
            buffer.clear();
        }
        spans.append({true, cluster});
    }
    if (!buffer.isEmpty())
        spans.append({false, buffer});
    return spans;
}

} // namespace kv::emoji

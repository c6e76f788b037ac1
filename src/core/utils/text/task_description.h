#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// A stored task description: plain text followed by image references, Markdown images with an empty alt
// text, one per line after a blank line ("T\n\n![](u1)\n![](u2)"). Read back, a reference may stand
// anywhere and carry an alt text. Every function here reads its input once (linear in its length).
struct TaskDescriptionParts
{
    QString text;          // the text without image references, tidied
    QStringList imageUrls; // the references' URLs in order of first appearance, without repeats

    bool isEmpty() const { return text.isEmpty() && imageUrls.isEmpty(); }
    bool operator==(const TaskDescriptionParts &) const = default;
};

// The text and images of a description; null (none) reads as "".
TaskDescriptionParts parseTaskDescription(const std::optional<QString> &description);
// The description to store: the trimmed text, a blank line and one reference line per URL (in the given
// order, not de-duplicated); the lines alone for an empty text; none when there is neither.
std::optional<QString> composeTaskDescription(const QString &text, const QStringList &imageUrls);
// The whole text part when not empty (lines kept), else "🖼 1 hình ảnh" / "🖼 N hình ảnh", else "".
QString taskDescriptionPreview(const std::optional<QString> &description);

} // namespace kv

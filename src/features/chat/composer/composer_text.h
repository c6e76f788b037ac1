#pragma once

#include "models/profile.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The composer's text rules that need no room: mention ranges across edits, live styling, the
// mention query before the caret, the suggestion rows, and the format a typed text is sent in.
// Offsets are UTF-16 code units, as QString counts them.

// "@" and the name of an inserted mention, without the U+200B and the space behind them.
struct MentionRange
{
    int start = 0;
    int end = 0;
    bool operator==(const MentionRange &) const = default;
};

// The ranges after the text changed from `oldText` to `newText`: a range the edit touches inside is
// dropped, ranges after the edit move with it, ranges that no longer fit the text are dropped.
QList<MentionRange> updateMentionRanges(const QString &oldText, const QString &newText,
                                        const QList<MentionRange> &ranges);

struct StyleRange
{
    enum Style { Mention, Marker, Bold, Underline, Italic, Strike, FontSize };
    int start = 0;
    int end = 0;
    Style style = Marker;
    int pixelSize = 0; // FontSize only
    bool operator==(const StyleRange &) const = default;
};

// Mentions first, then every marker pair the conversion to HTML would convert: the markers in the
// marker style and the text between them in the pair's style; last the font-size spans that pasted
// rich text leaves (<span style="font-size: 18px;">…</span>): the tags in the marker style and the
// text between them at that size.
QList<StyleRange> findStyleRanges(const QString &text, const QList<MentionRange> &mentions);

// The unfinished "@" fragment before the caret: where its "@" is and the lower-cased text after it.
struct MentionQuery
{
    int start = -1;
    QString query;
    bool operator==(const MentionQuery &) const = default;
};
std::optional<MentionQuery> detectMentionQuery(const QString &text, int caret);

// One row of the suggestion list. The "all" row has the id kAllMentionId.
struct MentionCandidate
{
    QString id;
    QString displayName;
    QString avatarUrl;
    bool operator==(const MentionCandidate &) const = default;
};
inline constexpr QStringView kAllMentionId = u"__all__";
// Whether the query offers the "all" row ("", "a", "tất", "tatc", … but not "alle").
bool offersAllMention(const QString &query);
// The "all" row when offered, then the members other than the user whose name matches, in their order.
QList<MentionCandidate> mentionCandidates(const QList<Profile> &members, const QString &query,
                                          const QString &userId);

// The text a mention inserts: "@" + name, U+200B and a space ("@all" for everyone), and the length of
// its range.
struct MentionInsert
{
    QString text;
    int rangeLength = 0;
};
MentionInsert mentionInsert(const MentionCandidate &candidate);

// A trimmed text as it is sent: converted to "html" when it carries formatting, else as typed in "text".
struct OutgoingText
{
    QString content;
    QString contentType;
    bool operator==(const OutgoingText &) const = default;
};
OutgoingText outgoingText(const QString &trimmed);

// The whole seconds left of the buzz cool-down `elapsedMs` after the last buzz; 0 when it is over.
int buzzSecondsLeft(qint64 elapsedMs);

// Whether a vertical drag on the composer that covered `dy` pixels (downwards positive) and ended at
// `velocity` pixels per second (downwards positive, 0 when unknown) takes the keyboard focus away.
bool composerDragDismisses(double dy, double velocity);
// Whether a picker shown as a bottom sheet of `height` pixels closes when a drag on it ends.
bool sheetDragCloses(double dy, double velocity, double height);

// Heights of the pickers as bottom sheets on narrow windows (the dialog forms have fixed heights).
enum class PickerKind { Emoji, Sticker };
int pickerSheetHeight(PickerKind kind, double screenHeight);
int pickerDialogHeight(PickerKind kind);

} // namespace kv

#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// What one workflow card shows, worked out from its message by the card's view-model function; the
// card's QML only lays it out. Colours are 0xAARRGGBB.

struct CardChip
{
    QString icon;
    QString text;
    quint32 color = 0;
    bool operator==(const CardChip &) const = default;
};

struct CardPill
{
    QString text;
    quint32 color = 0;
    bool operator==(const CardPill &) const = default;
};

// The look of an action bar's button: filled green, outlined green, outlined red.
enum class CardButtonStyle { Primary, Outline, Danger };

// One button of an action bar. `action` names what the bar runs: "commit", "reportDone",
// "requestExtend", "approve", "reject" (deadline and leave bars); "reportDone", "reviewDone",
// "reviewMissed", "swapAccept", "swapDecline" (duty bar).
struct CardButton
{
    QString action;
    QString label;
    CardButtonStyle style = CardButtonStyle::Primary;
    QString icon;
    bool enabled = true; // false while what it needs does not exist yet
};

struct CardDocRow
{
    QString emoji;
    QString name;
    QString url; // "" when the row cannot be opened
};

struct WorkflowCardView
{
    enum class Bar { None, Deadline, Leave, Duty };
    enum class Open { None, Outline, Filled, Compact };

    // The shell.
    quint32 accent = 0;
    QString icon;
    quint32 iconColor = 0;   // 0: the accent
    quint32 borderColor = 0; // 0: the theme's card border
    QString title;
    QString subtitle;
    double opacity = 1.0;

    // The body, top to bottom (empty parts are left out).
    QString headline;
    QString creatorLine;
    QString descPreview;
    QList<CardDocRow> docs;
    QString quote;                 // shown in quotes, tinted with `quoteColor`
    quint32 quoteColor = 0;
    bool quoteAfterChips = false;
    QList<CardChip> chips;         // a wrapping row
    QString reasonLine;            // "Lý do: …"
    Bar bar = Bar::None;
    QString barTarget;             // the task, leave request, duty log or swap the bar acts on
    std::optional<QDateTime> barDue;
    QList<CardButton> buttons;
    std::optional<CardPill> pill;
    Open open = Open::None;
    QString openLabel;             // "Mở nhiệm vụ", "Mở đơn", "Mở sự kiện", "Mở lịch trực"
    QString openRoute;             // "" keeps the button disabled
    quint32 openColor = 0;
};

// What a card is built from.
struct CardInput
{
    QJsonObject metadata;
    QString content;
    QString viewerId;              // "" when nobody is signed in
    bool isMine = false;
    bool showSender = false;
    QString senderName;
    QDateTime now;                 // the program's clock
    bool dark = false;
    bool extensionSheet = false;   // whether the extension request sheet exists
};

// The card for the message's metadata `kind`; a kind that is no card gives an empty view.
WorkflowCardView workflowCardView(const QString &kind, const CardInput &in);

// The cards by family (each in its own file).
WorkflowCardView taskInviteCard(const CardInput &in, bool isReminder);
WorkflowCardView taskDoneCard(const CardInput &in);
WorkflowCardView taskReopenCard(const CardInput &in);
WorkflowCardView subtaskClaimedCard(const CardInput &in);
WorkflowCardView docShareCard(const CardInput &in);
WorkflowCardView taskDeadlineCard(const CardInput &in);
WorkflowCardView taskDoneRequestCard(const CardInput &in);
WorkflowCardView taskExtendRequestCard(const CardInput &in);
WorkflowCardView taskOutcomeCard(const CardInput &in, bool cancelled);
WorkflowCardView leaveRequestCard(const CardInput &in);
WorkflowCardView leaveHandoverCard(const CardInput &in);
WorkflowCardView dutyCard(const QString &kind, const CardInput &in);
WorkflowCardView calendarCard(const CardInput &in);

} // namespace kv

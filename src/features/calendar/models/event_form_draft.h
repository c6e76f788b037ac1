#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace kv {

// What the quick-create dialog hands the full event form (the route extra of "/calendar/new"): the
// title typed so far (none when blank) and the chosen start and end. Nothing else.
class EventFormDraft
{
    Q_GADGET
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(bool hasTitle READ hasTitle CONSTANT)
    Q_PROPERTY(QDateTime start MEMBER start CONSTANT)
    Q_PROPERTY(QDateTime end MEMBER end CONSTANT)

public:
    std::optional<QString> title;
    QDateTime start;
    QDateTime end;

    QString titleText() const { return title.value_or(QString()); }
    bool hasTitle() const { return title.has_value(); }
    bool operator==(const EventFormDraft &) const = default;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::EventFormDraft)

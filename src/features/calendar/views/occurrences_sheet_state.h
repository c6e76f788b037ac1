#pragma once

// The manage-occurrences sheet's state for its view: the rows with their switches and tags, and the
// changes it answers.

#include "features/calendar/pickers/occurrence_choice.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace kv {

class OccurrencesSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString hiddenNote READ hiddenNote NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    explicit OccurrencesSheetState(QObject *parent = nullptr) : QObject(parent) {}

    // [{weekday ("T5"), dayNumber, dayText, timeText, tag ("Hôm nay", "Ngày mai", ""), willSkip, changed}].
    QVariantList rows() const;
    QString hiddenNote() const { return m_choice.hiddenNote(); }
    QString summary() const { return m_choice.summary(); }
    bool canSave() const { return !m_choice.changes().isEmpty(); }
    const OccurrenceChoice &choice() const { return m_choice; }

    // The event (a CalendarEvent) and the starts the backend holds as skipped (date-times).
    Q_INVOKABLE void start(const QVariant &event, const QVariantList &skipped);
    void start(const CalendarEvent &event, const QList<QDateTime> &skipped);
    Q_INVOKABLE void toggle(int row);
    // {restore: [date-times], skip: [date-times]}.
    Q_INVOKABLE QVariantMap result() const;

Q_SIGNALS:
    void changed();

private:
    OccurrenceChoice m_choice;
};

} // namespace kv

#pragma once

// The manage-occurrences sheet's state for its view: the skips the backend holds for the event, read
// by the sheet itself, the rows with their switches and tags, and the changes it answers.

#include "features/calendar/pickers/occurrence_choice.h"
#include "state/provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace kv {

class OccurrencesSheetState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString hiddenNote READ hiddenNote NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    // Whether the skips are known: rows (and so switches) exist only once they are, so that no
    // occurrence is offered as taking place while it may be skipped.
    enum Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit OccurrencesSheetState(QObject *parent = nullptr) : QObject(parent) {}
    void classBegin() override {}
    void componentComplete() override;
    // For tests and for hosts without a QML engine.
    void attach(ProviderContainer *container);

    int status() const { return m_status; }
    // [{weekday ("T5"), dayNumber, dayText, timeText, tag ("Hôm nay", "Ngày mai", ""), willSkip, changed}].
    QVariantList rows() const;
    QString hiddenNote() const { return m_choice.hiddenNote(); }
    QString summary() const { return m_choice.summary(); }
    bool canSave() const { return !m_choice.changes().isEmpty(); }
    const OccurrenceChoice &choice() const { return m_choice; }

    // The event (a CalendarEvent): its skips are read, and the rows made once they are known.
    Q_INVOKABLE void start(const QVariant &event);
    // The rows from skips already known.
    void start(const CalendarEvent &event, const QList<QDateTime> &skipped);
    // Reads the skips again after a failure.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggle(int row);
    // {restore: [date-times], skip: [date-times]}.
    Q_INVOKABLE QVariantMap result() const;

Q_SIGNALS:
    void changed();

private:
    ProviderContainer *m_container = nullptr;
    ProviderSubscription m_skipsSub;
    CalendarEvent m_event;
    int m_status = Loading;
    OccurrenceChoice m_choice;
};

} // namespace kv

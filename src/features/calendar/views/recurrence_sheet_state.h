#pragma once

// The recurrence picker sheet's state for its view: the working rule and what each row and chip shows.

#include "features/calendar/models/recurrence.h"
#include "features/calendar/pickers/recurrence_choice.h"

#include <QObject>
#include <QQuickItem>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace kv {

class RecurrenceSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList frequencies READ frequencies NOTIFY changed)
    Q_PROPERTY(bool repeating READ repeating NOTIFY changed)
    Q_PROPERTY(QVariantList intervalChips READ intervalChips NOTIFY changed)
    Q_PROPERTY(QString intervalText READ intervalText NOTIFY changed)
    Q_PROPERTY(bool canLower READ canLower NOTIFY changed)
    Q_PROPERTY(bool canRaise READ canRaise NOTIFY changed)
    Q_PROPERTY(bool forever READ forever NOTIFY changed)
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
    Q_PROPERTY(QString customLabel READ customLabel NOTIFY changed)
    Q_PROPERTY(bool customSelected READ customSelected NOTIFY changed)

public:
    explicit RecurrenceSheetState(QObject *parent = nullptr) : QObject(parent) {}

    const RecurrenceChoice &choice() const { return m_choice; }
    QString summary() const { return recurrenceSummary(m_choice.value()); }
    // [{key, label, selected}] in the picker's order.
    QVariantList frequencies() const;
    bool repeating() const { return m_choice.repeating(); }
    // [{value, label ("Mỗi 2 tuần"), selected}].
    QVariantList intervalChips() const;
    QString intervalText() const;
    bool canLower() const { return m_choice.canLower(); }
    bool canRaise() const { return m_choice.canRaise(); }
    bool forever() const { return !m_choice.until().has_value(); }
    // [{label, selected}].
    QVariantList presets() const;
    QString customLabel() const { return m_choice.customLabel(); }
    bool customSelected() const { return m_choice.customSelected(); }

    // The rule to start from (an EventRecurrence; anything else counts as a one-off) and the anchor.
    Q_INVOKABLE void start(const QVariant &rule, const QDateTime &anchor);
    void start(const EventRecurrence &rule, const QDateTime &anchor);
    Q_INVOKABLE void pickFrequency(const QString &key);
    Q_INVOKABLE void pickInterval(int n);
    Q_INVOKABLE void lower();
    Q_INVOKABLE void raise();
    Q_INVOKABLE void setForever();
    Q_INVOKABLE void pickPreset(int index);
    Q_INVOKABLE void pickUntil(const QDateTime &day);
    // Opens the day spinner ("Lặp đến ngày", from the anchor on) over the window of `context`.
    Q_INVOKABLE void pickCustom(QQuickItem *context);
    // The rule as an EventRecurrence.
    Q_INVOKABLE QVariant result() const;

Q_SIGNALS:
    void changed();

private:
    RecurrenceChoice m_choice;
};

} // namespace kv

#pragma once

// The event form page's state: which record it creates or edits (fixed by the route), loading that
// record once, the form's values and texts for the view, the pickers' answers and the save.

#include "features/duty/form/event_form_fields.h"
#include "state/provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <vector>

namespace kv {

class EventFormState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The route's inputs, set before the form opens: at most one of the ids, the draft only for a new event.
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY inputsChanged)
    Q_PROPERTY(QString rosterId READ rosterId WRITE setRosterId NOTIFY inputsChanged)
    Q_PROPERTY(QVariant draft READ draft WRITE setDraft NOTIFY inputsChanged)

    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY inputsChanged)
    // The texts the fields start with (announced only when the form fills them, not on typing).
    Q_PROPERTY(QString title READ title NOTIFY textsFilled)
    Q_PROPERTY(QString description READ description NOTIFY textsFilled)
    Q_PROPERTY(QString location READ location NOTIFY textsFilled)

    Q_PROPERTY(QVariantList typeOptions READ typeOptions NOTIFY changed)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY changed)
    Q_PROPERTY(QString typeIcon READ typeIcon NOTIFY changed)
    Q_PROPERTY(bool typeLocked READ typeLocked NOTIFY inputsChanged)
    Q_PROPERTY(bool typeListOpen READ typeListOpen NOTIFY changed)
    Q_PROPERTY(bool isDuty READ isDuty NOTIFY changed)

    Q_PROPERTY(bool allDay READ allDay WRITE setAllDay NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    Q_PROPERTY(bool startMuted READ startMuted NOTIFY changed)
    Q_PROPERTY(bool endMuted READ endMuted NOTIFY changed)
    Q_PROPERTY(bool timeInvalid READ timeInvalid NOTIFY changed)
    Q_PROPERTY(QString recurrenceText READ recurrenceText NOTIFY changed)
    Q_PROPERTY(bool recurrenceMuted READ recurrenceMuted NOTIFY changed)
    Q_PROPERTY(QString membersText READ membersText NOTIFY changed)
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    Q_PROPERTY(QString dutyText READ dutyText NOTIFY changed)
    Q_PROPERTY(QVariantList dutyChips READ dutyChips NOTIFY changed)
    Q_PROPERTY(QString cadenceText READ cadenceText NOTIFY changed)

    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY inputsChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)

public:
    enum Status { Loading, Failed, Missing, Ready };
    Q_ENUM(Status)

    explicit EventFormState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    // Starts the form in `container`: a new event at once, an edited record once it has loaded.
    void attach(ProviderContainer *container);

    QString eventId() const { return m_eventId; }
    void setEventId(const QString &id);
    QString rosterId() const { return m_rosterId; }
    void setRosterId(const QString &id);
    QVariant draft() const { return m_draft; }
    void setDraft(const QVariant &draft);

    int status() const { return m_status; }
    QString pageTitle() const;
    // "Không tải được sự kiện.", "Không tìm thấy lịch trực.", …; "" otherwise.
    QString statusText() const;
    bool isEdit() const { return !m_eventId.isEmpty() || !m_rosterId.isEmpty(); }
    QString title() const { return m_fields.title; }
    QString description() const { return m_fields.description; }
    QString location() const { return m_fields.location; }

    // [{key, label, icon, selected, enabled}] in the selector's order.
    QVariantList typeOptions() const;
    QString typeLabel() const { return m_fields.selectedOption().label; }
    QString typeIcon() const { return m_fields.selectedOption().icon; }
    bool typeLocked() const { return !m_rosterId.isEmpty(); }
    bool typeListOpen() const { return m_typeListOpen; }
    bool isDuty() const { return m_fields.type == EventFormFields::Type::DutyRoster; }

    bool allDay() const { return m_fields.allDay; }
    void setAllDay(bool on);
    QString startText() const;
    QString endText() const;
    bool startMuted() const { return !m_fields.start; }
    bool endMuted() const { return !m_fields.end; }
    bool timeInvalid() const { return m_fields.timeInvalid(); }
    QString recurrenceText() const;
    bool recurrenceMuted() const { return !m_fields.recurrence.isRepeating(); }
    // "Chỉ mình tôi" or "3 người được mời".
    QString membersText() const;
    // [{id, name, avatarUrl}] in order.
    QVariantList members() const;
    // "Chưa gán thứ nào" or "Đã gán 4/6 thứ".
    QString dutyText() const;
    // [{weekday, label ("Thứ 2: Bình" or "Thứ 2: Chưa chọn"), assigned, name, avatarUrl}] for 1–6.
    QVariantList dutyChips() const;
    QString cadenceText() const;

    bool submitting() const { return m_submitting; }
    bool canSubmit() const { return m_status == Ready && !m_submitting && m_fields.canSubmit(); }
    QString submitLabel() const { return isEdit() ? QStringLiteral("Lưu thay đổi") : QStringLiteral("Tạo lịch"); }
    // The reason the form cannot be saved, shown under the button; "" while saving or when it can.
    QString hint() const;

    const EventFormFields &fields() const { return m_fields; }

    Q_INVOKABLE void setTitle(const QString &text);
    Q_INVOKABLE void setDescription(const QString &text);
    Q_INVOKABLE void setLocation(const QString &text);
    Q_INVOKABLE void toggleTypeList();
    // Ignored for an option that is not enabled.
    Q_INVOKABLE void selectType(const QString &key);

    // Open the day and time picker over the window of `context` and apply the answer.
    Q_INVOKABLE void pickStart(QQuickItem *context);
    Q_INVOKABLE void pickEnd(QQuickItem *context);
    void applyStart(const QDateTime &value);
    void applyEnd(const QDateTime &value);

    // The pickers' inputs and answers (an answer that is not the expected type changes nothing).
    Q_INVOKABLE QVariant recurrenceValue() const;
    Q_INVOKABLE QDateTime recurrenceAnchor() const;
    Q_INVOKABLE void setRecurrence(const QVariant &rule);
    Q_INVOKABLE QVariantList membersValue() const;
    Q_INVOKABLE void setMembers(const QVariantList &people);
    Q_INVOKABLE void removeMember(const QString &id);
    Q_INVOKABLE QVariantList assignmentsValue() const;
    Q_INVOKABLE void setAssignments(const QVariantList &assignments);
    Q_INVOKABLE QVariant cadenceValue() const;
    Q_INVOKABLE void setCadence(const QVariant &cadence);

    // Saves through the calendar's or the duty roster's writes; a form that cannot be saved shows why.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void inputsChanged();
    void changed();
    void textsFilled();
    // A message for the person: an error (refusals, corrections, what is missing) or a success.
    void toast(const QString &message, bool failed);
    // Saved: the page leaves.
    void saved();

private:
    void start();
    void tryFill();
    int currentYear() const;
    QCoro::Task<> runSubmit();

    ProviderContainer *m_container = nullptr;
    bool m_started = false;
    QString m_eventId;
    QString m_rosterId;
    QVariant m_draft;
    std::vector<ProviderSubscription> m_subs;
    int m_status = Loading;
    EventFormFields m_fields;
    bool m_typeListOpen = false;
    bool m_submitting = false;
    // The record and the people while an edit loads.
    std::optional<CalendarEvent> m_event;
    std::optional<DutyRoster> m_roster;
    bool m_profilesSettled = false;
    QHash<QString, Profile> m_profiles;
};

} // namespace kv

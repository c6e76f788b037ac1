#pragma once

// The event detail page's state for its view: the event as the page shows it (rows, participants,
// skipped days), what its creator may do, and the confirmed actions (cancel, skip and reopen).

#include "features/calendar/models/calendar_event.h"
#include "features/calendar/pickers/occurrence_choice.h"
#include "models/profile.h"
#include "state/provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kv {

class EventDetailState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY eventIdChanged)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(bool cancelled READ cancelled NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString participantsHeading READ participantsHeading NOTIFY changed)
    Q_PROPERTY(QVariantList participants READ participants NOTIFY changed)
    Q_PROPERTY(QStringList skippedDays READ skippedDays NOTIFY changed)
    Q_PROPERTY(bool showActions READ showActions NOTIFY changed)
    Q_PROPERTY(bool repeating READ repeating NOTIFY changed)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    enum Status { Loading, Failed, Missing, Loaded };
    Q_ENUM(Status)

    explicit EventDetailState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container);

    QString eventId() const { return m_eventId; }
    void setEventId(const QString &id);
    int status() const { return m_status; }
    QString title() const { return m_event ? m_event->title() : QString(); }
    QColor color() const;
    bool cancelled() const { return m_event && !m_event->isActive(); }
    // [{icon, label, value}]: "Thời gian", "Lặp lại", "Loại việc", then "Địa điểm", "Người tạo", "Mô tả".
    QVariantList rows() const;
    QString participantsHeading() const;
    // [{name, avatarUrl}] in stored order; "Thành viên" for an id without a profile.
    QVariantList participants() const;
    // "05/03/2026", ascending.
    QStringList skippedDays() const;
    // The creator of an active event.
    bool showActions() const;
    bool repeating() const { return m_event && m_event->isRepeating(); }
    QString cancelLabel() const { return repeating() ? QStringLiteral("Huỷ cả chuỗi") : QStringLiteral("Huỷ sự kiện"); }
    bool busy() const { return m_busy; }

    // The confirmation of a cancel: {title, message}.
    Q_INVOKABLE QVariant cancelConfirm() const;
    // The confirmation of occurrence changes ({restore, skip} from the sheet): the message.
    Q_INVOKABLE QString changesMessage(const QVariantMap &changes) const;
    // The sheet's input (it reads the skips itself, knowing whether they loaded).
    Q_INVOKABLE QVariant eventValue() const;
    // The starts held as skipped now, as far as they have loaded.
    QVariantList skippedStarts() const;
    // Asks with the confirm dialog, then cancels; a page left while the dialog is open does nothing.
    Q_INVOKABLE void askCancel();
    // Asks to confirm the sheet's changes ({restore, skip}), then sends them; nothing for no change, and
    // nothing once the page is gone.
    Q_INVOKABLE void askChanges(const QVariantMap &changes);
    // Cancels at once; answers with `finished`.
    Q_INVOKABLE void cancelEvent();
    // Sends the confirmed changes: the skips first, then, if they went through, the reopenings.
    Q_INVOKABLE void applyChanges(const QVariantMap &changes);

    static QString changesMessage(const OccurrenceChanges &changes);
    static QString changesDoneText(int skipped, int restored);

Q_SIGNALS:
    void eventIdChanged();
    void changed();
    // An action's outcome: the toast text, whether it failed, whether the page leaves.
    void finished(const QString &message, bool failed, bool leave);

private:
    void subscribe();
    QCoro::Task<> runCancel(QString id);
    QCoro::Task<> runChanges(QString id, OccurrenceChanges changes);

    ProviderContainer *m_container = nullptr;
    QString m_eventId;
    std::vector<ProviderSubscription> m_subs;
    int m_status = Loading;
    std::optional<CalendarEvent> m_event;
    QList<qint64> m_skipped;
    QHash<QString, Profile> m_profiles;
    QString m_me;
    bool m_busy = false;
};

} // namespace kv

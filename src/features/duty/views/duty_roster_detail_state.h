#pragma once

// The roster detail page's state: one roster as the page shows it (info rows, the weekday chips, the
// days waiting for review, the cancelled days ahead), what the signed-in user may do with it, and the
// page's writes (review, restore a day, cancel the roster, start cancelling days).

#include "features/duty/providers/duty_providers.h"
#include "models/profile.h"
#include "state/provider.h"
#include "widgets/app_calendar/date_pickers.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kv {

// What the page reads, at one moment.
struct DutyDetailFacts
{
    DutyRoster roster;
    QString me;
    QHash<QString, Profile> profiles;
    DutyOverrides overrides;
    QList<DutyRosterLog> recentLogs; // the logs of today − 13 days … today
    bool reportAccess = false;
    QDateTime now;
};

struct DutyWeekdayChip
{
    int weekday = 0;
    QString label;        // "Thứ 2: Bình", "Thứ 3: Chưa gán", "Thứ 4: An · hôm nay"
    bool today = false;
    bool assigned = false;
    QString name;
    QString avatarUrl;
};

// Everything the page draws of the facts.
struct DutyDetailView
{
    bool manager = false;
    bool member = false;
    bool active = false;
    QString cadence;
    QList<QPair<QString, QString>> info; // (label, value) in page order
    QList<DutyWeekdayChip> chips;
    QList<DutyRosterLog> reviews;    // managers only; newest first
    QList<QDate> cancelledAhead;     // managers of an active roster only; ascending
    bool showSwap = false;
    bool showEdit = false;
    bool showCancelDays = false;
    bool showReport = false;
    bool showCancelRoster = false;
};

DutyDetailView buildDutyDetailView(const DutyDetailFacts &facts);
// "05/03/2026 · đã tự báo hoàn thành" or "05/03/2026 · chưa xác nhận".
QString dutyReviewSubtitle(const DutyRosterLog &log);

class DutyRosterDetailState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString rosterId READ rosterId WRITE setRosterId NOTIFY rosterIdChanged)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool manager READ manager NOTIFY changed)
    Q_PROPERTY(QVariantList infoRows READ infoRows NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QVariantList reviews READ reviews NOTIFY changed)
    Q_PROPERTY(QVariantList cancelledDays READ cancelledDays NOTIFY changed)
    Q_PROPERTY(bool showSwap READ showSwap NOTIFY changed)
    Q_PROPERTY(bool showEdit READ showEdit NOTIFY changed)
    Q_PROPERTY(bool showCancelDays READ showCancelDays NOTIFY changed)
    Q_PROPERTY(bool showReport READ showReport NOTIFY changed)
    Q_PROPERTY(bool showCancelRoster READ showCancelRoster NOTIFY changed)

public:
    enum Status { Loading, Failed, Missing, Loaded };
    Q_ENUM(Status)

    explicit DutyRosterDetailState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container);

    QString rosterId() const { return m_rosterId; }
    void setRosterId(const QString &id);
    int status() const { return m_status; }
    QString title() const { return m_roster ? m_roster->title() : QString(); }
    bool active() const { return m_view.active; }
    bool manager() const { return m_view.manager; }
    // [{icon, label, value}]
    QVariantList infoRows() const;
    // [{label, today, assigned, name, avatarUrl}]
    QVariantList chips() const;
    // [{id, name, avatarUrl, subtitle}]
    QVariantList reviews() const;
    // [{date, text}]
    QVariantList cancelledDays() const;
    bool showSwap() const { return m_view.showSwap; }
    bool showEdit() const { return m_view.showEdit; }
    bool showCancelDays() const { return m_view.showCancelDays; }
    bool showReport() const { return m_view.showReport; }
    bool showCancelRoster() const { return m_view.showCancelRoster; }
    const DutyDetailView &view() const { return m_view; }

    // The swap sheet's "no day given" (it starts at its first step).
    Q_INVOKABLE QDateTime noDay() const { return {}; }
    Q_INVOKABLE void review(const QString &logId, bool done);
    Q_INVOKABLE void restoreDay(const QDateTime &day);
    // Asks with the confirm dialog, then cancels the roster; nothing once the page is gone.
    Q_INVOKABLE void askCancelRoster();
    // The range picker of the cancel flow over the window of `context`; a chosen range answers
    // `cancelRangeChosen`, a dismissed picker nothing.
    Q_INVOKABLE void pickCancelRange(QQuickItem *context);
    // The range picker's answer; none (dismissed) or no range ends the flow.
    void takeCancelRange(const std::optional<CalendarRangeResult> &result);
    // The picker's inputs: "Chọn ngày huỷ trực", from 1 January of last year, today to today, and the
    // presets "Hôm nay" and "7 ngày tới".
    static AppDateRangePickerArgs cancelRangeArgs(QDate today);

Q_SIGNALS:
    void rosterIdChanged();
    void changed();
    // An action's outcome: the toast text, whether it failed, whether the page leaves.
    void finished(const QString &message, bool failed, bool leave);
    // The days to cancel: the reason sheet opens for them.
    void cancelRangeChosen(const QDateTime &from, const QDateTime &to);

private:
    void subscribe();
    void rebuild();
    QCoro::Task<> runReview(QString logId, bool done);
    QCoro::Task<> runRestore(QString rosterId, QDateTime day);
    QCoro::Task<> runCancelRoster(QString rosterId);

    ProviderContainer *m_container = nullptr;
    QString m_rosterId;
    std::vector<ProviderSubscription> m_subs;
    int m_status = Loading;
    std::optional<DutyRoster> m_roster;
    QString m_me;
    QHash<QString, Profile> m_profiles;
    DutyOverrides m_overrides;
    QList<DutyRosterLog> m_logs;
    bool m_reportAccess = false;
    DutyDetailView m_view;
};

} // namespace kv

#pragma once

// The working copy of the shift-swap request sheet: the step, the requester's day, the chosen colleague
// and that colleague's day, what each step offers, and the request it sends.

#include "features/duty/providers/duty_providers.h"
#include "features/duty/swap/duty_swap_plan.h"
#include "state/provider.h"

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kv {

class DutySwapSheetState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(QVariantList colleagues READ colleagues NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool openedWithDay READ openedWithDay NOTIFY changed)

public:
    enum Step { MyDate, Colleague };
    Q_ENUM(Step)

    explicit DutySwapSheetState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    // For tests and for hosts without a QML engine.
    void attach(ProviderContainer *container);

    int step() const { return m_step; }
    QString subtitle() const;
    // The requester's offered days: [{date, title, selected}].
    QVariantList days() const;
    // The colleagues with their days: [{id, name, avatarUrl, subtitle, selected}].
    QVariantList colleagues() const;
    QString emptyText() const;
    QString summary() const;
    bool canContinue() const { return m_myDate.has_value(); }
    bool canSend() const { return m_colleague.has_value() && m_colleagueDay.has_value() && !m_busy; }
    bool busy() const { return m_busy; }
    bool openedWithDay() const { return m_openedWithDay; }

    // Starts the sheet for a roster; with a valid day the requester's step is skipped.
    Q_INVOKABLE void start(const QString &rosterId, const QDateTime &fromDate);
    // Picks the requester's day; another day than before drops the colleague and their day, which
    // belonged to the earlier day's week.
    Q_INVOKABLE void pickDay(const QDateTime &day);
    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE void pickColleague(const QString &id);
    Q_INVOKABLE void send();

Q_SIGNALS:
    void changed();
    // The request went out: the success toast's text; the sheet closes.
    void sent(const QString &message);
    // The request was refused or failed: the error toast's text; the sheet stays.
    void refused(const QString &message);

private:
    void subscribe();
    void rebuild();
    void watchWeek();
    QCoro::Task<> runSend(QString rosterId, QDate myDate, SwapColleagueOffer colleague);

    ProviderContainer *m_container = nullptr;
    QString m_rosterId;
    bool m_started = false;
    int m_step = MyDate;
    bool m_openedWithDay = false;
    std::optional<QDate> m_myDate;
    std::optional<SwapColleagueOffer> m_colleague;
    std::optional<QDate> m_colleagueDay;
    bool m_busy = false;

    QString m_me;
    std::optional<DutyRoster> m_roster;
    DutyOverrides m_overrides;
    QList<Profile> m_profiles;
    QSet<QDate> m_loggedAhead;
    QSet<QDate> m_loggedWeek;
    QDate m_weekWatched;
    QDate m_today;
    QList<QDate> m_days;
    QList<SwapColleagueOffer> m_offers;
    std::vector<ProviderSubscription> m_subs;
    ProviderSubscription m_weekSub;
};

} // namespace kv

#pragma once

#include "features/channel_stats/stats/daily_counts.h"
#include "features/channel_stats/stats/stats_period.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// The statistics page of one notification channel: the period chosen (week, month or a custom range,
// with its offset), the messages counted per local day of that period, and the figures and chart values
// derived from them. Every change of period loads anew; when loads overlap only the latest answer is
// kept, and only it clears the loading flag. A failed load leaves no counts.
class BotStatsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(kv::StatsRangeKind::Value kind READ kind NOTIFY periodChanged)
    Q_PROPERTY(int offset READ offset NOTIFY periodChanged)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY periodChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY periodChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY periodChanged)
    Q_PROPERTY(QDate firstDay READ firstDay NOTIFY periodChanged)
    Q_PROPERTY(QDate lastDay READ lastDay NOTIFY periodChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(int total READ total NOTIFY countsChanged)
    Q_PROPERTY(int average READ average NOTIFY countsChanged)
    Q_PROPERTY(int todayCount READ todayCount NOTIFY countsChanged)
    Q_PROPERTY(QString peakText READ peakText NOTIFY countsChanged)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY countsChanged)

public:
    explicit BotStatsController(QObject *parent = nullptr);
    ~BotStatsController() override;

    const QString &groupId() const { return m_groupId; }
    // Setting the group loads its current week.
    void setGroupId(const QString &groupId);

    StatsRange kind() const { return m_period.kind; }
    int offset() const { return m_period.offset; }
    const StatsPeriod &period() const { return m_period; }
    QString periodLabel() const { return m_period.label(today()); }
    bool canGoBack() const { return m_period.canGoBack(); }
    bool canGoForward() const { return m_period.canGoForward(); }
    QDate firstDay() const { return m_period.first(today()); }
    QDate lastDay() const { return m_period.last(today()); }
    bool isLoading() const { return m_loading; }

    const DailyCounts &counts() const { return m_counts; }
    QList<QDate> days() const { return m_period.days(today()); }
    StatsSummary summary() const { return summarize(days(), m_counts, today()); }
    int total() const { return summary().total; }
    int average() const { return summary().average; }
    int todayCount() const { return summary().today; }
    QString peakText() const { return summary().peakText(); }
    int dayCount() const { return int(days().size()); }
    // Today's local date, from the program's clock.
    static QDate today();

    // The "Tuần" and "Tháng" chips: that kind at offset 0, also when already selected.
    Q_INVOKABLE void selectKind(kv::StatsRangeKind::Value kind);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    // A range chosen in the picker: the custom kind with those days.
    Q_INVOKABLE void setCustomRange(const QDate &first, const QDate &last);
    // Loads the period now selected again.
    Q_INVOKABLE void reload() { load(); }

Q_SIGNALS:
    void groupIdChanged();
    void periodChanged();
    void loadingChanged();
    void countsChanged();

private:
    void setPeriod(const StatsPeriod &period);
    QCoro::Task<> load();
    void setLoading(bool loading);

    QString m_groupId;
    StatsPeriod m_period;
    DailyCounts m_counts;
    bool m_loading = false;
    quint64 m_generation = 0;
};

} // namespace kv

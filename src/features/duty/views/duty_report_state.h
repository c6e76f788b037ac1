#pragma once

// The duty report page's state: the period (type, offset, custom days), the access gate, the period's
// logs and every figure the page shows of them, the per-person search and the excuse of a missed duty.

#include "features/duty/providers/duty_providers.h"
#include "features/duty/report/duty_report_stats.h"
#include "state/provider.h"
#include "widgets/app_calendar/date_pickers.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kv {

// How the daily chart draws a period of `days` days: bar width 14 / 8 / 4, a label under every
// `labelStep`-th bar (1 / 2 / 7), and whether the bars are painted in one item (long periods).
struct DutyChartLayout
{
    int barWidth = 4;
    int labelStep = 7;
    bool painted = false;
};
DutyChartLayout dutyChartLayout(int days);
// A net amount: "+100,000đ", "-100,000đ", "–" for 0.
QString dutyAmountText(qint64 amount);

class DutyReportState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString rosterId READ rosterId WRITE setRosterId NOTIFY rosterIdChanged)
    Q_PROPERTY(int access READ access NOTIFY changed)
    Q_PROPERTY(int logsStatus READ logsStatus NOTIFY changed)
    Q_PROPERTY(int rangeType READ rangeType NOTIFY changed)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY changed)
    Q_PROPERTY(bool previousEnabled READ previousEnabled NOTIFY changed)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(int barWidth READ barWidth NOTIFY changed)
    Q_PROPERTY(bool paintedChart READ paintedChart NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY personsChanged)
    Q_PROPERTY(QVariantList persons READ persons NOTIFY personsChanged)
    Q_PROPERTY(QVariantList bonus READ bonus NOTIFY changed)
    Q_PROPERTY(QVariantList missed READ missed NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)

public:
    enum Access { Checking, CheckFailed, Denied, Granted };
    Q_ENUM(Access)
    enum LogsStatus { Loading, Failed, Ready };
    Q_ENUM(LogsStatus)
    enum RangeType { Week, Month, Custom };
    Q_ENUM(RangeType)

    explicit DutyReportState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container);

    QString rosterId() const { return m_rosterId; }
    void setRosterId(const QString &id);
    int access() const { return m_access; }
    int logsStatus() const { return m_logsStatus; }
    int rangeType() const { return int(m_period.type); }
    QString periodLabel() const;
    bool previousEnabled() const { return m_period.type != DutyRangeType::Custom; }
    bool nextEnabled() const { return m_period.type != DutyRangeType::Custom && m_period.offset < 0; }
    // [{title, value, icon, accent}]
    QVariantList cards() const;
    // [{label, color, stub, tooltip}] one per day; label empty where none is drawn.
    QVariantList bars() const;
    int barWidth() const { return dutyChartLayout(int(m_stats.days.size())).barWidth; }
    bool paintedChart() const { return dutyChartLayout(int(m_stats.days.size())).painted; }
    QString search() const { return m_search; }
    void setSearch(const QString &text);
    // [{name, ratio, percent, tone}] with tone 0 green, 1 amber, 2 red.
    QVariantList persons() const;
    // [{name, done, missed, amount, sign}] with sign 1, -1 or 0.
    QVariantList bonus() const;
    // Managers only: [{id, name, date, prompt}].
    QVariantList missed() const;
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // A day of the chart by index: its status colour (invalid for a day without a log) and its tooltip
    // ("05/03/2026\nHoàn thành · Bình", "05/03/2026\nChưa có dữ liệu").
    QColor dayColor(int index) const;
    Q_INVOKABLE QString dayTooltip(int index) const;
    // "05/03".
    QString dayLabel(int index) const;
    Q_INVOKABLE QColor statusColor(const QString &status) const { return dutyStatusColor(status, m_dark); }
    int dayCount() const { return int(m_stats.days.size()); }

    const DutyReportPeriod &period() const { return m_period; }
    const DutyReportStats &stats() const { return m_stats; }
    DutyPeriodBounds bounds() const;
    bool isManager() const { return !m_me.isEmpty() && m_me == m_creator; }

    // "Tuần" and "Tháng": that type at the current period.
    Q_INVOKABLE void chooseType(int type);
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    // "Tự chọn" or the custom label: the range picker over the window of `context`.
    Q_INVOKABLE void pickCustomRange(QQuickItem *context);
    // The picker's answer; none or no range changes nothing.
    void takeCustomRange(const std::optional<CalendarRangeResult> &result);
    AppDateRangePickerArgs customRangeArgs() const;
    // The period's logs as they arrived.
    void takeLogs(const QList<DutyRosterLog> &logs);
    // Excuses a missed duty with the trimmed reason; a blank reason does nothing.
    Q_INVOKABLE void excuse(const QString &logId, const QString &reason);

Q_SIGNALS:
    void rosterIdChanged();
    void changed();
    // The search text and the people it leaves (a keystroke redraws neither the chart nor the cards).
    void personsChanged();
    void finished(const QString &message, bool failed);

private:
    void subscribe();
    void watchLogs();
    void recompute();
    QCoro::Task<> runExcuse(QString logId, QString reason, QDateTime dutyDate, DutyLogRange key);

    ProviderContainer *m_container = nullptr;
    QString m_rosterId;
    std::vector<ProviderSubscription> m_subs;
    ProviderSubscription m_logsSub;
    std::optional<DutyLogRange> m_logsKey;
    int m_access = Checking;
    int m_logsStatus = Loading;
    DutyReportPeriod m_period;
    QString m_search;
    QString m_me;
    QString m_creator;
    QList<DutyRosterLog> m_logs;
    DutyReportStats m_stats;
    QList<DutyPersonStat> m_filtered;
    bool m_dark = false;
};

} // namespace kv

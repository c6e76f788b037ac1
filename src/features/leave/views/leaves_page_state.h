#pragma once

// The leaves page's state: the request list (with each request's search text made once per load), the
// query, the date filter, the four tabs with their sections and each tab's collapsed sections.

#include "features/leave/list/leave_list_filter.h"
#include "state/provider.h"
#include "widgets/app_calendar/date_pickers.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <array>
#include <optional>
#include <vector>

namespace kv {

class LeavesPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY changed)
    Q_PROPERTY(QString filterLabel READ filterLabel NOTIFY changed)
    Q_PROPERTY(bool filtering READ filtering NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

public:
    enum Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit LeavesPageState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer *container);

    int status() const { return m_status; }
    bool filterActive() const { return m_filter != LeaveDateFilter::All; }
    QString filterLabel() const { return leaveDateFilterLabel(m_filter, m_custom); }
    bool filtering() const { return !m_query.isEmpty() || filterActive(); }
    // Per tab: {count, items}: each section's header {isHeader: true, label, header, collapsed} followed,
    // unless collapsed, by its rows {isHeader: false, id, typeLabel, typeIcon, range, person,
    // statusLabel, tone}; tone 0 approved, 1 rejected, 2 cancelled, 3 pending.
    QVariantList tabs() const;
    QVariantList tabItems(int tab) const;
    // The tab on screen, its items (as in `tabs`) and its number of requests.
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    QVariantList items() const;
    int count() const { return int(m_tabs[m_currentTab].size()); }
    // Whether the tab on screen shows no row at all: no request, or only requests that stand in no
    // section (someone else's request the user may read as its handover person).
    bool empty() const;
    // A reload asked by the user (pull, F5, the refresh button) or by the window becoming active again is
    // running: the list stays on screen meanwhile.
    bool refreshing() const { return m_refreshing; }

    // The field's text; the query is its trimmed, normalised form.
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void toggleSection(int tab, const QString &label);
    Q_INVOKABLE void clearFilter();
    Q_INVOKABLE void retry();
    // Reads the list again, keeping the one on screen until the new one arrives; one reload at a time.
    Q_INVOKABLE void refresh();
    // The filter's range picker over the window of `context`.
    Q_INVOKABLE void pickDateFilter(QQuickItem *context);
    // The picker's answer: a preset id sets its filter, a picked range `Custom`, none changes nothing.
    void takeFilterResult(const std::optional<CalendarRangeResult> &result);
    AppDateRangePickerArgs filterPickerArgs() const;

    // A loaded list: each request's search text is made here, once.
    void takeRequests(const QList<LeaveRequest> &requests);
    // For tests: the ids of one tab's sections, by label.
    QList<QPair<QString, QStringList>> sectionIds(int tab) const;
    LeaveDateFilter filter() const { return m_filter; }

Q_SIGNALS:
    void changed();

private:
    void subscribe();
    void refilter();

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    int m_status = Loading;
    QList<LeaveRequest> m_all;
    QStringList m_searchTexts; // normalised, one per request of m_all
    QString m_me;
    bool m_board = false;
    QString m_query;
    LeaveDateFilter m_filter = LeaveDateFilter::All;
    std::optional<LeaveDayRange> m_custom;
    std::array<QList<LeaveRequest>, 4> m_tabs;
    std::array<QSet<QString>, 4> m_collapsed;
    int m_currentTab = 0;
    bool m_refreshing = false;
};

} // namespace kv

#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>

#include "features/channel_stats/stats/bot_stats_controller.h"
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace kv {


// The Ads ID card of the statistics page: reads the texts of the channel's messages in the period, in
// pages, extracts their Ads IDs off the UI thread and hands the list to the dialog. One fetch at a time.
class AdsIdCard : public QObject
{
    Q_OBJECT
    // The statistics whose channel and period the card follows.
    Q_PROPERTY(kv::BotStatsController *stats READ stats WRITE setStats NOTIFY statsChanged)
    Q_PROPERTY(QString periodText READ periodText NOTIFY periodChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)

public:
    explicit AdsIdCard(QObject *parent = nullptr);
    ~AdsIdCard() override;

    BotStatsController *stats() const { return m_stats; }
    void setStats(BotStatsController *stats);
    // The channel and the period, when no statistics are followed.
    void setPeriod(const QString &groupId, QDate first, QDate last);
    bool isLoading() const { return m_loading; }
    // "dd/MM/yyyy – dd/MM/yyyy".
    QString periodText() const;

    // Starts a fetch; nothing while one runs. The end comes as entriesReady() or failed().
    Q_INVOKABLE void fetch();
    // The dialog showing the entries closed: the card takes new fetches again.
    Q_INVOKABLE void dialogClosed();

    // Reads and extracts; the error's text on failure.
    static QCoro::Task<std::variant<QStringList, QString>> collect(QString groupId, QDate first, QDate last);

Q_SIGNALS:
    void statsChanged();
    void periodChanged();
    void loadingChanged();
    void entriesReady(const QStringList &ids);
    // "Lỗi tải dữ liệu: " and the error's text.
    void failed(const QString &message);

private:
    QCoro::Task<> run();
    void setLoading(bool loading);

    QPointer<BotStatsController> m_stats;
    QString m_groupId;
    QDate m_first;
    QDate m_last;
    bool m_loading = false;
};

} // namespace kv

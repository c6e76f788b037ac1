#pragma once

#include "features/updates/manifest/app_update_info.h"
#include "features/updates/manifest/update_info_service.h"
#include "state/provider.h"

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>

namespace kv {

// Whether a release is the installed one: its trimmed name equals the installed version, or the
// installed version begins with it and "." (1.4.2.17 is release 1.4.2). A blank name never matches.
bool matchesInstalled(const AppUpdateInfo &entry, const QString &installedVersion);

// One card of the update history.
struct ReleaseCard
{
    QString versionName;
    QString date;
    QString title;
    QStringList bullets;
    bool installed = false; // "Đang dùng"
    bool latest = false;    // "Mới nhất" (only on a card that is not the installed one)

    bool operator==(const ReleaseCard &) const = default;
};

// The cards in list order: the first matching entry is the installed one, the first entry the latest.
QList<ReleaseCard> releaseCards(const QList<AppUpdateInfo> &entries, const QString &installedVersion);

// The cards for the page's list.
class ReleaseListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        VersionNameRole = Qt::UserRole + 1,
        DateRole,
        TitleRole,
        BulletsRole,
        InstalledRole,
        LatestRole,
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCards(QList<ReleaseCard> cards);

private:
    QList<ReleaseCard> m_cards;
};

// The what's-new page: the history with its marks, the installed version, and whether it loads or failed.
class WhatsNewState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString installedVersion READ installedVersion NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QAbstractListModel *releases READ releases CONSTANT)

public:
    enum class Status { Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit WhatsNewState(Ref &ref, QObject *parent = nullptr);

    Status status() const { return m_status; }
    QString installedVersion() const { return m_installed; }
    bool empty() const { return m_model.rowCount() == 0; }
    QAbstractListModel *releases() { return &m_model; }

    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();

private:
    void follow(const std::shared_ptr<UpdateHistory> &history);

    std::shared_ptr<UpdateHistory> m_history;
    ReleaseListModel m_model;
    Status m_status = Status::Loading;
    QString m_installed;
};

extern const Provider<WhatsNewState> whatsNewProvider;

} // namespace kv

/*
 * Turns the release history into the list behind the what's-new page. WhatsNewState follows the
 * UpdateHistory from its provider; once that reports Ready, releaseCards builds the cards, using
 * matchesInstalled for the mark, and ReleaseListModel serves them to the view by role. Loading and
 * Failed change only the status, so cards from an earlier Ready stay in the model.
 */
#include "features/updates/whats_new/release_cards.h"

namespace kv {

bool matchesInstalled(const AppUpdateInfo &entry, const QString &installedVersion)
{
    const QString v = entry.versionName.trimmed();
    if (v.isEmpty())
        return false;
    const QString installed = installedVersion.trimmed();
    return installed == v || (installed.startsWith(v) && installed.size() > v.size() && installed.at(v.size()) == u'.');
}

QList<ReleaseCard> releaseCards(const QList<AppUpdateInfo> &entries, const QString &installedVersion)
{
    QList<ReleaseCard> cards;
    bool installedFound = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const AppUpdateInfo &e = entries.at(i);
        ReleaseCard card;
        card.versionName = e.versionName;
        card.date = e.date.value_or(QString());
        card.title = e.title.value_or(QString());
        card.bullets = e.bullets();
        if (!installedFound && matchesInstalled(e, installedVersion)) {
            card.installed = true;
            installedFound = true;
        }
        // Position alone decides, versions are not compared, so the entries must arrive newest
        // first. When the first entry is the installed one, no card is marked as latest.
        card.latest = i == 0 && !card.installed;
        cards.append(card);
    }
    return cards;
}

int ReleaseListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant ReleaseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_cards.size())
        return {};
    const ReleaseCard &c = m_cards.at(index.row());
    switch (role) {
    case VersionNameRole:
        return c.versionName;
    case DateRole:
        return c.date;
    case TitleRole:
        return c.title;
    case BulletsRole:
        return c.bullets;
    case InstalledRole:
        return c.installed;
    case LatestRole:
        return c.latest;
    default:
        return {};
    }
}

QHash<int, QByteArray> ReleaseListModel::roleNames() const
{
    return {
        {VersionNameRole, "versionName"}, {DateRole, "date"},           {TitleRole, "title"},
        {BulletsRole, "bullets"},         {InstalledRole, "installed"}, {LatestRole, "latest"},
    };
}

void ReleaseListModel::setCards(QList<ReleaseCard> cards)
{
    // An unchanged history leaves the rows alone, so the view does not rebuild its delegates.
    if (cards == m_cards)
        return;
    // Removal and insertion are announced separately, each with the exact row range. Empty lists
    // are skipped because their last row would be -1, which is no valid range.
    if (!m_cards.isEmpty()) {
        beginRemoveRows({}, 0, int(m_cards.size()) - 1);
        m_cards.clear();
        endRemoveRows();
    }
    if (!cards.isEmpty()) {
        beginInsertRows({}, 0, int(cards.size()) - 1);
        m_cards = std::move(cards);
        endInsertRows();
    }
}

WhatsNewState::WhatsNewState(Ref &ref, QObject *parent) : QObject(parent)
{
    follow(ref.watch(updateHistoryProvider));
}

void WhatsNewState::follow(const std::shared_ptr<UpdateHistory> &history)
{
    m_history = history;
    if (!m_history)
        return;
    const auto update = [this] {
        switch (m_history->status()) {
        case UpdateHistory::Status::Loading:
            m_status = Status::Loading;
            break;
        case UpdateHistory::Status::Failed:
            m_status = Status::Failed;
            break;
        case UpdateHistory::Status::Ready:
            m_installed = m_history->installedVersion();
            m_model.setCards(releaseCards(m_history->entries(), m_installed));
            m_status = Status::Ready;
            break;
        }
        Q_EMIT changed();
    };
    connect(m_history.get(), &UpdateHistory::changed, this, update);
    // The history may already be past Loading when it is followed, so the state is read once
    // without waiting for a signal.
    update();
}

void WhatsNewState::retry()
{
    if (m_history)
        m_history->retry();
}

const Provider<WhatsNewState> whatsNewProvider{QStringLiteral("whatsNewProvider"),
                                               [](Ref &ref) { return std::make_shared<WhatsNewState>(ref); }};

} // namespace kv

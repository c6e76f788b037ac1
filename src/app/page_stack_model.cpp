#include "app/page_stack_model.h"

#include "app/page_release.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>

namespace kv {

PageStackModel::PageStackModel(QObject *parent) : QAbstractListModel(parent) {}

void PageStackModel::setRouter(AppRouter *router)
{
    if (m_router == router)
        return;
    QObject::disconnect(m_connection);
    m_router = router;
    if (router)
        m_connection = connect(router, &AppRouter::pagesChanged, this, &PageStackModel::sync);
    Q_EMIT routerChanged();
    sync();
}

QString PageStackModel::topLayer() const
{
    return m_pages.isEmpty() ? QString() : m_pages.constLast().value(QStringLiteral("layer")).toString();
}

void PageStackModel::sync()
{
    const QVariantList next = m_router ? m_router->pages() : QVariantList();
    const QString topBefore = topLayer();
    const qsizetype countBefore = m_pages.size();

    // Rows whose key is gone go where they are (a page closed under another keeps the one over it);
    // then rows whose key stays at the same position are kept and updated, and the rest is replaced.
    QSet<quint64> nextKeys;
    for (const QVariant &page : next)
        nextKeys.insert(page.toMap().value(QStringLiteral("key")).toULongLong());
    bool removed = false;
    for (qsizetype i = m_pages.size() - 1; i >= 0; --i) {
        if (nextKeys.contains(m_pages.at(i).value(QStringLiteral("key")).toULongLong()))
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_pages.removeAt(i);
        endRemoveRows();
        removed = true;
    }
    qsizetype kept = 0;
    while (kept < m_pages.size() && kept < next.size()
           && m_pages.at(kept).value(QStringLiteral("key")) == next.at(kept).toMap().value(QStringLiteral("key")))
        ++kept;

    if (kept < m_pages.size()) {
        beginRemoveRows({}, int(kept), int(m_pages.size() - 1));
        m_pages.resize(kept);
        endRemoveRows();
        removed = true;
    }
    // The views of the rows removed are gone: what they held goes back once the next page shows.
    if (removed) {
        if (const auto *item = qobject_cast<QQuickItem *>(parent()))
            releaseLeftPages(item->window(), qmlEngine(this));
    }
    for (qsizetype i = 0; i < kept; ++i)
        m_pages[i] = next.at(i).toMap();
    // A page that replaces others is made once their views are gone (they are deleted from the event
    // loop): made while they still lived, the new page's objects went to fresh memory around theirs, and
    // the holes the old ones left kept the heap from shrinking.
    // (Pages that come while one waits wait with it.)
    const bool wait = kept < next.size() && (removed || m_insertQueued);
    if (wait && !m_insertQueued) {
        m_insertQueued = true;
        QMetaObject::invokeMethod(this, &PageStackModel::insertAfterRemoval, Qt::QueuedConnection);
    }
    if (!wait && kept < next.size()) {
        beginInsertRows({}, int(kept), int(next.size() - 1));
        for (qsizetype i = kept; i < next.size(); ++i)
            m_pages.append(next.at(i).toMap());
        endInsertRows();
    }
    // The kept rows change once the rows over them are in: the page that was on top learns that it no
    // longer is.
    if (kept > 0)
        Q_EMIT dataChanged(index(0), index(int(kept - 1)));
    if (m_pages.size() != countBefore)
        Q_EMIT countChanged();
    if (topLayer() != topBefore)
        Q_EMIT topChanged();
}

void PageStackModel::insertAfterRemoval()
{
    m_insertQueued = false;
    // Run from the event loop, with nothing of the removed views on the stack: they can go now, before
    // the page that takes their place is made. Nothing is drawn between the two.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sync();
}

int PageStackModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant PageStackModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_pages.size())
        return {};
    const QVariantMap &p = m_pages.at(index.row());
    switch (role) {
    case KeyRole:
        return p.value(QStringLiteral("key"));
    case NameRole:
        return p.value(QStringLiteral("name"));
    case LayerRole:
        return p.value(QStringLiteral("layer"));
    case LocationRole:
        return p.value(QStringLiteral("location"));
    case PathRole:
        return p.value(QStringLiteral("path"));
    case ArgsRole:
        return p.value(QStringLiteral("args"));
    case PathParamsRole:
        return p.value(QStringLiteral("pathParams"));
    case QueryParamsRole:
        return p.value(QStringLiteral("queryParams"));
    case ExtraRole:
        return p.value(QStringLiteral("extra"));
    case IsTopRole:
        // While a page that replaces others waits to be made, none of those below it is on top.
        return index.row() == m_pages.size() - 1 && !m_insertQueued;
    default:
        return {};
    }
}

QHash<int, QByteArray> PageStackModel::roleNames() const
{
    return {
        {KeyRole, "pageKey"},           {NameRole, "pageName"},   {LayerRole, "pageLayer"},
        {LocationRole, "location"},     {PathRole, "path"},       {ArgsRole, "args"},
        {PathParamsRole, "pathParams"}, {QueryParamsRole, "queryParams"}, {ExtraRole, "extra"},
        {IsTopRole, "isTop"},
    };
}

} // namespace kv

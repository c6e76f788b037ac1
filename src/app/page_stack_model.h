#pragma once

#include "router/app_router.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kv {

// The router's page stack as a list model for the root view. Pages are told apart by their key: a
// push inserts a row, a pop removes one, and a page that stays (the branch shell while branches
// switch) keeps its row and is only updated, so its view and state survive.
class PageStackModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *router READ routerObject WRITE setRouterObject NOTIFY routerChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString topLayer READ topLayer NOTIFY topChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        LayerRole,
        LocationRole,
        PathRole,
        ArgsRole,
        PathParamsRole,
        QueryParamsRole,
        ExtraRole,
        IsTopRole,
    };
    Q_ENUM(Role)

    explicit PageStackModel(QObject *parent = nullptr);

    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);
    QObject *routerObject() const { return m_router; }
    void setRouterObject(QObject *router) { setRouter(qobject_cast<AppRouter *>(router)); }
    int count() const { return int(m_pages.size()); }
    // "branch", "chrome" or "window" for the page on top; "" without pages.
    QString topLayer() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void routerChanged();
    void countChanged();
    void topChanged();

private:
    void sync();
    void insertAfterRemoval();

    QPointer<AppRouter> m_router;
    QMetaObject::Connection m_connection;
    QList<QVariantMap> m_pages;
    bool m_insertQueued = false;
};

} // namespace kv

#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace kv {

// The item a list/detail split shows beside its list, kept open when the window crosses the wide/narrow
// threshold while the split's branch is on screen: narrowing pushes the selected item's page over the
// list, widening takes an item's page on top of the list back into the split (the item becomes the
// selected one and the page goes). The item's page is the route given at construction, one path
// parameter after a fixed prefix ("/chat/:groupId").
class SplitSelection : public QObject
{
    Q_OBJECT

public:
    explicit SplitSelection(QString itemRoute, QObject *parent = nullptr);

    // The window is now `wide` (or not); `router` is the window's AppRouter. Does nothing while another
    // page than the list (narrow) or the item's page (wide) is on top.
    Q_INVOKABLE void followWidth(QObject *router, bool wide);

    // The route of the selected item's page, "" when none is selected.
    QString routeForNarrowWindow() const;

protected:
    virtual std::optional<QString> selectedItem() const = 0;
    virtual void selectItem(const QString &id) = 0;

private:
    QString m_route;  // "/chat/:groupId"
    QString m_prefix; // "/chat/"
    QString m_param;  // "groupId"
};

} // namespace kv

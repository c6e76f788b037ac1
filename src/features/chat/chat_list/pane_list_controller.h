#pragma once

#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace kv {

class SelectedChatController;

// What the two list pages of the chat split share: whether the user is an administrator (who may create
// channels), the layout, the chat selected in the wide pane, and opening a chat (selected on wide
// windows, its route pushed on narrow ones).
class PaneListController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    // The selected chat on wide windows; "" on narrow ones.
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedIdChanged)

public:
    explicit PaneListController(QObject *parent = nullptr);
    ~PaneListController() override;

    bool isAdmin() const { return m_isAdmin; }
    bool wide() const { return m_wide; }
    void setWide(bool wide);
    QString selectedId() const { return m_wide ? m_selectedId : QString(); }

    // Selected in the wide split view, else navigateRequested("/chat/<id>").
    Q_INVOKABLE void openChat(const QString &groupId);
    // Reloads the group list from scratch (an error view's retry).
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void isAdminChanged();
    void wideChanged();
    void selectedIdChanged();
    // The page pushes this route (narrow windows).
    void navigateRequested(const QString &path);

protected:
    // Follows the signed-in profile and the selection through `container`; false when already attached.
    bool attachPane(ProviderContainer *container);
    ProviderContainer *container() const { return m_container; }
    void keep(ProviderSubscription sub) { m_subs.push_back(std::move(sub)); }
    // The layout or the shown selection changed.
    virtual void paneChanged() {}

private:
    void watchSelection(const std::shared_ptr<SelectedChatController> &selection);

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    QPointer<SelectedChatController> m_selection;
    bool m_isAdmin = false;
    bool m_wide = false;
    QString m_selectedId;
};

} // namespace kv

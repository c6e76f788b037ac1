#pragma once

#include "features/viewers/gallery/gallery_items.h"
#include "features/viewers/gallery/image_viewer_ops.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QTransform>
#include <QVariantList>

namespace kv {

// The in-app gallery over one chat's pictures: which picture shows, zoom and pan, the drag-down that
// closes it, and the actions on the picture (save to the album, copy, forward, edit and send or save).
// Every outcome is reported as one text (`reported`), which the view shows as a toast.
class ImageViewerState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(bool allowChatActions READ allowChatActions WRITE setAllowChatActions NOTIFY allowChatActionsChanged)
    Q_PROPERTY(QVariantList items READ itemsList NOTIFY itemsChanged)
    // The bar's menu and the right-click menu ([{label, value, icon}]).
    Q_PROPERTY(QVariantList barMenu READ barMenu NOTIFY allowChatActionsChanged)
    Q_PROPERTY(QVariantList contextMenu READ contextMenu NOTIFY allowChatActionsChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY zoomChanged)
    Q_PROPERTY(double zoomScale READ zoomScale NOTIFY zoomChanged)
    Q_PROPERTY(double zoomX READ zoomX NOTIFY zoomChanged)
    Q_PROPERTY(double zoomY READ zoomY NOTIFY zoomChanged)
    Q_PROPERTY(double dragOffset READ dragOffset NOTIFY dragChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragChanged)
    Q_PROPERTY(double backdropOpacity READ backdropOpacity NOTIFY dragChanged)
    Q_PROPERTY(double imageScale READ imageScale NOTIFY dragChanged)

public:
    explicit ImageViewerState(QObject *parent = nullptr);
    ImageViewerState(ImageViewerOps ops, QObject *parent = nullptr);
    ~ImageViewerState() override;

    // The window's providers: forward targets, the signed-in user, the chat's messages.
    void attach(ProviderContainer *container);

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    bool allowChatActions() const { return m_allowChatActions; }
    void setAllowChatActions(bool allow);

    // The pictures to page through and the one to open on (the first when it is not among them).
    void open(QList<GalleryItem> items, const QString &initialId);
    // The pictures change under the gallery (the chat's list): the index stays, or moves to the last.
    void setItems(QList<GalleryItem> items);
    // Follows the pictures of the chat's loaded messages, opening on `initialId`.
    Q_INVOKABLE void followChat(const QString &initialId);
    const QList<GalleryItem> &items() const { return m_items; }
    QVariantList itemsList() const;
    int count() const { return int(m_items.size()); }
    int index() const { return m_index; }
    void setIndex(int index);
    bool busy() const { return m_busy; }

    bool zoomed() const { return m_zoomed; }
    double zoomScale() const;
    double zoomX() const { return m_transform.dx(); }
    double zoomY() const { return m_transform.dy(); }
    QTransform transform() const { return m_transform; }
    double dragOffset() const { return m_dragOffset; }
    bool dragging() const { return m_dragging; }
    double backdropOpacity() const;
    double imageScale() const;

    // Keys: Left/Right (`step` -1/+1) page when not zoomed; always consumed.
    Q_INVOKABLE bool arrow(int step);
    Q_INVOKABLE void wheel(double angleDeltaY, double x, double y);
    Q_INVOKABLE void doubleClick(double x, double y);
    // In zoom mode: moves the picture; the end of a zoomed interaction at 1.05 or less leaves zoom mode.
    Q_INVOKABLE void panBy(double dx, double dy);
    Q_INVOKABLE void zoomInteractionEnded();
    // Drag-down outside zoom mode. A release answers true when the gallery closes (then `closeRequested`).
    Q_INVOKABLE void dragBy(double dy);
    Q_INVOKABLE bool dragRelease(double velocityY);

    // [{label, value, icon}] of the bar's menu, or of the right-click menu when `context`.
    Q_INVOKABLE QVariantList menuEntries(bool context) const;
    QVariantList barMenu() const { return menuEntries(false); }
    QVariantList contextMenu() const { return menuEntries(true); }
    // Runs a menu value: "save", "forward", "copy", "edit"; any other does nothing.
    Q_INVOKABLE void run(const QString &value);
    // The chats a picture may go to ([{id, name, avatar}]): every chat but this one.
    Q_INVOKABLE QVariantList forwardTargets() const;
    Q_INVOKABLE void forwardTo(const QString &groupId, const QString &name);
    Q_INVOKABLE void sendEdited(const QByteArray &png);
    Q_INVOKABLE void saveEdited(const QByteArray &png);

    QCoro::Task<> save();
    QCoro::Task<> copy();
    QCoro::Task<> forward(QString targetId, QString targetName);
    QCoro::Task<> edit();
    QCoro::Task<> saveBytes(QByteArray bytes);
    QCoro::Task<> sendEditedBytes(QByteArray bytes);

Q_SIGNALS:
    void groupIdChanged();
    void allowChatActionsChanged();
    void itemsChanged();
    void indexChanged();
    void busyChanged();
    void zoomChanged();
    void dragChanged();
    void reported(const QString &message);
    void closeRequested();
    // The view asks where to forward (then forwardTo), or opens the editor on these bytes.
    void forwardPickRequested();
    void editRequested(const QByteArray &bytes);

private:
    std::optional<GalleryItem> current() const;
    bool startAction();
    void setBusy(bool busy);
    void setTransform(const QTransform &t, bool zoomed);
    void refreshFromChat();

    ImageViewerOps m_ops;
    ProviderContainer *m_container = nullptr;
    QString m_groupId;
    bool m_allowChatActions = false;
    QList<GalleryItem> m_items;
    int m_index = 0;
    bool m_busy = false;
    bool m_zoomed = false;
    QTransform m_transform;
    double m_dragOffset = 0;
    bool m_dragging = false;
    quint64 m_zoomOutTimer = 0;
    ProviderSubscription m_chatSub;
    QString m_followInitial;
    bool m_followOpened = false;
};

} // namespace kv

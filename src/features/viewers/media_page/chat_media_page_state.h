#pragma once

#include "features/chat/providers/chat_media.h"
#include "state/provider.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <functional>

namespace kv {

class ImageViewerState;

// The chat media page's content: the chat's pictures and videos, files and links as the views show them,
// its loading state, the retry, and what a tap opens.
class ChatMediaPageState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(kv::ChatMediaPageState::Status status READ status NOTIFY contentChanged)
    // [{id, type ("image"/"video"), url, fileName}]
    Q_PROPERTY(QVariantList media READ media NOTIFY contentChanged)
    // [{id, title, subtitle, icon, url}]
    Q_PROPERTY(QVariantList files READ files NOTIFY contentChanged)
    // [{title, subtitle, url}]
    Q_PROPERTY(QVariantList links READ links NOTIFY contentChanged)

public:
    enum class Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit ChatMediaPageState(QObject *parent = nullptr);
    ~ChatMediaPageState() override;

    void attach(ProviderContainer *container);
    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    Status status() const { return m_status; }
    QVariantList media() const;
    QVariantList files() const;
    QVariantList links() const;
    const ChatMediaBundle &bundle() const { return m_bundle; }
    // Tests and the view's first build: the content as the provider gives it.
    void show(const AsyncValue<ChatMediaBundle> &value);

    Q_INVOKABLE void retry();
    // Opens a video or file outside the program; anything but an allowed web address does nothing.
    Q_INVOKABLE bool openOutside(const QString &address);
    // Opens a listed link as a link in a bubble opens (an http or https address, outside the
    // program); any other address is refused with linkRefused.
    Q_INVOKABLE bool openLink(const QString &address);
    // The gallery over the chat's pictures, opened on `itemId`.
    Q_INVOKABLE void openViewer(kv::ImageViewerState *viewer, const QString &itemId) const;

    Q_INVOKABLE int firstTab(const QVariant &tab) const;
    Q_INVOKABLE int gridColumns(double width) const;

    using UrlOpener = std::function<void(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

Q_SIGNALS:
    void groupIdChanged();
    void contentChanged();
    void linkRefused(const QString &message);

private:
    void subscribe();

    ProviderContainer *m_container = nullptr;
    QString m_groupId;
    Status m_status = Status::Loading;
    ChatMediaBundle m_bundle;
    ProviderSubscription m_sub;
    UrlOpener m_opener;
};

} // namespace kv

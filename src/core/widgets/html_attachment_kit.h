#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kv {

// HTML attachments for views, as the `HtmlAttachments` singleton: recognising one, and opening it
// (see kv::openHtmlAttachment: someone else's document only by its https URL, the in-app viewer when
// the browser cannot take it).
class HtmlAttachmentKit : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HtmlAttachments)
    QML_SINGLETON

public:
    enum Outcome { Browser, InAppViewer, Refused, Dropped };
    Q_ENUM(Outcome)

    static HtmlAttachmentKit *instance();
    static HtmlAttachmentKit *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE bool isHtmlAttachment(const QString &fileName, const QString &mimeType = {}) const;
    // `context`: the calling view (nothing is pushed once it is gone); `router`: the window's AppRouter;
    // `own`: the attachment was sent by the signed-in user. The outcome arrives as `opened`.
    Q_INVOKABLE void open(QObject *context, QObject *router, const QString &fileName, const QString &url,
                          bool own = false);

Q_SIGNALS:
    void opened(QObject *context, kv::HtmlAttachmentKit::Outcome outcome);

private:
    explicit HtmlAttachmentKit(QObject *parent = nullptr);
};

} // namespace kv

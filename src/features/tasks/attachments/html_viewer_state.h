#pragma once

#include "utils/clock.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace kv::tasks {

struct HtmlViewText;

// The in-app viewer of an HTML attachment ("/tasks/:taskId/view-html", "/view-html"): fetches `url` once
// (only https, or http where the deployment allows it; at most 30 s to receive it and 5,242,880 bytes)
// and shows it as read-only rich text in which no script runs. Loading moves to Shown or Failed exactly
// once; there is no retry. The page is read into the text it shows on a worker thread (it stays Loading
// meanwhile), so the window never waits for a large page.
class HtmlViewerState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString html READ html NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    enum State { Loading, Shown, Failed };
    Q_ENUM(State)

    static constexpr qint64 kReceiveTimeoutMs = 30'000;
    static constexpr qint64 kMaxBytes = 5'242'880;

    explicit HtmlViewerState(QObject *parent = nullptr);
    ~HtmlViewerState() override;
    void classBegin() override {}
    void componentComplete() override { start(); }

    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &v);
    QString url() const { return m_url; }
    void setUrl(const QString &v);
    QString name() const { return m_name; }
    void setName(const QString &v);
    // The name, or "Tài liệu HTML" without one.
    QString title() const;
    State state() const { return m_state; }
    QString html() const { return m_html; }
    // "Không tải được nội dung: " and the failure.
    QString errorText() const { return m_error.isEmpty() ? QString() : QStringLiteral("Không tải được nội dung: ") + m_error; }

    // Starts the one fetch (done when the view is complete, or by hosts without QML).
    Q_INVOKABLE void start();
    // Where "Quay lại" leads when the router cannot pop: the task, or "/" without one.
    Q_INVOKABLE QString backLocation() const;
    // A tapped link: a picture opens the zoom dialog (`imageRequested`) when its address may be
    // loaded; an http or https address opens in the browser; anything else is logged and ignored.
    Q_INVOKABLE void activateLink(const QString &link);

Q_SIGNALS:
    void changed();
    void imageRequested(const QUrl &source);

private:
    void fail(const QString &why);
    void finish(QNetworkReply *reply);
    void show(const HtmlViewText &text);

    QString m_taskId;
    QString m_url;
    QString m_name;
    State m_state = Loading;
    QString m_html;
    QString m_error;
    QSet<QString> m_imageLinks;
    bool m_started = false;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    Clock::TimerId m_timer = 0;
};

} // namespace kv::tasks

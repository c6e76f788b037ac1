#pragma once

#include "features/tasks/comments/comment_author_card.h"
#include "features/tasks/comments/comment_composer_state.h"
#include "features/tasks/comments/task_comments_notifier.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QSortFilterProxyModel>
#include <QtQml/qqml.h>

#include <QColor>
#include <QQuickTextDocument>
class QSyntaxHighlighter;

namespace kv {

class PortalFilePicker;

// The part of a task's thread on screen: the newest `visibleCount` comments (10 at first), in thread
// order. "Xem thêm" shows 10 more; a jump to a hidden comment shows exactly enough to reach it and
// highlights it for 1600 ms on the program's clock.
class CommentThreadWindow : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::TaskCommentsNotifier *thread READ thread WRITE setThread NOTIFY threadChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY windowChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY windowChanged)
    Q_PROPERTY(QString highlightedId READ highlightedId NOTIFY highlightChanged)

public:
    static constexpr int kPage = 10;
    static constexpr qint64 kHighlightMs = 1600;

    explicit CommentThreadWindow(QObject *parent = nullptr);
    ~CommentThreadWindow() override;

    TaskCommentsNotifier *thread() const { return m_thread; }
    void setThread(TaskCommentsNotifier *thread);
    int visibleCount() const { return m_visible; }
    int hiddenCount() const;
    QString highlightedId() const { return m_highlighted; }

    Q_INVOKABLE void showMore();
    // Shows and highlights the comment; its row in this window, or -1 when it is not in the thread.
    Q_INVOKABLE int jumpTo(const QString &commentId);

Q_SIGNALS:
    void threadChanged();
    void windowChanged();
    void highlightChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void refilter();

    QPointer<TaskCommentsNotifier> m_thread;
    int m_visible = kPage;
    int m_lastHidden = 0;
    QString m_highlighted;
    quint64 m_clearTimer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The composer as its view declares it: finds its window's provider container, shows its notices as
// toasts, serves pasted pictures as "image://kvcomment/<composer>/<key>" and opens the desktop's file
// chooser for "Đính kèm".
class CommentComposer : public kv::CommentComposerState, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString imageBase READ imageBase CONSTANT)

public:
    explicit CommentComposer(QObject *parent = nullptr);
    ~CommentComposer() override;
    void classBegin() override {}
    void componentComplete() override;

    QString imageBase() const;
    // Any files, or pictures and videos only.
    Q_INVOKABLE void pickFiles(bool media = false);
    static QByteArray pastedBytes(int composer, int key);

private:
    PortalFilePicker *m_picker;
    int m_serial;
};

// The author card as its dialog declares it: finds its window's provider container and shows its
// failure as a toast.
class CommentAuthorCard : public kv::CommentAuthorCardState, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit CommentAuthorCard(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
};

// Paints the composer's mention ranges in the field's document: green (#0E9F5D) at weight 600.
class CommentMentionHighlighter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(kv::CommentComposerState *composer READ composer WRITE setComposer NOTIFY composerChanged)

public:
    explicit CommentMentionHighlighter(QObject *parent = nullptr);
    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    CommentComposerState *composer() const { return m_composer; }
    void setComposer(CommentComposerState *composer);

Q_SIGNALS:
    void documentChanged();
    void composerChanged();

private:
    void rebuild();

    QPointer<QQuickTextDocument> m_document;
    QPointer<CommentComposerState> m_composer;
    QPointer<QSyntaxHighlighter> m_highlighter;
};

// Texts and small rules of the bubbles: the comment text as HTML and the links it opens.
class CommentTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The comment text as escaped HTML: http(s) links as links, mentions ("@" up to U+200B or the end of
    // the line) bold in the mention colour. Linear in the text's length.
    Q_INVOKABLE QString contentHtml(const QString &content, const QColor &linkColor, const QColor &mentionColor) const;
    // Opens an http(s) link with a host outside; anything else is refused and logged.
    Q_INVOKABLE bool openLink(const QString &link) const;
};

} // namespace kv

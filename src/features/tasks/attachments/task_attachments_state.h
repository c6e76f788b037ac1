#pragma once

#include "features/tasks/attachments/attachment_cards.h"
#include "features/tasks/attachments/task_media.h"
#include "state/provider.h"

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace kv::tasks {

// The attachments section of one task: the cards from the task's attachment list, what a tap on a card
// opens, removing one's own attachment, and the three ways of adding: the "Thêm" menu (a file, an HTML
// page, a link; one at a time, `busy`) and files dropped on the section (one batch at a time, one file
// after another, `uploading`). Picked and dropped files are streamed from disk to the object store.
// Every continuation checks that the section still exists before it shows a toast or changes anything.
class TaskAttachmentsState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    Q_PROPERTY(ListState listState READ listState NOTIFY listChanged)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY busyChanged)

public:
    // Nothing loaded yet; the load failed; loaded and empty; loaded with cards.
    enum ListState { Loading, Failed, Empty, Shown };
    Q_ENUM(ListState)
    // The kinds of card (as AttachmentKind).
    enum Kind { Image, Video, Link, Html, File };
    Q_ENUM(Kind)

    explicit TaskAttachmentsState(QObject *parent = nullptr);
    ~TaskAttachmentsState() override;
    void classBegin() override {}
    void componentComplete() override;
    // For tests and hosts without a QML engine.
    void attach(ProviderContainer *container);

    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &id);
    ListState listState() const { return m_listState; }
    // -1 while not loaded.
    int count() const { return m_listState == Loading || m_listState == Failed ? -1 : int(m_list.size()); }
    QAbstractItemModel *cards() { return &m_cards; }
    AttachmentCardsModel &cardsModel() { return m_cards; }
    bool busy() const { return m_busy; }
    bool uploading() const { return m_uploading; }
    const QList<TaskAttachment> &attachments() const { return m_list; }

    // A tap on the card of this attachment.
    Q_INVOKABLE void open(const QString &attachmentId);
    // The cross of one's own attachment: removes it at once, without a question.
    Q_INVOKABLE void remove(const QString &attachmentId);
    // Whether the "Thêm" menu may open: someone is signed in and no add runs.
    Q_INVOKABLE bool canAdd() const { return !m_me.isEmpty() && !m_busy; }
    // "Tải tệp lên" and "Tải file HTML lên" with the picked file; "Dán link" with the typed text.
    Q_INVOKABLE void uploadFile(const QUrl &file);
    Q_INVOKABLE void uploadHtml(const QUrl &file);
    Q_INVOKABLE void addLink(const QString &text);
    // Files dropped on the section.
    Q_INVOKABLE void dropFiles(const QList<QUrl> &files);

    // The media entries of the task's pictures and videos a tap on `tapped` opens, and its index.
    QList<TaskMediaEntry> mediaEntriesFor(const TaskAttachment &tapped, int *index) const;

Q_SIGNALS:
    void taskIdChanged();
    void listChanged();
    void busyChanged();
    // The view pushes the in-app HTML viewer at `location`.
    void htmlViewerRequested(const QString &location);

private:
    void subscribe();
    void setBusy(bool busy);
    void setUploading(bool uploading);
    QCoro::Task<> runUpload(QUrl file, bool html);
    QCoro::Task<> runLink(QString text);
    QCoro::Task<> runDrop(QList<QUrl> files);
    QCoro::Task<> runRemove(QString attachmentId);

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    QString m_taskId;
    QString m_me;
    QList<TaskAttachment> m_list;
    ListState m_listState = Loading;
    AttachmentCardsModel m_cards;
    bool m_busy = false;
    bool m_uploading = false;
};

} // namespace kv::tasks

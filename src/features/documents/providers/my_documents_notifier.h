#pragma once

#include "features/documents/erp/erp_records.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace kv {

// The loaded part of the user's own documents.
struct MyDocumentsState
{
    QList<ErpDocument> documents;
    qint64 totalCount = 0;
    QString query; // the trimmed search text the list was loaded for

    bool canLoadMore() const { return documents.size() < totalCount; }
};

// The user's own documents, 30 at a time, searchable on the ERP. A first page is tagged with the query
// it was asked for and dropped when another query has become current meanwhile; a page of `loadMore`
// is dropped likewise, and a failed one changes nothing.
class MyDocumentsNotifier : public QObject
{
    Q_OBJECT
public:
    explicit MyDocumentsNotifier(Ref ref, QObject *parent = nullptr);

    const AsyncValue<MyDocumentsState> &state() const { return m_state; }
    const QString &currentQuery() const { return m_query; }
    bool isLoadingMore() const { return m_loadingMore; }

    // Reloads the first page for the current query; the list stays until the answer.
    QCoro::Task<> refresh();
    // Switches to another (trimmed) search text; nothing when it is the current one.
    QCoro::Task<> search(QString text);
    // Appends the next page when more are known and none is on its way.
    QCoro::Task<> loadMore();

Q_SIGNALS:
    void stateChanged();
    void loadingMoreChanged();

private:
    QCoro::Task<> loadFirstPage();
    void setState(AsyncValue<MyDocumentsState> state);
    void setLoadingMore(bool on);

    Ref m_ref;
    AsyncValue<MyDocumentsState> m_state = AsyncValue<MyDocumentsState>::loading();
    QString m_query;
    bool m_loadingMore = false;
};

} // namespace kv

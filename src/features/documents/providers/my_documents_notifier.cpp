/*
 * Loads the user's documents page by page and publishes the list as one async value. `m_query` is
 * the shared marker: each request remembers the text it was made for and compares it with
 * `m_query` when the answer comes. `search` changes the marker first and then loads, while
 * `refresh` and `loadMore` work under the current one.
 */
#include "features/documents/providers/my_documents_notifier.h"

#include "features/documents/erp/erp_documents_service.h"

#include <QPointer>
#include <QSet>

namespace kv {

MyDocumentsNotifier::MyDocumentsNotifier(Ref ref, QObject *parent) : QObject(parent), m_ref(std::move(ref))
{
    loadFirstPage();
}

void MyDocumentsNotifier::setState(AsyncValue<MyDocumentsState> state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void MyDocumentsNotifier::setLoadingMore(bool on)
{
    if (m_loadingMore == on)
        return;
    m_loadingMore = on;
    Q_EMIT loadingMoreChanged();
}

QCoro::Task<> MyDocumentsNotifier::loadFirstPage()
{
    // The notifier may be destroyed during the wait, so `self` is tested before any member is
    // touched.
    QPointer self(this);
    const QString asked = m_query;
    Result<ErpDocumentPage> page = co_await ErpDocumentsService::instance()->fetchDocuments(asked);
    if (!self || asked != m_query)
        co_return; // gone, or another search has taken over
    if (!page) {
        setState(AsyncValue<MyDocumentsState>::failure(page.error()));
        co_return;
    }
    setState(AsyncValue<MyDocumentsState>::data(
        MyDocumentsState{std::move(page.value().rows), page.value().totalCount, asked}));
}

QCoro::Task<> MyDocumentsNotifier::refresh()
{
    co_await loadFirstPage();
}

QCoro::Task<> MyDocumentsNotifier::search(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_query)
        co_return;
    // Must be set before `loadFirstPage`, which copies it, and it also makes answers to the
    // previous text stale.
    m_query = trimmed;
    setState(AsyncValue<MyDocumentsState>::loading());
    co_await loadFirstPage();
}

QCoro::Task<> MyDocumentsNotifier::loadMore()
{
    if (m_state.state() != AsyncValue<MyDocumentsState>::State::Data || m_loadingMore)
        co_return;
    const MyDocumentsState taken = m_state.value();
    const qsizetype n = taken.documents.size();
    if (n >= taken.totalCount)
        co_return;
    setLoadingMore(true);
    QPointer self(this);
    Result<ErpDocumentPage> page =
        co_await ErpDocumentsService::instance()->fetchDocuments(taken.query, int(n / ErpDocumentsService::kPageSize));
    if (!self)
        co_return;
    // Cleared before the checks, so a failed or dropped page does not block the next `loadMore`.
    setLoadingMore(false);
    // A search started meanwhile, or the list changed under the page: the page is dropped.
    if (!page || m_query != taken.query || m_state.state() != AsyncValue<MyDocumentsState>::State::Data)
        co_return;
    // Builds on the current list, not on `taken`, since a refresh for the same query may have
    // replaced it during the wait.
    MyDocumentsState next = m_state.value();
    QSet<QString> known;
    known.reserve(next.documents.size());
    for (const ErpDocument &d : next.documents)
        known.insert(d.id);
    for (const ErpDocument &d : page.value().rows) {
        if (known.contains(d.id))
            continue;
        known.insert(d.id);
        next.documents.append(d);
    }
    next.totalCount = page.value().totalCount;
    next.query = m_query;
    setState(AsyncValue<MyDocumentsState>::data(std::move(next)));
}

} // namespace kv

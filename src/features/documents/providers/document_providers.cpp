/*
 * Publishes the ERP service's answers as providers and prepares the search keys while loading.
 * Each provider calls `followUser` before its request starts, so the dependency on the user is in
 * place before any wait. The loaders pass errors on and reshape successful answers, except that
 * `loadActor` turns one error into an answer. The user's own documents differ: their provider
 * supplies a notifier that keeps its own loading state and pages.
 */
#include "features/documents/providers/document_providers.h"

#include "features/documents/erp/erp_documents_service.h"
#include "providers/current_user.h"

namespace kv {

namespace {
// Every provider here is read afresh for another signed-in user: watching the user's id rebuilds it.
void followUser(Ref &ref)
{
    ref.watch(currentUserIdProvider);
}
} // namespace

// Folding the names and departments here, once per load, leaves only "contains" tests for each
// search. A missing code or department becomes an empty string, which no non-empty query matches.
QList<AccessPersonRow> accessPersonRows(const QList<PersonAccess> &persons)
{
    QList<AccessPersonRow> rows;
    rows.reserve(persons.size());
    for (const PersonAccess &p : persons)
        rows.append(AccessPersonRow{p, VnKey::of(p.name), p.employeeCode.value_or(QString()).toLower(),
                                    VnKey::of(p.department.value_or(QString()))});
    return rows;
}

// Returns row indexes, not copies, so the result is valid only for the list it was made from. The
// query is not trimmed here: a single space counts as a search text.
QList<int> matchingPeople(const QList<AccessPersonRow> &rows, const QString &query)
{
    const VnQuery q = VnQuery::of(query);
    const QString plain = query.toLower();
    QList<int> out;
    out.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const AccessPersonRow &r = rows[i];
        if (q.isEmpty() || q.matches(r.name) || r.code.contains(plain) || q.matches(r.department))
            out.append(i);
    }
    return out;
}

// The notifier gets no QObject parent, so the shared pointer alone owns it.
const Provider<MyDocumentsNotifier> myDocumentsProvider{
    QStringLiteral("myDocumentsProvider"),
    [](Ref &ref) {
        followUser(ref);
        return std::make_shared<MyDocumentsNotifier>(ref);
    },
    ProviderLifetime::KeepAlive};

const Provider<AsyncValue<IntegrationStatus>> integrationStatusProvider = asyncProvider<IntegrationStatus>(
    QStringLiteral("integrationStatusProvider"),
    [](Ref &ref) -> QCoro::Task<Result<IntegrationStatus>> {
        followUser(ref);
        return ErpDocumentsService::instance()->fetchIntegrationStatus();
    },
    ProviderLifetime::KeepAlive);

namespace {
// Three outcomes: an actor, a success holding no actor for 403, and a failure for any other error.
// Readers can thus tell a refused user from a request worth retrying.
QCoro::Task<Result<std::optional<ErpActor>>> loadActor()
{
    Result<ErpActor> me = co_await ErpDocumentsService::instance()->fetchMe();
    if (me)
        co_return std::optional<ErpActor>(me.value());
    if (me.error().httpStatus == 403)
        co_return std::optional<ErpActor>();
    co_return me.error();
}

QCoro::Task<Result<SharedWithMeList>> loadShared()
{
    Result<SharedWithMe> shared = co_await ErpDocumentsService::instance()->fetchSharedWithMe();
    if (!shared)
        co_return shared.error();
    SharedWithMeList list{shared.value().items, shared.value().linked, {}};
    // `nameKeys[i]` belongs to `items[i]`. Filtering or sorting one list without the other would
    // match names against the wrong documents.
    list.nameKeys.reserve(list.items.size());
    for (const SharedDocItem &item : list.items)
        list.nameKeys.append(VnKey::of(item.name));
    co_return list;
}

QCoro::Task<Result<QList<AccessPersonRow>>> loadPeople()
{
    Result<QList<PersonAccess>> persons = co_await ErpDocumentsService::instance()->fetchAccessPersons();
    if (!persons)
        co_return persons.error();
    co_return accessPersonRows(persons.value());
}
} // namespace

// The Ref is used before the loader is called and is not passed to it, so the coroutine holds no
// reference to it across its wait.
const Provider<AsyncValue<std::optional<ErpActor>>> erpActorProvider = asyncProvider<std::optional<ErpActor>>(
    QStringLiteral("erpActorProvider"),
    [](Ref &ref) {
        followUser(ref);
        return loadActor();
    },
    ProviderLifetime::KeepAlive);

const Provider<AsyncValue<SharedWithMeList>> sharedWithMeProvider = asyncProvider<SharedWithMeList>(
    QStringLiteral("sharedWithMeProvider"),
    [](Ref &ref) {
        followUser(ref);
        return loadShared();
    },
    ProviderLifetime::KeepAlive);

const Provider<AsyncValue<QList<AccessPersonRow>>> accessPersonsProvider = asyncProvider<QList<AccessPersonRow>>(
    QStringLiteral("accessPersonsProvider"),
    [](Ref &ref) {
        followUser(ref);
        return loadPeople();
    },
    ProviderLifetime::KeepAlive);

const Provider<AsyncValue<QList<DirectoryEmployee>>> directoryEmployeesProvider =
    asyncProvider<QList<DirectoryEmployee>>(
        QStringLiteral("directoryEmployeesProvider"),
        [](Ref &ref) -> QCoro::Task<Result<QList<DirectoryEmployee>>> {
            followUser(ref);
            return ErpDocumentsService::instance()->fetchEmployees();
        },
        ProviderLifetime::KeepAlive);

} // namespace kv

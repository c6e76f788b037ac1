#pragma once

#include "features/documents/erp/erp_records.h"
#include "features/documents/providers/my_documents_notifier.h"
#include "features/documents/providers/search_keys.h"
#include "state/provider.h"

#include <QList>

#include <optional>

namespace kv {

// The documents shared with the user, with each name's search key made once per load.
struct SharedWithMeList
{
    QList<SharedDocItem> items;
    bool linked = false;
    QList<VnKey> nameKeys; // one per item
};

// A person of the access overview with its search keys.
struct AccessPersonRow
{
    PersonAccess person;
    VnKey name;
    QString code;   // lower-cased employee code ("" when none)
    VnKey department;
};

// Reads the access overview's answer into rows with their keys.
QList<AccessPersonRow> accessPersonRows(const QList<PersonAccess> &persons);
// The rows matching a search text: the name or the department by vnContains rules, or the lower-cased
// code containing the lower-cased query; all rows when the query is empty. In the rows' order.
QList<int> matchingPeople(const QList<AccessPersonRow> &rows, const QString &query);

// App-wide providers of the ERP's documents. They live as long as their container and are all read
// afresh when another user signs in (each watches the current user).
extern const Provider<MyDocumentsNotifier> myDocumentsProvider;
extern const Provider<AsyncValue<IntegrationStatus>> integrationStatusProvider;
// None when the ERP refuses the user with 403 (not an ERP user).
extern const Provider<AsyncValue<std::optional<ErpActor>>> erpActorProvider;
extern const Provider<AsyncValue<SharedWithMeList>> sharedWithMeProvider;
extern const Provider<AsyncValue<QList<AccessPersonRow>>> accessPersonsProvider;
extern const Provider<AsyncValue<QList<DirectoryEmployee>>> directoryEmployeesProvider;

} // namespace kv

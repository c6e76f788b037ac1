#pragma once

#include "features/documents/erp/erp_records.h"

#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

// The sharing sheets the documents page opens, installed by whoever provides them. Until they are, the
// page hides its "Chia sẻ" entries and a tap on a person does nothing.
struct DocumentSharing
{
    // The share sheet of one document; completes when it closes, however it closed.
    std::function<QCoro::Task<>(QObject *context, ErpDocument document)> shareDocument;
    // The bulk share sheet; true when something was shared.
    std::function<QCoro::Task<bool>(QObject *context, QList<ErpDocument> documents)> shareDocuments;
    // The person access sheet; true when it changed something.
    std::function<QCoro::Task<bool>(QObject *context, PersonAccess person)> personAccess;

    bool available() const { return shareDocument && shareDocuments && personAccess; }
};

// The process's sharing sheets (empty until installed).
DocumentSharing &documentSharing();

} // namespace kv

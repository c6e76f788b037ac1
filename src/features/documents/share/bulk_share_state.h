#pragma once

#include "features/documents/share/share_form_state.h"

namespace kv {

// The bulk share sheet ("Chia sẻ N tài liệu"): the same people at the same role on several documents,
// shared one document after another. A document that fails stops the run (those before it stay
// shared) and nothing is announced; a run that reaches the end announces all the documents in one
// notice per person and asks the sheet to close with true (`shared`).
class BulkShareState : public kv::ShareFormState
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    explicit BulkShareState(QList<ErpDocument> documents, QObject *parent = nullptr);

    QString title() const;
    Q_INVOKABLE void share();
    QCoro::Task<> shareTask();

Q_SIGNALS:
    // The run reached every document: the sheet closes with true.
    void shared();

private:
    QList<ErpDocument> m_documents;
};

} // namespace kv

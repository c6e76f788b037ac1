/*
 * Shares a fixed set of documents with the picked people, one request at a time, then sends the
 * chat notices and reports a summary. The people, role and notify choice are frozen at the start,
 * and after each wait the run ends quietly if the sheet is gone or closed.
 */
#include "features/documents/share/bulk_share_state.h"

#include "features/documents/erp/erp_documents_service.h"
#include "features/documents/share_utils.h"

#include <QPointer>

namespace kv {

BulkShareState::BulkShareState(QList<ErpDocument> documents, QObject *parent)
    : ShareFormState(parent), m_documents(std::move(documents))
{
}

QString BulkShareState::title() const
{
    return QStringLiteral("Chia sẻ ") + QString::number(m_documents.size()) + QStringLiteral(" tài liệu");
}

void BulkShareState::share()
{
    shareTask();
}

QCoro::Task<> BulkShareState::shareTask()
{
    if (picked().isEmpty() || sharing())
        co_return;
    setSharing(true);
    const Run run = snapshot();
    // A local copy lives in the coroutine, so the loop does not read a member of a sheet destroyed
    // during a wait.
    const QList<ErpDocument> documents = m_documents;
    QPointer self(this);
    qsizetype failures = 0;
    bool mailed = false;
    for (const ErpDocument &d : documents) {
        Result<ShareSummary> r = co_await ErpDocumentsService::instance()->shareToEmployees(d.id, run.ids, run.role);
        if (!self || isClosed())
            co_return;
        // A failed request returns before `removePickedIds`, so this path leaves the picked people
        // as they are.
        if (!r) {
            setSharing(false);
            say(cleanErrorMessage(r.error().message), true);
            co_return;
        }
        // Failures inside a successful answer do not stop the run. They are added up over
        // documents: one failure on each of two documents shows as "2 lỗi", even for the same
        // person.
        failures += r.value().failures.size();
        mailed = mailed || r.value().anyNotified;
    }
    int messaged = 0;
    if (run.notify) {
        QList<SharedDocRef> refs;
        for (const ErpDocument &d : documents)
            refs.append({d.id, d.name, d.docType, d.webViewLink});
        messaged = co_await sendDocShareMessages(refs, run.ids, roleLabelVi(run.role));
        if (!self || isClosed())
            co_return;
    }
    QString text = QStringLiteral("Đã chia sẻ ") + QString::number(documents.size()) + QStringLiteral(" tài liệu cho ")
                   + QString::number(run.ids.size()) + QStringLiteral(" người");
    if (mailed)
        text += QStringLiteral(" · Google đã gửi mail mời đăng ký");
    if (messaged >= 1)
        text += QStringLiteral(" · Đã nhắn tin cho ") + QString::number(messaged) + QStringLiteral(" người");
    if (failures >= 1)
        text += QStringLiteral(" · ") + QString::number(failures) + QStringLiteral(" lỗi");
    say(text, failures >= 1);
    removePickedIds(run.ids);
    setSharing(false);
    Q_EMIT shared();
}

} // namespace kv

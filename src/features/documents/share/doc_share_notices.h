#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace kv {

// A document announced in chat: the ERP's id, its name, "doc" or "sheet", and its web link (may be empty).
struct SharedDocRef
{
    QString id;
    QString name;
    QString docType;
    QString url;
};

// Each backend step of a notice (the link lookup, opening the direct chat, the message insert) is
// given up after this long.
inline constexpr qint64 kDocShareStepTimeoutMs = 10'000;

// "📊" for a sheet, "📄" for anything else.
QString docShareIcon(const QString &docType);
// The notice's text: for one document "<icon> Bạn được chia sẻ tài liệu "<name>" (quyền <role>)." and
// its link on a second line when it has one; for several a header line and one "• " line per document,
// each followed by its link when it has one.
QString buildDocShareMessage(const QList<SharedDocRef> &docs, const QString &roleLabel);
// The notice's metadata: {"kind": "doc_share", "role_label", "docs": [{id, name, doc_type, url}]}, the
// documents in the order given.
QJsonObject docShareMetadata(const QList<SharedDocRef> &docs, const QString &roleLabel);

// Tells the employees who have a chat account, each in their direct chat with the signed-in user, that
// these documents were shared with them. The employees' chat users come from `employee_chat_links`;
// the sender and employees without a linked user are left out, and several employees of one user
// make one recipient. Recipients are served one after another; a failed or slow step skips that
// recipient (a failed or slow lookup ends the batch). Answers how many recipients got the notice;
// never fails.
QCoro::Task<int> sendDocShareMessages(QList<SharedDocRef> docs, QStringList employeeIds, QString roleLabel);

} // namespace kv

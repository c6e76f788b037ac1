#pragma once

#include <QString>

namespace kv {

// Small helpers every documents screen shares.

// Up to two initials: the first letters of the first and the last word, upper-cased; "?" for a blank name.
QString erpInitials(const QString &name);
// The avatar palette index (0–5) of a name: a 31-based hash of its UTF-16 code units; 0 when empty.
int erpAvatarColorIndex(const QString &name);
// The avatar colour (ARGB) of a name.
quint32 erpAvatarColor(const QString &name);
// The text shown for a failed call: the first "Exception: " removed, wherever it stands.
QString cleanErrorMessage(const QString &error);
// "Xem", "Bình luận" or "Chỉnh sửa"; "Xem" for anything else.
QString roleLabelVi(const QString &role);
// "Bảng tính" for "sheet", "Tài liệu" for anything else.
QString docTypeLabelVi(const QString &docType);

// What opening a document's link should do: open it, or show why not.
struct DocumentLinkCheck
{
    bool open = false;
    QString refusal; // the toast when not opened
};
// Only an https link with a host (http too where the deployment allows it for the ERP) is opened; an
// empty or unparseable link has no link to open; any other scheme is refused.
DocumentLinkCheck checkDocumentLink(const QString &link);

inline const QString kNoDocumentLink = QStringLiteral("Tài liệu chưa có liên kết mở.");
inline const QString kCannotOpenDocumentLink = QStringLiteral("Không mở được liên kết tài liệu.");

} // namespace kv

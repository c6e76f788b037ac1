#pragma once

// Accounts and groups of the local backend's seed (tools/devbackend/seed.json) that tests name.

#include <QString>

namespace kv::test::seed {

inline const QString kPassword = QStringLiteral("kestrovane-demo"); // every demo account's

inline const QString kAdminId = QStringLiteral("a0000000-0000-4000-8000-000000000001"); // an.nguyen, the administrator
inline const QString kBinhId = QStringLiteral("a0000000-0000-4000-8000-000000000002");  // binh.tran, Phòng Kinh doanh's admin
inline const QString kCuongId = QStringLiteral("a0000000-0000-4000-8000-000000000003"); // cuong.le, Phòng Kỹ thuật
inline const QString kDungId = QStringLiteral("a0000000-0000-4000-8000-000000000004");  // dung.pham, Phòng Kinh doanh

inline const QString kBoardGroup = QStringLiteral("00000000-0000-4000-8000-000000000b0a"); // An, Bình, Cường
inline const QString kTechGroup = QStringLiteral("b0000000-0000-4000-8000-000000000001");
inline const QString kSalesGroup = QStringLiteral("b0000000-0000-4000-8000-000000000002");
inline const QString kDmAnBinh = QStringLiteral("b0000000-0000-4000-8000-000000000003");
inline const QString kDmBinhCuong = QStringLiteral("b0000000-0000-4000-8000-000000000004");
inline const QString kTopicGroup = QStringLiteral("b0000000-0000-4000-8000-000000000005");

} // namespace kv::test::seed

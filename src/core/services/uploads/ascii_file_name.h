#pragma once

#include <QString>

namespace kv {

// The file name as it appears in an object key: Vietnamese letters lose their diacritics (keeping
// their case), ASCII letters, digits, ".", "_" and "-" stay, anything else becomes "_". A result made
// only of "_" (or empty) is "file". "Báo cáo tháng 5.pdf" → "Bao_cao_thang_5.pdf".
QString asciiFileName(const QString &name);

} // namespace kv

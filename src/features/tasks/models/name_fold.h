#pragma once

#include <QString>

namespace kv {

// The form in which people are matched by name in the task screens (the people fields of the task form,
// the subtask editor and the member picker): the text lower-cased (Đ to đ included), then each of the 67
// precomposed Vietnamese lower-case letters with a diacritic (the a, e, i, o, u and y families and đ)
// replaced by its Latin base letter. Every other code point stays as it is, so decomposed text (a base
// letter followed by combining marks) is not folded. Linear in the length of the text.
QString foldPersonName(const QString &text);

} // namespace kv

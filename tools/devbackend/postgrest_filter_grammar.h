#pragma once

#include "pg_error.h"
#include "postgrest_query.h"

namespace kv::devbackend {

// How deep logic trees and embedded resources may nest. The service's grammar has no limit of its own; one
// here keeps a crafted query from running the parser out of stack.
constexpr int kMaxNesting = 64;

// PostgREST's "failed to parse …" error (PGRST100).
PgError queryParseError(const QString &what, const QString &details);

// "column", "column->key->>key".
ColumnRef parseColumnRef(const QString &text);

// The value of an or= / and= parameter, "(…)", into the children of `out` (whose kind and negation are set
// already); read in one pass, at most kMaxNesting deep.
MaybeError parseLogicTree(const QString &text, Condition &out);
// A top-level filter's "[not.]op.value" for the column `ref`.
MaybeError parseFilter(const ColumnRef &ref, const QString &text, Condition &out);

} // namespace kv::devbackend

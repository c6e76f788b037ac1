/*
 * Decides which failures retryBackoff() repeats; the answer depends on the error's kind and code
 * alone, not on its message.
 */
#include "services/backend/retry_backoff.h"

namespace kv {

bool isTransientError(const Error &e)
{
    switch (e.kind) {
    case Error::Kind::Timeout:
    case Error::Kind::Network:
        return true;
    case Error::Kind::Http:
    case Error::Kind::Backend: {
        bool ok = false;
        const int code = e.code.toInt(&ok);
        // "503" passes and "404" falls outside the range; a code with letters leaves ok false.
        return ok && code >= 500 && code <= 599;
    }
    default:
        return false;
    }
}

} // namespace kv

#pragma once

#include "utils/result.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace kv {

// The native method channel "kestrovane/clipboard": our own small layer over QClipboard, the first way
// ClipboardService tries. Its one method, "copyImage" (image bytes) answers true once the image is on
// the clipboard, false when the bytes are no image Qt can read or there is no GUI application.
class ClipboardChannel
{
public:
    static QString name() { return QStringLiteral("kestrovane/clipboard"); }

    // Runs a method of the channel; an unknown method or a wrong argument is an error.
    static Result<QVariant> invokeMethod(const QString &method, const QVariant &argument);

    // Tests stand in for the channel (to make it fail); a null handler restores it.
    using Handler = std::function<Result<QVariant>(const QString &method, const QVariant &argument)>;
    static void setHandlerForTesting(Handler handler);
};

} // namespace kv

#pragma once

#include <QDBusConnection>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

// The answer of a file-save dialog.
struct SaveChoice
{
    enum class Outcome { Chosen, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString path; // when Chosen
};

// Asks where to save, given the dialog's title and the suggested name.
using SaveDialog = std::function<QCoro::Task<SaveChoice>(QString title, QString suggestedName)>;

// The desktop portal's save dialog (org.freedesktop.portal.FileChooser.SaveFile), not modal to any
// window. Failed without a portal or when it answers with an error. The first form asks on the session
// bus, the second on `bus`.
SaveDialog portalSaveDialog();
SaveDialog portalSaveDialog(const QDBusConnection &bus);

} // namespace kv

#pragma once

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

// The desktop portal's save dialog (org.freedesktop.portal.FileChooser.SaveFile). Failed without a
// portal or when it answers with an error.
SaveDialog portalSaveDialog();

} // namespace kv

#pragma once

#include "services/files/file_download_service.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

class Navigator;

// Whether an attachment is an HTML document: the MIME type "text/html", or a name ending in ".html" or
// ".htm" (any letter case). The MIME type may be empty.
bool isHtmlAttachment(const QString &fileName, const QString &mimeType = {});

// The in-app viewer of an HTML attachment: "/view-html?url=" and "&name=", each value percent-encoded
// as a URI component.
QString htmlViewerLocation(const QString &url, const QString &fileName);

enum class HtmlOpenOutcome {
    Browser,     // the user's browser took it
    InAppViewer, // the browser could not take it: the in-app viewer was pushed
    Refused,     // not a URL this program opens (only https): nothing was opened
    Dropped,     // the calling view went away before the browser answered: nothing more was done
};

// Opens an HTML attachment. Someone else's document goes to the browser only by its own https URL,
// never as a local file: a page saved to disk and opened from there would run with the rights of a
// local file. The user's own document (`origin` Own) is opened from a local preview copy that
// declares its character set. When the browser cannot take it (no preview offline, no opener), and
// `context` (the calling view) still exists, the in-app viewer is pushed on `navigator`; it fetches the
// page and shows it as text inside the program.
QCoro::Task<HtmlOpenOutcome> openHtmlAttachment(QObject *context, Navigator *navigator, QString fileName, QString url,
                                                FileDownloadService::HtmlOrigin origin
                                                = FileDownloadService::HtmlOrigin::Other);

} // namespace kv

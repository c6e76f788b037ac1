/*
 * Opens the sharing sheets and connects their state objects to the app's toasts, dialogs and link
 * opening. Each opener creates a state, fills its seams, shows a QML file over the caller's window
 * and waits for the sheet to close. The state goes with its sheet, so a QPointer taken before the
 * wait tells whether it can still be used afterwards. installDocumentSharingSheets hands three of
 * the openers to the shared DocumentSharing object, through which other screens reach them.
 */
#include "features/documents/views/document_sheets.h"

#include "features/documents/page/document_sharing.h"
#include "features/documents/share/bulk_share_state.h"
#include "features/documents/share/document_share_state.h"
#include "features/documents/share/person_access_state.h"
#include "features/documents/share_utils.h"
#include "utils/async.h"
#include "utils/log.h"
#include "views/provider_watch.h"
#include "widgets/dialog_controller.h"
#include "widgets/state_sheet.h"
#include "widgets/toast_controller.h"

#include <QDesktopServices>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace kv {

QString ShareKit::initials(const QString &name) const
{
    return erpInitials(name);
}

QColor ShareKit::avatarColor(const QString &name) const
{
    // fromRgba keeps the alpha byte of the palette value, which the QColor constructor taking a
    // QRgb would ignore.
    return QColor::fromRgba(erpAvatarColor(name));
}

// Runs once QML has set the initial properties; the provider scope is looked up through the item's
// engine, and without one the picker is attached to null.
void EmployeePicker::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

namespace {

// Opens `body` (a file of this module) in an adaptive sheet over the window of `context`, with `state`
// as its state; the state goes with the sheet. Answers the value the sheet closed with (none when
// dismissed, or when there is no window to open it in).
QCoro::Task<QVariant> showSheet(QObject *context, QString body, QObject *state, QVariantMap options)
{
    const QUrl url(QStringLiteral("qrc:/Kestrovane/Documents/") + body);
    QCoro::Task<QVariant> showing = showStateSheet(context, url, state, std::move(options), SheetState::GoesWithSheet);
    co_return co_await std::move(showing);
}

QVariantMap sheetOptions(qreal maxWidth)
{
    return {{QStringLiteral("dialogMaxWidth"), maxWidth},
            {QStringLiteral("isScrollControlled"), true}};
}

void toast(const QString &message, bool error)
{
    if (error)
        ToastController::instance()->showAppError(message);
    else
        ToastController::instance()->showAppSuccess(message);
}

// Matches the confirm seam's order of title, message, label. The dialog controller takes the label
// first and the title last, so the arguments are swapped on the way; all three are strings, and
// the compiler would not catch a mix-up.
QCoro::Task<bool> confirmDestructive(QString title, QString message, QString confirmLabel)
{
    ConfirmOptions options;
    options.destructive = true;
    options.icon = QStringLiteral("no-entry");
    co_return co_await DialogController::instance()->confirm(std::move(confirmLabel), std::move(message), std::move(title), options);
}

// The narrow window's picker sheet: the chosen people, or none without "Xong".
QCoro::Task<std::optional<QList<DirectoryEmployee>>> pickPeopleSheet(QPointer<QObject> context, QStringList granted, QStringList selected)
{
    // Created without a parent: showSheet takes it over as the sheet's state.
    auto *picker = new EmployeePickerModel;
    picker->setAlreadyGranted(granted);
    picker->setInitiallySelected(selected);
    // The context can vanish before the picker is asked for, hence the QPointer test. The picker
    // is attached only when a provider scope is found.
    if (context)
        if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(nearestItem(context))))
            picker->attach(&scope->container());
    QPointer<EmployeePickerModel> guard(picker);
    const QVariant done = co_await showSheet(context, QStringLiteral("EmployeePickerSheet.qml"), picker, sheetOptions(520));
    // A dismissed sheet answers an invalid QVariant, which toBool turns into false. The guard is
    // needed as well, because the choice is read from a model that may have gone with the sheet.
    if (!done.toBool() || !guard)
        co_return std::nullopt;
    co_return guard->chosen();
}

// Works for any state with these three members. The context is captured as a QPointer because the
// picker may be asked for long after this call, when the item could be gone.
template<typename State>
void fillFormSeams(State *state, QPointer<QObject> context)
{
    state->toast = toast;
    state->confirm = confirmDestructive;
    state->pickPeople = [context](QStringList granted, QStringList selected) { return pickPeopleSheet(context, granted, selected); };
}

QCoro::Task<> shareDocumentSheet(QObject *context, ErpDocument document)
{
    QPointer<QObject> ctx(context);
    auto *state = new DocumentShareState(std::move(document));
    fillFormSeams(state, ctx);
    // Loading starts before the sheet is shown and after the seams are filled, so a message raised
    // early in the load already has a toast to go to.
    state->load();
    QPointer<DocumentShareState> guard(state);
    co_await showSheet(context, QStringLiteral("DocumentShareSheet.qml"), state, sheetOptions(640));
    // If the state outlives the sheet, closing it makes steps still waiting end silently instead
    // of raising toasts for a sheet that has gone.
    if (guard)
        guard->close();
}

QCoro::Task<bool> shareDocumentsSheet(QObject *context, QList<ErpDocument> documents)
{
    QPointer<QObject> ctx(context);
    auto *state = new BulkShareState(std::move(documents));
    fillFormSeams(state, ctx);
    QPointer<BulkShareState> guard(state);
    const QVariant result = co_await showSheet(context, QStringLiteral("BulkShareSheet.qml"), state, sheetOptions(640));
    if (guard)
        guard->close();
    // True only when the sheet closed with a true value; a dismissal counts as false.
    co_return result.toBool();
}

QCoro::Task<bool> grantPickerSheet(QPointer<QObject> context, QString employeeId)
{
    auto *state = new GrantDocsState(std::move(employeeId));
    state->toast = toast;
    state->load();
    QPointer<GrantDocsState> guard(state);
    const QVariant result = co_await showSheet(context, QStringLiteral("GrantDocsSheet.qml"), state, sheetOptions(520));
    if (guard)
        guard->close();
    // This answer goes back to the person sheet through its grantMorePicker seam, where true means
    // that something was granted.
    co_return result.toBool();
}

QCoro::Task<bool> personAccessSheet(QObject *context, PersonAccess person)
{
    QPointer<QObject> ctx(context);
    auto *state = new PersonAccessState(std::move(person));
    state->toast = toast;
    state->confirm = confirmDestructive;
    // Stacks the grant picker over the same context as the person sheet. ctx is a QPointer, so a
    // context destroyed in the meantime arrives as null rather than dangling.
    state->grantMorePicker = [ctx](QString employeeId) { return grantPickerSheet(ctx, employeeId); };
    state->openLink = [](const QString &link) {
        const DocumentLinkCheck check = checkDocumentLink(link);
        // The check judged the trimmed link, so the trimmed text is what gets opened. A link that
        // passes can still fail when the desktop has no handler for it, and that gets its own
        // toast.
        if (!check.open)
            ToastController::instance()->showAppError(check.refusal);
        else if (!QDesktopServices::openUrl(QUrl(link.trimmed())))
            ToastController::instance()->showAppError(kCannotOpenDocumentLink);
    };
    state->load();
    QPointer<PersonAccessState> guard(state);
    // The sheet's own answer is dropped here; the result is read from the state instead.
    co_await showSheet(context, QStringLiteral("PersonAccessSheet.qml"), state, sheetOptions(480));
    // However the sheet went (its x, a drag, a tap outside), what it changed is reported.
    if (!guard)
        co_return false;
    guard->close();
    co_return guard->changed();
}
} // namespace

void installDocumentSharingSheets()
{
    DocumentSharing &sharing = documentSharing();
    // When sharing is already available, the openers in place are kept.
    if (sharing.available())
        return;
    sharing.shareDocument = shareDocumentSheet;
    sharing.shareDocuments = shareDocumentsSheet;
    sharing.personAccess = personAccessSheet;
}

} // namespace kv


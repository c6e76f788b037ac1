/*
 * Drives the documents page: it decides from the signed-in actor which tabs exist, and fills each
 * DocumentTab from provider values. attach starts the flow; readActor then builds the tabs and
 * subscribes to the other providers, whose changes come back through the read and rebuild methods.
 * Search text, selection and integration status are shared state, so a change to one of them
 * triggers the rebuilds that depend on it. User actions run as coroutines that call the ERP
 * service or a sharing sheet, then reload the affected list. They hold a QPointer to the page,
 * because the page may be gone when an await returns.
 */
#include "features/documents/page/documents_page_state.h"

#include "features/documents/erp/erp_documents_service.h"
#include "features/documents/page/document_sharing.h"
#include "features/documents/share_utils.h"

namespace kv {

namespace {
const QString kNotFoundTitle = QStringLiteral("Không tìm thấy tài liệu nào");
const QString kTryOther = QStringLiteral("Thử từ khoá khác xem sao.");
const QString kNoDocsTitle = QStringLiteral("Chưa có tài liệu nào");

template<typename T>
using Async = AsyncValue<T>;
} // namespace

DocumentsPageState::DocumentsPageState(QObject *parent)
    : QObject(parent), m_all(new DocumentTab(this)), m_mine(new DocumentTab(this)), m_shared(new DocumentTab(this)),
      m_people(new DocumentTab(this))
{
}

DocumentsPageState::~DocumentsPageState() = default;

void DocumentsPageState::attach(ProviderContainer *container)
{
    // The first non-null container is kept and later calls do nothing. m_container has to be set
    // before readActor, which reads through it.
    if (!container || m_container)
        return;
    m_container = container;
    // This subscription must stay the first in m_subs, because readActor cuts the list back to one
    // entry when it rebuilds the tabs.
    m_subs.push_back(container->listen<std::decay_t<decltype(erpActorProvider)>::Value>(erpActorProvider, [this](const auto &) { readActor(); }));
    readActor();
}

MyDocumentsNotifier *DocumentsPageState::notifier() const
{
    return m_notifier.data();
}

void DocumentsPageState::readActor()
{
    const auto value = m_container->read(erpActorProvider);
    Access access = Checking;
    QString error;
    std::optional<ErpActor> actor;
    // An error wins over the other states, a value still loading leaves Checking, and a loaded
    // value without an actor means NoAccess.
    if (value->hasError()) {
        access = Failed;
        error = cleanErrorMessage(value->error()->message);
    } else if (!value->isLoading() && value->hasValue()) {
        actor = value->value();
        access = actor ? Granted : NoAccess;
    }
    // These two flags decide the tabs, so a new actor value with equal flags keeps the current
    // tab, search and selection. A pass through Checking or Failed empties m_actor, though, and
    // the next granted actor then counts as changed and starts afresh.
    const bool flagsChanged = !actor || !m_actor || actor->hasEmployee() != m_actor->hasEmployee()
                              || actor->canManageAll != m_actor->canManageAll;
    m_actor = actor;
    if (access == m_access && error == m_accessError && !flagsChanged)
        return;
    m_access = access;
    m_accessError = error;
    if (actor && flagsChanged) {
        // A new set of tabs: the view and its state start afresh.
        m_tabs.clear();
        if (actor->hasEmployee())
            m_tabs.push_back(All);
        m_tabs.push_back(Mine);
        if (actor->hasEmployee())
            m_tabs.push_back(Shared);
        if (actor->canManageAll)
            m_tabs.push_back(People);
        // The Mine tab sits after All when there is an employee (All, Mine, Shared gives 1) and
        // comes first otherwise (Mine, People gives 0). setCurrentTab compares against this index.
        m_docsTabIndex = actor->hasEmployee() ? 1 : 0;
        m_currentTab = 0;
        m_selected.clear();
        // Drops the listeners of the former set of tabs and keeps the actor's, so repeated
        // rebuilds do not pile up duplicates.
        m_subs.resize(1);
        m_subs.push_back(m_container->listen<std::decay_t<decltype(integrationStatusProvider)>::Value>(integrationStatusProvider, [this](const auto &) { readIntegration(); }));
        m_notifierSub = m_container->listen<std::decay_t<decltype(myDocumentsProvider)>::Value>(myDocumentsProvider, [this](const auto &) { readMine(); });
        if (actor->hasEmployee())
            m_subs.push_back(m_container->listen<std::decay_t<decltype(sharedWithMeProvider)>::Value>(sharedWithMeProvider, [this](const auto &) {
                rebuildShared();
                rebuildAll();
            }));
        if (actor->canManageAll)
            m_subs.push_back(m_container->listen<std::decay_t<decltype(accessPersonsProvider)>::Value>(accessPersonsProvider, [this](const auto &) { rebuildPeople(); }));
        readIntegration();
        readMine();
        // The page reopens with the search it had.
        if (notifier() && notifier()->state().hasValue()) {
            // readMine has just set the notifier, so its query can be taken over here. m_applied
            // must be filled before the rebuilds below, which filter by it.
            m_searchText = notifier()->state().value().query;
            m_applied = m_searchText;
            Q_EMIT searchTextChanged();
            Q_EMIT appliedSearchChanged();
        }
        rebuildShared();
        rebuildPeople();
        rebuildAll();
        Q_EMIT currentTabChanged();
        Q_EMIT selectionChanged();
        Q_EMIT createChanged();
    }
    Q_EMIT accessChanged();
}

void DocumentsPageState::readIntegration()
{
    const auto value = m_container->read(integrationStatusProvider);
    // Until the status has loaded, connected counts as false, so creating is not offered yet.
    const bool loaded = value->state() == Async<IntegrationStatus>::State::Data;
    const bool connected = loaded && value->value().connected;
    if (loaded == m_integrationLoaded && connected == m_connected)
        return;
    m_integrationLoaded = loaded;
    m_connected = connected;
    Q_EMIT integrationChanged();
    Q_EMIT createChanged();
    rebuildMine();
    rebuildAll();
}

void DocumentsPageState::readMine()
{
    // The provider may hand out a different notifier object. The old connection is cut first so
    // that the former one cannot trigger rebuilds any more; later state changes arrive through
    // stateChanged.
    MyDocumentsNotifier *n = m_container->read(myDocumentsProvider).get();
    if (n != m_notifier.data()) {
        disconnect(m_notifierConnection);
        m_notifier = n;
        if (n)
            m_notifierConnection = connect(n, &MyDocumentsNotifier::stateChanged, this, [this] {
                rebuildMine();
                rebuildAll();
            });
    }
    rebuildMine();
    rebuildAll();
}

void DocumentsPageState::rebuildMine()
{
    if (!notifier())
        return;
    const Async<MyDocumentsState> &s = notifier()->state();
    if (s.isLoading())
        return m_mine->setLoading();
    if (s.hasError())
        return m_mine->setFailed(cleanErrorMessage(s.error()->message));
    const MyDocumentsState &state = s.value();
    // The query stored with the state is used rather than m_applied, because it belongs to these
    // documents, while the applied text may already be ahead of it.
    const bool searched = !state.query.isEmpty();
    m_mine->setLoaded(myDocumentRows(state, canManageAll(), m_selected), searched ? kNotFoundTitle : kNoDocsTitle,
                      searched ? kTryOther : QStringLiteral("Tạo tài liệu Google Docs/Sheets đầu tiên của bạn tại đây."),
                      QStringLiteral("file-document"), !searched && connected());
}

void DocumentsPageState::rebuildAll()
{
    if (!notifier())
        return;
    const Async<MyDocumentsState> &s = notifier()->state();
    if (s.isLoading())
        return m_all->setLoading();
    if (s.hasError())
        return m_all->setFailed(cleanErrorMessage(s.error()->message));
    // The tab waits for the own documents alone. When the shared list has no value, shared stays
    // null and the own rows are shown without that section.
    const SharedWithMeList *shared = nullptr;
    // Declared outside the block so that the value lives until allDocumentRows has read through
    // the raw pointer.
    std::shared_ptr<Async<SharedWithMeList>> sharedValue;
    if (m_actor && m_actor->hasEmployee()) {
        sharedValue = m_container->read(sharedWithMeProvider);
        if (sharedValue->hasValue())
            shared = &sharedValue->value();
    }
    const bool searched = !m_applied.isEmpty();
    m_all->setLoaded(allDocumentRows(s.value(), shared, m_applied, canManageAll()), searched ? kNotFoundTitle : kNoDocsTitle,
                     searched ? kTryOther
                              : QStringLiteral("Tài liệu bạn tạo và tài liệu người khác chia sẻ cho bạn đều hiện ở đây."),
                     QStringLiteral("file-document"), !searched && connected());
}

void DocumentsPageState::rebuildShared()
{
    if (!m_actor || !m_actor->hasEmployee())
        return;
    const auto value = m_container->read(sharedWithMeProvider);
    if (value->isLoading())
        return m_shared->setLoading();
    if (value->hasError())
        return m_shared->setFailed(cleanErrorMessage(value->error()->message));
    const SharedWithMeList &list = value->value();
    // An account that is not linked gets its own explanation instead of the ordinary empty text,
    // and the search plays no part in it.
    if (!list.linked)
        return m_shared->setLoaded({}, QStringLiteral("Tài khoản chưa gắn hồ sơ nhân sự"),
                                   QStringLiteral("Liên hệ quản trị viên để gắn tài khoản của bạn vào hồ sơ nhân sự trên web ERP."),
                                   QStringLiteral("person"), false);
    const bool searched = !m_applied.isEmpty();
    m_shared->setLoaded(sharedDocumentRows(list, m_applied),
                        searched ? kNotFoundTitle : QStringLiteral("Chưa có tài liệu nào được chia sẻ"),
                        searched ? kTryOther : QStringLiteral("Tài liệu người khác chia sẻ cho bạn sẽ hiện ở đây."),
                        searched ? QStringLiteral("search") : QStringLiteral("inbox"), false);
}

void DocumentsPageState::rebuildPeople()
{
    if (!m_actor || !m_actor->canManageAll)
        return;
    const auto value = m_container->read(accessPersonsProvider);
    if (value->isLoading())
        return m_people->setLoading();
    if (value->hasError())
        return m_people->setFailed(cleanErrorMessage(value->error()->message));
    const bool searched = !m_applied.isEmpty();
    m_people->setLoaded(personRows(value->value(), m_applied), searched ? QStringLiteral("Không tìm thấy ai") : QStringLiteral("Không có người nào"),
                        searched ? kTryOther : QStringLiteral("Danh sách nhân sự và người đang giữ quyền sẽ hiện ở đây."),
                        searched ? QStringLiteral("search") : QStringLiteral("group"), false);
}

QStringList DocumentsPageState::tabTitles() const
{
    QStringList titles;
    for (TabKind k : m_tabs) {
        switch (k) {
        case All: titles.append(QStringLiteral("Tất cả")); break;
        case Mine: titles.append(QStringLiteral("Tài liệu")); break;
        case Shared: titles.append(QStringLiteral("Được chia sẻ")); break;
        case People: titles.append(QStringLiteral("Phân quyền")); break;
        }
    }
    return titles;
}

DocumentsPageState::TabKind DocumentsPageState::currentKind() const
{
    // With no tabs yet, or an index out of range, Mine is the fallback, so callers need no check
    // of their own; canCreate tests the access separately.
    return m_currentTab >= 0 && m_currentTab < int(m_tabs.size()) ? m_tabs[size_t(m_currentTab)] : Mine;
}

void DocumentsPageState::setCurrentTab(int index)
{
    if (index < 0 || index >= int(m_tabs.size()) || index == m_currentTab)
        return;
    // The index is stored before exitSelect runs, since that emits createChanged and canCreate
    // then has to see the new tab. Selection belongs to the Mine tab and is dropped on leaving it.
    m_currentTab = index;
    if (index != m_docsTabIndex && selecting())
        exitSelect();
    Q_EMIT currentTabChanged();
    Q_EMIT createChanged();
}

QString DocumentsPageState::searchHint() const
{
    return currentKind() == People ? QStringLiteral("Tìm người theo tên, mã, phòng ban") : QStringLiteral("Tìm tài liệu theo tên");
}

void DocumentsPageState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    // The typed text is published at once, while filtering waits for applySearch after the
    // debounce time. The page may be destroyed in between, hence the guarded pointer.
    QPointer self(this);
    m_debounce.start(kSearchDebounceMs, [self] {
        if (self)
            self->applySearch();
    });
}

void DocumentsPageState::applySearch()
{
    // Shared items and people are filtered here by the trimmed text; the own documents are
    // searched by the notifier, whose state change rebuilds Mine and All. Going from "abc" to "abc
    // " leaves the applied text alone and skips the local rebuilds, but the notifier still gets
    // the text as typed.
    const QString applied = m_searchText.trimmed();
    if (applied != m_applied) {
        m_applied = applied;
        Q_EMIT appliedSearchChanged();
        rebuildShared();
        rebuildPeople();
        rebuildAll();
    }
    if (notifier())
        notifier()->search(m_searchText);
}

bool DocumentsPageState::canCreate() const
{
    const TabKind k = currentKind();
    return m_access == Granted && connected() && (k == All || k == Mine) && !selecting();
}

void DocumentsPageState::retryAccess()
{
    if (m_container)
        m_container->invalidate(erpActorProvider);
}

void DocumentsPageState::refresh(TabKind tab)
{
    if (!m_container)
        return;
    switch (tab) {
    case All:
        m_container->invalidate(integrationStatusProvider);
        m_container->invalidate(sharedWithMeProvider);
        if (notifier())
            notifier()->refresh();
        break;
    case Mine:
        m_container->invalidate(integrationStatusProvider);
        if (notifier())
            notifier()->refresh();
        break;
    case Shared:
        m_container->invalidate(sharedWithMeProvider);
        break;
    case People:
        m_container->invalidate(accessPersonsProvider);
        break;
    }
}

void DocumentsPageState::retry(TabKind tab)
{
    if (!m_container)
        return;
    // The All tab fails only through the own documents, so retrying it reloads the notifier just
    // as for Mine. Unlike refresh, this does not ask for the integration status or, for All, the
    // shared list again.
    if (tab == All || tab == Mine) {
        if (notifier())
            notifier()->refresh();
    } else {
        // The casts give both branches the same base type, which the conditional operator needs as
        // the two providers differ in type.
        m_container->invalidate(tab == Shared ? static_cast<const ProviderBase &>(sharedWithMeProvider)
                                              : static_cast<const ProviderBase &>(accessPersonsProvider));
    }
}

void DocumentsPageState::loadMore()
{
    if (notifier())
        notifier()->loadMore();
}

void DocumentsPageState::enterSelect(const QString &id)
{
    if (id.isEmpty() || currentKind() != Mine)
        return;
    m_selected = {id};
    Q_EMIT selectionChanged();
    Q_EMIT createChanged();
    rebuildMine();
}

void DocumentsPageState::toggleDoc(const QString &id)
{
    // removeOne reports whether the id was there, so one call both tests and unselects. Taking out
    // the last id leaves the list empty, the same state exitSelect produces.
    if (!m_selected.removeOne(id))
        m_selected.append(id);
    Q_EMIT selectionChanged();
    Q_EMIT createChanged();
    rebuildMine();
}

void DocumentsPageState::exitSelect()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    Q_EMIT selectionChanged();
    Q_EMIT createChanged();
    rebuildMine();
}

void DocumentsPageState::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    Q_EMIT busyChanged();
}

void DocumentsPageState::say(const QString &message, bool error)
{
    if (toast)
        toast(message, error);
}

void DocumentsPageState::bulkDelete()
{
    // QCoro coroutines start running when called, and dropping the returned Task does not cancel
    // them. The other plain wrappers below start their tasks the same way.
    bulkDeleteTask();
}

QCoro::Task<> DocumentsPageState::bulkDeleteTask()
{
    // A copy, so that the ids deleted are the ones counted in the question even if the selection
    // changes while the dialog is open.
    const QStringList ids = m_selected;
    if (ids.isEmpty() || m_busy)
        co_return;
    QPointer self(this);
    const QString n = QString::number(ids.size());
    // Without an installed confirm callback the answer is no, so nothing is deleted unasked.
    const bool yes = confirm ? co_await confirm(QStringLiteral("Xoá"),
                                                QStringLiteral("Chuyển ") + n + QStringLiteral(
                                                    " tài liệu vào thùng rác Drive? Người đã được chia sẻ vẫn mở được tới khi xoá vĩnh viễn."),
                                                QStringLiteral("Xoá ") + n + QStringLiteral(" tài liệu"))
                             : false;
    if (!self || !yes)
        co_return;
    setBusy(true);
    Result<BulkDeleteResult> r = co_await ErpDocumentsService::instance()->bulkDeleteDocuments(ids);
    if (!self)
        co_return;
    if (!r) {
        say(cleanErrorMessage(r.error().message), true);
        setBusy(false);
        co_return;
    }
    // Three deleted and one failed gives "Đã xoá 3 tài liệu · 1 lỗi", shown as an error; with no
    // failures the second part is left out.
    QString text = QStringLiteral("Đã xoá ") + QString::number(r.value().deleted) + QStringLiteral(" tài liệu");
    if (r.value().failed > 0)
        text += QStringLiteral(" · ") + QString::number(r.value().failed) + QStringLiteral(" lỗi");
    say(text, r.value().failed > 0);
    exitSelect();
    // Busy holds through the reload, so another bulk action cannot start from the old list.
    if (QPointer<MyDocumentsNotifier> n = notifier())
        co_await n->refresh();
    if (self)
        setBusy(false);
}

void DocumentsPageState::openLink(const QString &link)
{
    const DocumentLinkCheck check = checkDocumentLink(link);
    if (!check.open) {
        say(check.refusal, true);
        return;
    }
    if (!openUrl || !openUrl(QUrl(link.trimmed())))
        say(kCannotOpenDocumentLink, true);
}

void DocumentsPageState::rename(const QString &id, const QString &newName)
{
    renameTask(id, newName);
}

// The parameters are taken by value: a reference could dangle once the coroutine is suspended and
// the caller has returned.
QCoro::Task<> DocumentsPageState::renameTask(QString id, QString newName)
{
    const QString name = newName.trimmed();
    if (name.isEmpty() || !notifier() || !notifier()->state().hasValue())
        co_return;
    for (const ErpDocument &d : notifier()->state().value().documents)
        if (d.id == id && d.name == name)
            co_return;
    QPointer self(this);
    Result<void> r = co_await ErpDocumentsService::instance()->renameDocument(id, name);
    if (!self)
        co_return;
    if (!r) {
        say(cleanErrorMessage(r.error().message), true);
        co_return;
    }
    // The list is reloaded first, so the message comes after the refresh has ended.
    if (QPointer<MyDocumentsNotifier> n = notifier())
        co_await n->refresh();
    if (self)
        say(QStringLiteral("Đã đổi tên tài liệu"), false);
}

void DocumentsPageState::deleteDocument(const QString &id)
{
    deleteTask(id);
}

QCoro::Task<> DocumentsPageState::deleteTask(QString id)
{
    QPointer self(this);
    const bool yes = confirm ? co_await confirm(QStringLiteral("Xoá"),
                                                QStringLiteral("Chuyển vào thùng rác Drive? Người đã được chia sẻ vẫn mở được tới khi xoá vĩnh viễn."),
                                                QStringLiteral("Xoá tài liệu"))
                             : false;
    if (!self || !yes)
        co_return;
    Result<void> r = co_await ErpDocumentsService::instance()->deleteDocument(id);
    if (!self)
        co_return;
    if (!r) {
        say(cleanErrorMessage(r.error().message), true);
        co_return;
    }
    if (QPointer<MyDocumentsNotifier> n = notifier())
        co_await n->refresh();
    if (self)
        say(QStringLiteral("Đã chuyển vào thùng rác"), false);
}

void DocumentsPageState::create(const QString &name, const QString &docType)
{
    createTask(name, docType);
}

QCoro::Task<bool> DocumentsPageState::createTask(QString name, QString docType)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || m_creating)
        co_return false;
    QPointer self(this);
    m_creating = true;
    Q_EMIT creatingChanged();
    // Any type other than "sheet" is sent as "doc".
    Result<ErpDocument> r = co_await ErpDocumentsService::instance()->createDocument(
        trimmed, docType == QLatin1String("sheet") ? docType : QStringLiteral("doc"));
    if (!self)
        co_return false;
    if (!r) {
        m_creating = false;
        Q_EMIT creatingChanged();
        say(cleanErrorMessage(r.error().message), true);
        Q_EMIT createFinished(false);
        co_return false;
    }
    // The document exists by now, so the result is true even if the page goes away during the
    // reload. m_creating stays set until the reload ends and is cleared before createFinished, so
    // a handler already sees the page idle.
    if (QPointer<MyDocumentsNotifier> n = notifier())
        co_await n->refresh();
    if (!self)
        co_return true;
    m_creating = false;
    Q_EMIT creatingChanged();
    Q_EMIT createFinished(true);
    if (createdToast)
        createdToast(QStringLiteral("Đã tạo tài liệu"), r.value().webViewLink);
    co_return true;
}

DocumentSharing &documentSharing()
{
    // Built on the first call and then shared by the whole process; handing out a reference lets
    // the installer fill in the sheets in place.
    static DocumentSharing sharing;
    return sharing;
}

bool DocumentsPageState::canShare() const
{
    return documentSharing().available();
}

void DocumentsPageState::share(const QString &id)
{
    shareTask(id);
}

QCoro::Task<> DocumentsPageState::shareTask(QString id)
{
    if (!canShare() || !notifier() || !notifier()->state().hasValue())
        co_return;
    // Looked up among the notifier's documents, so an id that is not there ends without a sheet.
    // The copy stays valid if that list changes while the sheet is open.
    std::optional<ErpDocument> document;
    for (const ErpDocument &d : notifier()->state().value().documents)
        if (d.id == id)
            document = d;
    if (!document)
        co_return;
    QPointer self(this);
    co_await documentSharing().shareDocument(this, *document);
    if (!self)
        co_return;
    peopleSharingChanged(); // the sheet does not say whether it changed anything
    if (notifier())
        co_await notifier()->refresh();
}

// A share changes how many documents each person holds: the people tab reads its counts again.
void DocumentsPageState::peopleSharingChanged()
{
    if (m_container)
        m_container->invalidate(accessPersonsProvider);
}

void DocumentsPageState::bulkShare()
{
    bulkShareTask();
}

QCoro::Task<> DocumentsPageState::bulkShareTask()
{
    if (!canShare() || m_selected.isEmpty() || m_busy || !notifier() || !notifier()->state().hasValue())
        co_return;
    QList<ErpDocument> documents;
    // Walking the list, not the selection, puts the documents in list order and leaves out
    // selected ids that are no longer loaded.
    for (const ErpDocument &d : notifier()->state().value().documents)
        if (m_selected.contains(d.id))
            documents.append(d);
    if (documents.isEmpty())
        co_return;
    QPointer self(this);
    const bool shared = co_await documentSharing().shareDocuments(this, documents);
    if (!self || !shared)
        co_return;
    peopleSharingChanged();
    exitSelect();
    if (notifier())
        co_await notifier()->refresh();
}

void DocumentsPageState::openPerson(const QString &key)
{
    personTask(key);
}

QCoro::Task<> DocumentsPageState::personTask(QString key)
{
    if (!canShare() || !m_container)
        co_return;
    const auto people = m_container->read(accessPersonsProvider);
    if (!people->hasValue())
        co_return;
    std::optional<PersonAccess> person;
    for (const AccessPersonRow &row : people->value())
        if (row.person.key == key)
            person = row.person;
    if (!person)
        co_return;
    QPointer self(this);
    const bool changed = co_await documentSharing().personAccess(this, *person);
    // This sheet reports whether it changed anything, so the people list is reloaded only then;
    // the own documents are not reloaded here.
    if (self && changed)
        peopleSharingChanged();
}

} // namespace kv

/*
 * Holds the state behind the documents page and exposes it to QML as properties, of which only the
 * current tab and the search text can be written. Related properties share one notify signal, so
 * every member behind them has to be up to date before that signal goes out. Provider data enters
 * through `attach` and user actions through the invokables, several of which have an awaitable
 * `...Task` counterpart. The tab objects are handed out as constant pointers, while the list of
 * tab kinds on show can vary.
 */
#pragma once

#include "features/documents/erp/erp_records.h"
#include "features/documents/page/document_tab.h"
#include "features/documents/providers/document_providers.h"
#include "state/provider.h"
#include "utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace kv {

// The documents page: who the user is for the ERP, the tabs their flags give, one search text for every
// tab (applied 350 ms after the last keystroke), the selection of the "Tài liệu" tab with its bulk
// delete, and the row actions (open, rename, delete, create). Questions and messages go through seams
// the view fills (confirm, open a link, toasts), so the logic runs without QML.
class DocumentsPageState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::DocumentsPageState::Access access READ access NOTIFY accessChanged)
    Q_PROPERTY(QString accessError READ accessError NOTIFY accessChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles NOTIFY accessChanged)
    Q_PROPERTY(QList<int> tabKinds READ tabKinds NOTIFY accessChanged)
    Q_PROPERTY(int docsTabIndex READ docsTabIndex NOTIFY accessChanged)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(kv::DocumentsPageState::TabKind currentKind READ currentKind NOTIFY currentTabChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY currentTabChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString appliedSearch READ appliedSearch NOTIFY appliedSearchChanged)
    Q_PROPERTY(bool showBanner READ showBanner NOTIFY integrationChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY integrationChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY createChanged)
    Q_PROPERTY(bool selecting READ selecting NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    Q_PROPERTY(bool canShare READ canShare CONSTANT)
    Q_PROPERTY(kv::DocumentTab *allTab READ allTab CONSTANT)
    Q_PROPERTY(kv::DocumentTab *mineTab READ mineTab CONSTANT)
    Q_PROPERTY(kv::DocumentTab *sharedTab READ sharedTab CONSTANT)
    Q_PROPERTY(kv::DocumentTab *accessTab READ accessTab CONSTANT)

public:
    // Failed and NoAccess are separate, as in `erpActorProvider`: there a 403 is a successful
    // answer without an actor, and other errors stay errors.
    enum Access { Checking, Failed, NoAccess, Granted };
    Q_ENUM(Access)
    enum TabKind { All, Mine, Shared, People };
    Q_ENUM(TabKind)

    static constexpr qint64 kSearchDebounceMs = 350;

    // The view's seams.
    std::function<QCoro::Task<bool>(QString confirmLabel, QString message, QString title)> confirm;
    // An empty std::function throws std::bad_function_call when it is called, so a seam has to be
    // filled or tested before use.
    std::function<bool(const QUrl &)> openUrl;
    std::function<void(const QString &message, bool error)> toast;
    std::function<void(const QString &message, const QString &link)> createdToast;

    explicit DocumentsPageState(QObject *parent = nullptr);
    ~DocumentsPageState() override;

    // Starts reading the window's providers.
    void attach(ProviderContainer *container);

    Access access() const { return m_access; }
    const QString &accessError() const { return m_accessError; }
    QStringList tabTitles() const;
    QList<int> tabKinds() const
    {
        QList<int> out;
        // Positions follow `m_tabs`, but the values are enum numbers: the initial list {Mine}
        // gives [1], so tab index 0 there means kind 1. An index and a kind must not be mixed up.
        for (TabKind k : m_tabs)
            out.append(int(k));
        return out;
    }
    int docsTabIndex() const { return m_docsTabIndex; }
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int index);
    TabKind currentKind() const;
    QString searchHint() const;
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const QString &appliedSearch() const { return m_applied; }
    // Until the integration status is loaded, both this and `connected()` are false, so the banner
    // does not flash during the first read. "Not connected" alone is therefore no reason to show
    // it.
    bool showBanner() const { return m_integrationLoaded && !m_connected; }
    bool connected() const { return m_integrationLoaded && m_connected; }
    bool canCreate() const;
    // There is no separate mode flag: a non-empty list is the selection mode, and taking out the
    // last id ends it.
    bool selecting() const { return !m_selected.isEmpty(); }
    int selectedCount() const { return int(m_selected.size()); }
    // This is a reference to the live list. A caller that needs the ids across a wait or a change
    // of the selection must copy them.
    const QStringList &selectedIds() const { return m_selected; }
    bool busy() const { return m_busy; }
    bool creating() const { return m_creating; }
    // Whether the sharing sheets are installed (documentSharing()).
    bool canShare() const;
    DocumentTab *allTab() const { return m_all; }
    DocumentTab *mineTab() const { return m_mine; }
    DocumentTab *sharedTab() const { return m_shared; }
    DocumentTab *accessTab() const { return m_people; }
    const std::vector<TabKind> &tabs() const { return m_tabs; }

    Q_INVOKABLE void retryAccess();
    Q_INVOKABLE void refresh(kv::DocumentsPageState::TabKind tab);
    Q_INVOKABLE void retry(kv::DocumentsPageState::TabKind tab);
    Q_INVOKABLE void loadMore();
    // Selection of the "Tài liệu" tab.
    Q_INVOKABLE void enterSelect(const QString &id);
    Q_INVOKABLE void toggleDoc(const QString &id);
    Q_INVOKABLE void exitSelect();
    Q_INVOKABLE void bulkDelete();
    // Row actions.
    Q_INVOKABLE void openLink(const QString &link);
    Q_INVOKABLE void rename(const QString &id, const QString &newName);
    Q_INVOKABLE void deleteDocument(const QString &id);
    // The create sheet: `createFinished` with true closes it; with false it stays open.
    Q_INVOKABLE void create(const QString &name, const QString &docType);
    // The sharing sheets, when installed.
    Q_INVOKABLE void share(const QString &id);
    Q_INVOKABLE void bulkShare();
    Q_INVOKABLE void openPerson(const QString &key);

    QCoro::Task<> bulkDeleteTask();
    // The task forms take their strings by value, because a coroutine can outlive the caller's
    // arguments; a reference could dangle after the first wait.
    QCoro::Task<> renameTask(QString id, QString newName);
    QCoro::Task<> deleteTask(QString id);
    QCoro::Task<bool> createTask(QString name, QString docType);
    QCoro::Task<> shareTask(QString id);
    QCoro::Task<> bulkShareTask();
    void peopleSharingChanged();
    QCoro::Task<> personTask(QString key);

Q_SIGNALS:
    void accessChanged();
    void currentTabChanged();
    void searchTextChanged();
    void appliedSearchChanged();
    void integrationChanged();
    void createChanged();
    void selectionChanged();
    void busyChanged();
    void creatingChanged();
    void createFinished(bool ok);

private:
    void readActor();
    void readIntegration();
    void readMine();
    void rebuildAll();
    void rebuildMine();
    void rebuildShared();
    void rebuildPeople();
    void applySearch();
    void setBusy(bool on);
    void say(const QString &message, bool error);
    MyDocumentsNotifier *notifier() const;
    // Without an actor the answer is false, so the wider right is not assumed while the user is
    // still being checked.
    bool canManageAll() const { return m_actor && m_actor->canManageAll; }

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    ProviderSubscription m_notifierSub;
    // `myDocumentsProvider` builds another notifier when the user changes. The QPointer turns null
    // if the old one is destroyed, where a raw pointer would dangle.
    QPointer<MyDocumentsNotifier> m_notifier;
    QMetaObject::Connection m_notifierConnection;

    Access m_access = Checking;
    QString m_accessError;
    // Empty at the start and also when the ERP answers 403, so emptiness alone does not tell the
    // two apart; `m_access` does.
    std::optional<ErpActor> m_actor;
    // Starts with one entry so that the two indexes below, both 0, point at a real tab before
    // access is known.
    std::vector<TabKind> m_tabs{Mine};
    int m_docsTabIndex = 0;
    int m_currentTab = 0;
    bool m_integrationLoaded = false;
    bool m_connected = false;
    QString m_searchText;
    QString m_applied;
    // Separates `m_searchText` (as typed) from `m_applied`. With keystrokes at 0, 200 and 400 ms,
    // the text is applied at 750 ms, once.
    Timer m_debounce;
    QStringList m_selected;
    bool m_busy = false;
    bool m_creating = false;
    // These four have no initialiser here, so the constructor must set them. Their properties are
    // CONSTANT, so the pointers must then stay the same for the life of the object.
    DocumentTab *m_all;
    DocumentTab *m_mine;
    DocumentTab *m_shared;
    DocumentTab *m_people;
};

} // namespace kv

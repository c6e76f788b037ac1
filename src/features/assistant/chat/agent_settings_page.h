/*
 * Declares the object a settings view binds to, with its properties in two groups that each have
 * one change signal. The agent group reads a stored copy of the controller's state and changes
 * through agentChanged; the form group reads the page's own fields and changes through
 * formChanged. Short messages for the user go out through snackRequested. Call attach() or
 * attachTo() before use: without an agent the commands do nothing, and without a config controller
 * saving fails. The checker, clipboard reader and agent state can be replaced for tests.
 */
#pragma once

#include "features/assistant/controller/local_agent_state.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kv {
// Forward declarations suffice for the pointers here and keep the controllers' headers out of this
// one.
class ProviderContainer;
}

namespace kv::assistant {

class AgentConfigController;
class LocalAgentController;

// The agent settings page's state: the local agent's switches and sign-in as its controller reports
// them, and the manual form (a bridge elsewhere: paste a link, check it, save it).
class AgentSettingsPage : public QObject
{
    Q_OBJECT
    // The local agent.
    Q_PROPERTY(bool initializing READ initializing NOTIFY agentChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY agentChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY agentChanged)
    Q_PROPERTY(bool running READ running NOTIFY agentChanged)
    Q_PROPERTY(bool wholeMachine READ wholeMachine NOTIFY agentChanged)
    Q_PROPERTY(bool autoStart READ autoStart NOTIFY agentChanged)
    Q_PROPERTY(bool hasWorkingDir READ hasWorkingDir NOTIFY agentChanged)
    Q_PROPERTY(QString workingDirText READ workingDirText NOTIFY agentChanged)
    Q_PROPERTY(AuthView authView READ authView NOTIFY agentChanged)
    Q_PROPERTY(QString authText READ authText NOTIFY agentChanged)
    Q_PROPERTY(QString programMissingText READ programMissingText CONSTANT)
    Q_PROPERTY(QString loginUrl READ loginUrl NOTIFY agentChanged)
    Q_PROPERTY(QString error READ error NOTIFY agentChanged)
    Q_PROPERTY(bool remoteEnabled READ remoteEnabled NOTIFY agentChanged)
    Q_PROPERTY(bool remoteBusy READ remoteBusy NOTIFY agentChanged)
    Q_PROPERTY(bool hasCloudflared READ hasCloudflared NOTIFY agentChanged)
    Q_PROPERTY(QString remoteError READ remoteError NOTIFY agentChanged)
    Q_PROPERTY(bool fixedLink READ fixedLink NOTIFY agentChanged)
    Q_PROPERTY(QString phoneLink READ phoneLink NOTIFY agentChanged)
    // The manual form.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY formChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY formChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY formChanged)
    Q_PROPERTY(CheckResult checkResult READ checkResult NOTIFY formChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY formChanged)
public:
    // ProgramMissing: the agent program is not on this machine (no sign-in to offer).
    enum AuthView { Checking, NeedsLogin, LoggedIn, PreparingLogin, WaitingForBrowser, ProgramMissing };
    // Registers the names with the meta-object system, so that a view can compare the property
    // with a named value.
    Q_ENUM(AuthView)
    enum CheckResult { NotChecked, CheckSucceeded, CheckFailed };
    Q_ENUM(CheckResult)

    static inline const QString kBadClipboard = QStringLiteral("Clipboard chưa có link hợp lệ (dạng https://…/?t=token)");
    static inline const QString kFieldsMissing = QStringLiteral("Nhập đủ địa chỉ và token trước đã");
    static inline const QString kSaved = QStringLiteral("Đã lưu cấu hình trợ lý");
    static inline const QString kSaveFailed = QStringLiteral("Không lưu được cấu hình trợ lý.");
    static inline const QString kLinkCopied = QStringLiteral("Đã chép link kết nối");
    static inline const QString kBrowserFailed = QStringLiteral("Không mở được trình duyệt");

    // What parseLink() gets out of a link. The token is none when the link has no "t" and an empty
    // string when "t" has no value.
    struct ParsedLink
    {
        QString base;
        std::optional<QString> token;
        bool operator==(const ParsedLink &) const = default;
    };
    // A link's scheme, host and port, and its "t"; none for text that is not a URL with a scheme and host.
    static std::optional<ParsedLink> parseLink(const QString &text);

    // Whether a connection check to (url, token) succeeds; the bridge client's when unset.
    using Checker = std::function<QCoro::Task<bool>(QString url, QString token)>;

    // Starts with default state and an empty form; the controllers come later through attach().
    explicit AgentSettingsPage(QObject *parent = nullptr);
    ~AgentSettingsPage() override;

    // Reads both controllers from the container and holds them; a null container leaves the page
    // as it is.
    void attach(ProviderContainer *container);
    // Directly (tests); `agent` may be null (no local agent).
    void attachTo(AgentConfigController *config, LocalAgentController *agent);
    // Set it before checkConnection(), which picks the checker at the moment a check starts.
    void setChecker(Checker checker) { m_checker = std::move(checker); }
    // Where the clipboard's text is read from (tests); the system clipboard when unset.
    void setClipboardReader(std::function<QString()> reader) { m_clipboard = std::move(reader); }
    // Shows an agent state instead of the controller's (tests): the controller is let go.
    void setStateForTesting(const LocalAgentState &state, const QString &phoneLink = {});

    // These getters read the last copy in m_agentState and never ask the controller, so they stay
    // valid after it is gone.
    bool initializing() const { return m_agentState.initializing; }
    bool enabled() const { return m_agentState.enabled; }
    bool busy() const { return m_agentState.busy; }
    bool running() const { return m_agentState.running; }
    bool wholeMachine() const { return m_agentState.wholeMachine; }
    bool autoStart() const { return m_agentState.autoStart; }
    // An empty path counts as no folder. workingDirText() relies on this test before it
    // dereferences the path.
    bool hasWorkingDir() const { return m_agentState.workingDir && !m_agentState.workingDir->isEmpty(); }
    QString workingDirText() const;
    AuthView authView() const;
    QString authText() const;
    // Does not depend on the agent's state, which is why its property is CONSTANT and needs no
    // signal.
    static QString programMissingText() { return ClaudeCli::missingText(); }
    // Here and in the error getters, none becomes an empty string, so a view tests for emptiness
    // only.
    QString loginUrl() const { return m_agentState.loginUrl.value_or(QString()); }
    QString error() const { return m_agentState.error.value_or(QString()); }
    bool remoteEnabled() const { return m_agentState.remoteEnabled; }
    bool remoteBusy() const { return m_agentState.remoteBusy; }
    bool hasCloudflared() const { return m_agentState.hasCloudflared; }
    QString remoteError() const { return m_agentState.remoteError.value_or(QString()); }
    bool fixedLink() const { return m_agentState.fixedLink; }
    QString phoneLink() const { return m_phoneLink; }

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString token() const { return m_token; }
    void setToken(const QString &token);
    bool checking() const { return m_checking; }
    CheckResult checkResult() const { return m_checkResult; }
    // Turns true after the first successful save and stays so; later edits or a failed save do not
    // clear it.
    bool saved() const { return m_saved; }

    // This and the commands below are passed to the controller. The matching property changes only
    // once the controller reports its new state.
    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void setWholeMachine(bool on);
    Q_INVOKABLE void setAutoStart(bool on);
    Q_INVOKABLE void setRemoteEnabled(bool on);
    Q_INVOKABLE void chooseWorkingDir(const QUrl &folder);
    Q_INVOKABLE void login();
    Q_INVOKABLE void cancelLogin();
    Q_INVOKABLE void installCloudflared();
    Q_INVOKABLE void resetFixedLink();
    // Shows a message after copying, unlike copyLoginUrl(); with no link it does nothing.
    Q_INVOKABLE void copyPhoneLink();
    Q_INVOKABLE void copyLoginUrl();
    // Accepts http and https only.
    Q_INVOKABLE void openUrl(const QString &url);

    // Fills both form fields from the clipboard but does not save them; saveForm() does that.
    Q_INVOKABLE void pasteLink();
    QCoro::Task<> checkConnection();
    // A view cannot await a task, so the result is dropped here and arrives through checkResult.
    // The coroutine keeps running without its task object.
    Q_INVOKABLE void check() { checkConnection(); }
    QCoro::Task<bool> saveForm();
    // As with check(), the outcome arrives through signals: snackRequested and, on success,
    // formChanged.
    Q_INVOKABLE void save() { saveForm(); }

Q_SIGNALS:
    void agentChanged();
    void formChanged();
    void snackRequested(const QString &text);

private:
    void readAgent();
    void splitIfLink();

    // These become null when a controller is destroyed, so each use tests them first. They do not
    // own anything, which lets attachTo() take plain pointers.
    QPointer<AgentConfigController> m_config;
    QPointer<LocalAgentController> m_agent;
    // Set by attach() only. After attachTo() alone the caller must keep the controllers alive.
    std::shared_ptr<AgentConfigController> m_configHold;
    std::shared_ptr<LocalAgentController> m_agentHold;
    LocalAgentState m_agentState;
    // Kept beside m_agentState because the controller gives the link through a call of its own.
    QString m_phoneLink;
    QString m_url;
    QString m_token;
    // True from the start of a check until its result is in; guards against a second one.
    bool m_checking = false;
    CheckResult m_checkResult = NotChecked;
    bool m_saved = false;
    // When empty, the bridge client's own check is used.
    Checker m_checker;
    std::function<QString()> m_clipboard;
};

} // namespace kv::assistant

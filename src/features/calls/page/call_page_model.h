#pragma once

#include "features/calls/models/call_state.h"
#include "state/provider.h"
#include "utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace kv {

class CallController;

// How the call's group looks on the call screens, from the user's group list.
struct CallGroupFace
{
    bool known = false;    // the group is in the user's list
    bool oneToOne = false; // a direct-message group
    QString displayName;   // a one-to-one chat's is the peer's
    QString avatarUrl;     // a one-to-one chat's is the peer's
};

// The group's face by group id; read again (invalidated) while the list does not hold the group yet.
extern const ProviderFamily<CallGroupFace, QString> callGroupFaceProvider;

// The main window's call page and call panel: what they show of the call in progress and of the call
// that just ended, derived from activeCallProvider, callEndedStateProvider and the call's group, and the
// controls they press. While a call is in progress the status text runs on a one-second tick of the
// program's clock. A call page (callScreen) counts itself as mounted for pushCallScreen while it lives,
// and a call page left while the call goes on minimizes the call screen.
class CallPageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool callScreen READ callScreen WRITE setCallScreen NOTIFY callScreenChanged)
    Q_PROPERTY(View pageView READ pageView NOTIFY changed)
    Q_PROPERTY(View panelView READ panelView NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool oneToOne READ oneToOne NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY tick)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool videoMode READ videoMode NOTIFY changed)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY changed)
    Q_PROPERTY(bool speaking READ speaking NOTIFY changed)
    Q_PROPERTY(bool micMuted READ micMuted NOTIFY changed)
    Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY changed)
    Q_PROPERTY(bool speakerOn READ speakerOn NOTIFY changed)
    Q_PROPERTY(bool screenSharing READ screenSharing NOTIFY changed)
    Q_PROPERTY(QString endedTitle READ endedTitle NOTIFY changed)
    Q_PROPERTY(QString endedAvatarUrl READ endedAvatarUrl NOTIFY changed)
    Q_PROPERTY(bool networkLost READ networkLost NOTIFY changed)
    Q_PROPERTY(QString endedHeadline READ endedHeadline NOTIFY changed)
    Q_PROPERTY(QString endedDetail READ endedDetail NOTIFY changed)
public:
    // What a page shows: nothing (it is about to leave), the call, or the end screen.
    enum View { Empty, Call, Ended };
    Q_ENUM(View)

    explicit CallPageModel(QObject *parent = nullptr);
    ~CallPageModel() override;

    // Starts following the call state of this container.
    void start(ProviderContainer *container);

    bool callScreen() const { return m_callScreen; }
    void setCallScreen(bool callScreen);

    // The call page: the call while there is one, else the end screen while there is an end state.
    View pageView() const;
    // The call panel: the end screen while there is an end state, else the call while there is one.
    View panelView() const;

    QString title() const { return titleFor(m_face); }
    QString avatarUrl() const { return m_face.avatarUrl; }
    bool oneToOne() const { return m_face.oneToOne; }
    QString statusText() const;
    bool connecting() const { return m_state && m_state->phase == QLatin1String("connecting"); }
    bool active() const { return m_state && m_state->phase == QLatin1String("active"); }
    bool videoMode() const;
    bool isVideo() const { return m_state && m_state->isVideo(); }
    bool speaking() const { return m_state && (m_state->localSpeaking || !m_state->remoteSpeakingUids.empty()); }
    bool micMuted() const { return m_state && m_state->micMuted; }
    bool cameraOn() const { return m_state && m_state->cameraOn; }
    bool speakerOn() const { return m_state && m_state->speakerOn; }
    bool screenSharing() const { return m_state && m_state->screenSharing; }
    QString endedTitle() const { return titleFor(m_endedFace); }
    QString endedAvatarUrl() const { return m_endedFace.avatarUrl; }
    bool networkLost() const { return m_ended && m_ended->networkLost; }
    // The end screens' two lines: a lost connection, or the other side hung up.
    QString endedHeadline() const
    {
        return networkLost() ? QStringLiteral("Cuộc gọi bị gián đoạn do mất kết nối") : QStringLiteral("Cuộc gọi đã kết thúc");
    }
    QString endedDetail() const
    {
        return networkLost() ? QStringLiteral("Kiểm tra kết nối mạng và thử gọi lại.") : QStringLiteral("Bên kia đã cúp máy.");
    }

    // The call's title: a one-to-one call's peer ("Cuộc gọi" while unknown), else the group's name
    // ("Cuộc gọi nhóm" while unknown).
    static QString titleFor(const CallGroupFace &face);
    // "Đang kết nối…" while connecting; while active the running time since the start ("Đã kết nối"
    // without a start); nothing otherwise.
    static QString statusFor(const std::optional<CallState> &state, const QDateTime &now);

    Q_INVOKABLE void toggleMic();
    Q_INVOKABLE void toggleCamera();
    Q_INVOKABLE void switchCamera();
    Q_INVOKABLE void toggleScreenShare();
    Q_INVOKABLE void toggleSpeaker();
    Q_INVOKABLE void hangUp();
    // The call page's back action during a call: the call goes on, minimized.
    Q_INVOKABLE void minimize();
    // The call page's end screen closes: no end state, the call screen not minimized.
    Q_INVOKABLE void closeEndScreen();
    // The panel's end screen closes: no end state.
    Q_INVOKABLE void dismissEnded();

Q_SIGNALS:
    void callScreenChanged();
    void changed();
    void tick();
    // The call in progress went away with no end screen to show: the page leaves.
    void callGone();

private:
    void reload();
    void followGroup(const QString &groupId, bool ended);
    CallController *controller() const;

    ProviderContainer *m_container = nullptr;
    bool m_callScreen = false;
    bool m_mounted = false;
    std::optional<CallState> m_state;
    std::optional<CallEndedState> m_ended;
    CallGroupFace m_face;
    CallGroupFace m_endedFace;
    QString m_groupId;
    QString m_endedGroupId;
    ProviderSubscription m_callSub;
    ProviderSubscription m_endedSub;
    ProviderSubscription m_groupSub;
    ProviderSubscription m_endedGroupSub;
    Timer m_tick;
};

} // namespace kv

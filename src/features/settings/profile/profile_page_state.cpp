/*
 * Mirrors the signed-in profile for the page and runs its writes as coroutines. attach must come
 * first: it finds the authentication controller, and every controller change then passes through
 * readAuth into the shown fields. Each write raises its progress flag before its first wait, so a
 * repeated request is turned away, and checks after the wait that the page still exists. Outcomes
 * reach the user through the toast, except a refused login name, which stays in the form.
 */
#include "features/settings/profile/profile_page_state.h"

#include "features/auth/providers/auth_controller.h"
#include "services/media/compress_image.h"
#include "services/uploads/api_service.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace kv {

namespace {
const QString kUploadFailed = QStringLiteral("Tải ảnh lên thất bại. Thử lại.");
// A larger file is not read at all; it ends as a failed upload.
constexpr qint64 kMaxPickedBytes = 64 * 1024 * 1024;

// Letters of any script pass, but digits only as ASCII 0–9.
bool usernameChar(QChar c)
{
    return c.isLetter() || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
}
} // namespace

ProfilePageState::ProfilePageState(QObject *parent) : QObject(parent) {}

void ProfilePageState::attach(ProviderContainer *container)
{
    if (!container)
        return;
    m_auth = container->read(authControllerProvider).get();
    if (!m_auth)
        return;
    // Later changes arrive by signal; the direct call below picks up the state the controller
    // already holds.
    connect(m_auth, &AuthController::stateChanged, this, &ProfilePageState::readAuth);
    readAuth();
}

void ProfilePageState::readAuth()
{
    if (!m_auth)
        return;
    const AuthState &state = m_auth->state();
    m_profile = state.profile();
    // The address comes from the session, not the profile, so it can be present while the profile
    // is still loading.
    m_email = state.session() ? state.session()->user.value(QLatin1String("email")).toString() : QString();
    Q_EMIT profileChanged();
}

QString ProfilePageState::displayName() const
{
    return m_profile ? m_profile->displayName() : QStringLiteral("Đang tải…");
}

QString ProfilePageState::avatarName() const
{
    return m_profile ? m_profile->displayName() : QStringLiteral("?");
}

QString ProfilePageState::roleLabel() const
{
    if (m_profile && m_profile->isAdmin())
        return QStringLiteral("Quản trị viên");
    if (m_profile && m_profile->isBot())
        return QStringLiteral("Bot");
    return QStringLiteral("Thành viên");
}

QString ProfilePageState::filterUsername(const QString &typed)
{
    QString out;
    // Each kept letter can take two UTF-16 units, hence twice the limit.
    out.reserve(std::min<qsizetype>(typed.size(), kUsernameMax * 2));
    // Counts kept letters, not units: 30 letters outside the basic plane make a string of size 60.
    int kept = 0;
    for (qsizetype i = 0; i < typed.size() && kept < kUsernameMax; ++i) {
        const QChar c = typed.at(i);
        // A letter outside the basic plane comes as a surrogate pair: kept or dropped whole.
        if (c.isHighSurrogate() && i + 1 < typed.size() && typed.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, typed.at(i + 1));
            if (QChar::isLetter(code)) {
                out.append(c);
                out.append(typed.at(i + 1));
                ++kept;
            }
            // Steps over the low half; the loop's own increment covers only the high one.
            ++i;
            continue;
        }
        if (usernameChar(c)) {
            out.append(c);
            ++kept;
        }
    }
    return out;
}

bool ProfilePageState::deletionConfirmed(const QString &typed)
{
    // Composing first lets an "o" followed by a combining acute match the single letter: " xóa "
    // becomes "XÓA" however it was typed.
    const QString word = typed.trimmed().normalized(QString::NormalizationForm_C).toUpper();
    return word == QStringLiteral("XÓA") || word == QStringLiteral("XOA");
}

QString ProfilePageState::avatarFileName(qint64 nowMs)
{
    return QStringLiteral("avatar_") + QString::number(nowMs) + QStringLiteral(".jpg");
}

void ProfilePageState::resetUsernameForm()
{
    m_savingUsername = false;
    m_usernameError.clear();
    Q_EMIT usernameFormChanged();
}

void ProfilePageState::saveUsername(const QString &text)
{
    if (!m_savingUsername)
        runSaveUsername(text);
}

// Takes the text by value, because the coroutine can outlive the caller's string.
QCoro::Task<> ProfilePageState::runSaveUsername(QString text)
{
    const QString name = text.trimmed();
    // username() is "" for a profile without a name, so blank input also counts as unchanged
    // there.
    if (name == username()) {
        Q_EMIT usernameSaved(false);
        co_return;
    }
    if (!m_auth)
        co_return;
    m_savingUsername = true;
    m_usernameError.clear();
    Q_EMIT usernameFormChanged();
    QPointer<ProfilePageState> self(this);
    const std::optional<QString> message = co_await m_auth->setUsername(name);
    if (!self)
        co_return;
    m_savingUsername = false;
    // A message means the controller refused; no message means the name was written.
    if (message) {
        m_usernameError = *message;
        Q_EMIT usernameFormChanged();
        co_return;
    }
    Q_EMIT usernameFormChanged();
    Q_EMIT usernameSaved(true);
    say(QStringLiteral("Đã cập nhật tên đăng nhập"));
}

void ProfilePageState::chooseAvatarSource(const QString &source)
{
    if (m_busy)
        return;
    if (source == u"remove") {
        removeAvatar();
        return;
    }
    // The chooser answers later, perhaps after the page has closed, so both callbacks check the
    // guarded pointer.
    QPointer<ProfilePageState> self(this);
    const auto failed = [self] {
        if (self)
            self->say(QStringLiteral("Không mở được thư viện ảnh"));
    };
    if (!pickImage) {
        failed();
        return;
    }
    pickImage(
        [self](QString path) {
            // An empty path means nothing was chosen and ends quietly, without a toast.
            if (self && !path.isEmpty())
                self->uploadAvatar(path);
        },
        failed);
}

// Busy and preview change together under one signal; calling it with false alone also drops the
// preview picture.
void ProfilePageState::setBusy(bool busy, const QUrl &preview)
{
    m_busy = busy;
    m_preview = preview;
    Q_EMIT busyChanged();
}

void ProfilePageState::say(const QString &message)
{
    if (toast)
        toast(message);
}

QCoro::Task<> ProfilePageState::uploadAvatar(QString path)
{
    if (m_busy || !m_auth)
        co_return;
    // The picked file serves as the preview while the upload runs.
    setBusy(true, QUrl::fromLocalFile(path));
    QPointer<ProfilePageState> self(this);
    QByteArray bytes;
    {
        // The inner block closes the file before the first wait. A file that can't be opened or is
        // too large leaves bytes empty.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxPickedBytes)
            bytes = file.readAll();
    }
    QByteArray jpeg;
    if (!bytes.isEmpty()) {
        // Built before the co_await (see compress_image.cpp).
        const CompressJob job{bytes, kAvatarSide, 90};
        QFuture<QByteArray> encoded = QtConcurrent::run(&encodeJpg, job);
        jpeg = co_await encoded;
        if (!self)
            co_return;
    }
    std::optional<QString> message;
    // Covers both an unread file and an encoding that gave nothing; either way no upload is tried.
    bool failed = jpeg.isEmpty();
    if (!failed) {
        // The clock's milliseconds set names apart: 1700000000000 gives
        // "avatar_1700000000000.jpg".
        const QString fileName = avatarFileName(clock().nowMs());
        const auto uploaded = co_await ApiService::instance()->uploadChatFile(jpeg, fileName, QStringLiteral("avatars"),
                                                                              QStringLiteral("image/jpeg"));
        if (!self)
            co_return;
        if (!uploaded.ok()) {
            logLine(u"[profile] ", QStringLiteral("avatar upload failed: ") + uploaded.error().toString());
            failed = true;
        } else if (self->m_auth) {
            // Only an uploaded file has an address to store, so this second step waits for the
            // first.
            message = co_await self->m_auth->setAvatarUrl(uploaded.value().url());
            if (!self)
                co_return;
        }
    }
    // Success and failure meet here, so the page leaves its busy state before the toast shows.
    setBusy(false);
    if (failed)
        say(kUploadFailed);
    else
        say(message.value_or(QStringLiteral("Đã cập nhật ảnh đại diện")));
}

QCoro::Task<> ProfilePageState::removeAvatar()
{
    if (m_busy || !m_auth)
        co_return;
    setBusy(true);
    QPointer<ProfilePageState> self(this);
    // No address clears the stored avatar.
    const std::optional<QString> message = co_await m_auth->setAvatarUrl(std::nullopt);
    if (!self)
        co_return;
    setBusy(false);
    say(message.value_or(QStringLiteral("Đã xoá ảnh đại diện")));
}

void ProfilePageState::deleteAccount()
{
    if (!m_deleting)
        runDeleteAccount();
}

QCoro::Task<> ProfilePageState::runDeleteAccount()
{
    if (!m_auth)
        co_return;
    m_deleting = true;
    Q_EMIT deletingChanged();
    QPointer<ProfilePageState> self(this);
    const std::optional<QString> message = co_await m_auth->deleteAccount();
    // After a successful deletion the flag stays set, so deletion can't be started again from this
    // page; only a refusal clears it.
    if (!self || !message)
        co_return; // signed out: the login page replaces the application
    m_deleting = false;
    Q_EMIT deletingChanged();
    say(*message);
}

} // namespace kv

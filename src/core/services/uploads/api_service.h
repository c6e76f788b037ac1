#pragma once

#include "models/file_metadata.h"
#include "services/uploads/s3_service.h"
#include "utils/result.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

namespace supabase {
class AuthClient;
}

// The product's own small web API (account creation, account deletion, e-mail look-up), called with
// the signed-in user's access token as bearer, and two thin upload wrappers over S3Service.
//
// Failures come back as an Error whose message is the Vietnamese text to show.
class ApiService final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kConnectTimeoutMs = 20'000;
    static constexpr qint64 kReceiveTimeoutMs = 60'000;

    // The access token to send; empty when signed out.
    using AccessTokenGetter = std::function<QCoro::Task<QString>()>;

    static ApiService *instance();

    // The new user's id.
    QCoro::Task<Result<QString>> createUser(QString displayName, QString email, QString password, QString role);
    // Deletes the account of the signed-in user.
    QCoro::Task<Result<void>> deleteAccount();
    // The member's e-mail address; none on any failure.
    QCoro::Task<std::optional<QString>> getUserEmail(QString userId);

    // Into "chat/" + subFolder (a group id, "avatars" or "task_comments").
    QCoro::Task<Result<FileMetadata>> uploadChatFile(QByteArray bytes, QString fileName, QString subFolder,
                                                     QString contentType, S3Service::Progress onProgress = {});
    QCoro::Task<Result<FileMetadata>> uploadChatFileFromPath(QString filePath, QString fileName, QString subFolder,
                                                             QString contentType,
                                                             S3Service::Progress onProgress = {});
    // Into folder, unchanged, without progress.
    QCoro::Task<Result<FileMetadata>> uploadAttachment(QByteArray bytes, QString fileName, QString folder,
                                                       QString contentType);
    QCoro::Task<Result<FileMetadata>> uploadAttachmentFromPath(QString filePath, QString fileName, QString folder,
                                                               QString contentType);

    // The token getter in force; by default the backend client's session (see accessTokenOf).
    void setAccessTokenGetter(AccessTokenGetter getter);

    // The access token of auth's current session. An expired session is refreshed first; when the
    // refresh fails the old token is used. Empty without a session.
    static QCoro::Task<QString> accessTokenOf(supabase::AuthClient *auth);

private:
    explicit ApiService(QObject *parent = nullptr);
    struct Answer;
    QCoro::Task<Result<Answer>> call(QByteArray method, QString path, QByteArray query, QByteArray body);

    QNetworkAccessManager m_nam;
    AccessTokenGetter m_accessToken;
};

} // namespace kv

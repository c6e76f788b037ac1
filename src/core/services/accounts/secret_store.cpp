#include "services/accounts/secret_store.h"

#include "utils/async.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace kv {

namespace {

struct JobOutcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Starts the job and waits for its end. The job is owned here and deleted once it has finished.
QCoro::Task<JobOutcome> runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    PendingResult<JobOutcome> done;
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job *j) mutable {
        JobOutcome o;
        o.error = j->error();
        o.errorString = j->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j); read && o.error == QKeychain::NoError)
            o.text = read->textData();
        done.set(std::move(o));
    });
    job->start();
    JobOutcome outcome = co_await done.wait();
    job->deleteLater();
    co_return outcome;
}

Error storeError(const JobOutcome &o)
{
    Error e = Error::other(o.errorString.isEmpty() ? QStringLiteral("secret store error %1").arg(int(o.error))
                                                   : o.errorString);
    e.code = QString::number(int(o.error));
    return e;
}

} // namespace

QCoro::Task<Result<std::optional<QString>>> SecretStore::read(const QString &key) const
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome o = co_await runJob(job);
    if (o.error == QKeychain::EntryNotFound)
        co_return std::optional<QString>();
    if (o.error != QKeychain::NoError)
        co_return storeError(o);
    co_return std::optional<QString>(o.text);
}

QCoro::Task<Result<void>> SecretStore::write(const QString &key, const QString &text) const
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(text);
    const JobOutcome o = co_await runJob(job);
    if (o.error != QKeychain::NoError)
        co_return storeError(o);
    co_return Result<void>();
}

QCoro::Task<Result<void>> SecretStore::remove(const QString &key) const
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome o = co_await runJob(job);
    if (o.error != QKeychain::NoError && o.error != QKeychain::EntryNotFound)
        co_return storeError(o);
    co_return Result<void>();
}

} // namespace kv

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv::assistant {

// The tunnel's files, in a folder of the user alone (0700): under $XDG_RUNTIME_DIR when set, otherwise
// under the application data folder. Each file is written fresh with mode 0600, never through a link.
class TunnelFiles
{
public:
    static inline const QString kEmptyConfig = QStringLiteral("kestrovane_cf_empty.yml");
    static inline const QString kCredentials = QStringLiteral("kestrovane_cf_cred.json");
    static inline const QString kNamedConfig = QStringLiteral("kestrovane_cf_named.yml");
    static inline const QString kPidFile = QStringLiteral("kestrovane_cf.pid");

    // The default private folder.
    TunnelFiles() : TunnelFiles(QString()) {}
    // `folder` empty: the default private folder.
    explicit TunnelFiles(QString folder);

    static QString defaultFolder();
    const QString &folder() const { return m_folder; }
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // Makes sure the folder exists, is a real folder of the user and has mode 0700.
    bool ensureFolder(QString *error) const;
    // Replaces `name` with a new file of `data`, mode 0600: an existing file or link of that name is
    // removed first and the new one is created exclusively, so a planted link is never followed.
    bool write(const QString &name, const QByteArray &data, QString *error) const;
    void remove(const QString &name) const;

    // The process recorded by the last start, when it is still one of ours: its command line names
    // one of our configuration files. Anything else (a reused id) is not ours.
    std::optional<qint64> recordedTunnelPid() const;
    void recordPid(qint64 pid) const;
    void forgetPid() const;
    // Ends the recorded tunnel of an earlier start (this run's or an earlier one's), when it is ours.
    void endRecordedTunnel() const;

private:
    QString m_folder;
};

} // namespace kv::assistant

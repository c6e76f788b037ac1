#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace kv {

// The desktop's own file and folder chooser, through the XDG desktop portal on the session bus
// (org.freedesktop.portal.FileChooser): paths only, never contents. One request at a time.
class PortalFilePicker : public QObject
{
    Q_OBJECT

public:
    enum class Kind { AnyFiles, Media, Folder };
    using Answer = std::function<void(QList<QUrl> chosen)>;

    explicit PortalFilePicker(QObject *parent = nullptr);

    // Calls `answer` with the chosen local files (empty when cancelled). `failed` runs instead when
    // the desktop offers no chooser.
    void open(Kind kind, const QString &title, Answer answer, std::function<void()> failed);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    void finish(QList<QUrl> chosen);
    QString m_handle;
    Answer m_answer;
    Kind m_kind = Kind::AnyFiles;
};

} // namespace kv

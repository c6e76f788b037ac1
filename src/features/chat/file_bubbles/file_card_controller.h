#pragma once

#include "features/chat/models/message.h"
#include "services/files/save_dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QUrl>

#include "services/navigation/navigator.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kv {

class FileDownloadService;
class FolderArchiveService;

// What file cards use of the desktop and the file services. The process has one set; tests replace it.
struct FileCardServices
{
    FileDownloadService *files = nullptr;    // nullptr: the process's download service
    FolderArchiveService *archives = nullptr; // nullptr: the process's archive service
    SaveDialog saveDialog;                    // empty: the desktop portal's
    QString downloadsDir;                     // empty: the user's downloads folder (else the temporary one)
    std::function<void(const QUrl &)> openExternally; // empty: the desktop's URL handler
};
FileCardServices &fileCardServices();

// The state of one file card (a file or a zipped folder sent into a chat): what it shows, whether a
// saved copy or an extracted folder is known, and its actions. Save as asks the save dialog (or, when
// no dialog answers, saves into the downloads folder under a free name); a zipped folder is fetched
// and extracted into a folder the user picks (`folderPickRequested`, answered by `extractInto`).
// Results are toasts. A card that goes away mid-way lets the save or extraction finish without them.
class FileCardController : public QObject
{
    Q_OBJECT
    // The message (a kv::Message; the list's rows hand it over untyped).
    Q_PROPERTY(QVariant message READ messageValue WRITE setMessageValue NOTIFY messageChanged)
    // The attachment was sent by the signed-in user (an own HTML file may open from a local copy).
    Q_PROPERTY(bool own READ own WRITE setOwn NOTIFY messageChanged)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY messageChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY messageChanged)
    Q_PROPERTY(QString detailText READ detailText NOTIFY messageChanged)
    Q_PROPERTY(bool folderZip READ folderZip NOTIFY messageChanged)
    Q_PROPERTY(bool html READ html NOTIFY messageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool done READ done NOTIFY stateChanged)
    Q_PROPERTY(QString doneText READ doneText NOTIFY stateChanged)
    Q_PROPERTY(QString savedPath READ savedPath NOTIFY stateChanged)
    Q_PROPERTY(QString extractedFolder READ extractedFolder NOTIFY stateChanged)
    Q_PROPERTY(QString buttonIcon READ buttonIcon NOTIFY stateChanged)
    Q_PROPERTY(QString buttonTip READ buttonTip NOTIFY stateChanged)

public:
    static inline const QString kSaveTitle = QStringLiteral("Lưu tệp về máy");
    static inline const QString kPickFolderTitle = QStringLiteral("Chọn nơi lưu thư mục");

    explicit FileCardController(QObject *parent = nullptr);
    ~FileCardController() override;

    const Message &message() const { return m_message; }
    void setMessage(const Message &message);
    QVariant messageValue() const { return QVariant::fromValue(m_message); }
    void setMessageValue(const QVariant &v) { setMessage(v.value<Message>()); }
    bool own() const { return m_own; }
    void setOwn(bool v);
    // The navigator the in-app HTML view is pushed on.
    void setNavigator(Navigator *navigator) { m_navigator = navigator; }

    bool hasFile() const { return m_file.has_value(); }
    QString fileName() const;
    QString detailText() const;
    bool folderZip() const;
    bool html() const;
    bool busy() const { return m_busy; }
    bool done() const;
    QString doneText() const;
    const QString &savedPath() const { return m_savedPath; }
    const QString &extractedFolder() const { return m_extracted; }
    QString buttonIcon() const;
    QString buttonTip() const;

    // The action button: save as (or show the saved copy's folder); for a zipped folder, extract (or
    // open the extracted folder).
    Q_INVOKABLE void press();
    // A tap elsewhere on the card: a zipped folder as the button, an HTML file opens in the browser or
    // the in-app view, any other file opens its address outside the program.
    Q_INVOKABLE void tap();
    // The folder picker's answer for a zipped folder.
    Q_INVOKABLE void extractInto(const QUrl &parentFolder);
    // Where saves go without a dialog: the downloads folder, else the temporary one.
    QString downloadsFolder() const;

Q_SIGNALS:
    void messageChanged();
    void stateChanged();
    // The view shows the folder picker titled kPickFolderTitle.
    void folderPickRequested();
    // A result for the user ("Đã lưu: …", "Tải xuống thất bại", …); the view shows it as a toast whose
    // kind follows from the wording.
    void toast(const QString &text);

private:
    void lookup();
    QCoro::Task<> saveAs();
    QCoro::Task<> extract(QString parent);
    QCoro::Task<> openFolder(QString folder);
    QCoro::Task<> revealSaved(QString path);
    void setBusy(bool v);

    Message m_message;
    std::optional<FileMetadata> m_file;
    bool m_own = false;
    bool m_busy = false;
    bool m_downloaded = false;
    QString m_savedPath;
    QString m_extracted;
    QPointer<Navigator> m_navigator;
    // Shared with running saves: false once the card is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kv

#pragma once

#include "utils/result.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWindow;

namespace kv {

// The system-tray facility as the tray service uses it: an icon with a menu of keyed items. The app
// provides the real one (QSystemTrayIcon); tests provide a fake.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    struct MenuItem
    {
        QString key;   // empty: a separator
        QString label;
    };

    using QObject::QObject;
    ~TrayIcon() override = default;

    // Shows the icon with its menu; an error when there is no tray to show it in.
    virtual Result<void> build(const QString &iconPath, const QList<MenuItem> &menu) = 0;
    virtual void popUpMenu() = 0;
    virtual void destroy() = 0;

Q_SIGNALS:
    void leftPressed();
    void rightPressed();
    void menuItemChosen(const QString &key);
};

// The program's tray icon and close-to-tray: with a tray, closing the main window hides it (the program
// keeps running) until "Thoát hẳn" runs the quit hooks and ends the program. Without a tray the close
// button closes the window as usual, so the user is never left with a hidden window and no way back.
// Its window-visible flag is the app-visibility source's tray flag (providers/app_visibility.h).
class TrayService : public QObject
{
    Q_OBJECT
public:
    using TrayFactory = std::function<std::unique_ptr<TrayIcon>()>;

    static TrayService &instance();

    // The tray the app builds (none set: no tray).
    static void setTrayFactory(TrayFactory factory);
    // How the program ends after "Thoát hẳn" (QCoreApplication::exit unless a test replaced it).
    static void setExitFunction(std::function<void(int)> exit);

    // Builds the tray and the close behaviour of the main window (windows/bring_to_front.h) once; later
    // calls do nothing. Failures are logged "(bỏ qua)" and never reach the caller.
    void init();

    // Whether the main window is shown (false once closing hid it to the tray).
    static bool windowVisible();
    static void setWindowVisible(bool visible);

    bool hasTray() const { return m_tray != nullptr; }
    bool preventsClose() const { return m_preventClose; }

    // Runs the quit hooks (all at once, at most kQuitWaitMs), removes the icon, lets the window close and
    // ends the program with status 0.
    void quit();

    static constexpr qint64 kQuitWaitMs = 2000;
    static const QString kIconAsset; // "tray/app_icon.png" in the asset folder

    // Tests: forget the tray and the window, as before init().
    void resetForTesting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TrayService() = default;
    void onTrayMenu(const QString &key);

    bool m_initialised = false;
    bool m_preventClose = false;
    bool m_quitting = false;
    std::unique_ptr<TrayIcon> m_tray;
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_activeConnection;
    QMetaObject::Connection m_stateConnection;
};

} // namespace kv

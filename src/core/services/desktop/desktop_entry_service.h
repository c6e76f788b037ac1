#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// Puts the program into the desktop's application menus for the current user: its icon in seven sizes
// in the user's hicolor theme (once per icon revision), a desktop entry that starts the running
// executable, and no other launcher of the user for the same executable. Everything lives under HOME.
class LinuxDesktopEntryService
{
public:
    LinuxDesktopEntryService() = delete;

    static const QString kAppId;      // "com.kestrovane.kestrovane"
    static const QString kIconRev;    // "1"
    static const QList<int> kIconSizes;

    // Never fails: every failure is logged "(bỏ qua)".
    static QCoro::Task<> ensureInstalled();

    // The entry's ten lines for an executable and an "Icon=" value.
    static QString entryText(const QString &executable, const QString &icon);
    // The executable as the first word of an "Exec=" value: in double quotes, with `"`, `` ` ``, `$` and
    // `\` escaped by a backslash and "%" written "%%".
    static QString quotedExec(const QString &executable);
    // The first argument of an "Exec=" value, unquoted the same way, or none when it cannot be read.
    static std::optional<QString> firstExecArgument(const QString &execValue);

    // The themed icons are in place (installed now or found from an earlier start).
    static QCoro::Task<bool> installIcons(QString home);
    // PNG bytes of the image scaled to n × n, or none.
    static std::optional<QByteArray> scaledPng(const QByteArray &image, int n);
    // Deletes the other launchers in `folder` whose command starts `executable`.
    static void removeStaleEntries(const QString &folder, const QString &executable);

    // The running executable's resolved path (tests stand in another).
    static QString executablePath();
    static void setExecutablePathForTesting(const QString &path);
};

// Starting with the session: nothing to do on this platform.
class AutostartService
{
public:
    AutostartService() = delete;
    static QCoro::Task<> applyDefaultOnFirstRun() { co_return; }
    static QCoro::Task<> ensureUpToDate() { co_return; }
};

} // namespace kv

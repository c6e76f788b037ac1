#pragma once

#include <QString>

namespace kv {

// The file a release's folder carries: its first line names the program, each further line one entry
// of the folder (the release archive writes it). The updater replaces only a folder that is wholly the
// program's own, never a shared one such as ~/.local/bin.
inline constexpr auto kInstallMarkerName = ".kestrovane-install";

enum class InstallFolder {
    Own,        // the marker names the program and every entry of the folder
    NoMarker,   // no marker, or one that names another program
    Shared,     // the folder holds something the marker does not name
};

InstallFolder checkInstallFolder(const QString &dir);

} // namespace kv

#pragma once

namespace kv {

// What the main window's call controller asks of the video-call engine. The engine itself runs in the
// call window; the main window never holds one.
class CallMediaEngine
{
public:
    virtual ~CallMediaEngine() = default;
};

// The engine's permission checks. This desktop asks the system for no permission: both always grant,
// without a prompt.
class CallPermissions
{
public:
    CallPermissions() = delete;

    // The microphone, and the camera too when `video` is set.
    static bool ensurePermissions(bool video) { (void)video; return true; }
    static bool ensureCameraPermission() { return true; }
};

} // namespace kv

#pragma once

namespace kv {

// How Qt Quick draws the windows. By default it draws through OpenGL; on a machine without a GPU,
// Mesa emulates OpenGL on the processor (llvmpipe), which costs the first frame about half a second
// and the process some 70 MB. Qt Quick's own software renderer is far cheaper there.
enum class RenderBackend { Default, Software };

struct RenderEnvironment
{
    bool chosenByUser = false;    // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set: theirs wins
    bool softwareGlForced = false; // LIBGL_ALWAYS_SOFTWARE asks Mesa for llvmpipe anyway
    bool hasRenderNode = false;   // a GPU render node (/dev/dri/renderD*) this user can open
};

RenderBackend chooseRenderBackend(const RenderEnvironment &env);
RenderEnvironment currentRenderEnvironment();

// Chooses and applies the backend; call before the first window is created.
void applyRenderBackend();

} // namespace kv

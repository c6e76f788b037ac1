#pragma once

#include <QString>

#include <mpv/client.h>
#include <mpv/render.h>

namespace kv {

// libmpv, loaded at first use rather than linked: it pulls in some two hundred shared libraries
// (codecs, filters, audio outputs), and loading them at start-up costs the first frame a good part
// of its time and memory. Only the types come from the header; every call goes through here.
// The libmpv functions this program calls, each as X(member, symbol).
#define KV_MPV_FUNCTIONS(X)                                                                          \
    X(client_api_version, mpv_client_api_version)                                                  \
    X(create, mpv_create)                                                                          \
    X(initialize, mpv_initialize)                                                                  \
    X(terminate_destroy, mpv_terminate_destroy)                                                    \
    X(set_option_string, mpv_set_option_string)                                                    \
    X(set_property_string, mpv_set_property_string)                                                \
    X(observe_property, mpv_observe_property)                                                      \
    X(command, mpv_command)                                                                        \
    X(command_ret, mpv_command_ret)                                                                \
    X(free_node_contents, mpv_free_node_contents)                                                  \
    X(wait_event, mpv_wait_event)                                                                  \
    X(set_wakeup_callback, mpv_set_wakeup_callback)                                                \
    X(error_string, mpv_error_string)                                                              \
    X(command_async, mpv_command_async)                                                            \
    X(render_context_create, mpv_render_context_create)                                            \
    X(render_context_set_update_callback, mpv_render_context_set_update_callback)                  \
    X(render_context_update, mpv_render_context_update)                                            \
    X(render_context_render, mpv_render_context_render)                                            \
    X(render_context_free, mpv_render_context_free)

struct MpvLibrary
{
#define KV_MPV_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
    KV_MPV_FUNCTIONS(KV_MPV_MEMBER)
#undef KV_MPV_MEMBER
};

// The loaded library, or nullptr when it cannot be loaded (see mpvLoadError()). Loads on the first
// call; safe from any thread.
const MpvLibrary *mpvLibrary();

// Why mpvLibrary() is nullptr; empty while it loaded or has not been tried.
QString mpvLoadError();

} // namespace kv

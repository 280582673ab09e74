#pragma once

// libmpv, loaded the first time a stream is played instead of with the
// program: with the decoders and outputs it brings it is most of what the
// program would otherwise load before its window shows.
#include <mpv/client.h>
#include <mpv/render.h>

#define KELZO_MPV_FUNCTIONS(F)                                                                                        \
    F(mpv_command) F(mpv_command_async) F(mpv_create) F(mpv_error_string) F(mpv_free) F(mpv_get_property_string)     \
    F(mpv_initialize) F(mpv_observe_property) F(mpv_render_context_create) F(mpv_render_context_free)                 \
    F(mpv_render_context_render) F(mpv_render_context_set_update_callback) F(mpv_render_context_update)              \
    F(mpv_request_log_messages) F(mpv_set_option) F(mpv_set_option_string) F(mpv_set_property_async)                 \
    F(mpv_set_wakeup_callback) F(mpv_terminate_destroy) F(mpv_wait_event)

namespace kelzo {

// The functions of libmpv the engine calls, by their own names.
struct MpvLibrary {
#define KELZO_MPV_MEMBER(name) decltype(&::name) name = nullptr;
    KELZO_MPV_FUNCTIONS(KELZO_MPV_MEMBER)
#undef KELZO_MPV_MEMBER
};

// Loads libmpv on the first call; throws KelzoException, saying why, when it
// cannot be loaded.
const MpvLibrary &mpvLibrary();

// A new mpv instance. libmpv makes one only while the C library's numeric
// locale is "C" (or "C.UTF-8"), which every program that plays streams sets
// right after its application object took the user's locale; throws
// KelzoException, naming the locale it met, when it makes none.
mpv_handle *createMpvHandle();

} // namespace kelzo

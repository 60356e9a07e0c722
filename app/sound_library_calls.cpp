// The cue player's calls into libpulse (either kind of its main loop) and libsndfile,
// answered here and passed on to the libraries, which are opened at the first call (the
// first cue) instead of at start. With their codecs and libpulse's own libraries they are
// 13 of the 46 libraries the program would otherwise map and relocate before its window
// shows (about 4 million instructions), and a desktop that never plays a cue never loads
// them (app/deferred_library.h). When a library cannot be opened, every call returns an
// empty result (a null context, no file, -1) and the player stays silent, as it does
// without a sound server.
#include <pulse/pulseaudio.h>
#include <sndfile.h>

#include "app/deferred_library.h"

namespace {

app::DeferredLibrary& Pulse() {
  static app::DeferredLibrary library("libpulse.so.0", "sound cues are silent");
  return library;
}

app::DeferredLibrary& Sndfile() {
  static app::DeferredLibrary library("libsndfile.so.1", "sound cues are silent");
  return library;
}

}  // namespace

// Each definition has the header's exact signature (a C function declared twice with
// different types does not compile).
// clang-format off
QUORVANE_FORWARD(Pulse, pa_channel_map*, pa_channel_map_init_extend,
                 (pa_channel_map* m, unsigned channels, pa_channel_map_def_t def), (m, channels, def))
QUORVANE_FORWARD(Pulse, int, pa_context_connect,
                 (pa_context* c, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),
                 (c, server, flags, api))
QUORVANE_FORWARD(Pulse, void, pa_context_disconnect, (pa_context* c), (c))
QUORVANE_FORWARD(Pulse, pa_operation*, pa_context_get_server_info,
                 (pa_context* c, pa_server_info_cb_t cb, void* userdata), (c, cb, userdata))
QUORVANE_FORWARD(Pulse, pa_context_state_t, pa_context_get_state, (const pa_context* c), (c))
QUORVANE_FORWARD(Pulse, pa_context*, pa_context_new_with_proplist,
                 (pa_mainloop_api* mainloop, const char* name, const pa_proplist* proplist),
                 (mainloop, name, proplist))
QUORVANE_FORWARD(Pulse, pa_time_event*, pa_context_rttime_new,
                 (const pa_context* c, pa_usec_t usec, pa_time_event_cb_t cb, void* userdata),
                 (c, usec, cb, userdata))
QUORVANE_FORWARD(Pulse, void, pa_context_rttime_restart, (const pa_context* c, pa_time_event* e, pa_usec_t usec),
                 (c, e, usec))
QUORVANE_FORWARD(Pulse, void, pa_context_set_state_callback,
                 (pa_context* c, pa_context_notify_cb_t cb, void* userdata), (c, cb, userdata))
QUORVANE_FORWARD(Pulse, void, pa_context_unref, (pa_context* c), (c))
QUORVANE_FORWARD(Pulse, size_t, pa_frame_size, (const pa_sample_spec* spec), (spec))
QUORVANE_FORWARD(Pulse, pa_mainloop*, pa_mainloop_new, (void), ())
QUORVANE_FORWARD(Pulse, void, pa_mainloop_free, (pa_mainloop* m), (m))
QUORVANE_FORWARD(Pulse, int, pa_mainloop_iterate, (pa_mainloop* m, int block, int* retval), (m, block, retval))
QUORVANE_FORWARD(Pulse, pa_mainloop_api*, pa_mainloop_get_api, (pa_mainloop* m), (m))
QUORVANE_FORWARD(Pulse, void, pa_operation_cancel, (pa_operation* o), (o))
QUORVANE_FORWARD(Pulse, void, pa_operation_unref, (pa_operation* o), (o))
QUORVANE_FORWARD(Pulse, void, pa_proplist_free, (pa_proplist* p), (p))
QUORVANE_FORWARD(Pulse, pa_proplist*, pa_proplist_new, (void), ())
QUORVANE_FORWARD(Pulse, int, pa_proplist_sets, (pa_proplist* p, const char* key, const char* value),
                 (p, key, value))
QUORVANE_FORWARD(Pulse, pa_usec_t, pa_rtclock_now, (void), ())
QUORVANE_FORWARD(Pulse, int, pa_stream_connect_playback,
                 (pa_stream* s, const char* dev, const pa_buffer_attr* attr, pa_stream_flags_t flags,
                  const pa_cvolume* volume, pa_stream* sync_stream),
                 (s, dev, attr, flags, volume, sync_stream))
QUORVANE_FORWARD(Pulse, int, pa_stream_disconnect, (pa_stream* s), (s))
QUORVANE_FORWARD(Pulse, pa_operation*, pa_stream_drain, (pa_stream* s, pa_stream_success_cb_t cb, void* userdata),
                 (s, cb, userdata))
QUORVANE_FORWARD(Pulse, pa_operation*, pa_stream_flush, (pa_stream* s, pa_stream_success_cb_t cb, void* userdata),
                 (s, cb, userdata))
QUORVANE_FORWARD(Pulse, pa_stream_state_t, pa_stream_get_state, (const pa_stream* p), (p))
QUORVANE_FORWARD(Pulse, pa_stream*, pa_stream_new_with_proplist,
                 (pa_context* c, const char* name, const pa_sample_spec* ss, const pa_channel_map* map,
                  pa_proplist* p),
                 (c, name, ss, map, p))
QUORVANE_FORWARD(Pulse, void, pa_stream_set_state_callback, (pa_stream* s, pa_stream_notify_cb_t cb, void* userdata),
                 (s, cb, userdata))
QUORVANE_FORWARD(Pulse, void, pa_stream_set_write_callback,
                 (pa_stream* p, pa_stream_request_cb_t cb, void* userdata), (p, cb, userdata))
QUORVANE_FORWARD(Pulse, pa_operation*, pa_stream_trigger, (pa_stream* s, pa_stream_success_cb_t cb, void* userdata),
                 (s, cb, userdata))
QUORVANE_FORWARD(Pulse, void, pa_stream_unref, (pa_stream* s), (s))
QUORVANE_FORWARD(Pulse, pa_operation*, pa_stream_update_timing_info,
                 (pa_stream* p, pa_stream_success_cb_t cb, void* userdata), (p, cb, userdata))
QUORVANE_FORWARD(Pulse, int, pa_stream_write,
                 (pa_stream* p, const void* data, size_t nbytes, pa_free_cb_t free_cb, int64_t offset,
                  pa_seek_mode_t seek),
                 (p, data, nbytes, free_cb, offset, seek))
QUORVANE_FORWARD(Pulse, void, pa_threaded_mainloop_free, (pa_threaded_mainloop* m), (m))
QUORVANE_FORWARD(Pulse, pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop* m), (m))
QUORVANE_FORWARD(Pulse, void, pa_threaded_mainloop_lock, (pa_threaded_mainloop* m), (m))
QUORVANE_FORWARD(Pulse, pa_threaded_mainloop*, pa_threaded_mainloop_new, (void), ())
QUORVANE_FORWARD(Pulse, void, pa_threaded_mainloop_signal, (pa_threaded_mainloop* m, int wait_for_accept),
                 (m, wait_for_accept))
QUORVANE_FORWARD(Pulse, int, pa_threaded_mainloop_start, (pa_threaded_mainloop* m), (m))
QUORVANE_FORWARD(Pulse, void, pa_threaded_mainloop_stop, (pa_threaded_mainloop* m), (m))
QUORVANE_FORWARD(Pulse, void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop* m), (m))
QUORVANE_FORWARD(Pulse, void, pa_threaded_mainloop_wait, (pa_threaded_mainloop* m), (m))
QUORVANE_FORWARD(Pulse, size_t, pa_usec_to_bytes, (pa_usec_t t, const pa_sample_spec* spec), (t, spec))

QUORVANE_FORWARD(Sndfile, SNDFILE*, sf_open_virtual,
                 (SF_VIRTUAL_IO * sfvirtual, int mode, SF_INFO* sfinfo, void* user_data),
                 (sfvirtual, mode, sfinfo, user_data))
QUORVANE_FORWARD(Sndfile, int, sf_error, (SNDFILE* sndfile), (sndfile))
QUORVANE_FORWARD(Sndfile, sf_count_t, sf_readf_float, (SNDFILE* sndfile, float* ptr, sf_count_t frames),
                 (sndfile, ptr, frames))
QUORVANE_FORWARD(Sndfile, int, sf_close, (SNDFILE* sndfile), (sndfile))
// clang-format on

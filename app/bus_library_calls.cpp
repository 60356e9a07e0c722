// The calls into libsystemd's sd-bus (NetworkManager, logind, the tray, notifications),
// answered here and passed on to the library, which is opened at the first call instead
// of at start (app/deferred_library.h). With the six libraries it needs (libgcrypt,
// libgpg-error, liblzma, libzstd, liblz4, libcap) it was 7 of the 30 libraries mapped and
// relocated before the window showed; the buses are joined after the first paint
// (app/main.cpp). When the library cannot be opened, every call fails as sd-bus itself does
// without a bus (-1, a null pointer), and the program runs without its buses.
#include <systemd/sd-bus.h>

#include "app/deferred_library.h"

namespace {

app::DeferredLibrary& Systemd() {
  static app::DeferredLibrary library("libsystemd.so.0", "no system or session bus");
  return library;
}

}  // namespace

// The object tables' mark of their layout (SD_BUS_VTABLE_START points at it); sd-bus only
// checks that the mark is there. The value is the library's own.
extern "C" const unsigned sd_bus_object_vtable_format = 242;

// Each definition has the header's exact signature (a C function declared twice with
// different types does not compile). The functions that take a variable list go to the
// library's va_list forms.
// clang-format off
QUORVANE_FORWARD(Systemd, int, sd_bus_add_match_async, (sd_bus* bus, sd_bus_slot** slot, const char* match, sd_bus_message_handler_t callback, sd_bus_message_handler_t install_callback, void* userdata), (bus, slot, match, callback, install_callback, userdata))
QUORVANE_FORWARD(Systemd, int, sd_bus_add_object_vtable, (sd_bus* bus, sd_bus_slot** slot, const char* path, const char* interface, const sd_bus_vtable* vtable, void* userdata), (bus, slot, path, interface, vtable, userdata))
QUORVANE_FORWARD(Systemd, int, sd_bus_call, (sd_bus* bus, sd_bus_message* m, uint64_t usec, sd_bus_error* ret_error, sd_bus_message** reply), (bus, m, usec, ret_error, reply))
QUORVANE_FORWARD(Systemd, int, sd_bus_call_async, (sd_bus* bus, sd_bus_slot** slot, sd_bus_message* m, sd_bus_message_handler_t callback, void* userdata, uint64_t usec), (bus, slot, m, callback, userdata, usec))
QUORVANE_FORWARD(Systemd, sd_bus*, sd_bus_close_unref, (sd_bus* bus), (bus))
QUORVANE_FORWARD(Systemd, int, sd_bus_error_copy, (sd_bus_error* dest, const sd_bus_error* e), (dest, e))
QUORVANE_FORWARD(Systemd, void, sd_bus_error_free, (sd_bus_error* e), (e))
QUORVANE_FORWARD(Systemd, int, sd_bus_error_get_errno, (const sd_bus_error* e), (e))
QUORVANE_FORWARD(Systemd, int, sd_bus_error_has_name, (const sd_bus_error* e, const char* name), (e, name))
QUORVANE_FORWARD(Systemd, int, sd_bus_error_is_set, (const sd_bus_error* e), (e))
QUORVANE_FORWARD(Systemd, int, sd_bus_error_set_errno, (sd_bus_error* e, int error), (e, error))
QUORVANE_FORWARD(Systemd, int, sd_bus_flush, (sd_bus* bus), (bus))
QUORVANE_FORWARD(Systemd, int, sd_bus_get_events, (sd_bus* bus), (bus))
QUORVANE_FORWARD(Systemd, int, sd_bus_get_fd, (sd_bus* bus), (bus))
QUORVANE_FORWARD(Systemd, int, sd_bus_get_timeout, (sd_bus* bus, uint64_t* timeout_usec), (bus, timeout_usec))
QUORVANE_FORWARD(Systemd, int, sd_bus_get_unique_name, (sd_bus* bus, const char** unique), (bus, unique))
QUORVANE_FORWARD(Systemd, int, sd_bus_is_open, (sd_bus* bus), (bus))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_append_array, (sd_bus_message* m, char type, const void* ptr, size_t size), (m, type, ptr, size))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_close_container, (sd_bus_message* m), (m))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_enter_container, (sd_bus_message* m, char type, const char* contents), (m, type, contents))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_exit_container, (sd_bus_message* m), (m))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_get_cookie, (sd_bus_message* m, uint64_t* cookie), (m, cookie))
QUORVANE_FORWARD(Systemd, const sd_bus_error*, sd_bus_message_get_error, (sd_bus_message* m), (m))
QUORVANE_FORWARD(Systemd, const char*, sd_bus_message_get_path, (sd_bus_message* m), (m))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_get_reply_cookie, (sd_bus_message* m, uint64_t* cookie), (m, cookie))
QUORVANE_FORWARD(Systemd, const char*, sd_bus_message_get_sender, (sd_bus_message* m), (m))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_is_method_error, (sd_bus_message* m, const char* name), (m, name))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_is_signal, (sd_bus_message* m, const char* interface, const char* member), (m, interface, member))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_new_method_call, (sd_bus* bus, sd_bus_message** m, const char* destination, const char* path, const char* interface, const char* member), (bus, m, destination, path, interface, member))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_new_method_return, (sd_bus_message* call, sd_bus_message** m), (call, m))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_new_signal, (sd_bus* bus, sd_bus_message** m, const char* path, const char* interface, const char* member), (bus, m, path, interface, member))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_open_container, (sd_bus_message* m, char type, const char* contents), (m, type, contents))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_peek_type, (sd_bus_message* m, char* type, const char** contents), (m, type, contents))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_read_array, (sd_bus_message* m, char type, const void** ptr, size_t* size), (m, type, ptr, size))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_read_basic, (sd_bus_message* m, char type, void* p), (m, type, p))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_read_strv, (sd_bus_message* m, char*** l), (m, l))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_set_allow_interactive_authorization, (sd_bus_message* m, int b), (m, b))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_set_auto_start, (sd_bus_message* m, int b), (m, b))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_set_expect_reply, (sd_bus_message* m, int b), (m, b))
QUORVANE_FORWARD(Systemd, int, sd_bus_message_skip, (sd_bus_message* m, const char* types), (m, types))
QUORVANE_FORWARD(Systemd, sd_bus_message*, sd_bus_message_unref, (sd_bus_message* m), (m))
QUORVANE_FORWARD(Systemd, int, sd_bus_new, (sd_bus** ret), (ret))
QUORVANE_FORWARD(Systemd, int, sd_bus_open_system, (sd_bus** ret), (ret))
QUORVANE_FORWARD(Systemd, int, sd_bus_process, (sd_bus* bus, sd_bus_message** r), (bus, r))
QUORVANE_FORWARD(Systemd, int, sd_bus_request_name_async, (sd_bus* bus, sd_bus_slot** ret_slot, const char* name, uint64_t flags, sd_bus_message_handler_t callback, void* userdata), (bus, ret_slot, name, flags, callback, userdata))
QUORVANE_FORWARD(Systemd, int, sd_bus_send, (sd_bus* bus, sd_bus_message* m, uint64_t* cookie), (bus, m, cookie))
QUORVANE_FORWARD(Systemd, int, sd_bus_set_address, (sd_bus* bus, const char* address), (bus, address))
QUORVANE_FORWARD(Systemd, int, sd_bus_set_bus_client, (sd_bus* bus, int b), (bus, b))
QUORVANE_FORWARD(Systemd, int, sd_bus_set_method_call_timeout, (sd_bus* bus, uint64_t usec), (bus, usec))
QUORVANE_FORWARD(Systemd, int, sd_bus_set_trusted, (sd_bus* bus, int b), (bus, b))
QUORVANE_FORWARD(Systemd, sd_bus_slot*, sd_bus_slot_unref, (sd_bus_slot* slot), (slot))
QUORVANE_FORWARD(Systemd, int, sd_bus_start, (sd_bus* bus), (bus))
QUORVANE_FORWARD_VARIADIC(Systemd, sd_bus_emit_signal, sd_bus_emit_signalv, (sd_bus* bus, const char* path, const char* interface, const char* member, const char* types), (bus, path, interface, member, types), types)
QUORVANE_FORWARD_VARIADIC(Systemd, sd_bus_error_setf, sd_bus_error_setfv, (sd_bus_error* e, const char* name, const char* format), (e, name, format), format)
QUORVANE_FORWARD_VARIADIC(Systemd, sd_bus_message_append, sd_bus_message_appendv, (sd_bus_message* m, const char* types), (m, types), types)
QUORVANE_FORWARD_VARIADIC(Systemd, sd_bus_message_read, sd_bus_message_readv, (sd_bus_message* m, const char* types), (m, types), types)
QUORVANE_FORWARD_VARIADIC(Systemd, sd_bus_reply_method_return, sd_bus_reply_method_returnv, (sd_bus_message* call, const char* types), (call, types), types)
// clang-format on

// RealtimeKit: the desktop's service on the system bus that grants real-time scheduling to
// a user's thread when the kernel's own limits do not.
#include <dbus/dbus.h>
#include <sys/resource.h>

#include "pc/host/drivers.h"

namespace pc {
namespace {

constexpr const char* SERVICE = "org.freedesktop.RealtimeKit1";
constexpr const char* OBJECT = "/org/freedesktop/RealtimeKit1";
constexpr int ANSWER_WITHIN_MS = 200;
// The service grants only processes whose real-time threads cannot take the CPU for good:
// a thread that runs this long without sleeping is stopped by the kernel. The timer thread
// sleeps between ticks, after well under a millisecond of work.
constexpr rlim_t LONGEST_RUN_US = 200000;

// Lowers RLIMIT_RTTIME to what the service asks for, never raises it.
void limit_realtime_runs() {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= LONGEST_RUN_US) return;
    limit.rlim_cur = limit.rlim_max = LONGEST_RUN_US;
    setrlimit(RLIMIT_RTTIME, &limit);
}

}  // namespace

bool rtkit_make_thread_realtime(long thread_id, int priority) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (!bus) {
        dbus_error_free(&error);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    limit_realtime_runs();
    bool granted = false;
    if (DBusMessage* call = dbus_message_new_method_call(SERVICE, OBJECT, SERVICE, "MakeThreadRealtime")) {
        dbus_uint64_t thread = static_cast<dbus_uint64_t>(thread_id);
        dbus_uint32_t level = static_cast<dbus_uint32_t>(priority);
        if (dbus_message_append_args(call, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &level, DBUS_TYPE_INVALID)) {
            DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, ANSWER_WITHIN_MS, &error);
            if (reply) {
                granted = dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
                dbus_message_unref(reply);
            }
        }
        dbus_message_unref(call);
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return granted;
}

}  // namespace pc

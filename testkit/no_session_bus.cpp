// Linked into every test program as an object: a test's desktop is its own X server and has no
// session bus. Given no bus address, libdbus, seeing DISPLAY, forks the toolkit's D-Bus thread
// to launch a bus and allocates in the child before its exec, which under AddressSanitizer
// can wait for ever on an allocator lock that another thread held at the fork. An address that
// cannot connect fails at once, as the launch does where no launcher is installed, and the
// programs that a test starts inherit it.

#include <cstdlib>

namespace {

[[maybe_unused]] const int kNoSessionBus =
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qm-test-session-bus", 1);

}  // namespace

// Library reference count, critical section, last error and version.
#include "plugins/quillon/deviceio/io_driver.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <string.h>
#include <windows.h>

namespace {

// The count and the initialised flag are guarded by a spin lock rather than a
// critical section: the critical section itself is what they create.
volatile LONG g_spin = 0;
int g_references = 0;
// Read without the spin lock by io_lock and io_unlock.
std::atomic<int> g_initialised(0);
CRITICAL_SECTION g_lock;

// One value for the whole process, not per thread: callers read it right
// after the failing call. Atomic, since any thread may set it.
std::atomic<int> g_last_error(0);

const char kVersion[] = "1.0.1.3";

void spin_acquire()
{
    while (InterlockedExchange(&g_spin, 1) != 0)
        SleepEx(0, TRUE);
}

void spin_release()
{
    InterlockedExchange(&g_spin, 0);
}

}  // namespace

bool io_lib_acquire()
{
    bool ok = true;
    spin_acquire();
    if (g_initialised) {
        ++g_references;
    } else if (InitializeCriticalSectionAndSpinCount(&g_lock, 0x80000000)) {
        // The high bit alone: the wait event is allocated now, so entering
        // never fails later for lack of memory; no spinning.
        g_initialised = 1;
        ++g_references;
    } else {
        ok = false;
    }
    spin_release();
    return ok;
}

void io_lib_release()
{
    spin_acquire();
    if (g_references-- == 1) {
        DeleteCriticalSection(&g_lock);
        g_initialised = 0;
    }
    spin_release();
}

void io_lock()
{
    if (g_initialised)
        EnterCriticalSection(&g_lock);
}

void io_unlock()
{
    if (g_initialised)
        LeaveCriticalSection(&g_lock);
}

void io_kill_set(unsigned char* flag)
{
    io_lock();
    *flag = 1;
    io_unlock();
}

bool io_kill_test(const unsigned char* flag)
{
    io_lock();
    const bool killed = *flag != 0;
    io_unlock();
    return killed;
}

int io_time_limit(int count, int per_byte, int constant)
{
    const long long total = static_cast<long long>(count) * per_byte + constant;
    return static_cast<int>(std::clamp<long long>(total, 0, INT_MAX));
}

int io_copy_port_uri(bool configured, const char* uri, char* buffer, int size, int* length)
{
    if (length == nullptr)
        return ZELT_IO_ERR_PARAM;
    *length = 0;
    if (buffer == nullptr || size < 1)
        return ZELT_IO_ERR_PARAM;
    memset(buffer, 0, static_cast<size_t>(size));
    if (!configured)
        return ZELT_IO_OK;
    const size_t n = strlen(uri);
    // A short buffer is refused rather than overrun.
    if (n >= static_cast<size_t>(size))
        return ZELT_IO_ERR_BUFFER;
    memcpy(buffer, uri, n + 1);
    *length = static_cast<int>(n);
    return ZELT_IO_OK;
}

int io_parse_port_uri(const char* text, zelt_io_uri* uri, char (&canonical)[256])
{
    if (const int rc = zelt_io_uri_from_str(uri, text))
        return rc;
    return zelt_io_uri_to_str(uri, canonical, sizeof canonical);
}

extern "C" {

int ZELT_CALL zelt_init(void)
{
    return io_lib_acquire() ? 1 : 0;
}

int ZELT_CALL zelt_deinit(void)
{
    io_lib_release();
    return 1;
}

int ZELT_CALL zelt_get_io_version(char* buffer, unsigned size)
{
    if (buffer == nullptr || size < sizeof kVersion)
        return ZELT_IO_ERR_PARAM;
    memcpy(buffer, kVersion, sizeof kVersion);
    return ZELT_IO_OK;
}

int ZELT_CALL zelt_get_last_error(void)
{
    return g_last_error.load();
}

int ZELT_CALL zelt_set_last_error(int value)
{
    g_last_error.store(value);
    return value;
}

}  // extern "C"

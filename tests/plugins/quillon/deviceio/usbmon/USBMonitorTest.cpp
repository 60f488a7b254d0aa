/*
 * Drives the USB monitor through its start, stop, add and remove calls, and sends it the
 * WM_DEVICECHANGE messages Windows would send, so no real device is needed. Each recordCall<N>
 * appends its call, with the current thread, to the shared calls list under callsMutex. takeCalls
 * empties that list, so each check sees only the calls made since the previous one. SetUp and
 * TearDown stop the monitor and clear the list, so no registration, window or record carries over
 * into another test. The monitor's window is found by walking this process's top-level windows for
 * the USBMonitorClass class.
 */
#include "plugins/quillon/deviceio/usbmon/USBMonitor.h"

#include <windows.h>
#include <initguid.h>
#include <winioctl.h>
#include <usbprint.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Its third non-empty '#' piece, A1B2C3, is the device id the callbacks are expected to receive.
const char kPrinterName[] =
    "\\\\?\\USB#VID_3E91&PID_6001#A1B2C3#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
// Interface classes of other devices: disks and HID devices.
const GUID kDiskClass = {0x53f56307, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};
const GUID kHidClass = {0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// ---- the monitor's window, seen from outside ----------------------------

BOOL CALLBACK collectOwnMonitorWindow(HWND window, LPARAM found)
{
    // A window counts only if it belongs to this process and its class name is exactly
    // USBMonitorClass.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = {};
    if (process == GetCurrentProcessId() &&
        GetClassNameA(window, className, sizeof(className)) > 0 &&
        std::string(className) == "USBMonitorClass")
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    // Returning TRUE lets EnumWindows visit every window, so a second monitor window would be
    // collected too.
    return TRUE;
}

// FindWindow would also find the windows of test processes running beside
// this one: look only at windows of this process.
std::vector<HWND> ownMonitorWindows()
{
    std::vector<HWND> found;
    EnumWindows(&collectOwnMonitorWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND ownMonitorWindow()
{
    const std::vector<HWND> windows = ownMonitorWindows();
    // Gives null both when there is no window and when there are several, so a test that needs
    // exactly one fails in either case.
    return windows.size() == 1 ? windows.front() : nullptr;
}

bool monitorClassRegistered()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    // The class is looked up under the program's own module handle; stop is expected to unregister
    // it, and start to register it again.
    return GetClassInfoExA(GetModuleHandleA(nullptr), "USBMonitorClass", &wc) != FALSE;
}

// Sends a device-interface broadcast as Windows does. nameRoom limits the
// declared size to that many bytes of the name (the whole name and its
// terminator by default).
LRESULT sendInterfaceChange(HWND window, WPARAM event, const GUID& interfaceClass,
                            const std::string& name, std::size_t nameRoom = SIZE_MAX)
{
    // The buffer always holds the whole name and a zero terminator; only the declared dbcc_size is
    // cut short.
    const std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name);
    std::vector<char> buffer(nameOffset + name.size() + 1, '\0');
    auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(buffer.data());
    // With nameRoom equal to name.size(), the declared size ends just before the terminator; with
    // 0 it ends where the name begins.
    broadcast->dbcc_size = static_cast<DWORD>(nameOffset + std::min(nameRoom, name.size() + 1));
    broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    broadcast->dbcc_classguid = interfaceClass;
    std::copy(name.begin(), name.end(), broadcast->dbcc_name);
    // SendMessage waits until the monitor thread's window procedure returns, so by then every
    // callback has run and the calls can be taken at once.
    return SendMessageA(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(broadcast));
}

// ---- callbacks that record their calls ----------------------------------

struct Call {
    // The N of the recordCall<N> that made the call.
    int callback;
    void* context;
    std::string deviceId;
    int removed;
    // Lets tests check that callbacks run on the monitor's thread, not on the sender's.
    DWORD thread;
};

// Callbacks append on the monitor thread while the test thread takes records, so both sides lock
// this mutex.
std::mutex callsMutex;
std::vector<Call> calls;

std::vector<Call> takeCalls()
{
    std::lock_guard<std::mutex> lock(callsMutex);
    std::vector<Call> taken;
    // The swap leaves the shared list empty for the next check.
    taken.swap(calls);
    return taken;
}

// Every context given to the recording callbacks is an Action (or null): work
// for the callback to do after recording its call, when there is some.
struct Action {
    std::function<void()> run;
};

// Each N is a separate function with its own address, and the monitor derives its registration id
// from that address.
template <int N>
int __cdecl recordCall(void* context, const char* deviceId, int removed)
{
    {
        std::lock_guard<std::mutex> lock(callsMutex);
        // The id is copied into a std::string, so the record stays valid after the monitor's
        // broadcast buffer is gone.
        calls.push_back(Call{N, context, deviceId, removed, GetCurrentThreadId()});
    }
    auto* action = static_cast<Action*>(context);
    // The action runs after the lock is released, so it may call back into the monitor without
    // holding callsMutex.
    if (action != nullptr && action->run)
        action->run();
    return 7; // ignored by the monitor
}

struct Recorder {
    int number;
    USBNotifyCallback callback;
    long long id() const
    {
        // The address is cut to its low 32 bits and read as signed. For example, 0x80001234 gives
        // -2147478988, the same rule the id test below checks.
        return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(callback));
    }
};

// Five recording callbacks sorted by the id the monitor gives them.
std::vector<Recorder> recordersById()
{
    std::vector<Recorder> recorders = {
        {0, &recordCall<0>}, {1, &recordCall<1>}, {2, &recordCall<2>},
        {3, &recordCall<3>}, {4, &recordCall<4>},
    };
    // The ids depend on where the five functions were placed in memory, so their order is worked
    // out at run time.
    std::sort(recorders.begin(), recorders.end(),
              [](const Recorder& a, const Recorder& b) { return a.id() < b.id(); });
    return recorders;
}

std::vector<int> callbackOrder(const std::vector<Call>& made)
{
    std::vector<int> order;
    for (const Call& call : made)
        order.push_back(call.callback);
    return order;
}

class USBMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stopping first also drops registrations left by a test that failed midway; takeCalls
        // discards stray records.
        usbMonitorStop();
        takeCalls();
    }
    void TearDown() override
    {
        usbMonitorStop();
        takeCalls();
    }

    // Starts the monitor and returns its window.
    HWND startMonitor()
    {
        // EXPECT is used here because gtest's ASSERT cannot be used in a function that returns a
        // value; callers ASSERT on the returned window.
        EXPECT_EQ(usbMonitorStart(), 0);
        HWND window = ownMonitorWindow();
        EXPECT_NE(window, nullptr);
        return window;
    }
};

// ---- the window and its thread --------------------------------------------

TEST_F(USBMonitorTest, StartCreatesOneHiddenWindowOnItsOwnThread)
{
    // Before start, no monitor window may exist in this process.
    EXPECT_TRUE(ownMonitorWindows().empty());

    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    char title[32] = {};
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ(title, "USBMonitor");
    EXPECT_FALSE(IsWindowVisible(window));
    const DWORD monitorThread = GetWindowThreadProcessId(window, nullptr);
    // The window belongs to a thread of its own, which is the thread its messages and callbacks
    // run on.
    EXPECT_NE(monitorThread, GetCurrentThreadId());

    // A second start keeps the running thread and its window.
    EXPECT_EQ(usbMonitorStart(), 0);
    // Still exactly one window after the second start, and it is the same window on the same
    // thread.
    const std::vector<HWND> windows = ownMonitorWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front(), window);
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), monitorThread);
}

TEST_F(USBMonitorTest, WindowClassAndWindowHaveTheMonitorsStyles)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    HINSTANCE program = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExA(program, "USBMonitorClass", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_OWNDC));
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    const HICON applicationIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512)); // IDI_APPLICATION
    EXPECT_EQ(wc.hIcon, applicationIcon);
    EXPECT_EQ(wc.hIconSm, applicationIcon);
    EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))); // IDC_ARROW
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    EXPECT_EQ(wc.lpszMenuName, nullptr);

    EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)), program);
    const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    // Masking checks that these bits are set while other extended styles are allowed.
    EXPECT_EQ(exStyle & (WS_EX_APPWINDOW | WS_EX_CLIENTEDGE), WS_EX_APPWINDOW | WS_EX_CLIENTEDGE);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    // The window is never shown, although it has the full overlapped style.
    EXPECT_EQ(style & WS_VISIBLE, 0);
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_EQ(GetMenu(window), nullptr);
}

// Whoever posts the private message ends the loop; the window goes with its
// thread and a later start makes the monitor run again.
TEST_F(USBMonitorTest, PostedPrivateMessageEndsTheMessageLoop)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    // The handle is opened before posting, so the wait still refers to this thread once it has
    // ended.
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, GetWindowThreadProcessId(window, nullptr));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(PostMessageA(window, WM_USER + 2, 0, 0));
    // The ten-second bound makes a message loop that does not end fail the test instead of hanging
    // it.
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_FALSE(IsWindow(window));

    HWND again = startMonitor();
    ASSERT_NE(again, nullptr);
    // Registered after the restart, so the single call shows that the new window delivers
    // notifications.
    usbMonitorAdd(&recordCall<0>, nullptr);
    sendInterfaceChange(again, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    EXPECT_EQ(takeCalls().size(), 1u);
}

TEST_F(USBMonitorTest, SentPrivateMessageAnswersMinusOne)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window, WM_USER + 2, 0, 0), -1);
}

// ---- notifications ---------------------------------------------------------

struct ChangeCase {
    const char* what;
    WPARAM event;
    const GUID* interfaceClass;
    const char* name;
    // A null expectedId means the monitor must call no callback.
    const char* expectedId; // null: no callback is called
    int expectedRemoved;
};

TEST_F(USBMonitorTest, PrinterInterfaceChangesReachCallbacksWithTheSerial)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    const DWORD monitorThread = GetWindowThreadProcessId(window, nullptr);
    Action context;
    usbMonitorAdd(&recordCall<0>, nullptr);
    // One callback gets a context and one gets null, so each call can be checked for the context
    // it was registered with.
    usbMonitorAdd(&recordCall<1>, &context);

    const ChangeCase cases[] = {
        {"printer arrival", DBT_DEVICEARRIVAL, &GUID_DEVINTERFACE_USBPRINT, kPrinterName, "A1B2C3", 0},
        {"printer removal", DBT_DEVICEREMOVECOMPLETE, &GUID_DEVINTERFACE_USBPRINT, kPrinterName,
         "A1B2C3", 1},
        {"printer without serial", DBT_DEVICEARRIVAL, &GUID_DEVINTERFACE_USBPRINT,
         "\\\\?\\USB#VID_3E91&PID_6001#6&2A1B3C4D&0&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}",
         "6&2A1B3C4D&0&1", 0},
        {"disk arrival", DBT_DEVICEARRIVAL, &kDiskClass,
         "\\\\?\\USBSTOR#Disk&Ven_X&Prod_Y&Rev_1#0123#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}",
         nullptr, 0},
        {"HID removal", DBT_DEVICEREMOVECOMPLETE, &kHidClass,
         "\\\\?\\HID#VID_046D&PID_C077#7&1#{4d1e55b2-f16f-11cf-88cb-001111000030}", nullptr, 0},
        {"printer query remove", DBT_DEVICEQUERYREMOVE, &GUID_DEVINTERFACE_USBPRINT, kPrinterName,
         nullptr, 0},
        {"printer remove pending", DBT_DEVICEREMOVEPENDING, &GUID_DEVINTERFACE_USBPRINT,
         kPrinterName, nullptr, 0},
        {"name without serial piece", DBT_DEVICEARRIVAL, &GUID_DEVINTERFACE_USBPRINT,
         "\\\\?\\USB#VID_3E91&PID_6001", nullptr, 0},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The monitor answers 0 to every one of these broadcasts, whether or not it calls
        // anything.
        EXPECT_EQ(sendInterfaceChange(window, c.event, *c.interfaceClass, c.name), 0);
        const std::vector<Call> made = takeCalls();
        if (c.expectedId == nullptr) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        // Each change that reaches the callbacks calls both registered callbacks exactly once.
        ASSERT_EQ(made.size(), 2u);
        for (const Call& call : made) {
            EXPECT_EQ(call.deviceId, c.expectedId);
            EXPECT_EQ(call.removed, c.expectedRemoved);
            EXPECT_EQ(call.thread, monitorThread);
            EXPECT_EQ(call.context, call.callback == 1 ? static_cast<void*>(&context) : nullptr);
        }
    }
}

TEST_F(USBMonitorTest, DeviceChangesWithoutInterfaceBroadcastCallNothing)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    usbMonitorAdd(&recordCall<0>, nullptr);

    // A volume broadcast has a different device type, so it must not be read as an interface
    // broadcast.
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1u << 4;
    SendMessageA(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));
    // DBT_DEVNODES_CHANGED comes with no broadcast at all: lParam is 0.
    SendMessageA(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_TRUE(takeCalls().empty());

    // The monitor still works afterwards.
    sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    EXPECT_EQ(takeCalls().size(), 1u);
}

TEST_F(USBMonitorTest, NameNotEndedWithinTheBroadcastSizeIsIgnored)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    usbMonitorAdd(&recordCall<0>, nullptr);

    const std::string name = kPrinterName;
    // The declared size stops just before the terminator, so the name does not end within the
    // broadcast, even though the buffer holds a zero there.
    EXPECT_EQ(sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, name,
                                  name.size()),
              0);
    // A declared size of zero name bytes covers only the header.
    EXPECT_EQ(sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, name, 0),
              0);
    EXPECT_TRUE(takeCalls().empty());
}

// ---- registrations ---------------------------------------------------------

TEST_F(USBMonitorTest, CallbacksRunInAscendingIdOrderWhateverTheRegistrationOrder)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    // byId[0] holds the callback with the lowest id, so byId's order is the order the monitor must
    // call them in.
    const std::vector<Recorder> byId = recordersById();

    // Registered from the highest id down, so insertion order is the reverse
    // of the order the monitor must keep.
    for (auto it = byId.rbegin(); it != byId.rend(); ++it)
        EXPECT_EQ(usbMonitorAdd(it->callback, nullptr), it->id());

    // Each add above returned the callback's own id, so this one arrival must call all five
    // callbacks.
    sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    std::vector<int> expected;
    for (const Recorder& r : byId)
        expected.push_back(r.number);
    // The calls come in ascending id order, although the callbacks were added in the reverse
    // order.
    EXPECT_EQ(callbackOrder(takeCalls()), expected);
}

// The id is the address taken as a signed 32-bit value: an address at or
// above 2 GB gives a negative id. (Neither callback is ever called: the
// monitor does not run.)
TEST_F(USBMonitorTest, IdIsTheCallbackAddressAsSigned32Bits)
{
    struct Case {
        std::uintptr_t address;
        long long id;
    };
    // 0x7FFFFFF0 is the last positive id. 0x80001234 is 2147488308 minus 4294967296, which gives
    // -2147478988. 0xFFFFFFF0 wraps to -16.
    const Case cases[] = {
        {0x00401000u, 0x00401000LL},
        {0x7FFFFFF0u, 2147483632LL},
        {0x80001234u, -2147478988LL},
        {0xFFFFFFF0u, -16LL},
    };
    for (const Case& c : cases) {
        // These addresses are never called, because SetUp stopped the monitor and each
        // registration is removed at once.
        const auto callback = reinterpret_cast<USBNotifyCallback>(c.address);
        EXPECT_EQ(usbMonitorAdd(callback, nullptr), c.id) << std::hex << c.address;
        // Removing each registration keeps it from being called with a bogus address and leaves
        // the next case a clean list.
        EXPECT_EQ(usbMonitorRemove(c.id), 1);
    }
}

// A null callback gets its id (0) but no registration: there would be
// nothing to call when a printer comes.
TEST_F(USBMonitorTest, NullCallbackIsNotRegistered)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    int context = 0;
    // The context is ignored, and id 0 comes back without a registration.
    EXPECT_EQ(usbMonitorAdd(nullptr, &context), 0);
    usbMonitorAdd(&recordCall<0>, nullptr);

    sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    EXPECT_EQ(callbackOrder(takeCalls()), std::vector<int>{0});
    // The window survives a notification sent while a null callback was offered.
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(USBMonitorTest, SameCallbackTwiceKeepsItsIdAndTheSecondContext)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    Action first;
    Action second;
    const long long id = usbMonitorAdd(&recordCall<2>, &first);
    // Adding the same callback again returns the same id and replaces its context, so only one
    // call is made, with the second context.
    EXPECT_EQ(usbMonitorAdd(&recordCall<2>, &second), id);

    sendInterfaceChange(window, DBT_DEVICEREMOVECOMPLETE, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    const std::vector<Call> made = takeCalls();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].context, &second);
    EXPECT_EQ(made[0].removed, 1);
}

TEST_F(USBMonitorTest, RemoveDropsTheRegistrationAndAlwaysAnswersOne)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    // Removing an id that was never added still answers 1.
    EXPECT_EQ(usbMonitorRemove(12345), 1);

    const long long id0 = usbMonitorAdd(&recordCall<0>, nullptr);
    usbMonitorAdd(&recordCall<1>, nullptr);
    EXPECT_EQ(usbMonitorRemove(id0), 1);
    // Removing the same id a second time answers 1 as well.
    EXPECT_EQ(usbMonitorRemove(id0), 1);

    sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    EXPECT_EQ(callbackOrder(takeCalls()), std::vector<int>{1});
}

TEST_F(USBMonitorTest, RegistrationsMadeBeforeStartAreCalledOnceRunning)
{
    Action context;
    // Added while the monitor is stopped; start keeps the registration.
    usbMonitorAdd(&recordCall<3>, &context);
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);

    sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    const std::vector<Call> made = takeCalls();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].callback, 3);
    EXPECT_EQ(made[0].context, &context);
    EXPECT_EQ(made[0].deviceId, "A1B2C3");
}

TEST_F(USBMonitorTest, CallbackMayChangeRegistrationsWhileCallbacksRun)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    const std::vector<Recorder> r = recordersById();

    // The lowest-id callback drops itself and a later one and adds a new
    // one with the highest id, all on the monitor thread.
    Action change{[&r] {
        // This runs inside the first callback, in the middle of the round. The removal of r[2] and
        // the addition of r[4] already take effect within that same round.
        usbMonitorRemove(r[0].id());
        usbMonitorRemove(r[2].id());
        usbMonitorAdd(r[4].callback, nullptr);
    }};
    usbMonitorAdd(r[0].callback, &change);
    usbMonitorAdd(r[1].callback, nullptr);
    usbMonitorAdd(r[2].callback, nullptr);
    usbMonitorAdd(r[3].callback, nullptr);

    sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    // The first round calls r[0], skips r[2] because it was removed, and reaches r[4] because it
    // was added. The second round calls only r[1], r[3] and r[4].
    EXPECT_EQ(callbackOrder(takeCalls()),
              (std::vector<int>{r[0].number, r[1].number, r[3].number, r[4].number}));

    sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    EXPECT_EQ(callbackOrder(takeCalls()),
              (std::vector<int>{r[1].number, r[3].number, r[4].number}));
}

TEST_F(USBMonitorTest, RegisteringFromAnotherThreadWaitsForRunningCallbacks)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);

    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    Action slow{[&] {
        entered = true;
        // The sleep keeps the callback running long enough for the other thread to try its add
        // meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        finished = true;
    }};
    usbMonitorAdd(&recordCall<0>, &slow);

    bool finishedBeforeAdd = false;
    std::thread other([&] {
        // The other thread spins until the callback has begun, so its add always overlaps the
        // running callback.
        while (!entered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        usbMonitorAdd(&recordCall<1>, nullptr);
        // This is read right after the add returns: true means the add waited for the running
        // callback to finish.
        finishedBeforeAdd = finished;
    });
    sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    other.join();

    EXPECT_TRUE(finishedBeforeAdd);
    // The callback added during the round is not called in that round, so only callback 0 is
    // recorded.
    EXPECT_EQ(callbackOrder(takeCalls()), std::vector<int>{0});
}

// ---- stop and start again --------------------------------------------------

TEST_F(USBMonitorTest, StopEndsThreadRemovesWindowAndDropsRegistrations)
{
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    usbMonitorAdd(&recordCall<0>, nullptr);
    // The handle is opened before stop, so the thread can still be waited on after it ends.
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, GetWindowThreadProcessId(window, nullptr));
    ASSERT_NE(thread, nullptr);

    EXPECT_EQ(usbMonitorStop(), 0);
    // A zero wait succeeding shows that stop returns only after the monitor thread has ended.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(ownMonitorWindows().empty());
    // Stop also unregisters the window class; the next start registers it again.
    EXPECT_FALSE(monitorClassRegistered());

    // Started again: a new thread and window, without the old registration.
    HWND again = startMonitor();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(monitorClassRegistered());
    HANDLE newThread = OpenThread(SYNCHRONIZE, FALSE, GetWindowThreadProcessId(again, nullptr));
    ASSERT_NE(newThread, nullptr);
    // A timeout on a zero wait shows the new thread is still running.
    EXPECT_EQ(WaitForSingleObject(newThread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(newThread);

    sendInterfaceChange(again, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    // The registration made before stop was dropped, so this arrival calls nothing.
    EXPECT_TRUE(takeCalls().empty());
    usbMonitorAdd(&recordCall<1>, nullptr);
    sendInterfaceChange(again, DBT_DEVICEREMOVECOMPLETE, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    const std::vector<Call> made = takeCalls();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].callback, 1);
    EXPECT_EQ(made[0].removed, 1);
}

TEST_F(USBMonitorTest, StopWithoutStartAndStopTwiceAnswerZero)
{
    usbMonitorAdd(&recordCall<0>, nullptr);
    // Both calls answer 0 without a running monitor, and each clears the registration list.
    EXPECT_EQ(usbMonitorStop(), 0);
    EXPECT_EQ(usbMonitorStop(), 0);
    EXPECT_TRUE(ownMonitorWindows().empty());

    // The stop dropped the registration made while inactive.
    HWND window = startMonitor();
    ASSERT_NE(window, nullptr);
    sendInterfaceChange(window, DBT_DEVICEARRIVAL, GUID_DEVINTERFACE_USBPRINT, kPrinterName);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(USBMonitorTest, StopRightAfterStartDoesNotHang)
{
    // Twenty quick start and stop pairs give a race between thread start-up and stop many chances
    // to hang.
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(usbMonitorStart(), 0);
        EXPECT_EQ(usbMonitorStop(), 0);
    }
    EXPECT_TRUE(ownMonitorWindows().empty());
}

} // namespace

#include "USBMonitor.h"

#include "USBDeviceId.h"
#include "USBMonitorWindow.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// One registration.
struct USBNotifyFunction {
    USBNotifyCallback callback;
    void* context;
};

class USBMonitor {
public:
    USBMonitor() = default;
    USBMonitor(const USBMonitor&) = delete;
    USBMonitor& operator=(const USBMonitor&) = delete;

    // The host must stop the monitor before the library goes away; when it
    // did not, the thread is left to the process's end rather than ending
    // the process from a destructor.
    ~USBMonitor()
    {
        if (thread_.joinable())
            thread_.detach();
    }

    long long add(USBNotifyCallback callback, void* context)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(callback);
        const long long id = static_cast<std::int32_t>(static_cast<std::uint32_t>(address));
        // A null callback could only crash the monitor thread later.
        if (callback == nullptr)
            return id;
        std::lock_guard<std::recursive_mutex> lock(registrationMutex_);
        registrations_[id] = USBNotifyFunction{callback, context};
        return id;
    }

    int remove(long long id)
    {
        std::lock_guard<std::recursive_mutex> lock(registrationMutex_);
        registrations_.erase(id);
        return 1;
    }

    int start()
    {
        std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
        if (running_)
            return 0;
        // A thread that could not create its window has ended by itself.
        if (thread_.joinable())
            thread_.join();
        // Wait until the window exists, so that a stop right after this
        // start finds a window to post to.
        std::promise<void> ready;
        std::future<void> started = ready.get_future();
        thread_ = std::thread(&USBMonitor::run, this, std::ref(ready));
        started.wait();
        return 0;
    }

    int stop()
    {
        std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
        running_ = false;
        HWND window = window_;
        if (window != nullptr)
            PostMessageA(window, kUSBMonitorStopMessage, 0, 0);
        if (thread_.joinable())
            thread_.join();
        {
            std::lock_guard<std::recursive_mutex> lock(registrationMutex_);
            registrations_.clear();
        }
        unregisterUSBMonitorClass();
        return 0;
    }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kUSBMonitorStopMessage)
            return -1;
        if (message != WM_DEVICECHANGE)
            return DefWindowProcA(window, message, wParam, lParam);

        const USBDeviceChange change = readUSBDeviceChange(wParam, lParam);
        switch (change.kind) {
        case USBDeviceChangeKind::NotInterface:
            return DefWindowProcA(window, message, wParam, lParam);
        case USBDeviceChangeKind::Other:
            return 0;
        case USBDeviceChangeKind::PrinterArrival:
        case USBDeviceChangeKind::PrinterRemoval:
            break;
        }
        const std::string id = usbDeviceIdFromName(change.interfaceName.c_str());
        if (!id.empty())
            notify(id, change.kind == USBDeviceChangeKind::PrinterRemoval ? 1 : 0);
        return 0;
    }

private:
    void run(std::promise<void>& ready)
    {
        HWND window = createUSBMonitorWindow(&USBMonitor::windowProc);
        if (window == nullptr) {
            ready.set_value();
            return;
        }
        HDEVNOTIFY notification = registerUSBMonitorNotification(window);
        window_ = window;
        running_ = true;
        ready.set_value();

        MSG msg;
        while (running_) {
            const BOOL got = GetMessageA(&msg, window, 0, 0);
            if (got == 0 || got == -1)
                break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (msg.message == kUSBMonitorStopMessage)
                break;
        }

        // A window belongs to its thread: only this thread can destroy it.
        running_ = false;
        window_ = nullptr;
        destroyUSBMonitorWindow(window, notification);
    }

    void notify(const std::string& deviceId, int removed)
    {
        std::lock_guard<std::recursive_mutex> lock(registrationMutex_);
        // A callback may add or remove registrations, which would invalidate
        // an iterator: find the next one by id after every call instead.
        auto next = registrations_.begin();
        while (next != registrations_.end()) {
            const long long id = next->first;
            const USBNotifyFunction function = next->second;
            function.callback(function.context, deviceId.c_str(), removed);
            next = registrations_.upper_bound(id);
        }
    }

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::recursive_mutex registrationMutex_;
    std::map<long long, USBNotifyFunction> registrations_;
    std::mutex lifecycleMutex_; // start and stop one at a time
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> running_{false};
};

USBMonitor monitor;

LRESULT CALLBACK USBMonitor::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return monitor.handle(window, message, wParam, lParam);
}

} // namespace

long long usbMonitorAdd(USBNotifyCallback callback, void* context)
{
    return monitor.add(callback, context);
}

int usbMonitorRemove(long long id)
{
    return monitor.remove(id);
}

int usbMonitorStart()
{
    return monitor.start();
}

int usbMonitorStop()
{
    return monitor.stop();
}

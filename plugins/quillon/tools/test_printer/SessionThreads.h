// The threads that serve a transport's connections: finished ones are
// joined as new ones start, the rest when the printer stops.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon::testprinter {

class SessionThreads {
public:
    ~SessionThreads() { joinAll(); }
    void launch(std::function<void()> body);
    void joinAll();

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace quillon::testprinter

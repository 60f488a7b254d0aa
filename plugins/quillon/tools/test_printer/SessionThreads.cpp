/*
 * Runs each connection's body on its own thread and flags it done when the body returns. launch
 * reaps the flagged threads and joins them outside the lock, and joinAll takes every remaining
 * thread and joins it.
 */
#include "SessionThreads.h"

namespace quillon::testprinter {

void SessionThreads::launch(std::function<void()> body) {
    std::vector<Entry> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        entries_.push_back({std::thread([body = std::move(body), done] {
                                body();
                                done->store(true);
                            }),
                            done});
    }
    for (Entry& entry : finished) entry.thread.join();
}

void SessionThreads::joinAll() {
    std::vector<Entry> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping under the lock and joining outside it lets launch go on while bodies finish.
        all.swap(entries_);
    }
    for (Entry& entry : all) entry.thread.join();
}

}  // namespace quillon::testprinter

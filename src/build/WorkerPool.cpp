// The shared worker threads: two queues, urgent tasks first, and a thread woken only when it
// is idle and a task waits.
#include "build/WorkerPool.h"

#include <algorithm>

namespace quobel {

WorkerPool::WorkerPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::Post(const void* owner, std::function<void()> task, bool urgent) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        (urgent ? urgent_ : tasks_).push_back({owner, std::move(task)});
        wake = idle_ > 0;
    }
    if (wake) ready_.notify_one();
}

void WorkerPool::Drop(const void* owner) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto* queue : {&urgent_, &tasks_})
        std::erase_if(*queue, [&](const Task& t) { return t.owner == owner; });
    finished_.wait(
        lock, [&] { return std::find(running_.begin(), running_.end(), owner) == running_.end(); });
}

void WorkerPool::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (urgent_.empty() && tasks_.empty() && !stopping_) {
            ++idle_;
            ready_.wait(lock, [&] { return stopping_ || !urgent_.empty() || !tasks_.empty(); });
            --idle_;
        }
        if (stopping_) return;
        std::deque<Task>& queue = urgent_.empty() ? tasks_ : urgent_;
        Task task = std::move(queue.front());
        queue.pop_front();
        running_.push_back(task.owner);
        lock.unlock();
        task.run();
        task.run = nullptr;  // what the task held goes before its owner may
        lock.lock();
        running_.erase(std::find(running_.begin(), running_.end(), task.owner));
        finished_.notify_all();
    }
}

}  // namespace quobel

// The worker threads of a build, one set shared by the page scans and the entry packing, so
// that a build keeps as many threads busy as the machine has cores and no more. The build
// owns it and hands it to both.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quobel {

class WorkerPool {
  public:
    explicit WorkerPool(unsigned threads);
    // Joins the threads; every owner must have called Drop before.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    unsigned Threads() const { return static_cast<unsigned>(threads_.size()); }

    // Queues a task of owner; tasks begin in the order they were posted, the urgent ones
    // (that someone will soon wait for) before all others.
    void Post(const void* owner, std::function<void()> task, bool urgent = false);
    // Forgets the owner's tasks that have not begun and waits for those that have.
    void Drop(const void* owner);

  private:
    struct Task {
        const void* owner = nullptr;
        std::function<void()> run;
    };
    void Work();

    std::mutex mutex_;
    std::condition_variable ready_, finished_;
    std::deque<Task> urgent_, tasks_;
    std::vector<const void*> running_;  // the owner of each task that has begun
    unsigned idle_ = 0;                 // threads waiting for a task
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace quobel

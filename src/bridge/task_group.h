#pragma once
// Runs each bridge call on a thread of its own; on destruction every task is asked to stop and
// joined, so no call outlives the services it uses.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace pellory {

class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  ~TaskGroup() {
    std::lock_guard lock(mutex_);
    for (auto& task : tasks_) task->thread.request_stop();
    tasks_.clear();  // jthread joins
  }

  // Starts `work` with its own stop token; the returned source cancels it.
  std::stop_source Spawn(std::function<void(std::stop_token)> work) {
    std::lock_guard lock(mutex_);
    tasks_.remove_if([](const std::unique_ptr<Task>& task) { return task->done.load(); });
    auto task = std::make_unique<Task>();
    Task* raw = task.get();
    raw->thread = std::jthread([raw, work = std::move(work)](std::stop_token stop) {
      work(stop);
      raw->done.store(true);
    });
    std::stop_source source = raw->thread.get_stop_source();
    tasks_.push_back(std::move(task));
    return source;
  }

 private:
  struct Task {
    std::jthread thread;
    std::atomic<bool> done{false};
  };
  std::mutex mutex_;
  std::list<std::unique_ptr<Task>> tasks_;
};

}  // namespace pellory

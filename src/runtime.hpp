#pragma once
// The two thread pools of the process: the workers that run command bodies (one per
// processor) and the blocking pool for labelled jobs that may wait on the network or the disk
// (grows on demand up to 512 threads; idle threads retire).

#include <cstddef>
#include <functional>

namespace tessavol {

using Task = std::function<void()>;

class ThreadPool {
 public:
  ThreadPool(std::size_t max_threads, bool keep_threads, const char* thread_name);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues the task; a thread is started when none is idle and the pool is below its limit.
  // The process aborts when the system cannot start a thread.
  void submit(Task task);

 private:
  struct Impl;
  Impl* impl_;
};

ThreadPool& worker_pool();
ThreadPool& blocking_pool();

}  // namespace tessavol

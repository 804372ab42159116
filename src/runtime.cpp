/*
 * Runs queued tasks on detached threads that are started on demand up to a limit, with one mutex
 * guarding the queue and the counters. submit pushes a task and then either wakes a waiting thread
 * or starts a new one. Each thread runs Impl::run, which takes tasks in FIFO order and logs any
 * exception so that a failing task does not end the thread. Pools with keep_threads wait forever,
 * while the others retire a thread after 10 seconds without work.
 */
#include "runtime.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "log.hpp"

namespace tessavol {

using namespace std::chrono_literals;

struct ThreadPool::Impl {
  Impl(std::size_t max, bool keep, const char* name)
      : max_threads(max), keep_threads(keep), thread_name(name) {}
  std::size_t max_threads;
  bool keep_threads;
  const char* thread_name;
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Task> queue;
  std::size_t threads = 0;
  // threads counts threads still inside run, and idle counts those currently waiting; both are
  // read and written only under mutex.
  std::size_t idle = 0;

  void run() {
    pthread_setname_np(pthread_self(), thread_name);
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      // A false result means the queue stayed empty for 10 seconds, so the thread lowers threads
      // and exits, which lets submit start a fresh one later.
      const bool woke = keep_threads
                            ? (ready.wait(lock, [&] { return !queue.empty(); }), true)
                            : ready.wait_for(lock, 10s, [&] { return !queue.empty(); });
      --idle;
      if (!woke) {
        --threads;
        return;
      }
      Task task = std::move(queue.front());
      queue.pop_front();
      // The lock is dropped while the task runs so that submit and the other threads are not held
      // up.
      lock.unlock();
      try {
        task();
      } catch (const std::exception& e) {
        log_for("tessavol_lib::commands").error("unhandled failure on {}: {}", thread_name, e.what());
      } catch (...) {
        log_for("tessavol_lib::commands").error("unhandled failure on {}", thread_name);
      }
      lock.lock();
    }
  }
};

ThreadPool::ThreadPool(std::size_t max_threads, bool keep_threads, const char* thread_name)
    : impl_(new Impl(std::max<std::size_t>(1, max_threads), keep_threads, thread_name)) {}

ThreadPool::~ThreadPool() {
  // Pools live for the whole process; their threads are detached and never joined.
}

void ThreadPool::submit(Task task) {
  std::unique_lock lock(impl_->mutex);
  impl_->queue.push_back(std::move(task));
  // Example: with 2 threads idle and 2 tasks queued, a waiting thread is woken instead of starting
  // a new one. At the limit the task simply waits in the queue.
  if (impl_->idle >= impl_->queue.size() || impl_->threads >= impl_->max_threads) {
    impl_->ready.notify_one();
    return;
  }
  // The count is raised before unlocking so that concurrent submit calls already see this thread.
  ++impl_->threads;
  lock.unlock();
  try {
    std::thread([impl = impl_] { impl->run(); }).detach();
  } catch (const std::system_error& e) {
    log_for("tessavol_lib::commands").error("could not start a thread: {}", e.what());
    std::abort();
  }
}

ThreadPool& worker_pool() {
  static ThreadPool* pool =
      new ThreadPool(std::max(1u, std::thread::hardware_concurrency()), true, "tessavol-worker");
  return *pool;
}

ThreadPool& blocking_pool() {
  static ThreadPool* pool = new ThreadPool(512, false, "tessavol-block");
  return *pool;
}

}  // namespace tessavol

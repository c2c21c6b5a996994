// The pool's workers wait for the next generation of work under one mutex.

#include "WorkerPool.h"

namespace exactcount {

// Hands one job at a time to threads that sleep in between. Run publishes the job under the mutex
// with a new generation number, does share 0 itself and waits until running_ reaches zero; Serve
// sleeps until the generation differs from the last it saw. A worker's exception is kept in
// failure_ and rethrown by Run on the calling thread.
WorkerPool::WorkerPool(int threads) {
  for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { Serve(t); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  started_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(int used, const std::function<void(int)>& job) {
  used = std::max(1, std::min(used, Threads()));
  {
    const std::lock_guard lock(mutex_);
    job_ = &job;
    used_ = used;
    running_ = used - 1;
    failure_ = nullptr;
    ++generation_;
  }
  if (used > 1) started_.notify_all();
  std::exception_ptr own;
  try {
    job(0);
  } catch (...) {
    own = std::current_exception();
  }
  // The wait comes before any rethrow, since workers may still be using the caller's job through
  // its pointer.
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
  if (own) std::rethrow_exception(own);
  if (failure_) std::rethrow_exception(failure_);
}

void WorkerPool::Serve(int t) {
  unsigned long seen = 0;
  for (;;) {
    const std::function<void(int)>* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      started_.wait(lock, [&] { return ending_ || generation_ != seen; });
      if (ending_) return;
      seen = generation_;
      // This worker is not counted in running_, so it must not lower it.
      if (t >= used_) continue;
      job = job_;
    }
    std::exception_ptr failure;
    try {
      (*job)(t);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      if (failure && !failure_) failure_ = failure;
      --running_;
    }
    finished_.notify_one();
  }
}

}  // namespace exactcount

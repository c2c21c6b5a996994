#pragma once
// Threads kept for the length of a count, that run one job at a time on as
// many of them as it asks for; the calling thread is the first of them.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace exactcount {

class WorkerPool {
 public:
  // Starts threads - 1 workers (threads at least 1).
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs job(t) for t = 0 .. used - 1, job(0) on the calling thread, and
  // returns once all are done; rethrows the first exception a job threw.
  void Run(int used, const std::function<void(int)>& job);

 private:
  // What worker t (1 and up) does until the pool ends.
  void Serve(int t);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable started_, finished_;
  const std::function<void(int)>* job_ = nullptr;
  unsigned long generation_ = 0;
  int used_ = 0;
  int running_ = 0;
  bool ending_ = false;
  std::exception_ptr failure_;
};

}  // namespace exactcount

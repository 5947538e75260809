/*
 * Starts one system thread for each worker beyond the first, runs worker 0 on the caller's thread,
 * then joins each started thread and runs in turn any worker whose thread did not start. Each
 * thread receives a pointer to its own Task in the tasks buffer, which stays in place until every
 * join has returned. On WebAssembly Start always fails, so every worker runs one after another on
 * the caller's thread.
 */
#include "interface/worker_threads.h"

#include <cstdlib>

#include "common/growing_buffer.h"

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__wasm__)
#include <pthread.h>
#endif

namespace gridseek {
namespace {

struct Task {
  void (*work)(void*, std::size_t);
  void* context;
  std::size_t worker;
};

#if defined(_WIN32)
DWORD WINAPI RunTask(LPVOID task) {
  const Task& t = *static_cast<Task*>(task);
  t.work(t.context, t.worker);
  return 0;
}
using Thread = HANDLE;
bool Start(Thread& thread, Task& task) noexcept {
  thread = CreateThread(nullptr, 0, RunTask, &task, 0, nullptr);
  return thread != nullptr;
}
void Join(Thread thread) noexcept {
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}
#elif !defined(__wasm__)
void* RunTask(void* task) {
  const Task& t = *static_cast<Task*>(task);
  t.work(t.context, t.worker);
  return nullptr;
}
using Thread = pthread_t;
bool Start(Thread& thread, Task& task) noexcept { return pthread_create(&thread, nullptr, RunTask, &task) == 0; }
void Join(Thread thread) noexcept { pthread_join(thread, nullptr); }
#else
using Thread = int;
bool Start(Thread&, Task&) noexcept { return false; }
void Join(Thread) noexcept {}
#endif

}  // namespace

void RunOnWorkers(std::size_t workers, void (*work)(void* context, std::size_t worker), void* context) noexcept {
  GrowingBuffer<Task> tasks;
  GrowingBuffer<Thread> threads;
  GrowingBuffer<bool> started;
  // When any buffer cannot be sized, no thread starts and the second loop runs each worker itself:
  // with workers = 3, work(context, 0), then 1, then 2.
  const bool room = workers > 1 && tasks.Resize(workers) && threads.Resize(workers) && started.Resize(workers);
  for (std::size_t w = 1; w < workers; ++w) {
    if (!room) break;
    tasks[w] = {work, context, w};
    started[w] = Start(threads[w], tasks[w]);
  }
  // Worker 0 runs alongside the started threads, before any join.
  work(context, 0);
  for (std::size_t w = 1; w < workers; ++w) {
    if (room && started[w]) {
      Join(threads[w]);
    } else {
      work(context, w);
    }
  }
}

}  // namespace gridseek

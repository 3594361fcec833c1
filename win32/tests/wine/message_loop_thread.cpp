/*
 * Owns a thread that creates the windows and then pumps a GetMessage loop until WM_QUIT. The
 * constructor blocks until that thread has its queue and id, which every later PostThreadMessageW
 * needs; run() and the destructor both post to that id. Besides dispatching, the loop runs posted
 * work items and, after each dispatch, appends a copy of any key message to a deque that
 * nextKeyMessage drains oldest first. mutex_ and changed_ guard ready_, finished_ and the deque
 * between the two threads.
 */
#include "message_loop_thread.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace {

// A thread message that carries work for the loop's thread.
constexpr UINT kRunWork = WM_APP + 0x3F0;

// Lives on run's stack; this works only because run waits on done before returning.
struct Work {
  const std::function<void()>* work;
  std::promise<void> done;
};

}  // namespace

bool isKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

MessageLoopThread::MessageLoopThread(int windowCount) {
  thread_ = std::thread([this, windowCount] { loop(windowCount); });
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return ready_; });
}

MessageLoopThread::~MessageLoopThread() {
  PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  // A loop stuck in a window procedure (or in a modal loop of its own) never
  // ends; waiting for it would hang the whole suite.
  std::unique_lock<std::mutex> lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; })) {
    std::fputs("the window thread's loop did not end: giving up on the test program\n", stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  lock.unlock();
  thread_.join();
}

// Linear search over the loop's windows; a handle that is not one of them gives null.
TestWindow* MessageLoopThread::windowOf(HWND handle) {
  for (const auto& window : windows_) {
    if (window->handle() == handle) return window.get();
  }
  return nullptr;
}

// The work runs on the loop's thread, and the caller blocks until set_value has been called after
// it.
void MessageLoopThread::run(const std::function<void()>& work) {
  Work posted{&work, {}};
  std::future<void> done = posted.done.get_future();
  PostThreadMessageW(threadId_, kRunWork, 0, reinterpret_cast<LPARAM>(&posted));
  done.wait();
}

// Waits at most timeoutMs for the deque to become non-empty, then hands out its oldest entry, so
// messages come out in dispatch order.
bool MessageLoopThread::nextKeyMessage(MSG* message, DWORD timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [this] { return !keyMessages_.empty(); })) {
    return false;
  }
  *message = keyMessages_.front();
  keyMessages_.pop_front();
  return true;
}

void MessageLoopThread::loop(int windowCount) {
  // The windows are created here so that they belong to this thread and their messages are pumped
  // by this loop.
  for (int i = 0; i < windowCount; ++i) windows_.push_back(std::make_unique<TestWindow>());
  MSG message;
  // The thread's queue exists before anyone posts to it.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    threadId_ = GetCurrentThreadId();
    ready_ = true;
  }
  changed_.notify_all();
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // A thread message has no window, so testing hwnd keeps a window message that happens to carry
    // the same number from being taken as work.
    if (message.hwnd == nullptr && message.message == kRunWork) {
      auto* work = reinterpret_cast<Work*>(message.lParam);
      (*work->work)();
      work->done.set_value();
      continue;
    }
    const MSG copy = message;
    DispatchMessageW(&message);
    // Only the four key messages are queued; every other message is just dispatched.
    if (!isKeyMessage(copy.message)) continue;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      keyMessages_.push_back(copy);
    }
    changed_.notify_all();
  }
  windows_.clear();  // destroyed by the thread that owns them
  {
    std::lock_guard<std::mutex> guard(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

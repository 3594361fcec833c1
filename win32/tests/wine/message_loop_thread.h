// Windows that live on a thread whose message loop is a GetMessage loop, as
// the AWT toolkit thread's is. Every key message the loop takes is copied
// whole, as the AWT copies it into the key event it makes, and handed out
// once the window has had it dispatched: another thread, standing for the
// AWT's event thread, turns it into a key event.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "test_window.h"

class MessageLoopThread {
 public:
  explicit MessageLoopThread(int windowCount);
  // Ends the loop and destroys the windows on their own thread.
  ~MessageLoopThread();
  MessageLoopThread(const MessageLoopThread&) = delete;
  MessageLoopThread& operator=(const MessageLoopThread&) = delete;

  TestWindow& window(int index) { return *windows_[index]; }
  // The window whose handle this is; null for none of the loop's.
  TestWindow* windowOf(HWND handle);

  // Runs work on the loop's thread between two messages; returns when done.
  void run(const std::function<void()>& work);
  // The next key message the loop took, after its dispatch; false when none
  // comes within the time given.
  bool nextKeyMessage(MSG* message, DWORD timeoutMs = 5000);

 private:
  void loop(int windowCount);

  std::vector<std::unique_ptr<TestWindow>> windows_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<MSG> keyMessages_;
  bool ready_ = false;
  bool finished_ = false;
  DWORD threadId_ = 0;
  std::thread thread_;
};

// Whether the message is one of the four key messages.
bool isKeyMessage(UINT message);

// Registrations of a test, unregistered when it ends however it ends, so
// that a failed check leaves no window subclassed or hooked behind.
#pragma once

#include <vector>

#include "awt_fixture.h"

class Registrations {
 public:
  Registrations() = default;
  ~Registrations() {
    for (TestWindow* window : windows_) unregisterWindow(*window);
  }
  Registrations(const Registrations&) = delete;
  Registrations& operator=(const Registrations&) = delete;

  void add(KeyPath path, TestWindow& window, jobject handler) {
    registerOn(path, window, handler);
    windows_.push_back(&window);
  }

 private:
  std::vector<TestWindow*> windows_;
};

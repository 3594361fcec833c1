#include "pending_xt_changes.h"

#include <atomic>

#include "awt_lock.h"
#include "common/mutex.h"
#include "xt_binding.h"
#include "xt_handler.h"

namespace {

// A widget at most once: hooked (100 registrations) and being given back.
constexpr int kMaxPending = 256;

struct Change {
  Widget widget;
  bool insert;
};

Mutex pendingLock;
Change pending[kMaxPending];
int pendingCount;
// pendingCount as the Xt handler reads it at every event without the lock:
// a change asked for meanwhile waits for the next call.
std::atomic<int> pendingSeen{0};

// With pendingLock held: the widget's entry removed; whether it had one.
bool takeEntry(Widget widget) {
  for (int i = 0; i < pendingCount; ++i) {
    if (pending[i].widget == widget) {
      pending[i] = pending[--pendingCount];
      pendingSeen.store(pendingCount);
      return true;
    }
  }
  return false;
}

void request(Widget widget, bool insert) {
  MutexGuard guard(pendingLock);
  // An insertion and a removal not yet made cancel out.
  if (takeEntry(widget) || pendingCount == kMaxPending) return;
  pending[pendingCount++] = {widget, insert};
  pendingSeen.store(pendingCount);
}

}  // namespace

bool requestXtHandler(Widget widget) {
  if (findXtInsertEventHandler() == nullptr || findXtAddCallback() == nullptr) return false;
  request(widget, true);
  return true;
}

void requestXtHandlerRemoval(Widget widget) { request(widget, false); }

void dropXtChanges(Widget widget) {
  MutexGuard guard(pendingLock);
  takeEntry(widget);
}

bool xtChangesPending() { return pendingSeen.load() > 0; }

void applyXtChanges() {
  while (xtChangesPending()) {
    Change change;
    {
      MutexGuard guard(pendingLock);
      if (pendingCount == 0) return;
      change = pending[--pendingCount];
      pendingSeen.store(pendingCount);
    }
    if (change.insert) {
      insertXtHandler(change.widget);
    } else {
      removeXtHandler(change.widget);
    }
  }
}

void applyXtChangesUnderAwtLock(JNIEnv* env) {
  if (xtChangesPending()) underAwtLock(env, applyXtChanges);
}

/*
 * The Win32 functions of the host build, working on HostWindow structs instead of real windows.
 * Tests set a process-wide keyboard layout name and per-thread names, which GetKeyboardLayoutNameA
 * and GetKeyboardLayout answer from. Procedure reads and writes and the window property calls go
 * through one mutex that stands for the window manager's lock. CallWindowProc and DefWindowProc
 * count ANSI, Unicode and default calls on each window, so tests can see which variant the library
 * used.
 */
#include "win32_host.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

#include "win32/native_message.h"

namespace {
const char* layoutName = "00000409";
bool runtimeIs64Bit = true;
constexpr DWORD kThreads = 16;
// Indexed by thread id, and only for ids below kThreads; a null entry falls back to layoutName.
const char* threadLayoutNames[kThreads] = {};
// The window manager's lock over every window's procedure.
std::mutex windowManager;
// Counts GetModuleHandleExW calls with the pin flag, for modulePins.
int pins = 0;

// The caller holds windowManager. A slot with a null value is free, so only used slots are matched
// by name.
HostWindow::Property* propertyNamed(HWND window, LPCWSTR name) {
  for (HostWindow::Property& property : window->properties) {
    if (property.value != nullptr && std::wcscmp(property.name, name) == 0) return &property;
  }
  return nullptr;
}
}  // namespace

namespace hostWin32 {
void setKeyboardLayoutName(const char* name) { layoutName = name; }
void setThreadKeyboardLayoutName(DWORD thread, const char* name) {
  if (thread < kThreads) threadLayoutNames[thread] = name;
}
void setRuntimeIs64Bit(bool is64Bit) { runtimeIs64Bit = is64Bit; }
int modulePins() { return pins; }

WNDPROC currentProcedure(HWND window) {
  const std::lock_guard<std::mutex> guard(windowManager);
  return window->proc;
}

// The procedure is read under the lock and called outside it, so a procedure may replace itself
// through SetWindowLongPtr without deadlocking.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return currentProcedure(window)(window, message, wParam, lParam);
}
}  // namespace hostWin32

MessageLayout processMessageLayout() {
  return runtimeIs64Bit ? MessageLayout::kX64 : MessageLayout::kX86;
}

BOOL GetKeyboardLayoutNameA(char* name) {
  if (layoutName == nullptr) return 0;
  std::strncpy(name, layoutName, KL_NAMELENGTH - 1);
  name[KL_NAMELENGTH - 1] = '\0';
  return 1;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* process) {
  if (process != nullptr) *process = 1;
  return window != nullptr ? window->thread : 0;
}

HKL GetKeyboardLayout(DWORD thread) {
  const char* name = thread < kThreads && threadLayoutNames[thread] != nullptr
                         ? threadLayoutNames[thread]
                         : layoutName;
  // Anything but an eight-character name gives a null layout. With "00000409", strtoul reads
  // "0409" as 0x409, and the handle is 0x04090409: the value appears in both halves.
  if (name == nullptr || std::strlen(name) != 8) return nullptr;
  const unsigned long language = std::strtoul(name + 4, nullptr, 16);
  return reinterpret_cast<HKL>(static_cast<std::uintptr_t>(language | language << 16));
}

int lstrcmpiA(const char* a, const char* b) { return strcasecmp(a, b); }

BOOL IsWindowUnicode(HWND window) { return window->unicode ? 1 : 0; }

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  // A test's hook runs once, before the read, so it can change the procedure meanwhile. It is
  // cleared before it runs, so a read inside the hook does not run it again.
  if (auto meanwhile = window->beforeNextProcedureRead) {
    window->beforeNextProcedureRead = nullptr;
    meanwhile(window);
  }
  // Only GWLP_WNDPROC is answered; any other index reads as 0.
  return index == GWLP_WNDPROC ? reinterpret_cast<LONG_PTR>(hostWin32::currentProcedure(window))
                               : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) { return GetWindowLongPtrA(window, index); }

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  // Any other index changes nothing and returns 0.
  if (index != GWLP_WNDPROC) return 0;
  const std::lock_guard<std::mutex> guard(windowManager);
  LONG_PTR previous = reinterpret_cast<LONG_PTR>(window->proc);
  window->proc = reinterpret_cast<WNDPROC>(value);
  return previous;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  return SetWindowLongPtrA(window, index, value);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++window->ansiCalls;
  // A null procedure answers 0 without being called, but the call is still counted.
  return proc == nullptr ? 0 : proc(window, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++window->unicodeCalls;
  return proc == nullptr ? 0 : proc(window, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND window, UINT, WPARAM, LPARAM) {
  ++window->ansiCalls;
  // Both variants count as default calls.
  ++window->defaultCalls;
  return 0;
}

LRESULT DefWindowProcW(HWND window, UINT, WPARAM, LPARAM) {
  ++window->unicodeCalls;
  ++window->defaultCalls;
  return 0;
}

// SRWLOCK is backed by a pthread mutex in the host build.
void AcquireSRWLockExclusive(SRWLOCK* lock) { pthread_mutex_lock(&lock->mutex); }
void ReleaseSRWLockExclusive(SRWLOCK* lock) { pthread_mutex_unlock(&lock->mutex); }

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE value) {
  const std::lock_guard<std::mutex> guard(windowManager);
  HostWindow::Property* property = propertyNamed(window, name);
  // A property that already has the name is reused; otherwise the first free slot is taken.
  for (HostWindow::Property& free : window->properties) {
    if (property == nullptr && free.value == nullptr) property = &free;
  }
  // The name, with its terminator, must fit the fixed buffer. When every slot is taken or the name
  // is too long, the call returns 0 and nothing changes.
  if (property == nullptr || std::wcslen(name) >= sizeof property->name / sizeof(wchar_t)) return 0;
  std::wcscpy(property->name, name);
  property->value = value;
  return 1;
}

HANDLE GetPropW(HWND window, LPCWSTR name) {
  const std::lock_guard<std::mutex> guard(windowManager);
  const HostWindow::Property* property = propertyNamed(window, name);
  return property != nullptr ? property->value : nullptr;
}

HANDLE RemovePropW(HWND window, LPCWSTR name) {
  const std::lock_guard<std::mutex> guard(windowManager);
  HostWindow::Property* property = propertyNamed(window, name);
  if (property == nullptr) return nullptr;
  HANDLE value = property->value;
  *property = {};
  return value;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR, HMODULE* module) {
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) != 0) ++pins;
  *module = &pins;
  return 1;
}

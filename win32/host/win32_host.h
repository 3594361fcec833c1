// Host stand-in for the few Win32 types and calls the Windows build uses, so
// its sources build and run in Linux tests. Tests steer it through the
// hostWin32 controls below: the active keyboard layout name, and windows whose
// procedures and ANSI/Unicode calls can be observed.
#pragma once

#include <pthread.h>

#include <cstdint>

#define CALLBACK
#define WINAPI

using BOOL = int;
using DWORD = unsigned long;
using HKL = void*;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using HANDLE = void*;
using HMODULE = void*;
using LPCWSTR = const wchar_t*;

struct HostWindow;
using HWND = HostWindow*;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KILLFOCUS = 0x0008;

inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_MENU = 0x12;
inline constexpr WPARAM VK_PAUSE = 0x13;
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_SNAPSHOT = 0x2C;
inline constexpr WPARAM VK_INSERT = 0x2D;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_LWIN = 0x5B;
inline constexpr WPARAM VK_RWIN = 0x5C;
inline constexpr WPARAM VK_APPS = 0x5D;
inline constexpr WPARAM VK_DIVIDE = 0x6F;
inline constexpr WPARAM VK_NUMLOCK = 0x90;
inline constexpr WPARAM VK_RMENU = 0xA5;
inline constexpr WPARAM VK_OEM_5 = 0xDC;
inline constexpr WPARAM VK_OEM_7 = 0xDE;

inline constexpr int GWLP_WNDPROC = -4;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;
inline constexpr int KL_NAMELENGTH = 9;

BOOL GetKeyboardLayoutNameA(char* name);
DWORD GetWindowThreadProcessId(HWND window, DWORD* process);
HKL GetKeyboardLayout(DWORD thread);
int lstrcmpiA(const char* a, const char* b);

BOOL IsWindowUnicode(HWND window);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE value);
HANDLE GetPropW(HWND window, LPCWSTR name);
HANDLE RemovePropW(HWND window, LPCWSTR name);
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module);

struct SRWLOCK {
  pthread_mutex_t mutex;
};
#define SRWLOCK_INIT \
  { PTHREAD_MUTEX_INITIALIZER }
void AcquireSRWLockExclusive(SRWLOCK* lock);
void ReleaseSRWLockExclusive(SRWLOCK* lock);

// A window as the stand-in knows it: its current procedure and how it was
// last called, so tests can see what the library passed on.
struct HostWindow {
  WNDPROC proc = nullptr;
  bool unicode = true;
  int ansiCalls = 0;     // CallWindowProcA / DefWindowProcA on this window
  int unicodeCalls = 0;  // CallWindowProcW / DefWindowProcW on this window
  int defaultCalls = 0;  // DefWindowProc on this window
  DWORD thread = 1;      // the thread that owns the window
  // Runs once, at the next GetWindowLongPtr of the window, before the
  // procedure is read: a test's way to make something happen meanwhile.
  void (*beforeNextProcedureRead)(HWND window) = nullptr;
  // The window's properties (SetPropW), a few at most.
  struct Property {
    wchar_t name[64];
    HANDLE value;
  } properties[4] = {};
};

namespace hostWin32 {
// The name GetKeyboardLayoutNameA reports; null makes the call fail. It is
// also the layout of every thread not given one of its own.
void setKeyboardLayoutName(const char* name);
// The layout of the thread that owns a window (HostWindow::thread), as
// GetKeyboardLayout reports it; null: the one above.
void setThreadKeyboardLayoutName(DWORD thread, const char* name);
// Dispatches the message to the window's current procedure, as SendMessage
// does on the window's own thread: the procedure is read under the lock that
// SetWindowLongPtr takes, as Windows serialises the two.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's current procedure, read under that lock.
WNDPROC currentProcedure(HWND window);
// Whether the Java runtime whose key events the library reads is a 64-bit
// (the default) or a 32-bit Windows process: it decides the MSG layout.
void setRuntimeIs64Bit(bool is64Bit);
// How often GetModuleHandleExW pinned a module.
int modulePins();
}  // namespace hostWin32

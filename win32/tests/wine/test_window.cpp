/*
 * Creates real windows whose class procedures record every message into a map keyed by window,
 * guarded by a mutex because the window's thread and the test's thread may differ. A Unicode class
 * and an ANSI class are registered once, on the first construction; each TestWindow makes one
 * window of the chosen class and ties to it a TestComponent and a component object of the fake
 * Java VM. Messages from WM_APP up are answered by answerFor and not passed to the default
 * procedure. The record is read and cleared by window through takeReceived and receivedCount, and
 * it is dropped when the window is destroyed.
 */
#include "test_window.h"

#include <map>
#include <mutex>
#include <utility>

#include "fake_java_vm.h"

namespace {

constexpr wchar_t kUnicodeClass[] = L"StrokelinkTestWindowW";
constexpr char kAnsiClass[] = "StrokelinkTestWindowA";

// Messages are recorded by window; the window thread and the test thread
// may differ.
std::mutex recordMutex;
// Filled by the window procedures and read by TestWindow; guarded by recordMutex.
std::map<HWND, std::vector<ReceivedMessage>> received;

void record(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::wstring text) {
  // Read before the lock is taken, through the W or A function that matches the window, so a test
  // can see which procedure was installed when the message came.
  const auto procNow =
      reinterpret_cast<WNDPROC>(IsWindowUnicode(window) ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                        : GetWindowLongPtrA(window, GWLP_WNDPROC));
  std::lock_guard<std::mutex> guard(recordMutex);
  received[window].push_back({message, wParam, lParam, std::move(text), procNow});
}

// Alt or F10 alone would start the menu loop, whose own message loop would
// take the keys that follow away from the window thread's.
bool isMenuKey(UINT message, WPARAM wParam) {
  // The low four bits of SC_ commands are masked off before comparing.
  return message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU;
}

LRESULT CALLBACK recordingProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::wstring text;
  if (message == WM_SETTEXT && lParam != 0) text = reinterpret_cast<const wchar_t*>(lParam);
  record(window, message, wParam, lParam, std::move(text));
  // Answered here without the default procedure, so the result depends only on the arguments.
  if (message >= WM_APP) return answerFor(message, wParam, lParam);
  if (isMenuKey(message, wParam)) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK recordingProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::wstring text;
  if (message == WM_SETTEXT && lParam != 0) {
    for (const char* c = reinterpret_cast<const char*>(lParam); *c != '\0'; ++c) {
      // Each byte is widened through unsigned char, so bytes above 127 do not become negative
      // characters.
      text.push_back(static_cast<unsigned char>(*c));
    }
  }
  record(window, message, wParam, lParam, std::move(text));
  if (message >= WM_APP) return answerFor(message, wParam, lParam);
  if (isMenuKey(message, wParam)) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

bool registerClasses() {
  WNDCLASSW unicodeClass{};
  unicodeClass.lpfnWndProc = recordingProcW;
  unicodeClass.hInstance = GetModuleHandleW(nullptr);
  unicodeClass.lpszClassName = kUnicodeClass;
  WNDCLASSA ansiClass{};
  ansiClass.lpfnWndProc = recordingProcA;
  ansiClass.hInstance = GetModuleHandleW(nullptr);
  ansiClass.lpszClassName = kAnsiClass;
  // Fails if either class does not register.
  return RegisterClassW(&unicodeClass) != 0 && RegisterClassA(&ansiClass) != 0;
}

}  // namespace

LRESULT answerFor(UINT message, WPARAM wParam, LPARAM lParam) {
  // A change in any argument changes the answer; wParam 1 against wParam 2, for example, differs
  // by 31.
  return static_cast<LRESULT>(message) * 1000003 + static_cast<LRESULT>(wParam) * 31 + lParam;
}

TestWindow::TestWindow(WindowCharset charset) : charset_(charset) {
  // Runs once per process; if it fails, every window handle is null.
  static const bool classesRegistered = registerClasses();
  window_ = !classesRegistered ? nullptr
            : charset == WindowCharset::kUnicode
                ? CreateWindowExW(0, kUnicodeClass, L"strokelink test", WS_OVERLAPPEDWINDOW, 0, 0,
                                  200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)
                : CreateWindowExA(0, kAnsiClass, "strokelink test", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Taken from the class this window was made with rather than read from the window.
  originalProc_ = charset == WindowCharset::kUnicode ? recordingProcW : recordingProcA;
  component_.window = window_;
  componentObject_ = fake_java::newComponent("component", &component_);
  takeReceived();  // creation messages are of no interest
}

TestWindow::~TestWindow() {
  // Messages recorded during destruction are removed by the erase that follows.
  if (window_ != nullptr) DestroyWindow(window_);
  std::lock_guard<std::mutex> guard(recordMutex);
  received.erase(window_);
}

WNDPROC TestWindow::currentProc() const {
  return reinterpret_cast<WNDPROC>(charset_ == WindowCharset::kUnicode
                                       ? GetWindowLongPtrW(window_, GWLP_WNDPROC)
                                       : GetWindowLongPtrA(window_, GWLP_WNDPROC));
}

std::vector<ReceivedMessage> TestWindow::takeReceived() {
  std::lock_guard<std::mutex> guard(recordMutex);
  // operator[] makes an empty entry for a window never recorded, so the result is then empty.
  return std::exchange(received[window_], {});
}

int TestWindow::receivedCount(UINT message) const {
  std::lock_guard<std::mutex> guard(recordMutex);
  // find, not operator[], because the method is const and must not add an entry.
  const auto found = received.find(window_);
  if (found == received.end()) return 0;
  int count = 0;
  for (const ReceivedMessage& m : found->second) count += m.message == message ? 1 : 0;
  return count;
}

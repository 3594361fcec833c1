#include "x_keyboard.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr DWORD kTimeoutMs = 10000;

// Wine's own export: the Unix path of a Windows one, allocated on the
// process heap.
using UnixFileName = char*(CDECL*)(const wchar_t*);

std::string unixPathOf(const std::wstring& windowsPath) {
  const auto toUnix = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) return "";
  char* path = toUnix(windowsPath.c_str());
  if (path == nullptr) return "";
  std::string result(path);
  HeapFree(GetProcessHeap(), 0, path);
  return result;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Runs the program with its arguments on the build machine and waits for
// its exit status. Arguments are passed as words: none may hold a space.
std::string runOnX(const std::vector<std::string>& command) {
  const std::string runner = environment("STROKELINK_RUN_ON_X");
  if (runner.empty()) return "STROKELINK_RUN_ON_X is not set";
  wchar_t folder[MAX_PATH];
  wchar_t status[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"slx", 0, status) == 0) {
    return "no temporary file";
  }
  DeleteFileW(status);
  const std::string statusUnix = unixPathOf(status);
  if (statusUnix.empty()) return "no Unix path for the temporary file";
  std::string line = "sh " + runner + " " + statusUnix;
  for (const std::string& word : command) {
    if (word.empty() || word.find_first_of(" \t\"'") != std::string::npos) {
      return "not a plain word: '" + word + "'";
    }
    line += " " + word;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA("Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return "could not start " + line;
  }
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  const DWORD start = GetTickCount();
  while (GetFileAttributesW(status) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > kTimeoutMs) return "no exit status from " + line;
    Sleep(5);
  }
  int code = -1;
  std::ifstream(status) >> code;
  DeleteFileW(status);
  return code == 0 ? "" : line + " exited with " + std::to_string(code);
}

}  // namespace

std::string focusXWindowOf(HWND window) {
  // winex11 keeps the X window of each top-level window in this property.
  const auto xWindow =
      reinterpret_cast<std::uintptr_t>(GetPropA(window, "__wine_x11_whole_window"));
  if (xWindow == 0) return "the window has no X window";
  return runOnX({"xdotool", "windowfocus", "--sync", std::to_string(xWindow)});
}

std::string typeKeys(const std::vector<std::string>& keys) {
  const std::string xkbType = environment("STROKELINK_XKB_TYPE");
  if (xkbType.empty()) return "STROKELINK_XKB_TYPE is not set";
  std::vector<std::string> command{xkbType};
  // The numbering the test means the server to have, checked before typing.
  const std::string numbering = environment("STROKELINK_X_KEYCODES");
  if (!numbering.empty()) command.insert(command.end(), {"--expect-numbering", numbering});
  command.insert(command.end(), keys.begin(), keys.end());
  return runOnX(command);
}

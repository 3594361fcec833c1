#include "common/jawt_binding.h"

#include <cstring>

#include "win32_api.h"

namespace {

// The interface library already in the process, else the one beside the
// AWT's own library (loaded before any component exists).
HMODULE interfaceLibrary() {
  if (HMODULE loaded = GetModuleHandleW(L"jawt.dll")) return loaded;
  HMODULE awt = GetModuleHandleW(L"awt.dll");
  if (awt == nullptr) return nullptr;
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(awt, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  DWORD folder = length;
  while (folder > 0 && path[folder - 1] != L'\\' && path[folder - 1] != L'/') --folder;
  const wchar_t kName[] = L"jawt.dll";
  if (folder + sizeof kName / sizeof kName[0] > MAX_PATH) return nullptr;
  std::memcpy(path + folder, kName, sizeof kName);
  return LoadLibraryW(path);
}

}  // namespace

GetAwtFunction findJawtGetAwt() {
  HMODULE library = interfaceLibrary();
  if (library == nullptr) return nullptr;
  // A 32-bit runtime exports the __stdcall name.
  FARPROC function = GetProcAddress(library, "JAWT_GetAWT");
  if (function == nullptr) function = GetProcAddress(library, "_JAWT_GetAWT@8");
  return reinterpret_cast<GetAwtFunction>(reinterpret_cast<void*>(function));
}

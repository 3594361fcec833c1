#include "common/jawt_binding.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

constexpr char kInterfaceLibrary[] = "libjawt.so";
constexpr char kAwtLibrary[] = "libawt.so";
constexpr std::size_t kPathSize = 4096;

struct Search {
  const char* file;
  char path[kPathSize];
  bool found;
};

bool endsWithFile(const char* path, const char* file) {
  const std::size_t length = std::strlen(path);
  const std::size_t fileLength = std::strlen(file);
  return length > fileLength && path[length - fileLength - 1] == '/' &&
         std::strcmp(path + length - fileLength, file) == 0;
}

int findLoaded(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  auto& search = *static_cast<Search*>(data);
  if (info->dlpi_name == nullptr || !endsWithFile(info->dlpi_name, search.file)) return 0;
  if (std::strlen(info->dlpi_name) >= kPathSize) return 0;
  std::strcpy(search.path, info->dlpi_name);
  search.found = true;
  return 1;
}

// The path of a library of that file name already in the process.
bool loadedPath(const char* file, Search& search) {
  search.file = file;
  search.found = false;
  dl_iterate_phdr(findLoaded, &search);
  return search.found;
}

// The interface library already in the process (a VM's own, or one a
// program loaded on purpose), else the one beside the AWT's library, which
// the AWT loads before any component exists. Opened for good: the binding
// is kept until the process ends.
void* openInterfaceLibrary() {
  Search search{};
  if (!loadedPath(kInterfaceLibrary, search)) {
    if (!loadedPath(kAwtLibrary, search)) return nullptr;
    char* slash = std::strrchr(search.path, '/');
    if (static_cast<std::size_t>(slash + 1 - search.path) + sizeof kInterfaceLibrary > kPathSize) {
      return nullptr;
    }
    std::strcpy(slash + 1, kInterfaceLibrary);
  }
  return dlopen(search.path, RTLD_LAZY | RTLD_LOCAL);
}

}  // namespace

GetAwtFunction findJawtGetAwt() {
  void* library = openInterfaceLibrary();
  if (library == nullptr) return nullptr;
  void* symbol = dlsym(library, "JAWT_GetAWT");
  GetAwtFunction function = nullptr;
  static_assert(sizeof function == sizeof symbol);
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

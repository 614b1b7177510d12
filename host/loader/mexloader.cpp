#include "mexloader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

MexEntry loadMexEntry(const std::string &path, std::string *error) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  FARPROC entry = GetProcAddress(module, "mexFunction");
  if (entry == nullptr) {
    *error = path + " exports no mexFunction";
    return nullptr;
  }
  return reinterpret_cast<MexEntry>(reinterpret_cast<void *>(entry));
#else
  void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    *error = dlerror();
    return nullptr;
  }
  void *entry = dlsym(module, "mexFunction");
  if (entry == nullptr) {
    *error = path + " exports no mexFunction";
    return nullptr;
  }
  return reinterpret_cast<MexEntry>(entry);
#endif
}

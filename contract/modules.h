// The built module files of every module in the contract table, loaded into
// the test host the way the host loads them: <dir>/<name><suffix>.
#ifndef EDGEKIT_CONTRACT_MODULES_H
#define EDGEKIT_CONTRACT_MODULES_H

#include <cstdio>
#include <string>

#include "mexloader.h"
#include "registry.h"

namespace harness {

const std::size_t moduleCount = sizeof moduleContracts / sizeof moduleContracts[0];

// Entries in the order of moduleContracts.
struct ModuleEntries {
  MexEntry entries[moduleCount] = {};

  MexEntry of(const ModuleContract &module) const {
    for (std::size_t k = 0; k < moduleCount; ++k) {
      if (moduleContracts[k] == &module) {
        return entries[k];
      }
    }
    return nullptr;
  }
};

// Loads every module; false, with the reason printed, if the lists disagree
// or one fails to load.
inline bool loadModules(const std::string &dir, const std::string &suffix, ModuleEntries *loaded) {
  if (!registryAgrees()) {
    return false;
  }
  for (std::size_t k = 0; k < moduleCount; ++k) {
    std::string error;
    loaded->entries[k] = loadMexEntry(dir + "/" + moduleContracts[k]->name + suffix, &error);
    if (loaded->entries[k] == nullptr) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace harness

#endif

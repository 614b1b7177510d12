// The build's module list (EDGEKIT_MODULES in the top-level CMakeLists.txt,
// handed over in the generated module_list.h) against the contract table:
// every program that iterates the modules checks first that each module has
// exactly one row, each row is a module, and each row has self-check cases.
#ifndef EDGEKIT_CONTRACT_REGISTRY_H
#define EDGEKIT_CONTRACT_REGISTRY_H

#include <cstdio>
#include <string>
#include <vector>

#include "contracts.h"
#include "module_list.h"

namespace harness {

inline const char *const buildModules[] = {EDGEKIT_BUILD_MODULES};

// What one of the two lists has and the other lacks, one line each; empty
// when every module has exactly one row and every row is a module.
inline std::vector<std::string> registryMismatches() {
  std::vector<std::string> problems;
  for (const char *name : buildModules) {
    if (contractNamed(name) == nullptr) {
      problems.push_back(std::string("module ") + name +
                         " is in EDGEKIT_MODULES but has no contract row in "
                         "contract/contracts.h");
    }
  }
  for (const ModuleContract *module : moduleContracts) {
    if (module->selfCheck == nullptr) {
      problems.push_back(std::string("module ") + module->name +
                         " has no self-check cases in its contract row in contract/contracts.h");
    }
    int listed = 0;
    for (const char *name : buildModules) {
      listed += std::string(name) == module->name ? 1 : 0;
    }
    if (listed != 1) {
      problems.push_back(std::string("module ") + module->name + " has a contract row in " +
                         "contract/contracts.h but is " +
                         (listed == 0 ? "not in EDGEKIT_MODULES" : "in EDGEKIT_MODULES twice"));
    }
  }
  return problems;
}

// For every program that iterates the modules: false, with the mismatches
// printed, when the build's list and the contract table disagree.
inline bool registryAgrees() {
  const std::vector<std::string> problems = registryMismatches();
  for (const std::string &problem : problems) {
    std::fprintf(stderr, "%s\n", problem.c_str());
  }
  return problems.empty();
}

}  // namespace harness

#endif

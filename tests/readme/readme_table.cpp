// The README's table of calls under "Quick start" against the contract
// table: each module has a row whose call is the one its contract row gives,
// outputs and inputs by name, so that a new or changed module cannot be left
// out of it.
//
// Usage: readme_table <README.md>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "registry.h"

namespace {

// "[XC, YC] = limitxy(X, Y, W, H)", or "V = bisample(X, Y, I)".
std::string callOf(const harness::ModuleContract &module) {
  std::string outputs;
  for (const harness::OutputContract &output : module.outputs) {
    outputs += (outputs.empty() ? "" : ", ") + std::string(output.name);
  }
  if (module.outputs.size() > 1) {
    outputs = "[" + outputs + "]";
  }
  std::string inputs;
  for (const harness::InputContract &input : module.inputs) {
    inputs += (inputs.empty() ? "" : ", ") + std::string(input.name);
  }
  return outputs + " = " + module.name + "(" + inputs + ")";
}

// The first cells of the table's rows, between the backquotes: the lines
// under "## Quick start" up to the next heading of its level that start
// with "| `".
std::vector<std::string> tableCalls(std::istream &in) {
  std::vector<std::string> calls;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) {
      inSection = line == "## Quick start";
    } else if (inSection && line.rfind("| `", 0) == 0) {
      const std::size_t end = line.find('`', 3);
      calls.push_back(line.substr(3, end == std::string::npos ? 0 : end - 3));
    }
  }
  return calls;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <README.md>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in || !harness::registryAgrees()) {
    std::fprintf(stderr, "%s: cannot read it, or the module list and contract table disagree\n",
                 argv[1]);
    return 2;
  }
  const std::vector<std::string> calls = tableCalls(in);
  int problems = 0;
  for (const harness::ModuleContract *module : harness::moduleContracts) {
    const std::string expected = callOf(*module);
    const std::string named = std::string(" = ") + module->name + "(";
    const std::string *found = nullptr;
    for (const std::string &call : calls) {
      if (call.find(named) != std::string::npos) {
        found = &call;
      }
    }
    if (found == nullptr) {
      std::fprintf(stderr,
                   "%s: module %s has no row in the table under \"Quick start\"; its call is "
                   "`%s`\n",
                   argv[1], module->name, expected.c_str());
      ++problems;
    } else if (*found != expected) {
      std::fprintf(stderr,
                   "%s: the table under \"Quick start\" gives %s as `%s`, its contract "
                   "row as `%s`\n",
                   argv[1], module->name, found->c_str(), expected.c_str());
      ++problems;
    }
  }
  if (problems == 0) {
    std::printf("%s: every module's call is in its table\n", argv[1]);
  }
  return problems == 0 ? 0 : 1;
}

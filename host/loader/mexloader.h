// Opens a module file by name and finds its entry, as the host does.
#ifndef EDGEKIT_MEXLOADER_H
#define EDGEKIT_MEXLOADER_H

#include <string>

#include "mex.h"

using MexEntry = void (*)(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

// The module's mexFunction, or null with the reason in *error. The module
// stays loaded for the life of the process.
MexEntry loadMexEntry(const std::string &path, std::string *error);

#endif

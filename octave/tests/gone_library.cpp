// A library that profcost_wrong.cpp's MISSING_LIBRARY module is linked
// against, and that is not on the loader's path when Octave loads it.
extern "C" int edgekitGoneLibrary() { return 0; }

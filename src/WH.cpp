#include "WH.h"

WH::WH() { RegisterWorkerClasses(); }

// The simulation classes add their registration here as they join the worker program; calling
// them from this one place keeps their object files linked into the program.
void WH::RegisterWorkerClasses() {}

#include "support/gWorldGlobal.h"

#include <cstdio>

// The main window is not built yet; say so plainly instead of pretending to run.
int main()
{
    gWorldGlobal::InitializeForRunningProgram();
    std::puts("Quorvane: the main window is not built yet. The catalog engine and its tests are; "
              "run ./scripts/test.sh to build and test them.");
    return 0;
}

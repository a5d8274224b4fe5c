#include "support/gFuncs.h"

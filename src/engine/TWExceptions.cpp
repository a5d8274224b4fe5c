#include "engine/TWExceptions.h"

// Anchors the exception classes' type information in the engine library.

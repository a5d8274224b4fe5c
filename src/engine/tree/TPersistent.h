#pragma once

#include "engine/tree/TObject.h"

// Base of the engine's stored objects; it adds nothing of its own.
class TPersistent : public TObject
{
};

#pragma once

#include "engine/tree/TPersistent.h"

#include <string>

// Base of the engine's facade. Owner is a plain link: whoever creates a component frees it.
class TComponent : public TPersistent
{
  public:
    explicit TComponent(TComponent* owner) : Owner(owner) {}

    TComponent* Owner = nullptr;
    std::string Name;
};

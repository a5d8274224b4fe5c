#pragma once

// A nesting counter: the wait cursor shows while it is above zero.
namespace qv {

void StartWait();
void StopWait();
int WaitCount() noexcept;

// StartWait for the object's lifetime.
class WaitCursor
{
  public:
    WaitCursor() { StartWait(); }
    ~WaitCursor() { StopWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace qv

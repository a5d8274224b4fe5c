#pragma once

#include <unistd.h>

namespace qvtest {

// Runs the body with the rights of an ordinary user, so that what lacks read permission cannot
// be opened; the superuser switches back afterwards.
class OrdinaryUser
{
  public:
    OrdinaryUser()
    {
        if (geteuid() == 0)
            m_switched = seteuid(65534) == 0;
    }
    ~OrdinaryUser()
    {
        if (m_switched) {
            [[maybe_unused]] const int ignored = seteuid(0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    bool Ready() const { return m_switched || geteuid() != 0; }

  private:
    bool m_switched = false;
};

} // namespace qvtest

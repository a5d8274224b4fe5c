#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

// A file's picture signature: none, or exactly 100 bytes. Kept inside the file entry with a
// presence flag, since a separate heap block per entry would cost more than the bytes.
class SignatureBlock
{
  public:
    static constexpr std::size_t Size = 100;

    bool Assigned() const noexcept { return m_present; }
    explicit operator bool() const noexcept { return m_present; }

    // The 100 bytes, or none.
    const std::uint8_t* Get() const noexcept { return m_present ? m_bytes.data() : nullptr; }
    std::uint8_t* Get() noexcept { return m_present ? m_bytes.data() : nullptr; }

    // Makes a signature of 100 zero bytes and returns them for filling.
    std::uint8_t* Create() noexcept
    {
        m_bytes.fill(0);
        m_present = true;
        return m_bytes.data();
    }

    // Makes a signature holding a copy of 100 bytes.
    void Assign(const std::uint8_t* bytes) noexcept
    {
        std::copy_n(bytes, Size, m_bytes.data());
        m_present = true;
    }

    // Back to none.
    void Reset() noexcept
    {
        m_bytes.fill(0);
        m_present = false;
    }

    bool operator==(const SignatureBlock& other) const noexcept
    {
        return m_present == other.m_present && (!m_present || m_bytes == other.m_bytes);
    }

  private:
    std::array<std::uint8_t, Size> m_bytes{};
    bool m_present = false;
};

} // namespace qv

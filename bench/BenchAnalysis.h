#pragma once

// Peak memory and per-file results shared by the analysis benchmarks.

#include "engine/tree/TTWFileNode.h"

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

namespace qvbench {

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline std::size_t StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10) * 1024;
    return 0;
}

// The growth of this process's peak memory from the moment it is made.
class PeakGrowth
{
  public:
    PeakGrowth() : m_before(StatusBytes("VmRSS"))
    {
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    }
    std::size_t Bytes() const
    {
        const std::size_t peak = StatusBytes("VmHWM");
        return peak > m_before ? peak - m_before : 0;
    }

  private:
    std::size_t m_before;
};

// What the analysis left in a file entry: CRC, size and signature.
inline std::string AnalysisResult(const TTWFileNode& f)
{
    std::string line = std::to_string(f.CRC) + " " + std::to_string(f.Width) + "x" + std::to_string(f.Height) + " ";
    if (const std::uint8_t* s = f.Signature.Get())
        for (std::size_t i = 0; i < qv::SignatureBlock::Size; ++i)
            line += static_cast<char>('0' + s[i]);
    return line;
}

} // namespace qvbench

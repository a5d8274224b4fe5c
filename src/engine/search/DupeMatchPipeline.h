#pragma once

#include "engine/search/DupeMatcher.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

// Runs a DupeMatcher ahead of a caller that consumes the outer entries in order: worker threads
// compute the matches of upcoming entries while the caller commits earlier ones. With no workers
// every row is computed by the caller when it asks for it. Results do not depend on the number
// of workers.
class DupeMatchPipeline
{
  public:
    // `window` bounds how far ahead of the caller the workers may run, in rows.
    DupeMatchPipeline(const DupeMatcher& matcher, unsigned workers, std::size_t window);
    ~DupeMatchPipeline();

    DupeMatchPipeline(const DupeMatchPipeline&) = delete;
    DupeMatchPipeline& operator=(const DupeMatchPipeline&) = delete;

    // The matches of outer row r. Rows must be asked for in increasing order; the list stays valid
    // until the next call. A failure while computing the row is raised here.
    const std::vector<PairMatch>& Take(std::size_t r);

    // The caller will not ask for row r: workers need not compute it.
    void Drop(std::size_t r);

    // A sensible number of workers for a search of this many pair tests.
    static unsigned DefaultWorkers(std::size_t pairTests) noexcept;

  private:
    enum : std::uint8_t { kOpen, kClaimed, kDone };

    struct Slot
    {
        std::vector<PairMatch> matches;
        std::exception_ptr error;
    };

    // Both need the lock held; Claim releases it while the row is computed.
    std::unique_ptr<Slot> Claim(std::size_t r, std::unique_lock<std::mutex>& lock);
    std::unique_ptr<Slot> NewSlot();
    void WorkerLoop() noexcept;

    const DupeMatcher& m_matcher;
    const std::size_t m_rows;
    const std::size_t m_window;

    // Everything below is guarded by m_mutex.
    std::vector<std::uint8_t> m_state;
    std::vector<bool> m_dropped;
    std::vector<std::unique_ptr<Slot>> m_done;
    std::vector<std::unique_ptr<Slot>> m_pool;
    std::unique_ptr<Slot> m_current;
    std::size_t m_next = 0;
    std::size_t m_consumed = 0;
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_doneCv;
    std::condition_variable m_spaceCv;

    std::vector<std::thread> m_workers;
    const std::vector<PairMatch> m_empty;
};

} // namespace qv

/*
 * Computes match rows on worker threads ahead of one consumer, with every row handed out under a
 * single mutex. A row goes from kOpen to kClaimed to kDone, and whoever claims it, worker or
 * caller, computes it with the lock released. Take advances m_consumed, which moves the window and
 * wakes waiting workers; finished rows wait in m_done until taken. Slots circulate through m_pool
 * so their vectors keep their capacity.
 */
#include "engine/search/DupeMatchPipeline.h"

#include <algorithm>
#include <system_error>

namespace qv {

DupeMatchPipeline::DupeMatchPipeline(const DupeMatcher& matcher, unsigned workers, std::size_t window)
    : m_matcher(matcher), m_rows(matcher.OuterCount()), m_window(std::max<std::size_t>(window, 1)),
      m_state(m_rows, kOpen), m_dropped(m_rows, false), m_done(m_rows)
{
    try {
        for (unsigned i = 0; i < workers; ++i)
            m_workers.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error&) {
        // Fewer workers than asked for give the same results.
    }
}

DupeMatchPipeline::~DupeMatchPipeline()
{
    {
        // Setting the flag under the lock keeps a worker from missing it between its test and its
        // sleep. A row being computed is finished before join returns.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_spaceCv.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

unsigned DupeMatchPipeline::DefaultWorkers(std::size_t pairTests) noexcept
{
    // Starting threads costs more than a small search gains.
    if (pairTests < (std::size_t{1} << 22))
        return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? cores - 1 : 0;
}

std::unique_ptr<DupeMatchPipeline::Slot> DupeMatchPipeline::NewSlot()
{
    if (m_pool.empty())
        return std::make_unique<Slot>();
    std::unique_ptr<Slot> slot = std::move(m_pool.back());
    m_pool.pop_back();
    return slot;
}

std::unique_ptr<DupeMatchPipeline::Slot> DupeMatchPipeline::Claim(std::size_t r, std::unique_lock<std::mutex>& lock)
{
    m_state[r] = kClaimed;
    std::unique_ptr<Slot> slot;
    try {
        slot = NewSlot();
    } catch (...) {
        // Reopened so that the row can still be claimed; left as kClaimed, it would make Take wait
        // forever.
        m_state[r] = kOpen;
        throw;
    }
    lock.unlock();
    slot->matches.clear();
    slot->error = nullptr;
    try {
        m_matcher.MatchOuter(r, slot->matches);
    } catch (...) {
        // Kept in the slot, because an exception leaving a worker thread would end the program.
        // Take rethrows it to the caller.
        slot->error = std::current_exception();
    }
    lock.lock();
    m_state[r] = kDone;
    return slot;
}

void DupeMatchPipeline::WorkerLoop() noexcept
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_spaceCv.wait(lock, [&] { return m_stop || m_next >= m_rows || m_next < m_consumed + m_window; });
        if (m_stop || m_next >= m_rows)
            return;
        // Skips rows the caller has already passed: with m_next 3 and m_consumed 7, work resumes
        // at 7.
        const std::size_t r = std::max(m_next, m_consumed);
        m_next = r + 1;
        if (r >= m_rows || m_state[r] != kOpen || m_dropped[r] || !m_matcher.OuterCanMatch(r))
            continue;
        std::unique_ptr<Slot> slot;
        try {
            slot = Claim(r, lock);
        } catch (...) {
            // No memory for a slot: leave the row to the caller.
            continue;
        }
        if (r < m_consumed)
            m_pool.push_back(std::move(slot)); // the caller has passed this row
        else
            m_done[r] = std::move(slot);
        m_doneCv.notify_all();
    }
}

const std::vector<PairMatch>& DupeMatchPipeline::Take(std::size_t r)
{
    std::unique_lock lock(m_mutex);
    if (m_current)
        m_pool.push_back(std::move(m_current));
    // Results computed for rows the caller skipped are recycled here.
    for (std::size_t k = m_consumed; k < std::min(r, m_rows); ++k)
        if (m_done[k])
            m_pool.push_back(std::move(m_done[k]));
    m_consumed = std::max(m_consumed, r);
    m_spaceCv.notify_all();
    if (r >= m_rows || !m_matcher.OuterCanMatch(r))
        return m_empty;

    // No worker has claimed the row, so the caller computes it instead of waiting. This is also
    // how every row is done without workers.
    if (m_state[r] == kOpen) {
        m_current = Claim(r, lock);
    } else {
        m_doneCv.wait(lock, [&] { return m_state[r] == kDone; });
        m_current = std::move(m_done[r]);
    }
    if (m_current->error)
        std::rethrow_exception(m_current->error);
    return m_current->matches;
}

void DupeMatchPipeline::Drop(std::size_t r)
{
    // Only workers look at this flag; a row already claimed is still finished.
    std::lock_guard lock(m_mutex);
    if (r < m_rows)
        m_dropped[r] = true;
}

} // namespace qv

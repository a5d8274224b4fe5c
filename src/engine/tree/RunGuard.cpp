/*
 * Counts the runs in progress so that conflicting actions can be refused. A RunGuard raises the
 * counts for its lifetime, also when an exception ends the run, and the checks throw while a count
 * is above zero.
 */
#include "engine/tree/RunGuard.h"

#include "engine/tree/TWExceptions.h"

#include <string>

namespace qv {

void RunCounter::CheckNotRunning(std::string_view action) const
{
    // A nonzero m_ownFreeing lifts the ban even while a run is active.
    if (m_runs > 0 && m_ownFreeing == 0)
        throw ETWException("Cannot " + std::string(action) +
                           " while a refresh, an analysis, a duplicate search, a load or a save is running.");
}

void RunCounter::CheckNoSearch(std::string_view action) const
{
    if (m_searches > 0 && m_ownFreeing == 0)
        throw ETWException("Cannot " + std::string(action) + " while a duplicate search is running.");
}

RunGuard::RunGuard(RunCounter& counter, RunKind kind) noexcept : m_counter(counter), m_kind(kind)
{
    ++m_counter.m_runs;
    // The destructor does not lower this count, so it also covers runs that have ended.
    ++m_counter.m_started;
    if (m_kind == RunKind::Search)
        ++m_counter.m_searches;
    if (m_kind == RunKind::Refresh)
        ++m_counter.m_refreshes;
}

RunGuard::~RunGuard()
{
    --m_counter.m_runs;
    if (m_kind == RunKind::Search)
        --m_counter.m_searches;
    if (m_kind == RunKind::Refresh)
        --m_counter.m_refreshes;
}

} // namespace qv

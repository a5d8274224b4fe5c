#pragma once

#include "engine/tree/TTWState.h"

#include <cstdint>
#include <string_view>

// Runs (refresh, analysis, duplicate search) walk the tree while their event handlers let the
// window work, so a command nested in a handler could free what the run walks. The engine
// refuses such commands while a run is active.
//
// How a run uses this:
//     qv::RunGuard run(Runs(), qv::RunKind::Refresh);   // Runs() of the manager, database or
//                                                        // cataloged folder that runs
//     qv::StateRun state(*this, stRefreshing);          // reports the run's state
//     ... the work ...
//     state.Finish();                                   // reports stIdle, passes its failure on
// On any other way out the StateRun returns the object to stIdle and the RunGuard ends the run.
// A run started from an event handler of another run of the same object returns it to that
// run's state instead, so the object does not look idle while the outer run goes on.
// Code of a run that frees entries itself (a rescan without merge) wraps just that call:
//     { qv::RunFreeScope own(Runs()); folder->Clear(); }
// and fires no event inside that scope.
//
// Freeing operations call CheckNotRunning("remove a database") and the like; the search also
// calls CheckNoSearch before it starts. Each raises ETWException with an English message.
namespace qv {

// A database's load or save counts as a run too: its state events let the window work while
// it walks or rebuilds the tree.
enum class RunKind { Refresh, Analysis, Search, File };

class RunCounter
{
  public:
    bool Running() const noexcept { return m_runs > 0; }
    bool Searching() const noexcept { return m_searches > 0; }
    // True when every active run is a refresh. A refresh holds no pointer into the tree while
    // events run, so its rescan may free entries then; an analysis or a search may not lose them.
    bool OnlyRefreshing() const noexcept { return m_runs == m_refreshes; }
    // How many runs have ever started here; a search notices a run nested in its handlers.
    std::uint64_t Started() const noexcept { return m_started; }

    // Raises ETWException when a run is active, unless that run itself is freeing.
    void CheckNotRunning(std::string_view action) const;
    // Raises ETWException while a duplicate search is active, unless it is freeing itself.
    void CheckNoSearch(std::string_view action) const;

  private:
    friend class RunGuard;
    friend class RunFreeScope;

    int m_runs = 0;
    int m_searches = 0;
    int m_refreshes = 0;
    int m_ownFreeing = 0;
    std::uint64_t m_started = 0;
};

class RunGuard
{
  public:
    RunGuard(RunCounter& counter, RunKind kind) noexcept;
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

  private:
    RunCounter& m_counter;
    RunKind m_kind;
};

class RunFreeScope
{
  public:
    explicit RunFreeScope(RunCounter& counter) noexcept : m_counter(counter) { ++m_counter.m_ownFreeing; }
    ~RunFreeScope() { --m_counter.m_ownFreeing; }
    RunFreeScope(const RunFreeScope&) = delete;
    RunFreeScope& operator=(const RunFreeScope&) = delete;

  private:
    RunCounter& m_counter;
};

// Puts an object with State and SetState (the manager, a database, a cataloged folder) into
// a run's state and brings it back to the state it found (stIdle unless the run is nested in
// another run of the same object) on every path. If a state handler fails when the run starts,
// nothing has begun and the failure passes on. Finish() reports the state found; if that
// handler fails, the state is back all the same and the failure passes on. Leaving without
// Finish() (an error passing) reports it too, ignoring a failing handler so the first error wins.
template <class TOwner> class StateRun
{
  public:
    StateRun(TOwner& owner, TTWState state) : m_owner(owner), m_found(owner.State) { m_owner.SetState(state); }
    ~StateRun()
    {
        if (m_finished)
            return;
        try {
            m_owner.SetState(m_found);
        } catch (...) {
        }
        m_owner.State = m_found;
    }
    StateRun(const StateRun&) = delete;
    StateRun& operator=(const StateRun&) = delete;

    void Finish()
    {
        m_finished = true;
        try {
            m_owner.SetState(m_found);
        } catch (...) {
            m_owner.State = m_found;
            throw;
        }
    }

  private:
    TOwner& m_owner;
    TTWState m_found;
    bool m_finished = false;
};

} // namespace qv

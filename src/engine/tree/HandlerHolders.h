#pragma once

#include "engine/tree/EventHandlers.h"
#include "engine/tree/TTWState.h"

#include <utility>

class TObject;

namespace qv {

// The analysis handlers of a database, a cataloged folder, a folder or a file entry: the set
// copied from its creator, until a handler is bound on the object itself.
class AnalysisHandlerHolder
{
  public:
    const TAnalyzeFileEvent& OnAnalyzeFile() const noexcept { return m_handlers->OnAnalyzeFile; }
    const TAnalyzeFileErrorEvent& OnAnalyzeFileError() const noexcept { return m_handlers->OnAnalyzeFileError; }
    void SetOnAnalyzeFile(TAnalyzeFileEvent handler)
    {
        m_handlers = m_handlers.With(&EventHandlers::OnAnalyzeFile, std::move(handler));
    }
    void SetOnAnalyzeFileError(TAnalyzeFileErrorEvent handler)
    {
        m_handlers = m_handlers.With(&EventHandlers::OnAnalyzeFileError, std::move(handler));
    }
    const EventHandlersRef& Handlers() const noexcept { return m_handlers; }

  protected:
    AnalysisHandlerHolder() = default;
    ~AnalysisHandlerHolder() = default;

    EventHandlersRef m_handlers;
};

// Adds the state handler of a database or a cataloged folder, which reports its own state.
class StateHandlerHolder : public AnalysisHandlerHolder
{
  public:
    const TStateChangeEvent& OnStateChange() const noexcept { return m_handlers->OnStateChange; }
    void SetOnStateChange(TStateChangeEvent handler)
    {
        m_handlers = m_handlers.With(&EventHandlers::OnStateChange, std::move(handler));
    }

  protected:
    // Reports a change of the sender's state through OnStateChange, then stores it in `current`.
    void ReportState(TObject* sender, TTWState& current, TTWState state)
    {
        if (state == current)
            return;
        // Holds the set, so a handler that rebinds itself cannot free what is running.
        const EventHandlersRef handlers = m_handlers;
        if (handlers->OnStateChange)
            handlers->OnStateChange(sender, state);
        current = state;
    }
};

} // namespace qv

#pragma once

#include "engine/tree/TTWState.h"
#include "engine/tree/TWEvents.h"

#include <atomic>
#include <cstddef>
#include <utility>

class TObject;

namespace qv {

// The handlers that each object of the tree copies from its creator. A catalog holds millions
// of file entries, so objects share one immutable set by reference instead of each holding
// copies. A set is never changed once made: binding a handler on an object makes a new set for
// that object alone, so objects created earlier keep the handlers of their creation.
struct EventHandlers
{
    TAnalyzeFileEvent OnAnalyzeFile;
    TAnalyzeFileErrorEvent OnAnalyzeFileError;
    TStateChangeEvent OnStateChange;
};

// A counted reference to a shared EventHandlers set, one pointer wide; none means all unbound.
class EventHandlersRef
{
  public:
    EventHandlersRef() noexcept = default;
    EventHandlersRef(const EventHandlersRef& other) noexcept : m_block(other.m_block) { Retain(); }
    EventHandlersRef(EventHandlersRef&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    EventHandlersRef& operator=(EventHandlersRef other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~EventHandlersRef() { Release(); }

    // A new set holding copies of the given handlers; none when all three are unbound.
    static EventHandlersRef Make(EventHandlers handlers)
    {
        EventHandlersRef ref;
        if (handlers.OnAnalyzeFile || handlers.OnAnalyzeFileError || handlers.OnStateChange)
            ref.m_block = new Block{std::move(handlers), {1}};
        return ref;
    }

    // The shared set; an empty one when there is none.
    const EventHandlers& operator*() const noexcept { return m_block ? m_block->handlers : Empty(); }
    const EventHandlers* operator->() const noexcept { return &**this; }
    explicit operator bool() const noexcept { return m_block != nullptr; }
    bool SameSet(const EventHandlersRef& other) const noexcept { return m_block == other.m_block; }

    // A copy of this set with one handler replaced.
    template <class Member, class Handler> EventHandlersRef With(Member EventHandlers::*member, Handler handler) const
    {
        EventHandlers copy = **this;
        copy.*member = std::move(handler);
        return Make(std::move(copy));
    }

  private:
    struct Block
    {
        EventHandlers handlers;
        std::atomic<std::size_t> refs;
    };

    static const EventHandlers& Empty() noexcept
    {
        static const EventHandlers empty;
        return empty;
    }
    void Retain() noexcept
    {
        if (m_block)
            m_block->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept
    {
        if (m_block && m_block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_block;
        m_block = nullptr;
    }

    Block* m_block = nullptr;
};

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

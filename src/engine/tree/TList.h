#pragma once

#include "engine/tree/EListError.h"

#include <vector>

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// A list of item pointers that reports every insertion, extraction and deletion to Notify.
// Derived lists that act in Notify must call Clear() in their own destructor: the base
// destructor can no longer reach their override.
template <class T> class TList
{
  public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    virtual ~TList() = default;

    int Count() const noexcept { return static_cast<int>(m_items.size()); }

    int Add(T* item)
    {
        m_items.push_back(item);
        if (item)
            Notify(item, lnAdded);
        return Count() - 1;
    }

    T* Get(int index) const
    {
        CheckIndex(index);
        return m_items[static_cast<std::size_t>(index)];
    }
    T* operator[](int index) const { return Get(index); }

    int IndexOf(const T* item) const noexcept
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == item)
                return static_cast<int>(i);
        return -1;
    }

    // Removes the entry, then notifies its deletion.
    void Delete(int index)
    {
        CheckIndex(index);
        T* item = m_items[static_cast<std::size_t>(index)];
        m_items.erase(m_items.begin() + index);
        if (item)
            Notify(item, lnDeleted);
    }

    // Takes the item out without deleting it; none when it is not in the list.
    T* Extract(T* item)
    {
        const int index = IndexOf(item);
        if (index < 0)
            return nullptr;
        m_items.erase(m_items.begin() + index);
        if (item)
            Notify(item, lnExtracted);
        return item;
    }

    // Deletes every entry, from the last to the first.
    void Clear() noexcept
    {
        while (!m_items.empty()) {
            T* item = m_items.back();
            m_items.pop_back();
            if (item)
                Notify(item, lnDeleted);
        }
    }

    // Walks the entries by index up to the count taken when the walk starts, as an indexed loop
    // would: the body may append (a command run from an event handler) without the walk losing
    // its place, and entries appended meanwhile are not visited.
    class Iterator
    {
      public:
        Iterator(const TList* list, int index) noexcept : m_list(list), m_index(index) {}
        T* operator*() const { return m_list->Get(m_index); }
        Iterator& operator++() noexcept
        {
            ++m_index;
            return *this;
        }
        bool operator!=(const Iterator& other) const noexcept { return m_index != other.m_index; }

      private:
        const TList* m_list;
        int m_index;
    };
    Iterator begin() const noexcept { return Iterator(this, 0); }
    Iterator end() const noexcept { return Iterator(this, Count()); }

  protected:
    virtual void Notify(T* /*item*/, TListNotification /*action*/) {}

  private:
    void CheckIndex(int index) const
    {
        if (index < 0 || index >= Count())
            throw EListError(index);
    }

    std::vector<T*> m_items;
};

// Ordered lists of listeners. Unlike signals they can refuse a change and can write to their arguments.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

template <typename Result, typename... Args>
class GridListeners
{
public:
    using Listener = std::function<Result(Args...)>;

    /// Appends a listener and answers its id. With an owner, the listener is silent once that is destroyed.
    int Add(Listener listener, QObject* owner = nullptr)
    {
        FEntries.push_back({++FLastId, std::move(listener), owner, owner != nullptr});
        return FLastId;
    }

    void Remove(int id)
    {
        std::erase_if(FEntries, [id](const Entry& entry) { return entry.Id == id; });
    }

    bool IsEmpty() const { return FEntries.empty(); }

    /// Calls the listeners in order. False when one of them refused; those after it are not asked.
    bool Fire(Args... args) const
    {
        // Listeners may come and go while they are called, so the walk is by id.
        for (int called = 0;;) {
            const auto next = std::ranges::upper_bound(FEntries, called, {}, &Entry::Id);
            if (next == FEntries.end())
                return true;
            const Entry entry = *next;
            called = entry.Id;
            if (entry.Owned && !entry.Owner)
                continue;
            if constexpr (std::is_void_v<Result>)
                entry.Call(args...);
            else if (!entry.Call(args...))
                return false;
        }
    }

private:
    struct Entry
    {
        int Id;
        Listener Call;
        QPointer<QObject> Owner;
        bool Owned;
    };

    std::vector<Entry> FEntries;
    int FLastId = 0;
};

template <typename... Args>
using GridEvent = GridListeners<void, Args...>;

/// Its listeners answer false to refuse.
template <typename... Args>
using GridVeto = GridListeners<bool, Args...>;

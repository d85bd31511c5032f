#pragma once
#include <algorithm>
#include <vector>

// The listeners of an engine, told in the order they were added. A listener removed while they
// are being told is not told after its removal; one added then is told from the next time on.
template <typename Listener> class listener_list
{
  public:
    void add(Listener* l)
    {
        if (l != nullptr && std::find(items.begin(), items.end(), l) == items.end()) items.push_back(l);
    }
    void remove(Listener* l)
    {
        const auto at = std::find(items.begin(), items.end(), l);
        if (at == items.end()) return;
        *at = nullptr; // a call running over the list skips it
        if (depth == 0) items.erase(at);
    }
    template <typename Call> void call(Call&& tell)
    {
        ++depth;
        const auto count = items.size();
        for (size_t i = 0; i < count; ++i)
            if (items[i] != nullptr) tell(*items[i]);
        if (--depth == 0) items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    }

  private:
    std::vector<Listener*> items;
    int depth = 0;
};

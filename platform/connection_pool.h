#pragma once
#include "platform/single_instance.h"
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace platform
{
// The callers the channel is serving: each waits its turn in a queue and is served by one of a
// few threads ("command client"), made as the queue needs them. A busy panel makes a caller
// wait, it never turns one away while it runs (a silent caller holds one thread for at most the
// request's time-out).
class connection_pool
{
  public:
    static constexpr int max_threads = 8;
    // Callers beyond this many waiting are closed: no one script sends so many at once.
    static constexpr int max_waiting = 4096;
    explicit connection_pool(const single_instance::connection_handler& handler);
    // Closes the callers still waiting and waits for every thread; the connections being
    // served must see stopping() first.
    ~connection_pool();

    // Serves CONNECTION in its turn; false (and it is closed) only past max_waiting.
    bool add(std::unique_ptr<local_connection> connection);

  private:
    struct worker;
    void serve_queue();

    const single_instance::connection_handler& serve;
    std::mutex lock;
    std::condition_variable queued;
    std::deque<std::unique_ptr<local_connection>> waiting;
    std::vector<std::unique_ptr<worker>> workers;
    int idle = 0;
    bool ending = false;
};
} // namespace platform

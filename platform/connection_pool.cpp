/*
 * Implements the caller queue: add() pushes a connection and then either starts a new worker, when
 * none is idle and fewer than max_threads exist, or wakes an idle one. Each worker loops in
 * serve_queue(), taking one connection at a time under the lock, serving it with the lock
 * released, then draining it before closing. The destructor sets ending and clears the queue under
 * the lock, wakes every worker and destroys them, each waiting up to ten seconds for its thread.
 */
#include "platform/connection_pool.h"

namespace platform
{
struct connection_pool::worker : juce::Thread
{
    explicit worker(connection_pool& p) : juce::Thread("command client"), pool(p) {}
    ~worker() override { stopThread(10000); }
    void run() override { pool.serve_queue(); }
    connection_pool& pool;
};

namespace
{
void finish(local_connection& connection)
{
    // Closing may drop what the caller has not read yet (a Windows pipe does): wait a little
    // for it to hang up.
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    char rest[64];
    while (juce::Time::getMillisecondCounter() < deadline &&
           connection.read(rest, sizeof(rest), (int)(deadline - juce::Time::getMillisecondCounter())) > 0)
    {
    }
}
} // namespace

connection_pool::connection_pool(const single_instance::connection_handler& handler) : serve(handler) {}

connection_pool::~connection_pool()
{
    {
        std::lock_guard<std::mutex> held(lock);
        ending = true;
        waiting.clear();
    }
    queued.notify_all();
    workers.clear();
}

bool connection_pool::add(std::unique_ptr<local_connection> connection)
{
    std::lock_guard<std::mutex> held(lock);
    if ((int)waiting.size() >= max_waiting) return false;
    waiting.push_back(std::move(connection));
    if (idle == 0 && (int)workers.size() < max_threads)
    {
        workers.push_back(std::make_unique<worker>(*this));
        workers.back()->startThread();
    }
    else
        queued.notify_one();
    return true;
}

void connection_pool::serve_queue()
{
    std::unique_lock<std::mutex> held(lock);
    for (;;)
    {
        // idle counts the workers waiting here; add() reads it to decide whether a new thread is
        // needed.
        ++idle;
        queued.wait(held, [this] { return ending || !waiting.empty(); });
        --idle;
        if (ending) return;
        auto connection = std::move(waiting.front());
        waiting.pop_front();
        held.unlock();
        if (serve) serve(*connection);
        finish(*connection);
        connection.reset();
        held.lock();
    }
}
} // namespace platform

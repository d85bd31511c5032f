#include "wine_bridge.h"
#include "../bridge/bridge_protocol.h"
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace wine_bridge
{
namespace
{
using namespace std::chrono_literals;
// Well below the device's own HID time-out: a bridge that does not answer is taken for dead.
constexpr auto call_time_out = 1000ms;
constexpr auto first_pause = 1s, longest_pause = 30s;
// A bridge that ran this long had no trouble starting: the next one comes after the first pause.
constexpr auto lived_long = 10s;

// Lives for the process, as the library is never unloaded.
struct link
{
    std::mutex lock;
    std::condition_variable changed;
    std::string folder, library, program;
    int bits = 0;
    bool started = false;
    bool ending = false; // the program ends: no bridge is started again
    callback_type callback = nullptr;
    notice_type notice = nullptr;
    unsigned told = 0;                                       // the notice codes told
    std::vector<std::pair<int, std::string>> pendingNotices; // told before anyone listened
    // The running bridge.
    pid_t child = -1;
    int toChild = -1;
    bool ready = false;
    uint32_t found = 0;
    bool deviceSeen = false; // an event came from this bridge: its end is the device's loss
    // The one call on its way.
    std::mutex callLock;
    uint64_t callNumber = 0, answeredNumber = 0;
    bridge::parsed answer;
    // Events for the panel, handed over by a thread of their own.
    std::deque<int> events;
};

link& the_link()
{
    static auto* l = new link; // never destroyed: calls may come while the process ends
    return *l;
}

void tell(link& l, int code, const std::string& detail)
{
    std::unique_lock<std::mutex> g(l.lock);
    if ((l.told & (1u << code)) != 0) return;
    l.told |= 1u << code;
    std::fprintf(stderr, "devbridge: %s\n", detail.c_str());
    if (l.notice == nullptr)
    {
        l.pendingNotices.emplace_back(code, detail);
        return;
    }
    auto notice = l.notice;
    g.unlock();
    notice(code, detail.c_str());
}

void queue_event(link& l, int code)
{
    std::lock_guard<std::mutex> g(l.lock);
    l.events.push_back(code);
    l.changed.notify_all();
}

void hand_over_events()
{
    pthread_setname_np(pthread_self(), "bridge events");
    auto& l = the_link();
    std::unique_lock<std::mutex> g(l.lock);
    for (;;)
    {
        l.changed.wait(g, [&] { return !l.events.empty() && l.callback != nullptr; });
        const int code = l.events.front();
        l.events.pop_front();
        auto callback = l.callback;
        g.unlock();
        callback(code);
        g.lock();
    }
}

// A write to a bridge that has ended fails with EPIPE instead of a signal to the whole panel: the
// signal is held back in this thread and taken away again.
bool write_all(int fd, const uint8_t* p, size_t n)
{
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    bool ok = true;
    while (n > 0)
    {
        const ssize_t wrote = write(fd, p, n);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0)
        {
            ok = false;
            break;
        }
        p += wrote;
        n -= (size_t)wrote;
    }
    if (!ok && errno == EPIPE)
    {
        const timespec none{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &none) > 0)
        {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

std::string windows_path(const std::string& path)
{
    std::string out = "Z:" + path;
    for (auto& c : out)
        if (c == '/') c = '\\';
    return out;
}

// Starts wine with the bridge; its standard streams are the three pipes. -1 and errno on failure.
pid_t spawn(const link& l, int& in, int& out, int& err)
{
    int pin[2], pout[2], perr[2];
    if (pipe2(pin, O_CLOEXEC) != 0) return -1;
    if (pipe2(pout, O_CLOEXEC) != 0 || pipe2(perr, O_CLOEXEC) != 0) return -1;
    const std::string dll = windows_path(l.library);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    auto has = [&](const char* name) { return std::getenv(name) != nullptr; };
    // Wine's errors, and Debian's hint that 32-bit Wine is missing, reach our reader.
    if (!has("WINEDEBUG")) env.emplace_back("WINEDEBUG=fixme-all");
    // A new prefix would otherwise offer to install Mono and Gecko, in windows of their own.
    if (!has("WINEDLLOVERRIDES")) env.emplace_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char wine[] = "wine";
    std::string program = l.program;
    std::string library = dll;
    char* argv[] = {wine, program.data(), library.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pin[0], 0);
    posix_spawn_file_actions_adddup2(&actions, pout[1], 1);
    posix_spawn_file_actions_adddup2(&actions, perr[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, l.folder.c_str());
    pid_t pid = -1;
    const int status = posix_spawnp(&pid, "wine", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pin[0]);
    close(pout[1]);
    close(perr[1]);
    if (status != 0)
    {
        close(pin[1]);
        close(pout[0]);
        close(perr[0]);
        errno = status;
        return -1;
    }
    in = pin[1];
    out = pout[0];
    err = perr[0];
    return pid;
}

// The device library's entry points that a library does not have, by name.
std::string missing_entries(uint32_t found)
{
    std::string names;
    for (int e = 0; e < bridge::entry_count; ++e)
        if ((found & (1u << e)) == 0)
            names += (names.empty() ? "" : ", ") + std::string(bridge::entry_name(e));
    return names;
}

// Reads the bridge's frames until it ends; true when it got as far as loading the library.
bool serve(link& l, int out, int err, std::string& failure, std::string& errors)
{
    std::vector<uint8_t> data;
    std::string missing;
    bool wasReady = false;
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    while (open > 0)
    {
        if (poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR) continue;
            break;
        }
        uint8_t chunk[4096];
        if (fds[1].revents != 0)
        {
            const ssize_t n = read(err, chunk, sizeof(chunk));
            if (n <= 0)
            {
                fds[1].fd = -1;
                --open;
            }
            else
            {
                errors.append(reinterpret_cast<char*>(chunk), (size_t)n);
                if (errors.size() > 8192) errors.erase(0, errors.size() - 8192);
            }
        }
        if (fds[0].revents == 0) continue;
        const ssize_t n = read(out, chunk, sizeof(chunk));
        if (n <= 0) break; // the bridge has ended
        data.insert(data.end(), chunk, chunk + n);
        while (data.size() >= 4)
        {
            const uint32_t size = bridge::get32(data.data());
            if (size == 0 || size > bridge::max_frame) return wasReady; // not a bridge's stream
            if (data.size() < 4 + size) break;
            bridge::parsed frame;
            const bool good = bridge::parse(data.data() + 4, size, frame);
            data.erase(data.begin(), data.begin() + 4 + size);
            if (!good) return wasReady;
            std::lock_guard<std::mutex> g(l.lock);
            if (frame.what == bridge::ready_frame)
            {
                l.ready = wasReady = true;
                l.found = frame.found;
                // Without initHIDCtrl no device ever shows: another library under the name.
                if ((frame.found & (1u << bridge::initHIDCtrl)) == 0) missing = missing_entries(frame.found);
            }
            else if (frame.what == bridge::answer_frame && l.ready) // not from a bridge given up
            {
                l.answer = std::move(frame);
                l.answeredNumber = l.callNumber;
                l.changed.notify_all();
            }
            else if (frame.what == bridge::event_frame)
            {
                l.deviceSeen = true;
                l.events.push_back(frame.a);
                l.changed.notify_all();
            }
            else if (frame.what == bridge::failed_frame)
                failure.assign(frame.buffer.begin(), frame.buffer.end());
        }
        // Another Windows library under the device library's name: said once, by name.
        if (!missing.empty()) tell(l, 5, missing);
        missing.clear();
    }
    return wasReady;
}

// Debian's layout with the 64-bit loader alone (its wrapper says so only when WINEDEBUG lets it).
bool only_64_bit_wine()
{
    return access("/usr/lib/wine/wine64", X_OK) == 0 && access("/usr/lib/wine/wine", X_OK) != 0;
}

std::string last_line(const std::string& text)
{
    auto end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return "";
    const auto start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

void supervise()
{
    pthread_setname_np(pthread_self(), "bridge");
    auto& l = the_link();
    auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(first_pause);
    for (;;)
    {
        int in = -1, out = -1, err = -1;
        const auto began = std::chrono::steady_clock::now();
        pid_t pid = -1;
        {
            // Started and recorded in one step: the program's end kills what is recorded.
            std::lock_guard<std::mutex> g(l.lock);
            if (l.ending) return;
            pid = spawn(l, in, out, err);
            if (pid >= 0)
            {
                l.child = pid;
                l.toChild = in;
                l.deviceSeen = false;
            }
        }
        if (pid < 0)
        {
            if (errno == ENOENT)
                tell(l, 1,
                     "the maker's devbridge.dll needs Wine, which is not installed: install wine "
                     "(sudo apt install wine)");
            else
                tell(l, 4, std::string("wine could not be started: ") + std::strerror(errno));
        }
        else
        {
            std::string failure, errors;
            const bool wasReady = serve(l, out, err, failure, errors);
            {
                // Not reaped yet, so the number is still this bridge's when the end kills it.
                std::lock_guard<std::mutex> g(l.lock);
                kill(pid, SIGKILL); // a stream that went wrong ends the bridge too
                l.child = -1;
            }
            waitpid(pid, nullptr, 0);
            close(out);
            close(err);
            bool lost = false;
            {
                std::lock_guard<std::mutex> g(l.lock);
                close(l.toChild);
                l.toChild = -1;
                l.ready = false;
                lost = l.deviceSeen;
                l.answer = bridge::parsed{};
                l.answeredNumber = l.callNumber; // a caller waiting gives up at once
                l.changed.notify_all();
            }
            if (lost) queue_event(l, 1); // the device is lost; the next bridge finds it again
            if (!wasReady)
            {
                if (errors.find("wine32") != std::string::npos || (l.bits == 32 && only_64_bit_wine()))
                    tell(l, 2,
                         "the device library is 32-bit and Wine here runs only 64-bit programs: install "
                         "wine32 (sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install "
                         "wine32)");
                else if (l.bits == 32 && errors.find("kernel32.dll") != std::string::npos)
                    tell(l, 4,
                         "the Wine prefix has no 32-bit part (made before wine32 was installed): "
                         "run wineboot -u once to add it");
                else if (!failure.empty())
                    tell(l, 4, "the Wine bridge: " + failure);
                else
                    tell(l, 4,
                         "wine ended before the bridge started" +
                             (errors.empty() ? std::string() : ": " + last_line(errors)));
            }
            if (wasReady && std::chrono::steady_clock::now() - began > lived_long)
                pause = std::chrono::duration_cast<std::chrono::milliseconds>(first_pause);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::duration_cast<std::chrono::milliseconds>(longest_pause));
    }
}
} // namespace

std::string library_in(const std::string& folder)
{
    const std::string path = folder + "/devbridge.dll";
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : "";
}

int library_bits(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return 0;
    uint8_t head[64] = {}, pe[6] = {};
    int bits = 0;
    if (std::fread(head, 1, sizeof(head), f) == sizeof(head) && head[0] == 'M' && head[1] == 'Z' &&
        std::fseek(f, (long)bridge::get32(head + 60), SEEK_SET) == 0 &&
        std::fread(pe, 1, sizeof(pe), f) == sizeof(pe) && pe[0] == 'P' && pe[1] == 'E' && pe[2] == 0 &&
        pe[3] == 0)
    {
        const int machine = pe[4] | pe[5] << 8;
        bits = machine == 0x14c ? 32 : machine == 0x8664 ? 64 : 0;
    }
    std::fclose(f);
    return bits;
}

namespace
{
// At the program's end: the running bridge is ended and no other is started, whatever the
// supervisor was doing.
void end_bridges()
{
    auto& l = the_link();
    std::lock_guard<std::mutex> g(l.lock);
    l.ending = true;
    if (l.child > 0) kill(l.child, SIGKILL);
}
} // namespace

void start(const std::string& folder, const std::string& library, callback_type callback)
{
    auto& l = the_link();
    {
        std::lock_guard<std::mutex> g(l.lock);
        l.callback = callback;
        l.changed.notify_all();
        if (l.started) return;
        l.started = true;
        l.folder = folder;
        l.library = library;
        l.bits = library_bits(library);
        l.program = folder + (l.bits == 32 ? "/rx40-bridge32.exe" : "/rx40-bridge.exe");
    }
    std::thread(hand_over_events).detach();
    std::atexit(end_bridges);
    if (l.bits == 0)
    {
        tell(l, 4, "devbridge.dll is not a Windows library");
        return;
    }
    if (access(l.program.c_str(), R_OK) != 0)
    {
        tell(l, 3, "the Wine bridge " + l.program + " is missing: reinstall the panel");
        return;
    }
    std::thread(supervise).detach();
}

int call(int entry, int32_t a, int32_t b, unsigned char* buffer)
{
    auto& l = the_link();
    std::lock_guard<std::mutex> one(l.callLock);
    std::unique_lock<std::mutex> g(l.lock);
    if (!l.ready || (l.found & (1u << entry)) == 0 || l.toChild < 0) return -1;
    const auto frame = bridge::call(entry, a, b, buffer);
    const uint64_t number = ++l.callNumber;
    const int to = l.toChild;
    const pid_t child = l.child;
    g.unlock();
    if (!write_all(to, frame.data(), frame.size())) return -1; // its reader sees it end
    g.lock();
    if (!l.changed.wait_for(g, call_time_out, [&] { return l.answeredNumber >= number; }))
    {
        // Taken for dead: its reader sees it end and starts the next one.
        std::fprintf(stderr, "devbridge: the Wine bridge did not answer %s in time\n",
                     bridge::entry_name(entry));
        if (l.child == child && child > 0)
        {
            kill(child, SIGKILL);
            l.ready = false; // no call goes to it meanwhile, nor takes an answer it still sends
        }
        return -1;
    }
    if (l.answer.what != bridge::answer_frame || l.answer.entry != entry) return -1;
    if (buffer != nullptr && l.answer.buffer.size() == bridge::buffer_size(entry))
        std::copy(l.answer.buffer.begin(), l.answer.buffer.end(), buffer);
    return l.answer.a;
}

void set_notice(notice_type notice)
{
    auto& l = the_link();
    std::unique_lock<std::mutex> g(l.lock);
    l.notice = notice;
    if (notice == nullptr) return;
    const auto pending = std::move(l.pendingNotices);
    l.pendingNotices.clear();
    g.unlock();
    for (const auto& [code, detail] : pending)
        notice(code, detail.c_str());
}

std::string description()
{
    auto& l = the_link();
    std::lock_guard<std::mutex> g(l.lock);
    return "bridged: " + l.library + " (" + std::to_string(l.bits) + "-bit, through Wine)";
}
} // namespace wine_bridge

// The virtual device behind the device control library's entry points. It calls the panel
// back from its own thread, as a real library does, and takes commands from rx40-devsim over
// a local socket.
#include "device_model.h"
#include "devsim_channel.h"
#ifndef _WIN32
#include "../bridge/bridge_protocol.h"
#include "wine_bridge.h"
#endif
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#ifdef _WIN32
#include <windows.h>
// C linkage keeps each exported name unmangled, so it matches the plain entry name used to look it
// up.
#define DEVBRIDGE_EXPORT extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
// Default visibility keeps these symbols exported even when the library is compiled with hidden
// visibility as its default.
#define DEVBRIDGE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace
{
using clock_type = std::chrono::steady_clock;
using callback_type = void (*)(int);

// An event waiting in the queue until its due time; queue() keeps these ordered by due.
struct pending_event
{
    clock_type::time_point due;
    int code;
};

// Lives for the process: the library is never unloaded and its threads never stop.
struct simulator
{
    // Guards every field below. The device thread, the command server and the entry points all
    // take it, and the device thread releases it around each callback.
    std::mutex lock;
    // Notified by each queue(), so the device thread re-checks the front of the queue instead of
    // sleeping until its one-second limit.
    std::condition_variable wake;
    devsim::device_model device;
    // Sorted by due time, earliest first; events with equal due times stay in the order they were
    // queued.
    std::deque<pending_event> events;
    // Every logged line, kept in memory; the log command returns it and can clear it.
    std::vector<std::string> log;
    callback_type callback = nullptr;
    bool inCallback = false;       // an event handed to the panel whose callback has not returned
    std::map<int, long> delivered; // events whose callback has returned, by code
    // Set by the first initHIDCtrl, so later calls only replace the callback and start no second
    // thread or server.
    bool started = false;
    // When the device thread next queues code 4 for a connected wireless unit; connect() sets it 4
    // seconds after its own delay.
    clock_type::time_point nextBattery;

    // Inserts after every event due at or before DUE, so events due at the same time go out
    // first-in first-out: queue(3) then queue(5) in the same instant deliver 3 before 5.
    void queue(int code, int delayMs = 0)
    {
        const auto due = clock_type::now() + std::chrono::milliseconds(delayMs);
        auto it = events.begin();
        while (it != events.end() && it->due <= due)
            ++it;
        events.insert(it, {due, code});
        wake.notify_all();
    }

    // Also appends the line to the file named by RX40_DEVSIM_LOG, opening and closing it for each
    // line; if the file cannot be opened it is skipped and only the in-memory log grows.
    void append_log(const std::string& line)
    {
        log.push_back(line);
        if (const char* path = std::getenv("RX40_DEVSIM_LOG"); path != nullptr && *path != 0)
        {
            if (FILE* f = std::fopen(path, "a"))
            {
                std::fprintf(f, "%s\n", line.c_str());
                std::fclose(f);
            }
        }
    }

    // The sequence a unit sends when it is plugged in.
    void connect(const std::string& model, int delayMs)
    {
        device.reset_for(model);
        device.connected = true;
        // Codes fall due at staggered offsets from DELAYMS. With delayMs 500 they are due at 500,
        // 650 and 750 ms, and for a wireless unit also at 850, 900 and 1000 ms.
        queue(7, delayMs);
        queue(2, delayMs + 150);
        queue(3, delayMs + 250);
        if (device.wireless())
        {
            queue(15, delayMs + 350);
            queue(16, delayMs + 400);
            queue(4, delayMs + 500);
        }
        // The periodic code 4 starts 4 seconds after the connect delay, and the device thread then
        // repeats it every 4 seconds.
        nextBattery = clock_type::now() + std::chrono::milliseconds(delayMs + 4000);
    }

    // Drops every event still waiting, including an unfinished connect sequence, so only code 1
    // follows. An event already handed to the callback still completes.
    void disconnect()
    {
        device.connected = false;
        events.clear();
        queue(1);
    }
};

// Created on first use; C++ initialises a function-local static once, even with concurrent first
// callers.
simulator& sim()
{
    static simulator* s = new simulator; // never freed: callers may outlive static destruction
    return *s;
}

// Runs forever, holding the lock except while waiting and while calling back, and delivers due
// events in order, at most one per turn of the loop.
void run_device_thread()
{
    auto& s = sim();
    std::unique_lock<std::mutex> lock(s.lock);
    for (;;)
    {
        const auto now = clock_type::now();
        if (s.device.connected && s.device.wireless() && now >= s.nextBattery)
        {
            s.queue(4);
            s.nextBattery = now + std::chrono::seconds(4);
        }
        if (!s.events.empty() && s.events.front().due <= now)
        {
            const int code = s.events.front().code;
            s.events.pop_front();
            // The callback is copied under the lock, so an initHIDCtrl that replaces it
            // mid-delivery cannot change which function this event reaches.
            auto callback = s.callback;
            s.inCallback = true;
            // Unlocked during the callback, because the panel may call entry points from inside it
            // and they take this same lock; holding it would deadlock.
            lock.unlock();
            if (callback != nullptr) callback(code);
            lock.lock();
            s.inCallback = false;
            // Counted only when a callback existed; an event popped while the callback is null is
            // dropped uncounted.
            if (callback != nullptr) ++s.delivered[code];
            // Loops straight back, so several events that are already due go out one after another
            // without a wait.
            continue;
        }
        // Sleeps until the next due event, or at most one second, so the battery timer is checked
        // at least once a second.
        auto until = now + std::chrono::seconds(1);
        if (!s.events.empty() && s.events.front().due < until) until = s.events.front().due;
        s.wake.wait_until(lock, until);
    }
}

// Splits on NUL bytes. An empty word between two NULs is kept, but a trailing NUL adds none:
// "set\0a=1\0" gives {"set", "a=1"}.
std::vector<std::string> split_words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text)
    {
        if (c == 0)
        {
            words.push_back(word);
            word.clear();
        }
        else
            word += c;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// A command's result: ok selects the 0 or 1 status line, and text follows it.
struct reply
{
    bool ok = true;
    std::string text;
};

// Adds the line feed, so every error text ends with one.
reply fail(const std::string& message)
{
    return {false, message + "\n"};
}

// One rx40-devsim command; runs under the simulator lock.
reply run_command(simulator& s, const std::vector<std::string>& args)
{
    if (args.empty()) return fail("no command given");
    const std::string& command = args[0];
    if (command == "connect")
    {
        if (args.size() > 2) return fail("usage: connect [MODEL]");
        // Without a model, the current model is reconnected.
        std::string model = args.size() == 2 ? args[1] : s.device.model;
        if (model.empty() || model.size() > 49) return fail("the model name must be 1 to 49 characters");
        const bool wasConnected = s.device.connected;
        // Reconnecting queues code 1 now and the plug-in sequence 300 ms later instead of 100 ms,
        // so code 1 arrives clearly ahead of the new sequence.
        if (wasConnected) s.disconnect();
        s.connect(model, wasConnected ? 300 : 100);
        return {};
    }
    if (command == "disconnect")
    {
        if (args.size() != 1) return fail("usage: disconnect");
        s.disconnect();
        return {};
    }
    if (command == "event")
    {
        long code = 0;
        if (args.size() != 2 || !devsim::parse_number(args[1], 255, code))
            return fail("usage: event CODE (0-255)");
        s.queue((int)code);
        return {};
    }
    if (command == "set")
    {
        if (args.size() < 2) return fail("usage: set FIELD=VALUE ...");
        // Edits go to a copy, so one bad FIELD=VALUE leaves the record untouched, even when
        // earlier pairs in the command parsed.
        auto record = s.device.record;
        for (size_t i = 1; i < args.size(); ++i)
        {
            const auto eq = args[i].find('=');
            // A pair without '=' gets index -1 and fails as an unknown field before its value is
            // read.
            const int index = eq == std::string::npos ? -1 : devsim::field_index(args[i].substr(0, eq));
            long value = 0;
            if (index < 0) return fail("unknown field in '" + args[i] + "'");
            if (!devsim::parse_number(args[i].substr(eq + 1), 255, value))
                return fail("value in '" + args[i] + "' must be 0-255");
            record[(size_t)index] = (uint8_t)value;
        }
        s.device.record = record;
        // One code 3 per set command, however many fields it changed.
        s.queue(3);
        return {};
    }
    if (command == "battery")
    {
        long value = 0;
        if (args.size() != 2 || !devsim::parse_number(args[1], 255, value))
            return fail("usage: battery BYTE (0-255)");
        // Byte 22 is one that SendUIPara never overwrites, so the value stays until another
        // battery command or a reset.
        s.device.record[22] = (uint8_t)value;
        s.queue(4);
        return {};
    }
    if (command == "info")
    {
        size_t first = 1;
        auto* fields = &s.device.info;
        if (args.size() > 1 && args[1] == "--linked")
        {
            fields = &s.device.linked;
            first = 2;
        }
        if (args.size() <= first) return fail("usage: info [--linked] FIELD=TEXT ...");
        // This is a copy too: any unknown, malformed or over-long pair fails the whole command,
        // and no field is changed.
        auto updated = *fields;
        for (size_t i = first; i < args.size(); ++i)
        {
            const auto eq = args[i].find('=');
            const std::string name = eq == std::string::npos ? args[i] : args[i].substr(0, eq);
            std::string* field = name == "name"       ? &updated.name
                                 : name == "model"    ? &updated.model
                                 : name == "firmware" ? &updated.firmware
                                 : name == "hardware" ? &updated.hardware
                                 : name == "serial"   ? &updated.serial
                                                      : nullptr;
            if (field == nullptr || eq == std::string::npos)
                return fail("unknown field in '" + args[i] + "' (name, model, firmware, hardware, serial)");
            *field = args[i].substr(eq + 1);
            if (field->size() > 49) return fail("'" + name + "' is longer than 49 bytes");
        }
        *fields = updated;
        return {};
    }
    if (command == "record")
    {
        if (args.size() != 1) return fail("usage: record");
        // Exactly 27 bytes, the record size that SendUIPara and getUIPara use.
        return {true, devsim::hex(s.device.record.data(), 27) + "\n"};
    }
    if (command == "pending")
    {
        if (args.size() != 1) return fail("usage: pending");
        // An event whose callback is still running counts as pending, so 0 means every queued
        // event has been delivered and its callback has returned.
        return {true, std::to_string(s.events.size() + (s.inCallback ? 1 : 0)) + "\n"};
    }
    if (command == "delivered")
    {
        long code = 0;
        if (args.size() != 2 || !devsim::parse_number(args[1], 255, code))
            return fail("usage: delivered CODE");
        // operator[] adds a zero entry for a code that was never delivered, so the answer is 0
        // rather than an error.
        return {true, std::to_string(s.delivered[(int)code]) + "\n"};
    }
    if (command == "log")
    {
        // Only "log" or "log --clear" is accepted. The lines are copied into the reply before they
        // are cleared, so a clearing call still returns them.
        const bool clear = args.size() == 2 && args[1] == "--clear";
        if (args.size() > 2 || (args.size() == 2 && !clear)) return fail("usage: log [--clear]");
        reply r;
        for (const auto& line : s.log)
            r.text += line + "\n";
        if (clear) s.log.clear();
        return r;
    }
    return fail("unknown command '" + command + "'");
}

// The channel's answer to one request: "0" or "1" for success or failure, a line feed, the text.
std::string answer_to(const std::string& request)
{
    // The lock is held for the whole command and released before the answer goes back to the
    // client.
    reply r;
    {
        auto& s = sim();
        std::lock_guard<std::mutex> lock(s.lock);
        r = run_command(s, split_words(request));
    }
    return (r.ok ? "0\n" : "1\n") + r.text;
}

#ifdef _WIN32
// Finds the module that contains run_device_thread, which is this library, without taking a
// reference on it. Returns "." if a lookup fails or the path has no separator.
std::string library_folder()
{
    HMODULE self = nullptr;
    char path[MAX_PATH] = {};
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&run_device_thread), &self) &&
        GetModuleFileNameA(self, path, MAX_PATH) > 0)
    {
        std::string folder = path;
        const auto slash = folder.find_last_of("\\/");
        if (slash != std::string::npos) return folder.substr(0, slash);
    }
    return ".";
}

// One command per connection: a message in, the answer out, then the next client.
void serve(std::string pipeName)
{
    // A new pipe instance is created for each client. If creation fails, the server thread ends
    // for good.
    for (;;)
    {
        HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_DUPLEX,
                                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT |
                                           PIPE_REJECT_REMOTE_CLIENTS,
                                       PIPE_UNLIMITED_INSTANCES, 65536, 65536, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) return;
        // ERROR_PIPE_CONNECTED means a client connected between creation and this call, which
        // still counts as a connection.
        if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
        {
            CloseHandle(pipe);
            continue;
        }
        std::string request;
        char buffer[4096];
        for (;;)
        {
            DWORD n = 0;
            const BOOL ok = ReadFile(pipe, buffer, sizeof(buffer), &n, nullptr);
            request.append(buffer, n);
            // In message mode, ERROR_MORE_DATA means the message continues, so reading goes on;
            // reading also stops once more than 65536 bytes have arrived.
            if (ok || GetLastError() != ERROR_MORE_DATA || request.size() > 65536) break;
        }
        const std::string answer = answer_to(request);
        DWORD written = 0;
        WriteFile(pipe, answer.data(), (DWORD)answer.size(), &written, nullptr);
        // Flushed so the client can read the whole answer before disconnecting, because
        // DisconnectNamedPipe discards data the client has not yet read.
        FlushFileBuffers(pipe);
        DisconnectNamedPipe(pipe);
        CloseHandle(pipe);
    }
}

void start_server()
{
    const char* env = std::getenv("RX40_DEVSIM_SOCKET");
    const std::string path = env != nullptr && *env != 0 ? env : library_folder() + "\\devsim.sock";
    // The pipe name is derived from the same path the other side computes, so both open the same
    // pipe.
    std::thread(serve, devsim::pipe_name_for(path)).detach();
}
#else
// Same lookup as on Windows, through dladdr on run_device_thread; "." if there is no file name or
// no slash in it.
std::string library_folder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&run_device_thread), &info) != 0 && info.dli_fname != nullptr)
    {
        std::string path = info.dli_fname;
        const auto slash = path.rfind('/');
        if (slash != std::string::npos) return path.substr(0, slash);
    }
    return ".";
}

void serve(int listenFd)
{
    for (;;)
    {
        const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
        {
            if (errno == EINTR) continue;
            // An accept failure other than EINTR is retried after 50 ms, so a lasting error does
            // not spin the thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        std::string request;
        char buffer[4096];
        pollfd p{client, POLLIN, 0};
        // Reads until the client closes or shuts down its writing side, 2 seconds pass with no
        // data, or 64 KiB have arrived; the request is whatever came by then.
        while (request.size() < 65536 && poll(&p, 1, 2000) > 0)
        {
            const ssize_t n = read(client, buffer, sizeof(buffer));
            if (n <= 0) break;
            request.append(buffer, (size_t)n);
        }
        const std::string answer = answer_to(request);
        size_t sent = 0;
        while (sent < answer.size())
        {
            // MSG_NOSIGNAL keeps a departed client from raising SIGPIPE, which would end the
            // process; a failed send only drops the rest of the answer.
            const ssize_t n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += (size_t)n;
        }
        close(client);
    }
}

void start_server()
{
    const char* env = std::getenv("RX40_DEVSIM_SOCKET");
    const std::string path = env != nullptr && *env != 0 ? env : devsim::socket_path_in(library_folder());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, hence the >= test.
    if (path.size() >= sizeof(addr.sun_path))
    {
        std::fprintf(stderr, "devbridge: socket path too long: %s\n", path.c_str());
        return;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // Removes a socket file already at the path, which would otherwise make bind fail because the
    // address is in use.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 8) != 0)
    {
        std::fprintf(stderr, "devbridge: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        close(fd);
        return;
    }
    // The listening descriptor belongs to the detached thread for the life of the process.
    std::thread(serve, fd).detach();
}

#endif

// A log line: the entry name, a space, then COUNT bytes as devsim::hex writes them.
std::string hex_line(const char* name, const unsigned char* bytes, size_t count)
{
    return std::string(name) + " " + devsim::hex(bytes, count);
}

#ifdef _WIN32
// On Windows, every entry point is always answered by the virtual device.
constexpr bool bridged()
{
    return false;
}
#else
// The maker's Windows library beside this one takes over every entry point, decided once.
bool bridged()
{
    // A function-local static: the folder is searched once, on the first call, and the answer is
    // kept for the process.
    static const bool b = !wine_bridge::library_in(library_folder()).empty();
    return b;
}

// Passes ENTRY's buffer, plus A and B for SetEnv, to wine_bridge::call and returns its result
// unchanged.
int forward(int entry, unsigned char* buffer, int32_t a = 0, int32_t b = 0)
{
    return wine_bridge::call(entry, a, b, buffer);
}
#endif
} // namespace

// When bridged, returns the bridged result from the enclosing entry point. The do/while makes the
// macro a single statement, so it is safe after an if.
#define FORWARD_WHEN_BRIDGED(...)                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        if (bridged()) return forward(__VA_ARGS__);                                                          \
    } while (false)

DEVBRIDGE_EXPORT int initHIDCtrl(callback_type callback)
{
#ifndef _WIN32
    // When bridged, starts the bridge with the callback and skips the virtual device entirely: no
    // device thread and no command server.
    if (bridged())
    {
        const auto folder = library_folder();
        wine_bridge::start(folder, wine_bridge::library_in(folder), callback);
        return 0;
    }
#endif
    auto& s = sim();
    std::lock_guard<std::mutex> lock(s.lock);
    s.callback = callback;
    // Each call replaces the callback; only the first call starts the device thread and the
    // server.
    if (s.started) return 0;
    s.started = true;

    const char* env = std::getenv("RX40_DEVSIM_MODEL");
    const std::string model = env != nullptr && *env != 0 ? env : "KQ3";
    // "none" starts with no unit plugged in: the state is reset for KQ3, but nothing is queued
    // until a connect command.
    if (model == "none")
        s.device.reset_for("KQ3");
    else
    {
        long delay = 500;
        const char* delayText = std::getenv("RX40_DEVSIM_DELAY_MS");
        // A delay text that parse_number rejects falls back to 500 ms, as does an unset variable.
        if (delayText != nullptr && !devsim::parse_number(delayText, 60000, delay)) delay = 500;
        // Longer model names are cut to 49 bytes, the limit the connect command enforces.
        s.connect(model.substr(0, 49), (int)delay);
    }
    // The thread starts while this lock is held and after connect() has queued its sequence, so
    // its first look at the queue waits for the lock and sees every event.
    std::thread(run_device_thread).detach();
    start_server();
    return 0;
}

DEVBRIDGE_EXPORT int SendUIPara(unsigned char* para)
{
    // A null buffer fails before bridging, so the bridge is never asked to copy from null.
    if (para == nullptr) return -1;
#ifndef _WIN32
    FORWARD_WHEN_BRIDGED(bridge::SendUIPara, para);
#endif
    auto& s = sim();
    std::lock_guard<std::mutex> lock(s.lock);
    s.append_log(hex_line("SendUIPara", para, 27));
    // Bytes 22-26 are the device's own state.
    std::memcpy(s.device.record.data(), para, 22);
    // The bytes are logged and stored even with no unit connected; only the result tells the
    // caller that nothing is plugged in.
    return s.device.connected ? 0 : -1;
}

DEVBRIDGE_EXPORT int getUIPara(unsigned char* para)
{
    if (para == nullptr) return -1;
#ifndef _WIN32
    FORWARD_WHEN_BRIDGED(bridge::getUIPara, para);
#endif
    auto& s = sim();
    std::lock_guard<std::mutex> lock(s.lock);
    // Always copies 27 bytes and returns 0, connected or not.
    std::memcpy(para, s.device.record.data(), 27);
    return 0;
}

DEVBRIDGE_EXPORT int getDeviceInfo(unsigned char* buffer)
{
    if (buffer == nullptr) return -1;
#ifndef _WIN32
    FORWARD_WHEN_BRIDGED(bridge::getDeviceInfo, buffer);
#endif
    auto& s = sim();
    std::lock_guard<std::mutex> lock(s.lock);
    // The buffer must hold 250 bytes, the size the bridge protocol gives this entry.
    s.device.info.write_to(buffer);
    return 0;
}

DEVBRIDGE_EXPORT int getConDeviceInfo(unsigned char* buffer)
{
    if (buffer == nullptr) return -1;
#ifndef _WIN32
    FORWARD_WHEN_BRIDGED(bridge::getConDeviceInfo, buffer);
#endif
    auto& s = sim();
    std::lock_guard<std::mutex> lock(s.lock);
    // Answers with the linked fields that "info --linked" edits.
    s.device.linked.write_to(buffer);
    return 0;
}

DEVBRIDGE_EXPORT int getUpdateInfo(int* value, unsigned char* current, unsigned char* latest,
                                   unsigned char* notes)
{
#ifndef _WIN32
    if (bridged())
    {
        // The bridge carries getUpdateInfo as one 1068-byte buffer: the integer at bytes 0-3, then
        // 20, 20 and 1024 bytes at offsets 4, 24 and 44. The value goes in, and everything comes
        // back split into the caller's buffers, skipping any null one.
        unsigned char all[4 + 20 + 20 + 1024] = {};
        if (value != nullptr) std::memcpy(all, value, 4);
        const int r = forward(bridge::getUpdateInfo, all);
        if (value != nullptr) std::memcpy(value, all, 4);
        if (current != nullptr) std::memcpy(current, all + 4, 20);
        if (latest != nullptr) std::memcpy(latest, all + 24, 20);
        if (notes != nullptr) std::memcpy(notes, all + 44, 1024);
        return r;
    }
#endif
    auto& s = sim();
    std::lock_guard<std::mutex> lock(s.lock);
    // The virtual unit reports its firmware as both current and latest, cut by snprintf to 19
    // characters plus NUL, with empty notes.
    if (value != nullptr) *value = 0;
    if (current != nullptr)
        std::snprintf(reinterpret_cast<char*>(current), 20, "%s", s.device.info.firmware.c_str());
    if (latest != nullptr)
        std::snprintf(reinterpret_cast<char*>(latest), 20, "%s", s.device.info.firmware.c_str());
    if (notes != nullptr) notes[0] = 0;
    return 0;
}

DEVBRIDGE_EXPORT int SendUIParaP12MIC(unsigned char* block)
{
    if (block == nullptr) return -1;
#ifndef _WIN32
    FORWARD_WHEN_BRIDGED(bridge::SendUIParaP12MIC, block);
#endif
    auto& s = sim();
    std::lock_guard<std::mutex> lock(s.lock);
    // Only logged: the 26 bytes change no device state.
    s.append_log(hex_line("SendUIParaP12MIC", block, 26));
    return 0;
}

DEVBRIDGE_EXPORT int SendUIParaP12Setting(unsigned char* preset)
{
    if (preset == nullptr) return -1;
#ifndef _WIN32
    FORWARD_WHEN_BRIDGED(bridge::SendUIParaP12Setting, preset);
#endif
    auto& s = sim();
    std::lock_guard<std::mutex> lock(s.lock);
    // Only logged, like the microphone block: the 98 bytes change no device state.
    s.append_log(hex_line("SendUIParaP12Setting", preset, 98));
    return 0;
}

DEVBRIDGE_EXPORT int SetEnv(int a, int b)
{
#ifndef _WIN32
    // SetEnv has no buffer, so the null makes the call frame carry only A and B.
    FORWARD_WHEN_BRIDGED(bridge::SetEnv, nullptr, a, b);
#endif
    auto& s = sim();
    std::lock_guard<std::mutex> lock(s.lock);
    s.append_log("SetEnv " + std::to_string(a) + " " + std::to_string(b));
    return 0;
}

// Beyond the nine: which library answers ("virtual device", or the bridged library), and the
// problems that keep a bridged device away, told once each.
DEVBRIDGE_EXPORT int devbridgeDescribe(char* text, int size)
{
    // Fails on a null or empty buffer; otherwise the text is cut to SIZE - 1 bytes and always
    // NUL-terminated.
    if (text == nullptr || size <= 0) return -1;
#ifdef _WIN32
    const std::string d = "virtual device";
#else
    // bridged() may search the library's folder on its first use.
    const std::string d = bridged() ? wine_bridge::description() : "virtual device";
#endif
    std::snprintf(text, (size_t)size, "%s", d.c_str());
    return 0;
}

DEVBRIDGE_EXPORT int devbridgeSetNotice(void (*notice)(int, const char*))
{
#ifndef _WIN32
    // Only the bridge uses the notice callback; on Windows it is accepted and ignored.
    wine_bridge::set_notice(notice);
#else
    (void)notice;
#endif
    return 0;
}

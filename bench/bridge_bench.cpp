// The device library's entry points through the Wine bridge beside the virtual device, in one
// run: the time of a record sent (what a click costs at the device) and of a record read back.
//   bench_bridge VIRTUAL_FOLDER BRIDGED_FOLDER [CALLS]   (each folder: a copy of devbridge.so;
//   the second with a devbridge.dll beside it; bench/bridge_latency.sh makes them)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using clock_type = std::chrono::steady_clock;
std::atomic<int> records{0};
void on_event(int code)
{
    if ((signed char)code == 3) ++records;
}

struct library
{
    int (*init)(void (*)(int)) = nullptr;
    int (*send)(unsigned char*) = nullptr;
    int (*get)(unsigned char*) = nullptr;
};

library open(const std::string& folder)
{
    library l;
    void* h = dlopen((folder + "/devbridge.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(1);
    }
    l.init = reinterpret_cast<int (*)(void (*)(int))>(dlsym(h, "initHIDCtrl"));
    l.send = reinterpret_cast<int (*)(unsigned char*)>(dlsym(h, "SendUIPara"));
    l.get = reinterpret_cast<int (*)(unsigned char*)>(dlsym(h, "getUIPara"));
    return l;
}

void report(const char* what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    std::printf("%-34s median %8.1f us   p99 %8.1f us   worst %8.1f us   (%zu calls)\n", what,
                us[us.size() / 2], us[us.size() * 99 / 100], us.back(), us.size());
}

void measure(const char* name, const library& l, int calls)
{
    unsigned char record[27] = {};
    l.get(record);
    std::vector<double> send, get;
    for (int i = 0; i < calls; ++i)
    {
        record[3] = (unsigned char)(i % 8); // volume 1, as a slider does
        auto t = clock_type::now();
        l.send(record);
        send.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - t).count());
        t = clock_type::now();
        l.get(record);
        get.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - t).count());
    }
    report((std::string(name) + ": SendUIPara (a click)").c_str(), send);
    report((std::string(name) + ": getUIPara").c_str(), get);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const int calls = argc > 3 ? std::atoi(argv[3]) : 2000;
    for (int which = 1; which <= 2; ++which)
    {
        records = 0;
        const auto started = clock_type::now();
        const auto l = open(argv[which]);
        l.init(on_event);
        while (records == 0 && clock_type::now() - started < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (records == 0)
        {
            std::printf("%s: no device within a minute\n", argv[which]);
            return 1;
        }
        const double ready = std::chrono::duration<double>(clock_type::now() - started).count();
        std::printf("%s: device record after %.2f s\n", which == 1 ? "virtual" : "bridged", ready);
        measure(which == 1 ? "virtual" : "bridged", l, calls);
    }
    return 0;
}

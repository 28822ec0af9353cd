#include "platform/process/ShutdownSignal.h"

#include <atomic>
#include <csignal>
#include <signal.h>

namespace tsukimi::platform {
namespace {

std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written from a signal handler");

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int number)
{
    if (requested.exchange(1) != 0) {
        // The second one: the default action, which ends the process.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(number, &fallback, nullptr);
        raise(number);
    }
}

} // namespace

void InstallShutdownSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes of files go on; the loops poll the flag.
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
}

bool ShutdownRequested()
{
    return requested.load(std::memory_order_relaxed) != 0;
}

void RequestShutdown()
{
    requested.store(1);
}

void ClearShutdownRequest()
{
    requested.store(0);
}

} // namespace tsukimi::platform

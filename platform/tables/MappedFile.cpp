#include "MappedFile.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mappings the SIGBUS handler looks after; a free slot has begin 0.
struct Guard {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::uintptr_t> cut{UINTPTR_MAX}; // where the zero pages begin
};
constexpr int kGuards = 32;
Guard guards[kGuards];
std::mutex slotsMutex;
std::uintptr_t pageSize = 4096;
struct sigaction previous {};

// A fault inside one of our mappings: the rest of it from the faulting page on becomes zero
// pages, and the access is made again. Any other SIGBUS goes where it went before.
void onBusError(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Guard& g : guards) {
        const std::uintptr_t begin = g.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = g.end.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= end)
            continue;
        const std::uintptr_t page = at & ~(pageSize - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            if (page < g.cut.load(std::memory_order_relaxed))
                g.cut.store(page, std::memory_order_relaxed);
            return;
        }
        break;
    }
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default: returning makes the access again, which now ends the process as it would
    // have without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    if (info->si_code <= 0) // sent, not a fault: send it again, to the default now
        ::raise(SIGBUS);
}

bool installHandler() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        if (size > 0)
            pageSize = static_cast<std::uintptr_t>(size);
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        installed = ::sigaction(SIGBUS, &action, &previous) == 0;
    });
    return installed;
}

} // namespace

TMappedFile::TMappedFile(int fd, std::uint64_t size) {
    if (size == 0 || size > SIZE_MAX || !installHandler())
        return;
    std::lock_guard<std::mutex> lock(slotsMutex);
    int slot = 0;
    while (slot < kGuards && guards[slot].begin.load(std::memory_order_relaxed) != 0)
        ++slot;
    if (slot == kGuards)
        return;
    void* base = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (base == MAP_FAILED)
        return;
    ::madvise(base, static_cast<size_t>(size), MADV_SEQUENTIAL);
    Guard& g = guards[slot];
    g.cut.store(UINTPTR_MAX, std::memory_order_relaxed);
    const auto begin = reinterpret_cast<std::uintptr_t>(base);
    g.end.store(begin + static_cast<std::uintptr_t>(size), std::memory_order_release);
    g.begin.store(begin, std::memory_order_release);
    fd_ = fd;
    base_ = base;
    size_ = size;
    end_ = begin + static_cast<std::uintptr_t>(size);
    page_ = pageSize;
    slot_ = slot;
    cut_ = &g.cut;
}

bool TMappedFile::holdsNearTheEnd(std::uintptr_t at) const {
    // A byte past the end of the file in its last page reads as zero without a fault.
    (void)*reinterpret_cast<const volatile char*>(at);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (at >= cut_->load(std::memory_order_relaxed))
        return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size < 0)
        return false;
    const std::uint64_t now =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), size_);
    return at - reinterpret_cast<std::uintptr_t>(base_) < now;
}

TMappedFile::~TMappedFile() {
    if (!base_)
        return;
    {
        std::lock_guard<std::mutex> lock(slotsMutex);
        guards[slot_].begin.store(0, std::memory_order_release);
        guards[slot_].end.store(0, std::memory_order_release);
    }
    ::munmap(base_, static_cast<size_t>(size_));
}

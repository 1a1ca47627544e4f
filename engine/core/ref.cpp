// The free list the lifetimes' tokens are taken from.
#include "engine/core/ref.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace velmoro::engine {
namespace {

// One size of block: a token's control block. Other sizes (none today) go to the heap.
constexpr std::size_t kBlockBytes = 32;
constexpr std::size_t kBlocksPerChunk = 1024;
constexpr std::size_t kChunkBytes = kBlockBytes * kBlocksPerChunk;

struct FreeBlock {
    FreeBlock* next;
};

// Held for a few instructions at a time, by the main thread nearly always: a flag to spin on costs
// less than a mutex.
class SpinLock {
  public:
    void lock() {
        while (isHeld_.exchange(true, std::memory_order_acquire)) {
        }
    }
    void unlock() { isHeld_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> isHeld_{false};
};

struct Pool {
    SpinLock lock;
    FreeBlock* free = nullptr;
    std::vector<char*> chunks;  // never given back: tokens come and go with every scene
    std::size_t usedInLastChunk = kBlocksPerChunk;
};

// Never destroyed: a token may go back to the list while the program's statics are torn down.
Pool& pool() {
    static Pool* const instance = new Pool;
    return *instance;
}

}  // namespace

void* TokenPool::take(std::size_t bytes) {
    if (bytes > kBlockBytes) return ::operator new(bytes);
    Pool& p = pool();
    const std::lock_guard held(p.lock);
    if (FreeBlock* block = p.free) {
        p.free = block->next;
        return block;
    }
    if (p.usedInLastChunk == kBlocksPerChunk) {
        p.chunks.push_back(static_cast<char*>(::operator new(kChunkBytes)));
        p.usedInLastChunk = 0;
    }
    return p.chunks.back() + kBlockBytes * p.usedInLastChunk++;
}

void TokenPool::give(void* block, std::size_t bytes) {
    if (bytes > kBlockBytes) {
        ::operator delete(block);
        return;
    }
    Pool& p = pool();
    const std::lock_guard held(p.lock);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = p.free;
    p.free = freed;
}

}  // namespace velmoro::engine

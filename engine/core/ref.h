// Ref<T>: a reference to a scene object, transform or component that reads as null once the
// thing it names has been destroyed.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

namespace velmoro::engine {

// Where the lifetimes' tokens live: blocks of one size on a free list shared by every thread.
// A scene makes and ends thousands of objects and components, each with a token, and a token
// from the list costs a few instructions where the heap took a hundred or more to hand it out
// and take it back.
class TokenPool {
  public:
    static void* take(std::size_t bytes);
    static void give(void* block, std::size_t bytes);
};

template <class T>
struct TokenAllocator {
    using value_type = T;
    TokenAllocator() = default;
    template <class U>
    TokenAllocator(const TokenAllocator<U>& /*other*/) {}  // NOLINT(google-explicit-constructor)
    T* allocate(std::size_t n) { return static_cast<T*>(TokenPool::take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { TokenPool::give(p, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const TokenAllocator& /*a*/, const TokenAllocator<U>& /*b*/) {
        return true;
    }
};

// Owned by everything a Ref can name; ended when that thing is destroyed.
class Lifetime {
  public:
    Lifetime() : token_(std::allocate_shared<char>(TokenAllocator<char>{}, '\0')) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    std::weak_ptr<char> watch() const { return token_; }
    void end() { token_.reset(); }
    bool isAlive() const { return token_ != nullptr; }

  private:
    std::shared_ptr<char> token_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}              // NOLINT(google-explicit-constructor): reads like a pointer
    Ref(T* target) : target_(target) {  // NOLINT(google-explicit-constructor)
        if (target != nullptr) life_ = target->lifetimeWatch();
    }
    Ref(T& target) : Ref(&target) {}  // NOLINT(google-explicit-constructor)
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other)
        : Ref(other.get()) {}  // NOLINT(google-explicit-constructor)

    // The target, or null when it was never set or has been destroyed.
    T* get() const { return target_ != nullptr && !life_.expired() ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // The address last set, alive or not: for bookkeeping that must match a destroyed target.
    T* raw() const { return target_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    T* target_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace velmoro::engine

// Ref<T>: a reference to a scene object, transform or component that reads as null once the
// thing it names has been destroyed.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

namespace velmoro::engine {

// Owned by everything a Ref can name; ended when that thing is destroyed.
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<char>('\0')) {}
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

#pragma once

#include <firebird/Interface.h>

#include <utility>

namespace quendra::shopgen {

// Owns one reference to a Firebird interface (or a disposable object such as IXpbBuilder). Operations such as
// commit, detach and dropDatabase release the interface themselves when they succeed: call forget() after
// them.
template <class T> class FbHandle {
public:
    FbHandle() = default;
    explicit FbHandle(T* p) : p_(p) {}
    FbHandle(const FbHandle&) = delete;
    FbHandle& operator=(const FbHandle&) = delete;
    FbHandle(FbHandle&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    FbHandle& operator=(FbHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ~FbHandle() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    void forget() { p_ = nullptr; }
    void reset(T* p = nullptr)
    {
        if (p_) {
            // Reference-counted interfaces are released, disposable ones (builders) disposed.
            if constexpr (requires(T * t) { t->release(); })
                p_->release();
            else
                p_->dispose();
        }
        p_ = p;
    }

private:
    T* p_ = nullptr;
};

} // namespace quendra::shopgen

#pragma once
// CountPtr: the two-level counted handle. The count of handles using the
// object is an int that is itself shared through a RefPtr, so the int
// outlives the object for as long as any handle still refers to it.
// Single-threaded: nothing here is atomic.
#include "engine/common/RefPtr.h"

#include <utility>

// GCC's use-after-free check follows inlined copies of a shared counter down
// the path where another handle freed it, which can't happen while this one
// holds a share; the sanitizer builds check the real thing.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#define RZ_HANDLE_WARNINGS_PUSHED
#endif

template <class T>
class CountPtr
{
public:
    CountPtr() = default;
    // Holds p with a use count of 1; an empty handle for none.
    explicit CountPtr(T* p)
    {
        if (p) {
            mObject = p;
            mUseCount.Reset(new int(1));
        }
    }
    CountPtr(const CountPtr& other) { Assign(other); }
    CountPtr(CountPtr&& other) noexcept
        : mObject(std::exchange(other.mObject, nullptr))
        , mUseCount(std::move(other.mUseCount))
    {
    }
    ~CountPtr()
    {
        Release();
        mUseCount.Release();
    }

    CountPtr& operator=(const CountPtr& other)
    {
        Assign(other);
        return *this;
    }
    CountPtr& operator=(CountPtr&& other) noexcept
    {
        if (this != &other) {
            Release();
            mObject = std::exchange(other.mObject, nullptr);
            mUseCount = std::move(other.mUseCount);
        }
        return *this;
    }

    // Drops this handle's use; the last user deletes the object. The handle
    // is empty afterwards.
    void Release()
    {
        if (!mObject)
            return;
        if (mUseCount && --*mUseCount <= 0)
            delete mObject;
        mObject = nullptr;
        mUseCount.Release();
    }

    // Holds p instead, as if assigned from a handle built from p. Nothing
    // when p is already held (a fresh count for it would free it too soon).
    void Reset(T* p)
    {
        if (p == mObject)
            return;
        CountPtr temp(p);
        Assign(temp);
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    // Number of handles using the object; 0 for an empty handle.
    int UseCount() const { return mUseCount ? *mUseCount : 0; }
    bool HasUseCount() const { return static_cast<bool>(mUseCount); }

    friend bool operator==(const CountPtr& a, const CountPtr& b) { return a.mObject == b.mObject; }
    friend bool operator!=(const CountPtr& a, const CountPtr& b) { return a.mObject != b.mObject; }

private:
    void Assign(const CountPtr& other)
    {
        if (other.mObject == mObject)
            return;
        Release();
        if (!other.mObject)
            return;
        mObject = other.mObject;
        mUseCount = other.mUseCount;
        if (mUseCount)
            ++*mUseCount;
        else
            mUseCount.Reset(new int(1));
    }

    T* mObject = nullptr;
    RefPtr<int> mUseCount;
};

#ifdef RZ_HANDLE_WARNINGS_PUSHED
#undef RZ_HANDLE_WARNINGS_PUSHED
#pragma GCC diagnostic pop
#endif

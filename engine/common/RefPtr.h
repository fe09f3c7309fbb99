#pragma once
// RefPtr: a plain pointer with a separately allocated counter of the handles
// that share it. The object and the counter are freed by the last handle.
// Single-threaded: the counter is not atomic.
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
class RefPtr
{
public:
    RefPtr() = default;
    explicit RefPtr(T* p) { Reset(p); }
    RefPtr(const RefPtr& other) { Assign(other); }
    RefPtr(RefPtr&& other) noexcept
        : mObject(std::exchange(other.mObject, nullptr))
        , mCounter(std::exchange(other.mCounter, nullptr))
    {
    }
    ~RefPtr() { Release(); }

    RefPtr& operator=(const RefPtr& other)
    {
        Assign(other);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            Release();
            mObject = std::exchange(other.mObject, nullptr);
            mCounter = std::exchange(other.mCounter, nullptr);
        }
        return *this;
    }

    // Holds p with a fresh counter of 1; nothing when p is already held.
    void Reset(T* p)
    {
        if (p == mObject)
            return;
        Release();
        if (p) {
            mObject = p;
            mCounter = new int(1);
        }
    }

    // Shares the other handle's object and counter.
    void Assign(const RefPtr& other)
    {
        if (other.mObject == mObject)
            return;
        Release();
        if (!other.mObject)
            return;
        mObject = other.mObject;
        mCounter = other.mCounter;
        if (mCounter)
            ++*mCounter;
        else
            mCounter = new int(1);
    }

    // Drops this handle's share; the last one frees the object and counter.
    void Release()
    {
        if (!mObject)
            return;
        if (mCounter && --*mCounter > 0) {
            mObject = nullptr;
            mCounter = nullptr;
            return;
        }
        delete mCounter;
        delete mObject;
        mObject = nullptr;
        mCounter = nullptr;
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    // Number of handles sharing the object; 0 for an empty handle.
    int Count() const { return mCounter ? *mCounter : 0; }

private:
    T* mObject = nullptr;
    int* mCounter = nullptr;
};

#ifdef RZ_HANDLE_WARNINGS_PUSHED
#undef RZ_HANDLE_WARNINGS_PUSHED
#pragma GCC diagnostic pop
#endif

#pragma once
// RefPtr: a plain pointer with a separately allocated counter of the handles
// that share it. The object and the counter are freed by the last handle.
// Single-threaded: the counter is not atomic.
#include <utility>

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

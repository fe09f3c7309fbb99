#pragma once
// SharedPtr: a handle that keeps no counter of its own. Every type has one
// registry, mAllPtrs, mapping object addresses to the number of handles that
// hold them; wrapping the same raw pointer again at any time joins the count
// that already exists. The last handle deletes the object.
// Single-threaded: the registries are not protected.
#include <cassert>
#include <cstddef>
#include <map>

// How a SharedPtr frees its object when the last handle goes. Specialise for
// types whose owner has its own freeing routine.
template <class T>
struct SharedPtrFree
{
    static void Free(T* p) { delete p; }
};

template <class T>
class SharedPtr
{
public:
    SharedPtr() = default;
    SharedPtr(T* p) : mObject(p) { Take(mObject); } // NOLINT: implicit by design
    SharedPtr(const SharedPtr& other) : mObject(other.mObject) { Take(mObject); }
    SharedPtr(SharedPtr&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
    ~SharedPtr() { GiveUp(mObject); }

    SharedPtr& operator=(const SharedPtr& other) { return Set(other.mObject); }
    SharedPtr& operator=(T* p) { return Set(p); }
    SharedPtr& operator=(SharedPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = mObject;
            mObject = other.mObject;
            other.mObject = nullptr;
            GiveUp(old); // also right when both held the same object
        }
        return *this;
    }

    // Empties the handle.
    void Reset() { Set(nullptr); }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }

    // Number of handles holding p (0 when it is not registered).
    static int Count(const T* p)
    {
        auto& all = AllPtrs();
        auto it = all.find(const_cast<T*>(p));
        return it == all.end() ? 0 : it->second;
    }
    // Number of objects of this type held by handles.
    static std::size_t RegisteredCount() { return AllPtrs().size(); }

    friend bool operator==(const SharedPtr& a, const SharedPtr& b) { return a.mObject == b.mObject; }
    friend bool operator!=(const SharedPtr& a, const SharedPtr& b) { return a.mObject != b.mObject; }
    friend bool operator<(const SharedPtr& a, const SharedPtr& b) { return a.mObject < b.mObject; }

private:
    // Never destroyed, so handles in static storage may still give up their
    // objects while the program exits.
    static std::map<T*, int>& AllPtrs()
    {
        static auto* mAllPtrs = new std::map<T*, int>();
        return *mAllPtrs;
    }

    // The new value is taken before the old one is given up, so assigning a
    // handle that the old object owns (directly or not) stays safe.
    SharedPtr& Set(T* p)
    {
        if (p != mObject) {
            Take(p);
            T* old = mObject;
            mObject = p;
            GiveUp(old);
        }
        return *this;
    }

    static void Take(T* p)
    {
        if (p)
            ++AllPtrs()[p];
    }

    static void GiveUp(T* p)
    {
        if (!p)
            return;
        auto& mAllPtrs = AllPtrs();
        auto it = mAllPtrs.find(p);
        assert(it != mAllPtrs.end());
        if (it == mAllPtrs.end())
            return;
        assert(it->second > 0);
        if (--it->second > 0)
            return;
        mAllPtrs.erase(it);
        SharedPtrFree<T>::Free(p);
    }

    T* mObject = nullptr;
};

// Releases every handle of a range.
template <class It>
void ReleaseAll(It first, It last)
{
    for (; first != last; ++first)
        first->Reset();
}

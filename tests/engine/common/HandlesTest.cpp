#include "engine/common/CountPtr.h"
#include "engine/common/RefPtr.h"
#include "engine/common/SharedPtr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Counts the live instances so each test can see exactly when objects die.
struct Tracked
{
    static int sAlive;
    Tracked() { ++sAlive; }
    virtual ~Tracked() { --sAlive; }
};
int Tracked::sAlive = 0;

struct Derived : Tracked
{
    ~Derived() override { ++sDerivedDeleted; }
    static int sDerivedDeleted;
};
int Derived::sDerivedDeleted = 0;

class HandlesTest : public ::testing::Test
{
protected:
    void SetUp() override { Tracked::sAlive = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::sAlive, 0) << "leaked or double-freed"; }
};

// ---- RefPtr ----

TEST_F(HandlesTest, RefPtrSharesOneCounterAndFreesWithTheLast)
{
    RefPtr<Tracked> a(new Tracked);
    EXPECT_EQ(a.Count(), 1);
    {
        RefPtr<Tracked> b(a);
        RefPtr<Tracked> c;
        c = b;
        EXPECT_EQ(a.Count(), 3);
        EXPECT_EQ(c.Get(), a.Get());
    }
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(Tracked::sAlive, 1);
    a.Release();
    EXPECT_FALSE(a);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(Tracked::sAlive, 0);
}

TEST_F(HandlesTest, RefPtrResetWithHeldPointerChangesNothing)
{
    RefPtr<Tracked> a(new Tracked);
    RefPtr<Tracked> b(a);
    Tracked* held = a.Get();
    a.Reset(held);
    EXPECT_EQ(a.Get(), held);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(Tracked::sAlive, 1);
}

TEST_F(HandlesTest, RefPtrResetToOtherReleasesOldShare)
{
    RefPtr<Tracked> a(new Tracked);
    RefPtr<Tracked> b(a);
    a.Reset(new Tracked);
    EXPECT_EQ(Tracked::sAlive, 2);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Count(), 1);
    b.Reset(nullptr);
    EXPECT_FALSE(b);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(Tracked::sAlive, 1);
}

TEST_F(HandlesTest, RefPtrSelfAssignAndAssignEmpty)
{
    RefPtr<Tracked> a(new Tracked);
    RefPtr<Tracked>& alias = a;
    a = alias;
    EXPECT_EQ(a.Count(), 1);
    RefPtr<Tracked> empty;
    a = empty;
    EXPECT_FALSE(a);
    EXPECT_EQ(Tracked::sAlive, 0);
}

// ---- CountPtr ----

TEST_F(HandlesTest, CountPtrFromNoneHoldsNothing)
{
    CountPtr<Tracked> p(nullptr);
    EXPECT_FALSE(p);
    EXPECT_FALSE(p.HasUseCount());
    EXPECT_EQ(p.UseCount(), 0);
    CountPtr<Tracked> q(p);
    EXPECT_FALSE(q.HasUseCount());
}

TEST_F(HandlesTest, CountPtrCountsUsersAndDeletesWithTheLast)
{
    CountPtr<Tracked> a(new Tracked);
    EXPECT_EQ(a.UseCount(), 1);
    std::vector<CountPtr<Tracked>> copies(3, a);
    EXPECT_EQ(a.UseCount(), 4);
    copies.clear();
    EXPECT_EQ(a.UseCount(), 1);
    CountPtr<Tracked> b;
    b = a;
    a.Release();
    EXPECT_FALSE(a);
    EXPECT_EQ(b.UseCount(), 1);
    EXPECT_EQ(Tracked::sAlive, 1);
    b.Release();
    EXPECT_EQ(Tracked::sAlive, 0);
}

TEST_F(HandlesTest, CountPtrReleaseThenDestroyDoesNotCountTwice)
{
    CountPtr<Tracked> a(new Tracked);
    {
        CountPtr<Tracked> b(a);
        b.Release();
        EXPECT_EQ(a.UseCount(), 1);
    } // b's destructor must not lower the count again
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(Tracked::sAlive, 1);
}

TEST_F(HandlesTest, CountPtrResetReplacesAndKeepsHeldPointer)
{
    CountPtr<Tracked> a(new Tracked);
    CountPtr<Tracked> b(a);
    a.Reset(a.Get());
    EXPECT_EQ(Tracked::sAlive, 1);
    EXPECT_EQ(a.UseCount(), 2);

    a.Reset(new Tracked);
    EXPECT_EQ(Tracked::sAlive, 2);
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(b.UseCount(), 1);
    a.Reset(nullptr);
    EXPECT_FALSE(a);
    EXPECT_EQ(Tracked::sAlive, 1);
}

TEST_F(HandlesTest, CountPtrMoveLeavesSourceEmpty)
{
    CountPtr<Tracked> a(new Tracked);
    CountPtr<Tracked> b(std::move(a));
    EXPECT_FALSE(a); // NOLINT: checking the moved-from state on purpose
    EXPECT_EQ(b.UseCount(), 1);
    CountPtr<Tracked> c(new Tracked);
    c = std::move(b);
    EXPECT_EQ(Tracked::sAlive, 1);
    EXPECT_EQ(c.UseCount(), 1);
}

// ---- SharedPtr ----

TEST_F(HandlesTest, SharedPtrWrapsOneRawPointerTwiceIntoOneCount)
{
    Tracked* raw = new Tracked;
    auto first = std::make_unique<SharedPtr<Tracked>>(raw);
    {
        SharedPtr<Tracked> second(raw);
        EXPECT_EQ(SharedPtr<Tracked>::Count(raw), 2);
    }
    EXPECT_EQ(Tracked::sAlive, 1);
    EXPECT_EQ(SharedPtr<Tracked>::Count(raw), 1);
    first.reset();
    EXPECT_EQ(Tracked::sAlive, 0);
    EXPECT_EQ(SharedPtr<Tracked>::Count(raw), 0);
}

TEST_F(HandlesTest, SharedPtrSelfAssignKeepsCount)
{
    SharedPtr<Tracked> a(new Tracked);
    SharedPtr<Tracked> b(a);
    a = b;
    b = a.Get();
    EXPECT_EQ(SharedPtr<Tracked>::Count(a.Get()), 2);
    SharedPtr<Tracked>& alias = a;
    a = std::move(alias);
    EXPECT_TRUE(a);
    EXPECT_EQ(SharedPtr<Tracked>::Count(a.Get()), 2);
}

TEST_F(HandlesTest, SharedPtrAssignmentMovesCountsBetweenObjects)
{
    const size_t before = SharedPtr<Tracked>::RegisteredCount();
    SharedPtr<Tracked> a(new Tracked);
    SharedPtr<Tracked> b(new Tracked);
    SharedPtr<Tracked> c(a);
    c = b;
    EXPECT_EQ(SharedPtr<Tracked>::Count(a.Get()), 1);
    EXPECT_EQ(SharedPtr<Tracked>::Count(b.Get()), 2);
    a = b; // a's object goes away here
    EXPECT_EQ(Tracked::sAlive, 1);
    EXPECT_EQ(SharedPtr<Tracked>::RegisteredCount(), before + 1);

    SharedPtr<Tracked> d(std::move(a));
    EXPECT_FALSE(a); // NOLINT: checking the moved-from state on purpose
    EXPECT_EQ(SharedPtr<Tracked>::Count(d.Get()), 3);
    c = std::move(d); // c and d held the same object
    EXPECT_EQ(SharedPtr<Tracked>::Count(c.Get()), 2);

    a.Reset();
    b.Reset();
    c.Reset();
    EXPECT_EQ(Tracked::sAlive, 0);
    EXPECT_EQ(SharedPtr<Tracked>::RegisteredCount(), before);
}

TEST_F(HandlesTest, SharedPtrDeletesThroughVirtualDestructor)
{
    Derived::sDerivedDeleted = 0;
    {
        SharedPtr<Tracked> p(new Derived);
    }
    EXPECT_EQ(Derived::sDerivedDeleted, 1);
}

// An object that holds a handle to the next one: dropping the head frees the
// chain, and assigning from a handle the old object owns must stay safe.
struct Node : Tracked
{
    SharedPtr<Node> mNext;
};

TEST_F(HandlesTest, SharedPtrAssignFromHandleOwnedByOldObject)
{
    SharedPtr<Node> head(new Node);
    head->mNext = new Node;
    head->mNext->mNext = new Node;
    head = head->mNext; // takes the new value before the old head dies
    ASSERT_TRUE(head);
    EXPECT_EQ(Tracked::sAlive, 2);
    EXPECT_EQ(SharedPtr<Node>::Count(head.Get()), 1);
    head.Reset();
    EXPECT_EQ(Tracked::sAlive, 0);
}

TEST_F(HandlesTest, ReleaseAllEmptiesEveryHandle)
{
    std::vector<SharedPtr<Tracked>> v;
    SharedPtr<Tracked> kept(new Tracked);
    v.push_back(kept);
    v.emplace_back(new Tracked);
    v.emplace_back(nullptr);
    ReleaseAll(v.begin(), v.end());
    for (const auto& h : v)
        EXPECT_FALSE(h);
    EXPECT_EQ(Tracked::sAlive, 1);
    EXPECT_EQ(SharedPtr<Tracked>::Count(kept.Get()), 1);
}

// A type whose owner frees it through its own routine.
struct Pooled
{
    static int sFreed;
};
int Pooled::sFreed = 0;

} // namespace

template <>
struct SharedPtrFree<Pooled>
{
    static void Free(Pooled* p)
    {
        ++Pooled::sFreed;
        delete p;
    }
};

namespace {

TEST(SharedPtrFreeTest, UsesTheOwnersFreeingRoutine)
{
    Pooled::sFreed = 0;
    {
        SharedPtr<Pooled> a(new Pooled);
        SharedPtr<Pooled> b(a);
    }
    EXPECT_EQ(Pooled::sFreed, 1);
}

#ifndef NDEBUG
TEST(SharedPtrDeathTest, GivingUpAnUnregisteredObjectIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A handle holding an object that no handle ever registered (as if its
    // entry had been lost): giving it up must stop at the check.
    static_assert(sizeof(SharedPtr<Tracked>) == sizeof(Tracked*));
    EXPECT_DEATH(
        {
            alignas(SharedPtr<Tracked>) unsigned char storage[sizeof(SharedPtr<Tracked>)];
            Tracked* stray = new Tracked;
            std::memcpy(storage, &stray, sizeof stray);
            reinterpret_cast<SharedPtr<Tracked>*>(storage)->~SharedPtr<Tracked>();
        },
        "it != mAllPtrs.end\\(\\)");
}
#endif

} // namespace

namespace {

// A handle in static storage that is constructed empty before the registry
// exists and only later takes an object: it is destroyed after every
// function-local static created in between, and must still find its entry.
struct LateStatic
{
    virtual ~LateStatic() = default;
};
SharedPtr<LateStatic> gLateHandle;

TEST(SharedPtrStaticTest, HandleInStaticStorageOutlivesNothingItNeeds)
{
    gLateHandle = new LateStatic;
    EXPECT_EQ(SharedPtr<LateStatic>::Count(gLateHandle.Get()), 1);
}

} // namespace

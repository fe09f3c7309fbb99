#pragma once
// Named messages: any object posts a message by name with a delay in seconds;
// once the delay has run out the message goes to every listener subscribed
// to that name. The main loop advances the queue twice per frame in which the
// application task runs: from the frame update and from the window manager's
// update.
#include "engine/common/SharedPtr.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class TMyMessage
{
public:
    // A negative or undefined delay counts as due.
    TMyMessage(std::string name, float delay);
    virtual ~TMyMessage() = default;

    // Counts the delay down by dt; true once it is exactly 0.
    virtual bool Tick(float dt);

    std::string GetName() const { return mName; }
    float GetDelay() const { return mDelay; }

private:
    std::string mName;
    float mDelay = 0.0f;
};

using TMyMessagePtr = SharedPtr<TMyMessage>;

class TMyMessageListener
{
public:
    // Unsubscribes this listener from every name.
    virtual ~TMyMessageListener();
    virtual void OnMessage(TMyMessagePtr message);
    // A name for traces.
    virtual std::string GetName();
};

// The subscribers of one name, in subscription order, each at most once.
class TMessageSubscription
{
public:
    explicit TMessageSubscription(std::string name) : mName(std::move(name)) {}

    std::string GetName() const { return mName; }
    bool Contains(const TMyMessageListener* listener) const;
    // Appends the listener unless it is already there.
    void Add(TMyMessageListener* listener);
    // Removes the listener; true when it was there.
    bool Remove(const TMyMessageListener* listener);
    bool IsEmpty() const { return mListeners.empty(); }

    // Hands the message to the listeners subscribed when the delivery began,
    // in order. A listener that unsubscribes (or is destroyed) before its
    // turn is skipped; one that subscribes during the delivery waits for the
    // next message.
    void Deliver(const TMyMessagePtr& message);

private:
    std::string mName;
    std::vector<TMyMessageListener*> mListeners;
};

using TMessageSubscriptionPtr = SharedPtr<TMessageSubscription>;

class TMessageManager
{
public:
    // The one manager, created on first use.
    static TMessageManager* Instance();
    // True when the manager has been created and not destroyed yet.
    static bool Exists();
    // Empties and deletes the manager (shutdown).
    static void Destroy();

    // Queues a new message; it is dropped when not queued.
    void Post(const std::string& name, float delay);
    // Queues the message unless its name is empty or already queued.
    bool Enqueue(const TMyMessagePtr& message);
    // False for an empty name.
    bool Subscribe(TMyMessageListener* listener, const std::string& name);
    // Removes the listener from every name; empty subscriptions go away.
    void Unsubscribe(TMyMessageListener* listener);
    TMessageSubscriptionPtr FindSubscription(const std::string& name) const;
    // Counts every queued message down and delivers the due ones, in
    // posting order. Messages posted during the update wait for the next.
    void Update(float dt);
    // Drops every queued message and every subscription.
    void Clear();
    // The shortest delay left of a queued message, in seconds of updates;
    // kNothingDue with an empty queue.
    float SecondsUntilDue() const;

    size_t QueueSize() const { return mQueue.size(); }
    size_t SubscriptionCount() const { return mSubscriptions.size(); }

private:
    TMessageManager() = default;
    ~TMessageManager();
    TMessageManager(const TMessageManager&) = delete;
    TMessageManager& operator=(const TMessageManager&) = delete;

    bool IsQueued(const TMyMessage* message) const;

    std::vector<TMessageSubscriptionPtr> mSubscriptions;
    std::vector<TMyMessagePtr> mQueue;
};

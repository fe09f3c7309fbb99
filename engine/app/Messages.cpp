/*
 * Keeps a queue of delayed messages and, for each name, a list of subscribed listeners. Update
 * counts the queued messages down, finds the subscription with a due message's name and lets it
 * call the listeners, then takes the message off the queue. Listeners may change both lists from
 * inside OnMessage, so the loops walk copies and check membership again before each step.
 * Listeners are held as plain pointers, and their destructor takes them out of the lists.
 */
#include "engine/app/Messages.h"

#include "engine/files/Log.h"
#include "engine/app/Timer.h"

#include <algorithm>

namespace {
TMessageManager* gMessageManager = nullptr;
}

// ---- TMyMessage ----

TMyMessage::TMyMessage(std::string name, float delay)
    : mName(std::move(name))
    , mDelay(delay > 0.0f ? delay : 0.0f)
{
}

bool TMyMessage::Tick(float dt)
{
    // The step that uses up the delay already reports the message as due: 0.05 left and a dt of
    // 0.1 end at 0 and return true. An undefined dt makes the delay undefined and returns false;
    // the next call then lands in the else branch and returns true.
    if (mDelay > 0.0f) {
        mDelay -= dt;
        if (mDelay < 0.0f)
            mDelay = 0.0f;
    } else if (mDelay != 0.0f) {
        mDelay = 0.0f; // never let a message wait for good
    }
    return mDelay == 0.0f;
}

// ---- TMyMessageListener ----

TMyMessageListener::~TMyMessageListener()
{
    // Asked first because Instance would create a manager just to unsubscribe from it.
    if (TMessageManager::Exists())
        TMessageManager::Instance()->Unsubscribe(this);
}

void TMyMessageListener::OnMessage(TMyMessagePtr)
{
}

std::string TMyMessageListener::GetName()
{
    return "unknown";
}

// ---- TMessageSubscription ----

bool TMessageSubscription::Contains(const TMyMessageListener* listener) const
{
    return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

void TMessageSubscription::Add(TMyMessageListener* listener)
{
    if (!Contains(listener))
        mListeners.push_back(listener);
}

bool TMessageSubscription::Remove(const TMyMessageListener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it == mListeners.end())
        return false;
    mListeners.erase(it);
    return true;
}

void TMessageSubscription::Deliver(const TMyMessagePtr& message)
{
    TMyMessagePtr keep(message); // lives at least until the delivery is over
    // OnMessage may add or remove listeners, which would invalidate a loop over mListeners itself.
    const std::vector<TMyMessageListener*> listeners = mListeners;
    for (TMyMessageListener* listener : listeners) {
        // Compares the pointer only, so a listener destroyed meanwhile is never called through.
        if (!Contains(listener))
            continue;
        LogDebug(TLog::Instance(), "DELIVER MESSAGE: %s to %s", keep->GetName().c_str(),
                 listener->GetName().c_str());
        listener->OnMessage(keep);
    }
}

// ---- TMessageManager ----

TMessageManager* TMessageManager::Instance()
{
    if (!gMessageManager)
        gMessageManager = new TMessageManager();
    return gMessageManager;
}

bool TMessageManager::Exists()
{
    return gMessageManager != nullptr;
}

void TMessageManager::Destroy()
{
    if (!gMessageManager)
        return;
    // Cleared while the global pointer is still set, so a destructor run by this still finds the
    // manager.
    gMessageManager->Clear();
    delete gMessageManager;
    gMessageManager = nullptr;
}

TMessageManager::~TMessageManager() = default;

void TMessageManager::Post(const std::string& name, float delay)
{
    TMyMessagePtr message(new TMyMessage(name, delay));
    Enqueue(message); // a message that is not queued dies with the handle
}

bool TMessageManager::Enqueue(const TMyMessagePtr& message)
{
    if (!message)
        return false;
    const std::string name = message->GetName();
    if (name.empty())
        return false;
    // A name is queued at most once and the first post wins: "a" posted with 5 seconds and again
    // with 1 still waits for 5.
    for (const auto& queued : mQueue)
        if (queued->GetName() == name)
            return false;
    mQueue.push_back(message);
    return true;
}

bool TMessageManager::Subscribe(TMyMessageListener* listener, const std::string& name)
{
    if (name.empty())
        return false;
    if (TMessageSubscriptionPtr existing = FindSubscription(name)) {
        existing->Add(listener);
        return true;
    }
    TMessageSubscriptionPtr created(new TMessageSubscription(name));
    created->Add(listener);
    mSubscriptions.push_back(created);
    return true;
}

void TMessageManager::Unsubscribe(TMyMessageListener* listener)
{
    for (auto it = mSubscriptions.begin(); it != mSubscriptions.end();) {
        (*it)->Remove(listener);
        if ((*it)->IsEmpty())
            it = mSubscriptions.erase(it);
        else
            ++it;
    }
}

TMessageSubscriptionPtr TMessageManager::FindSubscription(const std::string& name) const
{
    for (const auto& subscription : mSubscriptions)
        if (subscription->GetName() == name)
            return subscription;
    return TMessageSubscriptionPtr();
}

bool TMessageManager::IsQueued(const TMyMessage* message) const
{
    for (const auto& queued : mQueue)
        if (queued.Get() == message)
            return true;
    return false;
}

void TMessageManager::Update(float dt)
{
    // Walk a snapshot: listeners may post, clear or unsubscribe while a
    // message is delivered, and what they post waits for the next update.
    const std::vector<TMyMessagePtr> pending = mQueue;
    for (const TMyMessagePtr& message : pending) {
        if (!IsQueued(message.Get()))
            continue; // dropped by a listener meanwhile
        if (!message->Tick(dt))
            continue;
        LogDebug(TLog::Instance(), "SENDING MESSAGE: %s", message->GetName().c_str());
        // The handle keeps the subscription alive through the delivery, even if its last listener
        // unsubscribes and the list drops it.
        if (TMessageSubscriptionPtr subscription = FindSubscription(message->GetName()))
            subscription->Deliver(message);
        // Searched for again because a listener may have changed the queue. Removal comes after
        // delivery, so a listener posting the same name from OnMessage finds it still queued and
        // the new message is dropped.
        auto it = std::find(mQueue.begin(), mQueue.end(), message);
        if (it != mQueue.end())
            mQueue.erase(it);
    }
}

float TMessageManager::SecondsUntilDue() const
{
    float due = kNothingDue;
    // With 0 as the first argument, std::max also turns an undefined delay into 0, so it counts as
    // due at once.
    for (const TMyMessagePtr& message : mQueue)
        due = std::min(due, std::max(0.0f, message->GetDelay()));
    return due;
}

void TMessageManager::Clear()
{
    // Move out first so that objects freed here find consistent lists.
    std::vector<TMyMessagePtr> queue;
    queue.swap(mQueue);
    std::vector<TMessageSubscriptionPtr> subscriptions;
    subscriptions.swap(mSubscriptions);
}

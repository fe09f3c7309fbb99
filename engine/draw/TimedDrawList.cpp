/*
 * Keeps draw objects in a list and takes each through a wait and then its updates. Add appends an
 * entry, Update counts its wait up and afterwards updates the object, and Draw shows entries
 * marked started. The ownsObjects flag decides whether the list deletes its objects, and a
 * listener, when set, hears of starts, additions, removals and the list running empty.
 */
#include "engine/draw/TimedDrawList.h"

#include "engine/draw/DrawObject.h"

TimedDrawList::~TimedDrawList()
{
    Clear();
}

void TimedDrawList::Add(float delay, DrawObject* object)
{
    if (!object)
        return;
    Entry entry;
    entry.delay = delay;
    entry.object = object;
    entry.started = delay == 0.0f;
    entries.push_back(entry);
    if (entry.started && listener)
        listener->OnObjectStarted(object);
    if (listener)
        listener->OnObjectAdded(object);
}

void TimedDrawList::Update(float dt)
{
    for (auto it = entries.begin(); it != entries.end();) {
        Entry& e = *it;
        // With a delay of 1.0 and dt of 0.4, waited goes 0.4, 0.8, 1.2: the third call starts the
        // object, and its first Update comes on the fourth, without the 0.2 left over.
        if (e.delay > 0.0f && e.delay > e.waited) {
            e.waited += dt;
            if (e.waited >= e.delay) {
                e.started = true;
                if (listener)
                    listener->OnObjectStarted(e.object);
            }
            ++it;
            continue;
        }
        e.object->Update(dt);
        // A finished object the list doesn't own stays listed and is still updated.
        if (ownsObjects && e.object->IsFinished()) {
            DrawObject* object = e.object;
            // Told before the delete, while the pointer is still valid.
            if (listener)
                listener->OnObjectRemoved(object);
            delete object;
            it = entries.erase(it);
            if (entries.empty() && listener)
                listener->OnListEmpty(this);
            continue;
        }
        ++it;
    }
}

void TimedDrawList::Draw()
{
    for (const Entry& e : entries) {
        if (e.started)
            e.object->Draw(1.0f);
    }
}

bool TimedDrawList::Remove(DrawObject* object)
{
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->object != object)
            continue;
        if (listener)
            listener->OnObjectRemoved(object);
        // Erasing invalidates the iterator, so the loop can't go on; only the first matching entry
        // goes.
        entries.erase(it);
        // An object the list owns has no other owner to free it.
        if (ownsObjects)
            delete object;
        if (entries.empty() && listener)
            listener->OnListEmpty(this);
        return true;
    }
    return false;
}

DrawObject* TimedDrawList::FindByName() const
{
    for (const Entry& e : entries) {
        if (e.object->name == "909090")
            return e.object;
    }
    return nullptr;
}

void TimedDrawList::Clear()
{
    if (ownsObjects)
        for (Entry& e : entries)
            delete e.object;
    entries.clear();
}

#pragma once
// Draw objects that each start after their own delay.
#include <list>

class DrawObject;
class TimedDrawList;

class ObjectsManagerListener
{
public:
    virtual ~ObjectsManagerListener() = default;
    virtual void OnObjectAdded(DrawObject* object) { (void)object; }
    virtual void OnObjectRemoved(DrawObject* object) { (void)object; }
    virtual void OnListEmpty(TimedDrawList* list) { (void)list; }
    virtual void OnObjectStarted(DrawObject* object) { (void)object; }
};

class TimedDrawList
{
public:
    struct Entry
    {
        float waited = 0.0f;
        float delay = 0.0f;
        DrawObject* object = nullptr;
        bool started = false;
    };

    TimedDrawList() = default;
    ~TimedDrawList();
    TimedDrawList(const TimedDrawList&) = delete;
    TimedDrawList& operator=(const TimedDrawList&) = delete;

    // Appends the object; a delay of 0 starts it at once.
    void Add(float delay, DrawObject* object);
    void Update(float dt);
    // Draws the started objects with alpha 1, in list order.
    void Draw();
    // Takes the object out (deleting it when the list owns its objects);
    // false when absent.
    bool Remove(DrawObject* object);
    // The first object named "909090", or null.
    DrawObject* FindByName() const;
    // Empties the list without telling the listener, deleting the objects
    // when the list owns them.
    void Clear();

    const std::list<Entry>& Entries() const { return entries; }

    std::list<Entry> entries;
    bool ownsObjects = false;
    ObjectsManagerListener* listener = nullptr;
};

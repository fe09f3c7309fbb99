#pragma once
// Images preloaded at start-up from "resources.xml" and kept for the whole
// run. Static images given a name look here first.
#include "engine/draw/CadrImage.h"
#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"

#include <memory>
#include <string>
#include <vector>

class TResourceInfo
{
public:
    enum Kind : int
    {
        kImage = 0,
        kFrameSheet = 1,
    };
    TResourceInfo(int kind, std::string name, std::string id)
        : mKind(kind), mName(std::move(name)), mId(std::move(id)) {}
    virtual ~TResourceInfo() = default;

    int mKind;
    std::string mName;
    std::string mId;
};

class TResourceInfoImage : public TResourceInfo
{
public:
    TResourceInfoImage(std::string name, std::string id) : TResourceInfo(kImage, std::move(name), std::move(id)) {}
    StaticImage mImage;
};

// A frame-sheet animation entry: read from the item's own attributes, its
// sheet image loaded with the others; the entry is never handed out.
class TResourceInfoCadrImage : public TResourceInfo
{
public:
    TResourceInfoCadrImage(std::string name, std::string id)
        : TResourceInfo(kFrameSheet, std::move(name), std::move(id)) {}
    TCadrImage mAnimation;
};

// Told after each entry is loaded.
class ResourceProgressListener
{
public:
    virtual ~ResourceProgressListener() = default;
    virtual void OnResourceLoaded(int index, int count) = 0;
};

class ResourceList
{
public:
    ResourceList() = default;
    ResourceList(const ResourceList&) = delete;
    ResourceList& operator=(const ResourceList&) = delete;

    // Appends the "item" children of the file's root (nothing is loaded).
    void Read(const std::string& fileName);
    // Loads every entry in order; logs images that do not load.
    void LoadAll();
    // Copies the preloaded image of key (ids first, then names) into image;
    // false when the entry is missing, not an image or not loaded.
    bool GetImage(StaticImage& image, const std::string& key) const;
    // The loaded image entry of key, or null.
    const StaticImage* FindImage(const std::string& key) const;

    void SetProgressListener(ResourceProgressListener* listener) { mListener = listener; }
    const std::vector<std::unique_ptr<TResourceInfo>>& Entries() const { return mEntries; }

private:
    ResourceProgressListener* mListener = nullptr;
    std::vector<std::unique_ptr<TResourceInfo>> mEntries;
};

// Frees any list, then creates the global list and hands its images to
// StaticImage::SetImage.
ResourceList* CreateResourceList();
// The global list, or null.
ResourceList* GetResourceList();
// Deletes the list with every entry and clears the global pointer.
void FreeResourceList();

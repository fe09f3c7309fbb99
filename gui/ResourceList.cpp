/*
 * Keeps one global list of images that are named in an XML file, loaded in a single pass and then
 * found by key. CreateResourceList installs FindPreloaded, through which image names are looked up
 * in the list. Read adds entries without textures and LoadAll loads them, so Read has to come
 * first. An entry whose texture is not there yet is answered with null, the same as an unknown
 * key.
 */
#include "gui/ResourceList.h"

#include "engine/files/Log.h"
#include "engine/images/TextureCache.h"
#include "engine/work/WorkerWait.h"

#include <tinyxml.h>

namespace {

// A static inside the function is built on first use, so it doesn't depend on the order in which
// other globals are built.
std::unique_ptr<ResourceList>& Slot()
{
    static std::unique_ptr<ResourceList> list;
    return list;
}

const StaticImage* FindPreloaded(const std::string& name)
{
    const ResourceList* list = Slot().get();
    return list ? list->FindImage(name) : nullptr;
}

} // namespace

ResourceList* CreateResourceList()
{
    // Pointers taken from an earlier list are dead after this.
    FreeResourceList();
    Slot() = std::make_unique<ResourceList>();
    SetPreloadedImageFinder(&FindPreloaded);
    return Slot().get();
}

ResourceList* GetResourceList()
{
    return Slot().get();
}

void FreeResourceList()
{
    // The finder is taken out before the entries it hands out are destroyed.
    SetPreloadedImageFinder(nullptr);
    Slot().reset();
}

void ResourceList::Read(const std::string& fileName)
{
    // The elements belong to the shared document, which is freed below whether or not it loaded;
    // the entries keep their own copies of the strings. A second Read adds to the list.
    const TiXmlElement* root = LoadXmlFileShared(fileName);
    if (root) {
        std::vector<TiXmlElement*> items;
        XmlGetChildren(root, "item", items);
        for (const TiXmlElement* item : items) {
            // An item without a type counts as an image; types other than these two are skipped.
            const int type = XmlGetInt(item, "type", 0);
            const std::string id = XmlGetString(item, "id");
            const std::string name = XmlGetString(item, "name");
            if (type == TResourceInfo::kImage) {
                mEntries.push_back(std::make_unique<TResourceInfoImage>(name, id));
            } else if (type == TResourceInfo::kFrameSheet) {
                auto sheet = std::make_unique<TResourceInfoCadrImage>(name, id);
                sheet->mAnimation.LoadFromXml(item, false, "");
                mEntries.push_back(std::move(sheet));
            }
        }
    }
    FreeSharedXmlDocument();
}

void ResourceList::LoadAll()
{
    const int count = static_cast<int>(mEntries.size());
    // The images decode side by side; their textures are made in list order.
    std::vector<std::string> names;
    // One name per entry, in list order. The cast relies on Read storing nothing but images and
    // frame sheets.
    for (const auto& entry : mEntries)
        names.push_back(entry->mKind == TResourceInfo::kImage
                            ? entry->mName
                            : static_cast<const TResourceInfoCadrImage&>(*entry).mAnimation.fileName);
    // Held until the function returns, so it outlives the loads in the loop.
    const std::unique_ptr<TImagePrefetch> prefetch = PrefetchTextureFiles(names);
    for (int i = 0; i < count; ++i) {
        TResourceInfo& entry = *mEntries[i];
        StaticImage* image = nullptr;
        if (entry.mKind == TResourceInfo::kImage) {
            image = &static_cast<TResourceInfoImage&>(entry).mImage;
            image->SetImage(entry.mName);
        } else {
            auto& sheet = static_cast<TResourceInfoCadrImage&>(entry);
            sheet.mAnimation.LoadImage();
            image = &sheet.mAnimation.image;
        }
        // The texture itself: a frame sheet's image reports its frame size
        // even when the sheet is missing. A load given up for a quit says
        // nothing about its file.
        if ((!image->texture || image->texture->Width() == 0) && !QuitGaveUpLoads())
            TLog::Instance()->Printf("ResourceLoader : image %s not loaded", entry.mId.c_str());
        // Called for images that failed too, so the index runs from 0 to count - 1 without gaps.
        if (mListener)
            mListener->OnResourceLoaded(i, count);
    }
}

const StaticImage* ResourceList::FindImage(const std::string& key) const
{
    // Ids are searched through the whole list before names: if the first entry is named "a" and
    // the second has the id "a", the key "a" finds the second. Among duplicates the first wins.
    const TResourceInfo* found = nullptr;
    for (const auto& entry : mEntries)
        if (entry->mId == key) {
            found = entry.get();
            break;
        }
    if (!found)
        for (const auto& entry : mEntries)
            if (entry->mName == key) {
                found = entry.get();
                break;
            }
    // A frame sheet that matches ends the search with null, even if an image further on has the
    // same key.
    if (!found || found->mKind != TResourceInfo::kImage)
        return nullptr;
    const StaticImage& image = static_cast<const TResourceInfoImage*>(found)->mImage;
    return image.texture && image.GetWidth() > 0 ? &image : nullptr;
}

bool ResourceList::GetImage(StaticImage& image, const std::string& key) const
{
    const StaticImage* preloaded = FindImage(key);
    if (!preloaded)
        return false;
    // Copied field by field, so the target keeps its other settings, such as its position. When
    // nothing is found it is left untouched.
    image.texture = preloaded->texture;
    image.imageName = preloaded->imageName;
    image.params = preloaded->params;
    image.customCentre = preloaded->customCentre;
    image.dirty = true;
    return true;
}

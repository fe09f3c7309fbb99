// A room decodes its objects' images on workers side by side while it loads
// the objects one after the other. Damaged and oversized files must still be
// refused with the lines the log got when each object decoded its own image,
// at the same moments. An image that gives nothing is tried once per load,
// however many objects name it.
#include "SceneTestSupport.h"

#include "engine/images/ImageFile.h"
#include "engine/draw/StaticImage.h"
#include "engine/images/Texture.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "support/DamagedImages.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

Rgba Opaque(int x, int y)
{
    return Rgba{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 30), 90, 255};
}

TEST(RoomImagePrefetch, DamagedImagesAreRefusedAsWhenLoadedOneByOne)
{
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("img/good.png", 6, 6, Opaque);
    RenderFixture::WritePng("img/child.png", 4, 4, Opaque);
    const std::string damaged = "not an image at all";
    // A PNG header that claims a picture far too large to decode.
    const std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x40\0\0\0\x40\0\x08\x06\0\0\0", 29);
    ASSERT_TRUE(WriteAsset(fx, "img/damaged.png", damaged));
    ASSERT_TRUE(WriteAsset(fx, "img/huge.png", huge));
    const std::vector<std::string> order = {"damaged.png", "good.png", "huge.png", "damaged.png", "gone.png"};
    std::string objects;
    for (size_t i = 0; i < order.size(); ++i)
        objects += "<object id='o" + std::to_string(i) + "' name='" + order[i] + "' x='0' y='0'/>";
    objects += "<object id='parent' name='good.png' x='0' y='0'><object id='child' name='child.png'/></object>";

    // Each image loaded by itself, in the objects' order, as an object does
    // within one load.
    std::vector<std::string> oneByOne;
    {
        const TImageLoadScope load;
        LogLines log;
        for (const std::string& name : order) {
            StaticImage image;
            image.SetImage("img/" + name);
        }
        oneByOne = log.lines;
    }
    ASSERT_GE(oneByOne.size(), 3u);
    EXPECT_EQ(std::count(oneByOne.begin(), oneByOne.end(), "image img/gone.png not found"), 1);

    // A refused file is logged once while its bytes stay the same: the room
    // is given the damaged files anew (one byte longer, refused alike).
    ASSERT_TRUE(WriteAsset(fx, "img/damaged.png", damaged + " "));
    ASSERT_TRUE(WriteAsset(fx, "img/huge.png", huge + '\0'));
    ASSERT_TRUE(WriteAsset(fx, "prefetch.xml", RoomXml(objects)));
    auto room = std::make_unique<TRoom>();
    room->LoadFile("prefetch.xml");
    LogLines log;
    room->Activate(0);
    std::vector<std::string> activation;
    for (const std::string& line : log.lines)
        if (line.rfind("image ", 0) == 0)
            activation.push_back(line);
    EXPECT_EQ(activation, oneByOne);

    const auto loaded = [&](const char* id) {
        const TObject* object = room->FindObjectById(id);
        return object && object->Image() && object->Image()->GetTexture() &&
               object->Image()->GetTexture()->Width() > 0;
    };
    EXPECT_TRUE(loaded("o1"));
    EXPECT_TRUE(loaded("parent"));
    EXPECT_TRUE(loaded("child"));
    EXPECT_FALSE(loaded("o0"));
    EXPECT_FALSE(loaded("o2"));
    EXPECT_FALSE(loaded("o4"));
}

// 200 objects naming one PNG that declares 8000x8000 and holds the data of
// 2x2 decoded it 200 times (three seconds each) and wrote 200 lines; a name
// with no file at all wrote none. Each is now tried once for the load, on the
// workers' path and the objects' own, and logged once; a good image is
// decoded once as before. The next load looks at the file again.
TEST(RoomImagePrefetch, ImageThatGivesNothingIsTriedOncePerLoad)
{
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("img/good.png", 6, 6, Opaque);
    const int perName = 60;
    std::string objects;
    for (int i = 0; i < perName; ++i) {
        for (const char* name : {"damaged.png", "good.png", "gone.png"})
            objects += "<object id='" + std::string(name) + std::to_string(i) + "' name='" + name + "'/>";
        // Frame sheets load their images another way.
        objects += "<object id='sheet" + std::to_string(i) +
                   "' type='anim' filename='damaged.png' frames='4' cadr_width='2' cadr_height='2'/>";
    }
    ASSERT_TRUE(WriteAsset(fx, "names.xml", RoomXml(objects)));

    // The second load finds a smaller damaged file, cheaper to try.
    for (const int declared : {8000, 64}) {
        SCOPED_TRACE(declared);
        ASSERT_TRUE(WriteAsset(fx, "img/damaged.png", PngDeclaringSize(declared, declared)));
        LogLines log;
        const size_t decodedBefore = ImageFilesDecoded();
        auto room = std::make_unique<TRoom>();
        room->LoadFile("names.xml");
        room->Activate(0);
        EXPECT_EQ(ImageFilesDecoded() - decodedBefore, 2u);
        EXPECT_EQ(log.Count("image assets/img/damaged.png can't be decoded"), 1);
        EXPECT_EQ(log.Count("image img/gone.png not found"), 1);
        EXPECT_EQ(log.Count("good.png"), 0);
        for (int i = 0; i < perName; ++i) {
            const TObject* good = room->FindObjectById("good.png" + std::to_string(i));
            ASSERT_TRUE(good && good->Image() && good->Image()->GetTexture());
            EXPECT_EQ(good->Image()->GetTexture()->Width(), 6);
            const TObject* damaged = room->FindObjectById("damaged.png" + std::to_string(i));
            ASSERT_NE(damaged, nullptr);
            EXPECT_FALSE(damaged->Image() && damaged->Image()->GetTexture() &&
                         damaged->Image()->GetTexture()->Width() > 0);
        }
    }
}

} // namespace

// A room decodes its objects' images on workers side by side while it loads
// the objects one after the other. Damaged and oversized files must still be
// refused with the lines the log got when each object decoded its own image,
// at the same moments.
#include "SceneTestSupport.h"

#include "engine/StaticImage.h"
#include "engine/Texture.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(WriteAsset(fx, "img/damaged.png", "not an image at all"));
    // A PNG header that claims a picture far too large to decode.
    ASSERT_TRUE(WriteAsset(fx, "img/huge.png",
                           std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x40\0\0\0\x40\0\x08\x06\0\0\0", 29)));
    const std::vector<std::string> order = {"damaged.png", "good.png", "huge.png", "damaged.png", "gone.png"};
    std::string objects;
    for (size_t i = 0; i < order.size(); ++i)
        objects += "<object id='o" + std::to_string(i) + "' name='" + order[i] + "' x='0' y='0'/>";
    objects += "<object id='parent' name='good.png' x='0' y='0'><object id='child' name='child.png'/></object>";

    // Each image loaded by itself, in the objects' order, as an object does.
    std::vector<std::string> oneByOne;
    {
        LogLines log;
        for (const std::string& name : order) {
            StaticImage image;
            image.SetImage("img/" + name);
        }
        oneByOne = log.lines;
    }
    ASSERT_GE(oneByOne.size(), 3u);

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

} // namespace

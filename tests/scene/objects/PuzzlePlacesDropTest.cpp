// Places puzzles of three pieces: a piece dropped on is not set in place
// (nor locked) unless it then shows its own wanted picture, so the puzzle
// can still be solved, and it is solved only when every piece is right.
#include "PuzzleKindsFixture.h"

#include "scene/objects/PlacesObject.h"

#include <algorithm>

namespace {

const char* const kPiece = "checkonlybounds='1' exe='tool' tools='carry' tool='carry' allowclickwithtool='1' "
                           "maxclicks='99999998' freezeclicks='1' hideaftertaketool='0' lock_after_set='1' "
                           "image='blue.png'";

std::string DropPicturePiece(const std::string& id, int x, const std::string& shows, const std::string& needs)
{
    return "<object id='" + id + "' type='places_object' name='" + shows + "' needed_image='" + needs + "' x='" +
           std::to_string(x) + "' y='100' w='20' h='20' " + kPiece + "/>";
}

std::string DropItemPiece(const std::string& id, int x, int index, int correct)
{
    std::string xml = "<object id='" + id + "' type='placesitems_object' x='" + std::to_string(x) +
                      "' y='100' w='20' h='20' " + kPiece + " index='" + std::to_string(index) + "' correctindex='" +
                      std::to_string(correct) + "'>";
    const char* names[] = {"red.png", "green.png", "blue.png"};
    for (int i = 0; i < 3; ++i)
        xml += "<object id='" + id + std::to_string(i) + "' name='" + names[i] + "' x='" + std::to_string(x) +
               "' y='100' w='20' h='20' onclick='0'/>";
    return xml + "</object>";
}

int CountLines(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Both families, laid out as 1 at 100, 2 at 200, 3 at 300: taking 1 and
// dropping it on 3 puts 1 right and 3 wrong; then 3 on 2 puts both right.
TEST_F(PuzzleKinds, PlacesDropOnAPieceSetsItInPlaceOnlyWhenRight)
{
    struct Case
    {
        const char* name;
        std::string xml;
    };
    const std::vector<Case> cases = {
        {"pictures",
         "<object id='h' type='places_handle_object' moving_time='0.001' aae='placed'>" +
             DropPicturePiece("A", 100, "blue.png", "red.png") + DropPicturePiece("B", 200, "green.png", "blue.png") +
             DropPicturePiece("C", 300, "red.png", "green.png") + "</object>"},
        {"items",
         "<object id='h' type='placesitems_handle_object' aae='placed'>" + DropItemPiece("A", 100, 2, 0) +
             DropItemPiece("B", 200, 1, 2) + DropItemPiece("C", 300, 0, 1) + "</object>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTool* carry = AddTool("carry");
        TRoom* room = Load(c.xml);
        TObject* a = room->FindObjectById("A");
        TObject* b = room->FindObjectById("B");
        TObject* cc = room->FindObjectById("C");
        ASSERT_TRUE(a && b && cc);
        // A (blue / index 2) onto C (red / index 0): A becomes right, C
        // shows blue where it needs green.
        Click(room, 105, 105);
        Click(room, 305, 105, carry);
        Run(room, 0.5f);
        EXPECT_TRUE(a->IsLocked());
        EXPECT_FALSE(cc->IsLocked()) << "dropped on, but not right";
        EXPECT_EQ(CountLines(recorder.Take(), "activate placed"), 0);
        // C (blue) onto B (green): both right, the puzzle solved once.
        Click(room, 305, 105);
        Click(room, 205, 105, carry);
        Run(room, 0.5f);
        EXPECT_TRUE(b->IsLocked());
        EXPECT_TRUE(cc->IsLocked());
        EXPECT_EQ(CountLines(recorder.Take(), "activate placed"), 1);
        GlobalToolList().clear();
    }
}

} // namespace

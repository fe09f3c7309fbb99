#include "SampleRoomPlays.h"

namespace {

using Kind = PlayStep::Kind;

// Points are the middle of what is pressed, from the room file's places and
// the sizes of its pictures.
PlayStep Click(int x, int y, int after = 20)
{
    PlayStep step;
    step.kind = Kind::Click;
    step.x = x;
    step.y = y;
    step.frames = after;
    return step;
}

PlayStep Drag(int x, int y, int toX, int toY, int after = 20)
{
    PlayStep step = Click(x, y, after);
    step.kind = Kind::Drag;
    step.toX = toX;
    step.toY = toY;
    return step;
}

PlayStep Move(int x, int y, int after = 6)
{
    PlayStep step = Click(x, y, after);
    step.kind = Kind::Move;
    return step;
}

PlayStep Key(SDL_Keycode key, int after = 10)
{
    PlayStep step;
    step.kind = Kind::Key;
    step.key = key;
    step.frames = after;
    return step;
}

PlayStep Wait(int frames)
{
    PlayStep step;
    step.frames = frames;
    return step;
}

// The middle of a maze cell (row, column): 64-pixel cells from (427, 180).
PlayStep MazeCell(int row, int column)
{
    return Click(427 + column * 64 + 32, 180 + row * 64 + 32, 40);
}

// The whole window.
const SDL_Rect kEverywhere{0, 0, 1366, 768};

// Something in the room was saved in the middle of a move.
void InMotion(SampleRoomPlay& play, const std::string& why)
{
    play.placeSlack = 0.1f;
    play.pixelSlack = true;
    play.why = why;
}

std::vector<SampleRoomPlay> MakePlays()
{
    std::vector<SampleRoomPlay> plays;
    auto add = [&plays](const std::string& room, std::vector<PlayStep> steps) -> SampleRoomPlay& {
        SampleRoomPlay play;
        play.room = "rooms/samples/" + room;
        play.steps = std::move(steps);
        plays.push_back(std::move(play));
        return plays.back();
    };

    // ---- Decoration -----------------------------------------------------------
    // The star fades the veil in; the card hides itself; the still sheet.
    SampleRoomPlay& anim = add("decor/anim.xml", {Click(932, 232, 70), Click(745, 450), Click(724, 224)});
    anim.movingAreas = {{200, 200, 350, 300}};
    anim.why = "the hopping ball's frames play for ever; the frame shown is not kept";
    // A card lifted to the top, one hidden, half of the counted pair, the
    // group hidden.
    add("decor/containers.xml", {Click(210, 210), Click(720, 270), Click(340, 500), Click(960, 505)});
    // The card shakes; saved while it shakes.
    SampleRoomPlay& effectors = add("decor/effectors.xml", {Click(545, 330, 8)});
    effectors.movingAreas = {{480, 280, 135, 100}};
    effectors.movingObjects = {"shaker"};
    effectors.why = "a shake's reach and timing are random: that the card shakes is kept, not where it is in its shake";
    SampleRoomPlay& lights = add("decor/lights.xml", {Wait(100)});
    lights.movingAreas = {{200, 200, 320, 120}, {200, 460, 400, 100}};
    lights.why = "the lamps flicker at random and keep nothing of their own; the river's scroll is not kept";
    SampleRoomPlay& morph = add("decor/morph.xml", {Wait(100)});
    morph.movingAreas = {{200, 250, 700, 160}};
    morph.why = "morphs keep nothing of their own and start again from their first alpha";
    SampleRoomPlay& particles = add("decor/particles.xml", {Wait(60)});
    particles.movingAreas = {kEverywhere};
    particles.why = "the clouds' scrolling and the particles are not kept";
    // The star spins; the wheel has turned its first quarter.
    SampleRoomPlay& rotators = add("decor/rotators.xml", {Click(332, 332), Click(680, 330, 60)});
    rotators.movingAreas = {{220, 230, 160, 150}};
    rotators.pixelSlack = true;
    rotators.why = "the star keeps that it spins, not how far it has turned; the wheel's angle is kept in thousandths "
                   "of a radian";
    // The ball's chime: saved between its two sounds.
    add("decor/sound.xml", {Click(624, 344, 80)});
    SampleRoomPlay& trajectory = add("decor/trajectory.xml", {Wait(120)});
    trajectory.movingAreas = {kEverywhere};
    trajectory.why = "pictures on a path keep nothing of their own and fly again from the start";

    // ---- Ghosts and video -------------------------------------------------------
    // The catcher from the box, its lens over the ghost, saved; then the
    // ghost caught.
    SampleRoomPlay& ghost = add("ghosts/ghost.xml", {Click(110, 650), Move(742, 336)});
    ghost.toolInHand = true;
    ghost.putBack = {Key(SDLK_t, 1)};
    ghost.then = {Move(742, 336), Click(792, 346, 60)};
    ghost.movingObjects = {"ghost1"};
    ghost.why = "a ghost's flight is not kept; the caught ghost is hidden";
    SampleRoomPlay& infrared = add("ghosts/infrared.xml", {Click(110, 650), Move(748, 348)});
    infrared.toolInHand = true;
    infrared.putBack = {Key(SDLK_t, 1)};
    infrared.then = {Move(748, 348), Click(760, 350, 60)};
    infrared.movingObjects = {"print"};
    infrared.why = "the print's slide away from the lens is not kept; it is seen through the lens only";
    // The clip saved in its first pass; then played through (two passes of a
    // second).
    add("ghosts/video.xml", {Click(608, 580, 40)}).then = {Wait(160)};

    // ---- Items --------------------------------------------------------------------
    // The coin's lap and the bee's three laps saved in the bee's second lap;
    // then the laps end with the flower.
    add("items/arc.xml", {Click(1028, 502, 150)}).then = {Wait(270)};
    InMotion(add("items/finder.xml", {Click(274, 484, 60)}), "the basket is saved in the middle of a step");
    // Every item pressed, the hourglass and the lamps started.
    add("items/hidden.xml", {Click(174, 200), Click(424, 200), Click(674, 200), Click(924, 200), Click(424, 568),
                             Click(674, 568, 60)});
    // Two steps of the boat, the key's jump, the target set wobbling.
    SampleRoomPlay& movers = add("items/movers.xml",
                                 {Click(160, 230, 60), Click(330, 200, 60), Click(212, 486), Click(880, 490, 30)});
    movers.movingAreas = {{770, 170, 260, 210}};
    movers.movingObjects = {"ball"};
    movers.why = "the ball's step is kept in thousandths of a second: saved a hair before a frame, a step that ends on "
                 "that frame ends a frame later, and every step after it";

    // ---- Machines -----------------------------------------------------------------
    // Two magnets moved along their tracks.
    add("machines/balance.xml", {Drag(400, 365, 480, 365), Drag(400, 455, 440, 455, 40)});
    // The first weight (and the second with it), then the third: half way.
    add("machines/conjunct.xml", {Click(608, 338), Click(728, 558)});
    // The cannon's fire in hand when saved; then on the gun, shot so that
    // the ball falls onto the sliding barrier and rides it.
    SampleRoomPlay& gunball = add("machines/gunball.xml", {Click(618, 645), Wait(150)});
    InMotion(gunball, "the barrier slides all the time");
    gunball.toolInHand = true;
    gunball.putBack = {Key(SDLK_t, 0)};
    gunball.then = {Wait(166), Click(618, 585, 150)};
    // The maze walked half way, saved in the middle of a move; then walked to
    // its exit: solved.
    PlayStep moving = MazeCell(2, 4);
    moving.frames = 4;
    add("machines/labyrinth.xml", {MazeCell(0, 2), MazeCell(2, 2), moving}).then = {Wait(36), MazeCell(4, 4),
                                                                                   MazeCell(4, 7), MazeCell(5, 7)};
    // The handle pulled down and let go.
    SampleRoomPlay& shooter = add("machines/shooter.xml", {Drag(719, 495, 719, 590, 60)});
    shooter.placeSlack = 0.1f;
    shooter.why = "the target's place and slide are kept in thousandths";
    // The key unlocks the board (the tile kept back shows); two tiles slide,
    // saved while the second slides.
    add("machines/tiles.xml", {Click(683, 625), Click(807, 428), Click(723, 428, 3)}).then = {Wait(60)};
    // A weight on each plate.
    SampleRoomPlay& weights = add("machines/weights.xml", {Click(477, 625), Click(543, 318, 10)});
    weights.toolInHand = true;
    weights.putBack = {Key(SDLK_t, 1)};
    weights.then = {Click(775, 292, 60), Wait(90)};

    // ---- Puzzles ------------------------------------------------------------------
    // Every picture turned to the sun (solved), the wheel turned, the first
    // lamp lit, the glow started; saved while the glow blends and the second
    // lamp fades out (its parent hears of it when the fade-out is over).
    add("puzzles/changers.xml", {Click(212, 232), Click(212, 232), Click(332, 232), Click(452, 232), Click(452, 232),
                                 Click(330, 484), Click(872, 322, 40), Click(1012, 498, 40), Click(992, 322, 5)});
    // The hour hand picked up and dropped at 3, the minute hand at 12
    // (solved); the limited hand turned.
    SampleRoomPlay& clock = add("puzzles/clock.xml", {Click(320, 285, 5), Move(450, 300), Click(450, 300),
                                                      Click(335, 345, 5), Move(360, 190), Click(360, 190),
                                                      Drag(1060, 267, 1075, 300)});
    clock.pixelSlack = true;
    clock.why = "the hands' angles are kept in thousandths of a radian";
    // A light pushed, two of the panel's three buttons in order, the lock's
    // wheels set (solved), the light that springs back and the wrench in hand
    // when saved; then both bolts undone.
    SampleRoomPlay& controls = add("puzzles/controls.xml", {Click(212, 202), Click(702, 202), Click(792, 202),
                                                            Click(1044, 200), Click(1044, 200), Click(1156, 200),
                                                            Click(1156, 200), Click(1156, 200, 60), Click(312, 202),
                                                            Click(168, 500, 4)});
    controls.toolInHand = true;
    controls.putBack = {Key(SDLK_t, 1)};
    controls.then = {Click(404, 510, 40), Click(168, 580), Click(504, 510, 60)};
    // Two picture pieces exchanged, saved while the moved picture glides
    // home; then the third taken and dropped (solved) and two item pieces
    // exchanged. (A piece is not saved taken: restored, it is back in its
    // place and the hand is empty. The glide is not saved: restored, the
    // picture is home at once, so the next take waits for the glide's end.)
    SampleRoomPlay& places = add("puzzles/places.xml", {Click(406, 236), Click(286, 236, 4)});
    places.then = {Wait(20), Click(526, 236), Click(406, 236, 40), Click(526, 506), Click(286, 506, 40)};
    add("puzzles/places2.xml", {Click(406, 506), Click(526, 506, 40)});
    // The plain slider moved by two presses, the others dragged; the spring
    // goes back to the middle.
    SampleRoomPlay& sliders = add("puzzles/sliders.xml", {Click(356, 212, 5), Move(450, 212), Click(450, 212),
                                                          Drag(421, 392, 300, 392), Drag(400, 572, 480, 572, 40),
                                                          Drag(1002, 275, 1002, 400)});
    sliders.pixelSlack = true;
    sliders.why = "the sliders' values are kept in thousandths";
    // Every reel rolled to its picture, saved while the last rolls; then
    // solved and locked.
    SampleRoomPlay& spinners = add("puzzles/spinners.xml", {Click(332, 232), Click(332, 232), Click(432, 232),
                                                            Click(432, 232), Click(532, 232), Click(532, 232, 3)});
    spinners.then = {Wait(60)};

    // ---- Saved state, pockets, tools and lists --------------------------------------
    // The close-up and the one inside it opened, a part of the key taken, an
    // item found; saved with both close-ups open. Then both closed, opened
    // again, the last part taken (the key is assembled), both closed; the key
    // on the chest; the list's other two items found.
    SampleRoomPlay& state = add("state/state.xml", {Click(490, 600, 40), Click(220, 420, 40), Click(515, 350, 40),
                                                     Click(825, 364, 40)});
    state.pocketOpen = true;
    state.putBack = {Key(SDLK_c, 30), Key(SDLK_c, 30)};
    state.then = {Click(220, 420, 40), Click(825, 364, 40), Click(670, 355, 40), Click(1100, 720, 40),
                  Click(1100, 720, 40), Click(1080, 500, 40), Click(882, 662, 40), Click(1270, 625, 40)};

    // ---- Text and simple controls -----------------------------------------------------
    // Three presses show the star; the timer saved while it runs; the
    // triangle pressed.
    add("text/controls.xml", {Click(800, 190), Click(800, 190), Click(800, 190), Click(1100, 190, 60), Click(190, 300)});
    add("text/map.xml", {Click(845, 425)});
    SampleRoomPlay& shutter = add("text/shutter.xml", {Click(240, 355, 60)});
    shutter.movingAreas = {{740, 400, 80, 80}};
    shutter.why = "the ball's frames play for ever; the frame shown is not kept";
    // The left light cross-fades to its next frame.
    add("text/switcher.xml", {Click(465, 335, 40)});
    // The lamp lit; the room left and shown again (the dialog's next line).
    add("text/text.xml", {Click(310, 310), Key(SDLK_s)});
    for (SampleRoomPlay& play : plays)
        if (play.then.empty())
            play.then = {Wait(180)};
    return plays;
}

} // namespace

const std::vector<SampleRoomPlay>& SampleRoomPlays()
{
    static const std::vector<SampleRoomPlay> plays = MakePlays();
    return plays;
}

// The block every kind writes after the base object's state, byte by byte:
// a block of known bytes is read into the kind (what it read is checked in
// its fields), and the kind writes exactly those bytes back. Fields of the
// same type in the wrong order read wrong values; fields missing or extra
// give other bytes. Engine parts (tweens, moves, pulses) sit in their own
// saved form, built here from values of their own.
#include "PuzzleKindsFixture.h"

#include "engine/motion/BlinkValue.h"
#include "engine/motion/MoveTween.h"
#include "engine/files/SaveStream.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "scene/SceneFactories.h"
#include "scene/objects/AnimObjects.h"
#include "scene/objects/ArcMoverObject.h"
#include "scene/objects/BalanceObject.h"
#include "scene/objects/BallShooterObject.h"
#include "scene/objects/CadrItemsObject.h"
#include "scene/objects/CadrObject.h"
#include "scene/objects/ChangeOnClickObject.h"
#include "scene/objects/ClockObject.h"
#include "scene/objects/ConjunctWeightObject.h"
#include "scene/objects/DialogObject.h"
#include "scene/objects/FinderMoverObject.h"
#include "scene/objects/GhostObject.h"
#include "scene/objects/GunBallObject.h"
#include "scene/objects/HiddenObject.h"
#include "scene/objects/LabyrinthObject.h"
#include "scene/objects/MoverObject.h"
#include "scene/objects/ParticleObject.h"
#include "scene/objects/PlacesObject.h"
#include "scene/objects/PuzzleControlObjects.h"
#include "scene/objects/RotatorObjects.h"
#include "scene/objects/ShutterObject.h"
#include "scene/objects/SimpleControlObjects.h"
#include "scene/objects/SliderObject.h"
#include "scene/objects/SoundObjects.h"
#include "scene/objects/SpinnerObject.h"
#include "scene/objects/SwitcherObject.h"
#include "scene/objects/TagObject.h"
#include "scene/objects/TextObjects.h"
#include "scene/objects/VideoObject.h"
#include "scene/objects/WeightSystemObject.h"

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// A block of saved bytes, written out field by field.
class Block
{
public:
    Block& I32(int32_t v)
    {
        const auto u = static_cast<uint32_t>(v);
        mBytes.insert(mBytes.end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
        return *this;
    }
    Block& I16(int v)
    {
        const auto u = static_cast<uint16_t>(v);
        mBytes.insert(mBytes.end(), {uint8_t(u), uint8_t(u >> 8)});
        return *this;
    }
    Block& Byte(int v)
    {
        mBytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Thousandths; the values used here have exact ones.
    Block& Scaled(double v) { return I32(static_cast<int32_t>(v * 1000.0 + (v < 0 ? -0.5 : 0.5))); }
    Block& Text(const std::string& s)
    {
        I16(static_cast<int>(s.size()));
        mBytes.insert(mBytes.end(), s.begin(), s.end());
        return *this;
    }
    // An engine part in its own saved form.
    template <class Part> Block& Saved(const Part& part)
    {
        TBufferBin buffer;
        part.Save(buffer);
        mBytes.insert(mBytes.end(), buffer.Data().begin(), buffer.Data().end());
        return *this;
    }
    // A block nested with its length and check value.
    Block& Nested(const Block& inner)
    {
        TBufferBin in;
        for (uint8_t b : inner.mBytes)
            in.WriteByte(b);
        TBufferBin out;
        out.WriteBuffer(in);
        mBytes.insert(mBytes.end(), out.Data().begin(), out.Data().end());
        return *this;
    }
    const Bytes& Get() const { return mBytes; }

private:
    Bytes mBytes;
};

// Engine parts with values of their own, part way through.
Tween SomeTween(bool running = true)
{
    Tween t;
    t.Start(0.25f, 0.75f, 2.0f, true);
    t.Update(0.5f);
    t.running = running;
    t.done = !running;
    return t;
}

MoveTween SomeMove(bool running = true)
{
    MoveTween m;
    m.Start(10.0f, 20.0f, 110.0f, 70.0f, 2.0f, 0.0f, 0, false);
    m.Update(running ? 0.5f : 2.5f);
    return m;
}

BlinkValue SomePulse()
{
    BlinkValue b;
    b.Start(0.0f, 0.5f, 1.0f, 0.5f);
    b.Update(0.625f);
    return b;
}

// A frame sheet's state: playing, the time into the frame, the frame, loops
// done, loops to play.
Block Sheet(Block block)
{
    return block.Byte(1).Scaled(0.125).I32(2).I32(1).I32(-1);
}

// A mover's state: current and target point, point count, moving, then the
// points and the move.
Block MoverState(Block block)
{
    return block.I32(1).I32(2).I32(3).Byte(0).I32(3).I32(10).I32(20).I32(30).I32(40).I32(50).I32(60).Saved(
        SomeMove(false));
}

// A video's state: spare, finished, played, showings, monologue and sound
// indexes, time played, frame time gathered, frame interval, the repeat wait.
Block VideoState(Block block)
{
    return block.Byte(1)
        .Byte(0)
        .Byte(1)
        .I16(2)
        .I16(1)
        .I16(3)
        .Scaled(1.5)
        .Scaled(0.02)
        .Scaled(0.04)
        .Saved(SomeTween());
}

// The tile board: the step counter, unlocked, each cell (its tile's value,
// then for a tile its picture and place), then which tiles show.
Block TagState()
{
    Block block;
    block.I32(2).Byte(1);
    for (int i = 0; i < 16; ++i) {
        Block cell;
        const int value = i == 15 ? 0 : i + 1;
        cell.I32(value);
        // The tile of cell 14 slides: it is kept where it comes to rest,
        // the cell's place (the element gives none: 0, 0).
        if (value != 0)
            cell.Text("t" + std::to_string(value) + ".png").I32(i == 14 ? 0 : 10 + i).I32(i == 14 ? 0 : 20 + i);
        block.Nested(cell);
    }
    for (int i = 0; i < 16; ++i)
        block.Byte(i == 15 || i == 12 ? 0 : 1);
    // The slides under way: one, of the tile in cell 14, on its way to the
    // cell's place in 0.08 s.
    MoveTween slide;
    slide.Start(84.0f, 0.0f, 0.0f, 0.0f, 0.08f, 0.0f, 0, false);
    slide.Update(0.02f);
    return block.I32(1).I32(14).Saved(slide);
}

const std::string kPictures = "<img image='red.png'/><img image='green.png'/><img image='blue.png'/>";
const std::string kChildren = "<object id='c1'/><object id='c2'/><object id='c3'/>";
const std::string kSlider = "slider='red.png' thumb='green.png' length='100' x='0' y='0'";

struct KindBlock
{
    const char* type;
    // The object "k" (and what it needs).
    std::string objects;
    Block block;
    // What the kind must have read from the block.
    std::function<void(TRoom*, TObject*)> read;
};

template <class Kind> Kind& As(TObject* object)
{
    auto* kind = dynamic_cast<Kind*>(object);
    EXPECT_NE(kind, nullptr);
    return *kind;
}

std::vector<KindBlock> KindBlocks()
{
    std::vector<KindBlock> cases;
    auto add = [&cases](const char* type, const std::string& attributes, const std::string& inner, Block block,
                        std::function<void(TRoom*, TObject*)> read) {
        cases.push_back(KindBlock{type,
                                  "<object id='k' type='" + std::string(type) + "' " + attributes + ">" + inner +
                                      "</object>",
                                  std::move(block), std::move(read)});
    };

    // ---- Text and simple controls ----
    // The count left.
    add("counter", "count='3'", "", Block().I32(7), [](TRoom*, TObject* k) { EXPECT_EQ(As<TActivateCounter>(k).mCount, 7); });
    // Running, the time run, the starts.
    add("timer", "time='4'", "", Block().Byte(1).Scaled(1.25).I32(3), [](TRoom*, TObject* k) {
        EXPECT_TRUE(k->mActive);
        EXPECT_EQ(As<TTimerObject>(k).mElapsed, 1.25f);
        EXPECT_EQ(As<TTimerObject>(k).mStartCount, 3);
    });
    // Whether it has started.
    add("dialog_obj", "x='0' y='0' w='9' h='9'", "", Block().Byte(1),
        [](TRoom*, TObject* k) { EXPECT_TRUE(As<TDialogObject>(k).mStarted); });
    // The picture shown (the second), whether it may switch.
    add("textinfoswitch", "x='0' y='0'",
        "<image_switcher><image filename='red.png'/><image filename='green.png'/></image_switcher>",
        Block().Byte(1).Byte(0), [](TRoom*, TObject* k) {
            EXPECT_TRUE(As<TTextInfoSwitchImageObject>(k).mSwitcher.mCurrent);
            EXPECT_FALSE(As<TTextInfoSwitchImageObject>(k).mSwitcher.mEnabled);
        });
    // The frame it rests on, whether a once-only switcher has stepped, the
    // wait for the next automatic step.
    add("switcher", "names='red.png;green.png;blue.png' delay='2'", "", Block().I32(2).Byte(1).Saved(SomeTween()),
        [](TRoom*, TObject* k) {
            EXPECT_EQ(As<TSwitcherObject>(k).mShownFrame, 2);
            EXPECT_TRUE(As<TSwitcherObject>(k).mStarted);
            EXPECT_EQ(As<TSwitcherObject>(k).mDelayTween.current, SomeTween().current);
        });
    // The stage (open) and the move.
    add("shutter_object", "x='0' y='0' shutter_offset='10' ball_offset='5'", "", Block().Byte(3).Saved(SomeMove(false)),
        [](TRoom*, TObject* k) { EXPECT_EQ(As<TShutterObject>(k).mState, 3); });

    // ---- Decoration ----
    // Running.
    add("particle", "w='8' h='8'", "", Block().Byte(1), [](TRoom*, TObject* k) { EXPECT_TRUE(k->mActive); });
    // The move, playing, moving, pausing, active.
    const std::string moves = "<movedat pause='0.2' endX='10' time='1'/><movedat endX='20' time='1'/>";
    const std::string sheet = "filename='strip.png' cadr_width='32' cadr_height='32' frames='3' speed='0.2'";
    auto readAnim = [](TRoom*, TObject* k) {
        EXPECT_EQ(As<TAnimObject>(k).mMoveIndex, 1);
        EXPECT_TRUE(As<TAnimObject>(k).mMoving);
        EXPECT_FALSE(As<TAnimObject>(k).mPlay);
    };
    add("anim", sheet, moves, Block().I16(1).Byte(0).Byte(1).Byte(0).Byte(0), readAnim);
    // ... then the line move.
    add("animlinemover", sheet, moves, Block().I16(1).Byte(0).Byte(1).Byte(0).Byte(0).Saved(SomeMove()),
        [readAnim](TRoom* room, TObject* k) {
            readAnim(room, k);
            EXPECT_EQ(As<TLineMovingAnimObject>(k).mLineMove.currentX, SomeMove().currentX);
        });
    // The fade's value, the toggle, fading.
    add("focuser", "name='red.png' time='1'", "", Block().I32(600).Byte(0).Byte(0), [](TRoom*, TObject* k) {
        EXPECT_FLOAT_EQ(As<TFocuserObject>(k).mFade.current, 0.6f);
        EXPECT_FALSE(As<TFocuserObject>(k).mToggle);
    });
    // Spinning.
    add("asterix", "name='red.png'", "", Block().Byte(1), [](TRoom*, TObject* k) { EXPECT_TRUE(As<TAsterixObject>(k).mSpinning); });
    // Turning, the angle, the turn.
    Tween turn = SomeTween();
    add("rotator", "turns='1' time='2'", "<img filename='red.png'/>", Block().Byte(1).Scaled(0.5).Saved(turn),
        [](TRoom*, TObject* k) {
            EXPECT_FLOAT_EQ(As<TRotatorObject>(k).mTurned->GetAngle(), 0.5f);
            EXPECT_FALSE(As<TRotatorObject>(k).mEffects.empty());
        });
    // The place of the next delay; the current delay's time left, running.
    add("delay_loops_sound", "sound='s' delays='1,2,4'", "", Block().I32(2).Scaled(0.75).Byte(1), [](TRoom*, TObject* k) {
        auto& chain = As<TDelayLoopsSoundObject>(k);
        EXPECT_EQ(chain.mNextDelay, 2u);
        EXPECT_EQ(chain.mDelayTimer.mDuration, 0.75f);
        EXPECT_EQ(chain.mDelayTimer.mElapsed, 0.0f);
        EXPECT_TRUE(chain.mDelayTimer.mActive);
    });
    // The order presses gave the children (their places in the file's order).
    add("bring_to_top", "", kChildren, Block().I32(3).I32(1).I32(2).I32(0), [](TRoom*, TObject* k) {
        std::string order;
        for (const auto& child : k->Children())
            order += child->name;
        EXPECT_EQ(order, "c2c3c1");
    });

    // ---- Items ----
    // Active, the mode, the alpha aimed at, the flash, the fade, started.
    add("hidden", "name='red.png' x='0' y='0' animtype='flash' speed='0.2'", "",
        Block().Byte(0).Byte(3).Scaled(0.25).Saved(SomePulse()).Saved(SomeTween()).Byte(1), [](TRoom*, TObject* k) {
            EXPECT_EQ(As<THiddenObject>(k).mMode, THiddenObject::kFlashRepeat);
            EXPECT_EQ(As<THiddenObject>(k).mTargetAlpha, 0.25f);
            EXPECT_EQ(As<THiddenObject>(k).mFlash.phase, SomePulse().phase);
            EXPECT_EQ(As<THiddenObject>(k).mAlphaTween.current, SomeTween().current);
            EXPECT_TRUE(As<THiddenObject>(k).mStarted);
        });
    const std::string cadr = "anim='strip.png' frames='3' tw='32' th='96' w='32' h='32' speed='0.2'";
    auto readSheet = [](TRoom*, TObject* k) {
        const TCadrImage* s = As<TCadrObject>(k).Sheet();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->currentFrame, 2);
        EXPECT_EQ(s->loopsDone, 1);
        EXPECT_EQ(s->loops, -1);
    };
    add("cadrobj", cadr, "", Sheet(Block()), readSheet);
    // ... then the time left.
    add("doublescorecounter", cadr, "", Sheet(Block()).Scaled(2.5), [readSheet](TRoom* room, TObject* k) {
        readSheet(room, k);
        EXPECT_EQ(As<TDoubleHOCadrObject>(k).mRemaining, 2.5f);
    });
    // The child shown, the loops done, the child's time.
    Tween frame;
    frame.Init(2.0f);
    frame.Update(0.5f);
    add("cadritemsobj", "active='0' speed='2' count='3'", kChildren, Block().I32(2).I32(1).Saved(frame),
        [](TRoom*, TObject* k) {
            EXPECT_EQ(As<TCadrItemsObject>(k).mCurrentChild, 2);
            EXPECT_EQ(As<TCadrItemsObject>(k).mLoopsDone, 1);
            EXPECT_EQ(As<TCadrItemsObject>(k).mFrameTween.elapsed, 0.5f);
        });
    add("mover", "poss='1,1;2,2;3,3' time='1'", "", MoverState(Block()), [](TRoom*, TObject* k) {
        EXPECT_EQ(As<TMoverObject>(k).mCurrent, 1);
        EXPECT_EQ(As<TMoverObject>(k).mTarget, 2);
        EXPECT_EQ(As<TMoverObject>(k).mPoints.at(2).x, 50);
    });
    add("target", "poss='1,1;2,2;3,3' time='1'", "", MoverState(Block()),
        [](TRoom*, TObject* k) { EXPECT_EQ(As<TMoverObject>(k).mPoints.at(1).y, 40); });
    // ... then the found count.
    add("finder_mover", "poss='1,1;2,2;3,3' time='1' count='5'", "", MoverState(Block()).I32(4),
        [](TRoom*, TObject* k) { EXPECT_EQ(As<TFinderMoverObject>(k).mFound, 4); });
    // The angle, the time run, running, finished, the laps done.
    add("arc_mover", "name='red.png' rectW='40' rectH='40' time='2' loop='3'", "",
        Block().Scaled(90).Scaled(1.5).Byte(0).Byte(1).I32(2), [](TRoom*, TObject* k) {
            EXPECT_EQ(As<TArcMoverObject>(k).mMotion.angle, 90.0f);
            EXPECT_EQ(As<TArcMoverObject>(k).mMotion.elapsed, 1.5f);
            EXPECT_TRUE(As<TArcMoverObject>(k).mMotion.finished);
            EXPECT_EQ(As<TArcMoverObject>(k).mMotion.laps, 2);
        });

    // ---- Puzzles ----
    // The picture shown.
    add("change_on_click", "x='0' y='0' w='20' h='20'", kPictures, Block().I32(2),
        [](TRoom*, TObject* k) { EXPECT_EQ(As<TChangeOnClickObject>(k).CurrentIndex(), 2); });
    // The picture a change comes to rest on, then whether one is under way ...
    add("change_on_activate", "", kPictures, Block().I32(1).Byte(0),
        [](TRoom*, TObject* k) { EXPECT_EQ(As<TChangeOnActivateObject>(k).CurrentIndex(), 1); });
    // ... and for a change the shown picture's fade: from, to, the time run.
    // Fading out, the shown picture is the one before the resting one.
    add("change_on_activate", "alpha_time='0.5'", kPictures, Block().I32(1).Byte(1).Scaled(1).Scaled(0).Scaled(0.125),
        [](TRoom*, TObject* k) {
            auto& changer = As<TChangeOnActivateObject>(k);
            EXPECT_EQ(changer.CurrentIndex(), 0);
            EXPECT_EQ(changer.RestingIndex(), 1);
            EXPECT_TRUE(changer.mPictures.at(0)->IsFading());
            EXPECT_FLOAT_EQ(changer.mPictures.at(0)->fade.elapsed, 0.125f);
            EXPECT_FLOAT_EQ(changer.mPictures.at(0)->alpha, 0.75f);
        });
    add("change_on_activate", "alpha_time='0.5'", kPictures, Block().I32(2).Byte(1).Scaled(0).Scaled(1).Scaled(0.25),
        [](TRoom*, TObject* k) {
            auto& changer = As<TChangeOnActivateObject>(k);
            EXPECT_EQ(changer.CurrentIndex(), 2);
            EXPECT_TRUE(changer.mPictures.at(2)->IsFading());
            EXPECT_FLOAT_EQ(changer.mPictures.at(2)->alpha, 0.5f);
        });
    // The blend.
    add("blending_obj", "name='red.png'", "", Block().Saved(SomePulse()),
        [](TRoom*, TObject* k) { EXPECT_EQ(As<TBlendingObject>(k).mBlend.tween.current, SomePulse().tween.current); });
    // The slide, the strip's window (x, y, w, h), the picture, sliding.
    add("slide_rotator", "x='0' y='0' w='32' h='32' num_of_images='3' vis_rect='0.0.32.32'", "<img image='strip.png'/>",
        Block().Saved(SomeTween()).I16(0).I16(48).I16(32).I16(32).I16(2).Byte(1), [](TRoom*, TObject* k) {
            EXPECT_EQ(As<TSlideImageRotator>(k).CurrentPicture(), 2);
            EXPECT_TRUE(As<TSlideImageRotator>(k).IsSliding());
            EXPECT_EQ(As<TSlideImageRotator>(k).mSource[1], 48);
        });
    // Whether it is down, the spring-back.
    const std::string button = "<normal_image image='red.png'/><pushed_image image='green.png'/>";
    auto readButton = [](TRoom*, TObject* k) {
        EXPECT_TRUE(As<TLightCheckButtonObject>(k).IsPushed());
        EXPECT_EQ(As<TLightCheckButtonObject>(k).mUnpush.current, SomeTween().current);
    };
    add("light_checkbutton", "", button, Block().Byte(1).Saved(SomeTween()), readButton);
    add("light_checkbutton2", "", button, Block().Byte(1).Saved(SomeTween()), readButton);
    // The buttons pressed, in order; the wait before a wrong order pops them
    // up (time left, running).
    add("button_seq_control", "right_seq='c1,c2,c3'", kChildren,
        Block().I32(2).Text("c3").Text("c1").Scaled(0.375).Byte(1), [](TRoom*, TObject* k) {
            auto& panel = As<TButtonSequenceControlObject>(k);
            EXPECT_EQ(panel.mPressedSequence, (std::vector<std::string>{"c3", "c1"}));
            EXPECT_EQ(panel.mUnlockTimer.mDuration, 0.375f);
            EXPECT_TRUE(panel.mUnlockTimer.mActive);
        });
    // The wait before the second report (time left, running).
    add("case_lock", "combination='0'", "", Block().Scaled(0.25).Byte(1), [](TRoom*, TObject* k) {
        EXPECT_EQ(As<TCaseLockObject>(k).mOpenTimer.mDuration, 0.25f);
        EXPECT_TRUE(As<TCaseLockObject>(k).mOpenTimer.mActive);
    });
    // Done.
    add("multytool", "", "", Block().Byte(1), [](TRoom*, TObject* k) { EXPECT_TRUE(As<TMultyToolObject>(k).mDone); });
    // The picture, placed by a start, in place, shown, taken.
    add("places_object", "name='red.png' needed_image='green.png' x='0' y='0'", "",
        Block().Text("img/blue.png").Byte(1).Byte(0).Byte(1).Byte(0), [](TRoom*, TObject* k) {
            EXPECT_EQ(k->mTextureName, "img/blue.png");
            EXPECT_TRUE(As<TPlacesObject>(k).mPlacedByStart);
        });
    // In place, the child shown.
    add("placesitems_object", "x='0' y='0' w='9' h='9'", kChildren, Block().Byte(0).I32(2),
        [](TRoom*, TObject* k) { EXPECT_EQ(As<TPlacesItemsObject>(k).mIndex, 2); });
    // The angle, the right angle (radians).
    auto readHand = [](TRoom*, TObject* k) {
        EXPECT_EQ(k->angle, 1.25f);
        EXPECT_EQ(As<TClockArrowObject>(k).mRightAngle, -0.5f);
    };
    add("clockarrow", "name='red.png'", "", Block().Scaled(1.25).Scaled(-0.5), readHand);
    add("limitedarrow", "name='red.png' lbound='0' ubound='359'", "", Block().Scaled(1.25).Scaled(-0.5), readHand);
    // Ticking or tacking, the division, the tick, the tack's time, whether
    // it runs and how far it has run.
    add("moving_clock_arrow", "name='red.png' div_num='60'", "",
        Block().Byte(1).I32(7).Saved(SomeTween()).Scaled(0.15).Byte(1).Scaled(0.05), [](TRoom*, TObject* k) {
            auto& hand = As<TMovingClockArrowObject>(k);
            EXPECT_EQ(hand.mPhase, 1);
            EXPECT_EQ(hand.mDivision, 7);
            EXPECT_EQ(hand.mTackTimer.mDuration, 0.15f);
            EXPECT_EQ(hand.mTackTimer.mElapsed, 0.05f);
        });
    // The value.
    auto readSlider = [](TRoom*, TObject* k) { EXPECT_EQ(As<TSliderObject>(k).mValue, 0.375f); };
    add("slider", kSlider, "", Block().Scaled(0.375), readSlider);
    add("dragslider", kSlider, "", Block().Scaled(0.375), readSlider);
    // ... then the spring.
    add("springedobj", kSlider, "", Block().Scaled(0.375).Saved(SomeTween()), [readSlider](TRoom* room, TObject* k) {
        readSlider(room, k);
        EXPECT_EQ(As<TSpringedObject>(k).mSpring.current, SomeTween().current);
    });
    // The picture shown, then whether a roll is under way ...
    add("spinner", "x='0' y='0' w='20' h='20' dy='20' rect='0,0,20,20'", kPictures, Block().I32(2).Byte(0),
        [](TRoom*, TObject* k) { EXPECT_EQ(As<TSpinnerObject>(k).mCurrent, 2); });
    // ... and for a roll the picture rolling out and the time it has run.
    add("spinner", "x='0' y='0' w='20' h='20' dy='20' rect='0,0,20,20' time='0.5'", kPictures,
        Block().I32(1).Byte(1).I32(2).Scaled(0.125), [](TRoom*, TObject* k) {
            auto& spinner = As<TSpinnerObject>(k);
            EXPECT_EQ(spinner.mCurrent, 1);
            EXPECT_EQ(spinner.mPrevious, 2);
            EXPECT_TRUE(spinner.IsRolling());
            EXPECT_FLOAT_EQ(spinner.mRoll.elapsed, 0.125f);
        });

    // ---- Video and ghosts ----
    add("video", "name='none.ogv' x='0' y='0' w='8' h='8'", "", VideoState(Block()), [](TRoom*, TObject* k) {
        auto& video = As<TVideoObject>(k);
        EXPECT_TRUE(video.mSpare);
        EXPECT_EQ(video.mShowings, 2);
        EXPECT_EQ(video.mSoundIndex, 3);
        EXPECT_EQ(video.mFrameInterval, 0.04f);
    });
    // ... then caught.
    add("ghost", "name='none.ogv' x='0' y='0'", "", VideoState(Block()).Byte(1),
        [](TRoom*, TObject* k) { EXPECT_TRUE(As<TGhostObject>(k).mCaught); });
    // Caught.
    add("infrared", "name='red.png' x='0' y='0'", "", Block().Byte(1),
        [](TRoom*, TObject* k) { EXPECT_TRUE(As<TInfraredObject>(k).mCaught); });
    // Armed, a pass done.
    add("finish_video_wrapper", "", "", Block().Byte(1).Byte(0),
        [](TRoom*, TObject* k) { EXPECT_TRUE(As<TFinishVideoWrapperObject>(k).mArmed); });

    // ---- Machines ----
    add("tag_object", "x='0' y='0'", "", TagState(), [](TRoom*, TObject* k) {
        auto& tag = As<TTagObject>(k);
        EXPECT_EQ(tag.StepCounter(), 2);
        EXPECT_TRUE(tag.IsUnlocked());
        EXPECT_EQ(tag.CellAt(5).value, 6);
        ASSERT_NE(tag.CellAt(5).tile, nullptr);
        EXPECT_EQ(tag.CellAt(5).tile->x, 15.0f);
        EXPECT_EQ(tag.CellAt(5).tile->imageName, "t6.png");
        EXPECT_FALSE(tag.CellAt(12).tile->visible);
        EXPECT_FALSE(tag.CellAt(5).slide.running);
        EXPECT_TRUE(tag.CellAt(14).slide.running);
        EXPECT_EQ(tag.CellAt(14).tile->x, 63.0f);
    });
    // The ball's cell (row, column) and its roll.
    add("labyrinth_object", "x='0' y='0' rows='1' cols='3' ballobj='ball'",
        "<rect width='10' height='10'/><map_desc start_i='0' start_j='0' end_i='0' end_j='2'>"
        "<map row='0 0 0'/></map_desc><object id='ball' x='0' y='0' w='4' h='4'/>",
        Block().I32(0).I32(2).Saved(SomeMove(false)), [](TRoom*, TObject* k) {
            EXPECT_EQ(As<TLabyrinthObject>(k).CurrentRow(), 0);
            EXPECT_EQ(As<TLabyrinthObject>(k).CurrentColumn(), 2);
        });
    // The point it stands at, its way (back).
    add("conjunct_weight", "ppos='0,0;10,0;20,0' w='5' h='5'", "", Block().I32(2).Byte(0), [](TRoom*, TObject* k) {
        EXPECT_EQ(As<TConjunctWeightObject>(k).CurrentPoint(), 2);
        EXPECT_FALSE(As<TConjunctWeightObject>(k).MovesForward());
    });
    // Each plate's load: how many, and their ids; no swing under way.
    add("weight_system", "x='100' y='100' sholder='50'",
        "<object id='left' type='weight_part' w='20' h='5' tool='w1,w2'/>"
        "<object id='right' type='weight_part' w='20' h='5' tool='w1,w2'/>",
        Block().I32(1).Text("w1").I32(0).Byte(0), [](TRoom* room, TObject* k) {
            auto& beam = As<TWeightSystemObject>(k);
            ASSERT_NE(beam.LeftPlate(), nullptr);
            EXPECT_TRUE(beam.LeftPlate()->Holds(room->FindObjectById("w1")));
        });
    // Armed, half reached, the balance's move, the ball's flight.
    add("balance_object", "values='1,2,3,4,10'", "", Block().Byte(1).Byte(0).Saved(SomeTween()).Saved(SomeMove()),
        [](TRoom*, TObject* k) {
            EXPECT_TRUE(As<TBalanceObject>(k).IsArmed());
            EXPECT_FALSE(As<TBalanceObject>(k).HalfReached());
        });
    // The stage (two bytes), speed, slowdown, the final flight, the ride.
    add("ball_shooter_object", "ball='t' bar='p' handle='h' spring='s'", "",
        Block().I16(TBallShooterObject::kRiding).Scaled(12.5).Scaled(1.06).Saved(SomeMove()).I32(4).I32(-6),
        [](TRoom*, TObject* k) {
            EXPECT_EQ(As<TBallShooterObject>(k).GetState(), TBallShooterObject::kRiding);
            EXPECT_EQ(As<TBallShooterObject>(k).Shot().speed, 12.5f);
        });
    // The stage, the ball's place, its flight, the pause, the ride.
    add("gun_ball", "x='0' y='0' w='5' h='5'", "",
        Block().I32(TGunBallObject::kRiding).Scaled(12.5).Scaled(40.25).Saved(SomeMove()).Scaled(0.03).I32(5).I32(-7),
        [](TRoom*, TObject* k) {
            EXPECT_EQ(As<TGunBallObject>(k).GetState(), TGunBallObject::kRiding);
            EXPECT_EQ(k->RawX(), 12.5f);
            EXPECT_EQ(k->RawY(), 40.25f);
        });
    return cases;
}

class KindStateBytes : public PuzzleKinds
{
protected:
    // The room of the case, with the weights a plate may carry; its object
    // "k".
    TObject* LoadKind(const KindBlock& c, TRoom*& room)
    {
        room = Load(c.objects + "<object id='w1' x='0' y='50' w='5' h='5' tag='1'/>");
        TObject* k = room->FindObjectById("k");
        EXPECT_NE(k, nullptr);
        return k;
    }
};

TEST_F(KindStateBytes, EveryKindReadsAndWritesItsOwnBlock)
{
    for (const KindBlock& c : KindBlocks()) {
        SCOPED_TRACE(c.type);
        TRoom* room = nullptr;
        TObject* k = LoadKind(c, room);
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(k->mTypeName, c.type);
        TBufferBin base;
        k->TObject::SaveState(base);
        TBufferBin stream;
        for (uint8_t b : base.Data())
            stream.WriteByte(b);
        for (uint8_t b : c.block.Get())
            stream.WriteByte(b);
        k->LoadState(stream);
        EXPECT_TRUE(stream.IsReadAtEnd()) << "the kind read less than its block";
        c.read(room, k);
        // The base state as it stands now (a kind's block may show a child
        // or set the active flag the base writes too), then the block.
        TBufferBin saved;
        k->SaveState(saved);
        TBufferBin baseNow;
        k->TObject::SaveState(baseNow);
        Bytes expected = baseNow.Data();
        expected.insert(expected.end(), c.block.Get().begin(), c.block.Get().end());
        EXPECT_EQ(saved.Data(), expected);
    }
}

// A block cut short by its last byte (a state saved before the kind's last
// field was added) is not taken for the kind's: the read runs past the end,
// and the room's load keeps such a state aside.
TEST_F(KindStateBytes, EveryKindRefusesItsBlockCutShort)
{
    for (const KindBlock& c : KindBlocks()) {
        SCOPED_TRACE(c.type);
        TRoom* room = nullptr;
        TObject* k = LoadKind(c, room);
        ASSERT_NE(k, nullptr);
        TBufferBin stream;
        k->TObject::SaveState(stream);
        const Bytes& block = c.block.Get();
        ASSERT_FALSE(block.empty());
        for (size_t i = 0; i + 1 < block.size(); ++i)
            stream.WriteByte(block[i]);
        k->LoadState(stream);
        EXPECT_TRUE(stream.ReadFailed());
    }
}

// Every other type of the kind table writes the base state alone.
TEST_F(KindStateBytes, TheTableHasEveryKindThatSavesABlock)
{
    std::vector<std::string> inTable;
    for (const KindBlock& c : KindBlocks())
        inTable.push_back(c.type);
    for (const TObjectKindRow& row : ObjectKindTable()) {
        if (std::find(inTable.begin(), inTable.end(), row.type) != inTable.end())
            continue;
        SCOPED_TRACE(row.type);
        TRoom* room = Load(std::string("<object id='k' type='") + row.type + "'/>");
        TObject* k = room->FindObjectById("k");
        ASSERT_NE(k, nullptr);
        TBufferBin own;
        k->SaveState(own);
        TBufferBin base;
        k->TObject::SaveState(base);
        EXPECT_EQ(own.Data(), base.Data());
    }
}

} // namespace

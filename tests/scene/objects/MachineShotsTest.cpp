// The shooter's projectile flight in fixed steps, at three frame rates, and
// the gun ball's flights and ride on its barrier.
#include "../SceneRecorder.h"

#include "engine/files/BufferBin.h"
#include "scene/objects/BallShot.h"
#include "scene/objects/GunBallObject.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class Shots : public SceneInteraction
{
};

struct Landing
{
    TBallShot::Outcome outcome = TBallShot::kFlying;
    int apex = 100000;
    int x = 0, y = 0;
    int kicks = 0;
    float seconds = 0.0f;
};

// Fires the projectile from its rest on the spring at 500 towards a target
// at (tx, 200) and runs at the frame rate until the shot ends.
Landing Fly(TRoom* room, int fps, float speed, int targetX)
{
    TObject* p = room->FindObjectById("bar");
    TObject* t = room->FindObjectById("ball");
    p->SetPosition(300, 500, true);
    t->SetPosition(static_cast<float>(targetX), targetX < 0 ? -5000.0f : 200.0f, true);
    TBallShot shot;
    shot.Fire(speed, 1.06f);
    Landing landing;
    const float dt = 1.0f / static_cast<float>(fps);
    for (int frame = 0; frame < fps * 10; ++frame) {
        const TBallShot::Outcome outcome = shot.Advance(dt, *p, *t, 500);
        landing.apex = std::min(landing.apex, static_cast<int>(p->GetY()));
        landing.seconds += dt;
        if (outcome == TBallShot::kKicked)
            ++landing.kicks;
        if (outcome == TBallShot::kLanded || outcome == TBallShot::kFellBack) {
            landing.outcome = outcome;
            break;
        }
    }
    landing.x = static_cast<int>(p->GetX());
    landing.y = static_cast<int>(p->GetY());
    return landing;
}

const char* const kShotShooter = "<object id=\"bar\" x=\"300\" y=\"500\" w=\"20\" h=\"40\"/>\n"
                             "<object id=\"ball\" x=\"330\" y=\"200\" w=\"60\" h=\"30\"/>\n";

// The per-step speed of a pull keeps its meaning: the same shot rises as
// high and lands in the same place at 30, 60 and 144 frames per second.
TEST_F(Shots, SameShotAtThreeFrameRates)
{
    TRoom* room = LoadRoom(kShotShooter);
    struct Case
    {
        const char* name;
        float speed;
        int targetX;
        TBallShot::Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"NoPull", 0.0f, 600, TBallShot::kFellBack},
        {"HalfPullFallsBack", 16.5f, 600, TBallShot::kFellBack},
        {"FullPullUnderTargetIsKicked", 33.0f, 290, TBallShot::kFellBack},
        // A target off to the side is not met, even at its height.
        {"FullPullBesideTheTarget", 33.0f, 340, TBallShot::kFellBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Landing at60 = Fly(room, 60, c.speed, c.targetX);
        for (int fps : {30, 144}) {
            SCOPED_TRACE(fps);
            const Landing other = Fly(room, fps, c.speed, c.targetX);
            EXPECT_EQ(other.outcome, at60.outcome);
            EXPECT_EQ(other.apex, at60.apex);
            EXPECT_EQ(other.x, at60.x);
            EXPECT_EQ(other.y, at60.y);
            EXPECT_EQ(other.kicks, at60.kicks);
            EXPECT_NEAR(other.seconds, at60.seconds, 1.0f / 30.0f);
        }
        EXPECT_EQ(at60.outcome, c.outcome);
    }
    // A target under which the projectile passes kicks it back down.
    EXPECT_EQ(Fly(room, 60, 33.0f, 290).kicks, 1);
    EXPECT_EQ(Fly(room, 60, 33.0f, 340).kicks, 0);
    EXPECT_LT(Fly(room, 60, 33.0f, 340).apex, 0);
    // A full pull rises 33 + 31.94 + ... pixels, as at 60 frames a second.
    const Landing full = Fly(room, 144, 33.0f, -5000);
    EXPECT_LT(full.apex, 500 - 480);
    EXPECT_EQ(full.y, 500);
}

TEST_F(Shots, ShotSavesItsCarry)
{
    TBallShot shot;
    shot.Fire(20.0f, 1.06f);
    shot.carry = 0.005f;
    TBufferBin buffer;
    shot.Save(buffer);
    TBallShot loaded;
    loaded.Load(buffer);
    TBufferBin again;
    loaded.Save(again);
    EXPECT_EQ(buffer.Data(), again.Data());
    EXPECT_NEAR(loaded.speed, 20.0f, 1e-3f);
}

// ---- Gun ball ------------------------------------------------------------------------

std::string GunRoom(const std::string& barrier)
{
    return "<object id=\"gun\" type=\"gun_ball\" x=\"100\" y=\"500\" w=\"20\" h=\"20\" endX=\"100\" endY=\"100\" "
           "deliveredX=\"900\" deliveredY=\"50\" barrier=\"wall\" offBoardX=\"400\" uae=\"won\"/>\n" +
           barrier;
}

// Shoots the ball with the barrier out of its way, then brings the barrier
// in under it at (90, 150) for the way down.
void ShootOntoTheBarrier(TRoom* room, TGunBallObject* gun, TObject* wall)
{
    wall->SetPosition(600, 150, true);
    gun->Start(0, 0, 0);
    for (int i = 0; i < 200 && gun->GetState() == TGunBallObject::kFlyingOut; ++i)
        room->Update(1.0f / 60.0f);
    wall->SetPosition(90, 150, true);
    for (int i = 0; i < 200 && gun->GetState() != TGunBallObject::kRiding; ++i)
        room->Update(1.0f / 60.0f);
}

TEST_F(Shots, GunBallWithoutBarrierReturnsToIdle)
{
    TRoom* room = LoadRoom(GunRoom(""));
    auto* gun = dynamic_cast<TGunBallObject*>(room->FindObjectById("gun"));
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetKind(), 0);
    gun->Start(0, 0, 0);
    EXPECT_EQ(gun->GetState(), TGunBallObject::kFlyingOut);
    room->Update(0.6f);
    // Started again while flying: the first flight goes on.
    gun->Start(0, 0, 0);
    room->Update(0.7f);
    EXPECT_NEAR(gun->GetY(), 100, 1.0f);
    room->Update(0.1f);
    EXPECT_EQ(gun->GetState(), TGunBallObject::kFallingBack);
    for (int i = 0; i < 80; ++i)
        room->Update(1.0f / 60.0f);
    EXPECT_EQ(gun->GetState(), TGunBallObject::kIdle);
    EXPECT_NEAR(gun->GetY(), 500, 1.0f);
}

TEST_F(Shots, GunBallRidesTheBarrierAndIsDelivered)
{
    TRoom* room = LoadRoom(GunRoom("<object id=\"wall\" x=\"90\" y=\"300\" w=\"60\" h=\"20\"/>\n"));
    auto* gun = dynamic_cast<TGunBallObject*>(room->FindObjectById("gun"));
    TObject* wall = room->FindObjectById("wall");
    // The barrier comes later in the file: it is found on the first frame.
    room->Update(1.0f / 60.0f);
    ASSERT_EQ(gun->Barrier(), wall);
    // Flying up, it hits the barrier from below and falls back at once.
    gun->Start(0, 0, 0);
    for (int i = 0; i < 60 && gun->GetState() == TGunBallObject::kFlyingOut; ++i)
        room->Update(1.0f / 60.0f);
    EXPECT_EQ(gun->GetState(), TGunBallObject::kFallingBack);
    for (int i = 0; i < 100; ++i)
        room->Update(1.0f / 60.0f);
    EXPECT_EQ(gun->GetState(), TGunBallObject::kIdle);

    // The barrier comes in under the ball at the top: it lands on the way down.
    ShootOntoTheBarrier(room, gun, wall);
    ASSERT_EQ(gun->GetState(), TGunBallObject::kRiding);
    EXPECT_NEAR(gun->GetY() + 20, wall->GetY(), 1.0f);
    // The barrier carries the ball until its x is the off-board x exactly.
    wall->SetPosition(250, 150, true);
    room->Update(1.0f / 60.0f);
    EXPECT_EQ(gun->GetState(), TGunBallObject::kRiding);
    EXPECT_NEAR(gun->GetX(), 260, 1.0f);
    wall->SetPosition(400, 150, true);
    room->Update(1.0f / 60.0f);
    EXPECT_EQ(gun->GetState(), TGunBallObject::kDelivering);
    EXPECT_TRUE(wall->IsLocked());
    for (int i = 0; i < 40; ++i)
        room->Update(1.0f / 60.0f);
    EXPECT_EQ(gun->GetState(), TGunBallObject::kDone);
    EXPECT_FALSE(wall->IsLocked());
    EXPECT_FALSE(gun->visible);
    const std::vector<std::string> lines = recorder.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "unlock won"), lines.end());
}

// Restored, the ball is where its shot had it: riding the barrier it rides
// on and is delivered; delivered, it stays done and hidden.
TEST_F(Shots, GunBallRestoresItsShot)
{
    const std::string xml = GunRoom("<object id=\"wall\" x=\"90\" y=\"300\" w=\"60\" h=\"20\"/>\n");
    TRoom* room = LoadRoom(xml);
    auto* gun = dynamic_cast<TGunBallObject*>(room->FindObjectById("gun"));
    TObject* wall = room->FindObjectById("wall");
    room->Update(1.0f / 60.0f);
    ShootOntoTheBarrier(room, gun, wall);
    ASSERT_EQ(gun->GetState(), TGunBallObject::kRiding);
    TBufferBin riding;
    room->SaveState(riding);

    // The barrier's own place comes from its effector; here it is put back.
    TRoom* again = LoadRoom(xml);
    again->Update(1.0f / 60.0f);
    again->LoadState(riding);
    auto* restored = dynamic_cast<TGunBallObject*>(again->FindObjectById("gun"));
    TObject* barrier = again->FindObjectById("wall");
    barrier->SetPosition(90, 150, true);
    EXPECT_EQ(restored->GetState(), TGunBallObject::kRiding);
    EXPECT_EQ(restored->RawX(), gun->RawX());
    EXPECT_EQ(restored->RawY(), gun->RawY());
    barrier->SetPosition(250, 150, true);
    again->Update(1.0f / 60.0f);
    EXPECT_NEAR(restored->GetX(), 260, 1.0f) << "it rides on";
    barrier->SetPosition(400, 150, true);
    for (int i = 0; i < 40; ++i)
        again->Update(1.0f / 60.0f);
    EXPECT_EQ(restored->GetState(), TGunBallObject::kDone);
    const std::vector<std::string> lines = recorder.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "unlock won"), lines.end());

    TBufferBin done;
    again->SaveState(done);
    TRoom* third = LoadRoom(xml);
    third->LoadState(done);
    auto* delivered = dynamic_cast<TGunBallObject*>(third->FindObjectById("gun"));
    EXPECT_EQ(delivered->GetState(), TGunBallObject::kDone);
    EXPECT_FALSE(delivered->visible);
    delivered->Start(0, 0, 0);
    third->Update(1.0f / 60.0f);
    EXPECT_EQ(delivered->GetState(), TGunBallObject::kDone) << "a delivered ball is not shot again";
}

} // namespace

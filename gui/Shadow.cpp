/*
 * Fades an image's alpha up to target and down again through a tween, whose value Update copies to
 * current for Draw. Once the target is reached, stay decides between holding there and fading out
 * at once.
 */
#include "gui/Shadow.h"

#include "gui/Fader.h"

TShadow::TShadow()
{
    image.SetImage(kShadeImageName);
    tween.snapEqual = true;
    tween.SetValue(0.0f);
}

TShadow::~TShadow()
{
    image.FreeImage();
}

void TShadow::Show()
{
    tween.Start(0.0f, target, fadeTime, true);
}

void TShadow::Hide()
{
    state = kHiding;
    tween.Start(current, 0.0f, fadeTime, true);
}

bool TShadow::Update(float dt)
{
    switch (state) {
    case kShowing:
        if (target <= current) {
            current = target;
            if (stay) {
                state = kSteady;
            } else {
                state = kHiding;
                tween.Start(current, 0.0f, fadeTime, true);
            }
        } else {
            tween.Update(dt);
            current = tween.current;
        }
        break;
    case kHiding:
        // Tested before the tween moves, so true comes on the update after the alpha reached zero,
        // and once per hiding, since the state changes here.
        if (current <= 0.0f) {
            state = kSteady;
            current = 0.0f;
            return true;
        }
        tween.Update(dt);
        current = tween.current;
        break;
    default:
        tween.Update(dt);
        current = tween.current;
        break;
    }
    return false;
}

void TShadow::Draw()
{
    image.Draw(current);
}

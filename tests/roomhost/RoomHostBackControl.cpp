// The host's back control: where a game's "go back" button would be. The
// rooms' back hint points at it when the room names no point of its own,
// and a press on it leaves the room and shows it again.
#include "RoomHost.h"

#include "engine/images/Renderer.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "scene/SceneEffects.h"

#include <SDL.h>

namespace {

// Top right, clear of every sample room's objects; wide and tall enough for
// the back arrow (96 x 72) at its centre.
constexpr SDL_Rect kBackControl{1246, 8, 112, 88};

} // namespace

void RoomHost::PlaceBackControl()
{
    mPanel.mBackX = kBackControl.x;
    mPanel.mBackY = kBackControl.y;
    mPanel.mBackWidth = kBackControl.w;
    mPanel.mBackHeight = kBackControl.h;
}

bool RoomHost::InBackControl(int x, int y) const
{
    return x >= kBackControl.x && x < kBackControl.x + kBackControl.w && y >= kBackControl.y &&
           y < kBackControl.y + kBackControl.h;
}

void RoomHost::GoBack(const char* how)
{
    if (!mRoom)
        return;
    // Leaves the room and shows it again, as a game does on return.
    mRoom->Hide();
    mRoom->Show();
    Write(how);
}

// The control's panel, border and chevron, drawn once into a texture of its
// size: each frame copies it instead of drawing a dozen lines again. The
// panel keeps its own alpha, so the copy blends as the panel would.
SDL_Texture* RoomHost::MakeBackControlLook(SDL_Renderer* renderer) const
{
    SDL_Texture* look = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          kBackControl.w, kBackControl.h);
    if (!look)
        return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    if (SDL_SetRenderTarget(renderer, look) != 0) {
        SDL_DestroyTexture(look);
        return nullptr;
    }
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 20, 18, 30, 170);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 230, 210, 150, 255);
    const SDL_Rect border{0, 0, kBackControl.w, kBackControl.h};
    SDL_RenderDrawRect(renderer, &border);
    // A chevron pointing left.
    const int cx = kBackControl.w / 2;
    const int cy = kBackControl.h / 2;
    for (int t = -3; t <= 3; ++t) {
        SDL_RenderDrawLine(renderer, cx + 12 + t, cy - 22, cx - 10 + t, cy);
        SDL_RenderDrawLine(renderer, cx - 10 + t, cy, cx + 12 + t, cy + 22);
    }
    SDL_SetRenderTarget(renderer, target);
    SDL_RenderSetScale(renderer, scaleX, scaleY);
    SDL_SetTextureBlendMode(look, SDL_BLENDMODE_BLEND);
    return look;
}

void RoomHost::DrawBackControl()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !mRoom)
        return;
    if (!mBackControlLook)
        mBackControlLook = MakeBackControlLook(renderer);
    // What is drawn after the control (the back hint, the next frame) finds
    // the renderer blending, as it always did.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (mBackControlLook)
        SDL_RenderCopy(renderer, mBackControlLook, nullptr, &kBackControl);
    // The room drew its back hint under the control: it goes on top again,
    // from the room or its innermost open pocket that shows one.
    for (TRoom* space = mRoom.get(); space; space = space->mOpenPocket) {
        if (auto* hint = dynamic_cast<TEffectBackHint*>(space->mEffects[0].get()))
            hint->Draw(1.0f);
    }
}

#pragma once
// Root of everything updated and drawn once per frame. Each frame a container
// calls Update(dt) on its children, then Draw(its own alpha) on the visible
// ones; IsFinished tells containers when a child may be removed.
#include <string>

class DrawObject
{
public:
    DrawObject() = default;
    DrawObject(const DrawObject&) = default;
    DrawObject& operator=(const DrawObject&) = default;
    virtual ~DrawObject() = default;

    virtual void SetLayer(int value) { layer = value; }
    // Draws with the parent's opacity (multiplied by the object's own alpha).
    virtual void Draw(float parentAlpha) { (void)parentAlpha; }
    virtual void EmptyHookA() {}
    // Advances by dt seconds; true when the object has finished.
    virtual bool Update(float dt) { (void)dt; return false; }
    virtual bool IsFinished() const { return finished; }
    // Sets the current and the base position; subclasses may place their
    // centre there when positionIsCentre is set.
    virtual void SetPosition(float px, float py, bool positionIsCentre);
    // Returns an animation to its first frame or point.
    virtual void Reset() {}
    virtual void SetVisible(bool value) { visible = value; }
    virtual bool IsVisible() const { return visible; }
    virtual void EmptyHookB() {}
    virtual float GetX() const { return baseX; }
    virtual float GetY() const { return baseY; }
    virtual void SetOffset(float dx, float dy);
    // One factor for both axes; goes through the two-value form.
    virtual void SetScale(float s) { SetScaleXY(s, s); }
    virtual void SetScaleXY(float sx, float sy);
    virtual float GetScaleX() const { return scaleX; }
    virtual float GetScaleY() const { return scaleY; }
    // (Re)starts the object's animation.
    virtual void Play() {}
    virtual void SetAngle(float radians) { angle = radians; }
    virtual float GetAngle() const { return angle; }
    virtual void SetWidth(int value) { width = static_cast<float>(value); }
    virtual int GetWidth() const { return static_cast<int>(width); }
    virtual void SetHeight(int value) { height = static_cast<float>(value); }
    virtual int GetHeight() const { return static_cast<int>(height); }

    // Current position in design coordinates.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool finished = false;
    // A free number for the owner; copied with the object's geometry.
    int number = 0;
    std::string name;
    // A free value for the object's owner.
    float tag = 0.0f;
    bool visible = true;
    // Position as last set by SetPosition.
    float baseX = 0.0f;
    float baseY = 0.0f;
    // Extra displacement added when the image is placed.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float alpha = 1.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float angle = 0.0f;
    // Kept for the object's container; the engine never reads it.
    int layer = 0;
    // Texture centre pair in texels (scene objects use it as a centre offset).
    int textureCentreX = 0;
    int textureCentreY = 0;
};

#pragma once
// A screen or dialog built from a UI description file: the "window" record
// gives its background image, size, place and fade; the other records give
// its widgets. It fades in when shown, out when hidden, and closes with a
// result.
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "gui/Listeners.h"
#include "gui/Window.h"

#include <memory>
#include <string>

class TUIBaseBox;
class TUIClassicWindow;
class TUIInfoHolder;

class TClassicWindow : public TMyWindow,
                       public TMyButtonListener,
                       public TBaseSliderListener,
                       public TMyEditListener
{
public:
    // Loads and builds the file when build is set; deletes itself when closed.
    TClassicWindow(const std::string& fileName, bool build);
    // Takes the record of that name from the global UI descriptions; builds
    // no widgets and owns no holder.
    explicit TClassicWindow(const std::string& recordName);
    ~TClassicWindow() override;

    int GetTypeId() const override { return 2; }
    int GetButtonListenerKind() override { return GetTypeId(); }
    bool Update(float dt) override;
    void DrawSelf() override;
    bool AddDrawState(DrawState& state) const override;
    void OnShow() override;
    void OnHide() override;
    // Centres the window on the point.
    void PlaceAt(int px, int py) override;

    virtual void Build(const std::string& fileName);
    // Creates the widget a record asks for; null for none.
    virtual TMyWindow* CreateChild(TUIBaseBox& record);
    virtual std::unique_ptr<TUIInfoHolder> CreateHolder();
    virtual void ApplyWindowRecord(TUIClassicWindow* record);
    // Every child button gets this listener.
    void SetButtonsListener(TMyButtonListener* value);
    virtual void CloseWithResult(int value);

    TUIInfoHolder* Holder() const { return holder.get(); }
    TUIClassicWindow* WindowRecord() const { return windowRecord; }
    int GetResult() const { return result; }

    Tween fade;
    StaticImage background;
    TUIClassicWindow* windowRecord = nullptr;
    float shownTime = 0.0f;
    int result = -1;

protected:
    // What every classic window's drawing depends on; false while it fades.
    bool AddClassicState(DrawState& state) const;
    // Sets the size from the record (or the layout or the background) and
    // centres the window on the record's point.
    void SizeAndPlace();
    float AlphaTime() const;

    std::unique_ptr<TUIInfoHolder> holder;
};

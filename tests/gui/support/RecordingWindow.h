/*
 * Turns the calls a window receives into lines of text that start with its name. Windows sharing
 * one log show the order of calls across the whole tree. Plain mouse, key and text handlers only
 * log, while enter, leave, show, hide and update also run the base behaviour.
 */
#pragma once
// A window that writes every call it gets into a shared log, for tests that
// drive the window manager with scripted input.
#include "gui/Window.h"

#include <functional>
#include <string>
#include <vector>

class RecordingWindow : public TMyWindow
{
public:
    // The log is held by reference and must outlive the window.
    RecordingWindow(std::vector<std::string>& log, const std::string& windowName, int rx, int ry, int rw, int rh,
                    TMyWindow* parentWindow = nullptr)
        : TMyWindow(parentWindow), mLog(log)
    {
        name = windowName;
        SetRect(rx, ry, rw, rh);
    }
    ~RecordingWindow() override
    {
        if (deleted)
            ++*deleted;
    }

    void OnMouseDown(const WindowMouseEvent& e) override { Log("down", e); }
    void OnMouseUp(const WindowMouseEvent& e) override { Log("up", e); }
    void OnMouseMove(const WindowMouseEvent& e) override { Log("move", e); }
    void OnMouseDrag(const WindowMouseEvent& e) override { Log("drag", e); }
    void OnMouseWheel(const WindowMouseEvent& e) override { Log("wheel", e); }
    void OnMouseDoubleClick(const WindowMouseEvent& e) override { Log("dbl", e); }
    void OnMouseEnter() override
    {
        TMyWindow::OnMouseEnter();
        mLog.push_back(name + ":enter");
    }
    void OnMouseLeave() override
    {
        TMyWindow::OnMouseLeave();
        mLog.push_back(name + ":leave");
    }
    bool OnKeyDown(const WindowKeyEvent& e) override
    {
        // True is answered for whatever key arrives, and the base handler isn't asked.
        mLog.push_back(name + ":key " + std::to_string(e.key));
        return true;
    }
    bool OnKeyUp(const WindowKeyEvent& e) override
    {
        mLog.push_back(name + ":keyup " + std::to_string(e.key));
        return true;
    }
    void OnTextInput(int c) override { mLog.push_back(name + ":text " + std::to_string(c)); }
    void OnShow() override
    {
        TMyWindow::OnShow();
        mLog.push_back(name + ":show");
    }
    void OnHide() override
    {
        TMyWindow::OnHide();
        mLog.push_back(name + ":hide");
    }
    bool Update(float dt) override
    {
        // Logged before the base call, which updates the children, so a parent's line precedes
        // theirs. The onUpdate hook also runs before them, letting a test act in the middle of a
        // frame.
        mLog.push_back(name + ":update");
        if (onUpdate)
            onUpdate();
        return TMyWindow::Update(dt);
    }

    // An optional counter owned by the test, raised by the destructor; it must still exist when
    // the window dies.
    int* deleted = nullptr;
    std::function<void()> onUpdate;

private:
    void Log(const char* what, const WindowMouseEvent& e)
    {
        // A press of button 1 at 5,7 on a window named panel gives "panel:down 5,7 b1".
        mLog.push_back(name + ":" + what + " " + std::to_string(e.x) + "," + std::to_string(e.y) + " b" +
                       std::to_string(e.button));
    }

    std::vector<std::string>& mLog;
};

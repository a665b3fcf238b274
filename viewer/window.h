// The live window (--window): a GLFW window whose OpenGL context the scene is drawn
// into through the same host stand-in as the headless path, played at the scene's frame
// rate. Space pauses, the arrow keys step a frame back or on, R reloads, Esc quits; the
// title shows the frame and the milliseconds its drawing took. Only this file knows of
// GLFW, and the headless path never opens a window system.
#pragma once

#include <string>
#include <vector>

namespace viewer {

enum class WindowKey { Pause, Next, Previous, Reload, Quit };

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A window of width x height pixels with an OpenGL 4.5 compatibility context,
    // current on this thread. False with `error` when there is no display to open it on.
    bool Open(int width, int height, const std::string& title, std::string* error);
    bool ShouldClose() const;
    void SetTitle(const std::string& title);
    void Swap();
    // Handles the window system's events, waiting up to `seconds` for one.
    void Wait(double seconds);
    // The keys pressed since the last call, in order.
    std::vector<WindowKey> TakeKeys();

private:
    void* window_ = nullptr;
    std::vector<WindowKey> keys_;
};

// Where play stands: the frame shown, whether it is paused, and the clock it follows.
// Playing wraps from the last frame back to the first.
struct PlayState {
    int first = 0;
    int count = 1;
    double rate = 30.0;
    int frame = 0;       // index from first, 0 .. count - 1
    bool paused = false;
    double start = 0.0;  // the time, in seconds, at which index 0 was due
};

// A key's effect on play (Reload and Quit are the caller's); `now` in seconds. Stepping
// pauses; resuming plays on from the frame shown.
void ApplyKey(WindowKey key, double now, PlayState* play);
// The frame due at `now` while playing.
int DueFrame(const PlayState& play, double now);

}  // namespace viewer

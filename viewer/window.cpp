// GLFW behind the Window class. Keys arrive through a callback that only records them;
// the play loop reads them once per turn.
#include "window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace viewer {
namespace {

GLFWwindow* Handle(void* window) {
    return static_cast<GLFWwindow*>(window);
}

void OnKey(GLFWwindow* window, int key, int, int action, int) {
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    auto* keys = static_cast<std::vector<WindowKey>*>(glfwGetWindowUserPointer(window));
    switch (key) {
        case GLFW_KEY_SPACE:
            if (action == GLFW_PRESS) keys->push_back(WindowKey::Pause);
            break;
        case GLFW_KEY_RIGHT:
            keys->push_back(WindowKey::Next);
            break;
        case GLFW_KEY_LEFT:
            keys->push_back(WindowKey::Previous);
            break;
        case GLFW_KEY_R:
            if (action == GLFW_PRESS) keys->push_back(WindowKey::Reload);
            break;
        case GLFW_KEY_ESCAPE:
            keys->push_back(WindowKey::Quit);
            break;
        default:
            break;
    }
}

std::string lastGlfwError;

void OnError(int, const char* description) {
    lastGlfwError = description ? description : "unknown error";
}

GLFWwindow* MakeWindow(int width, int height, const std::string& title, bool versioned) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    if (versioned) {
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
    }
    return glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
}

}  // namespace

// GLFW stays initialised until the process ends: terminating it would unload the GL
// driver it loaded, whose caches the process then holds without their library, as the
// leak checker sees them.
Window::~Window() {
    if (window_) glfwDestroyWindow(Handle(window_));
}

bool Window::Open(int width, int height, const std::string& title, std::string* error) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        *error = "cannot open a window without a display (DISPLAY is not set); leave out "
                 "--window to draw headless";
        return false;
    }
    glfwSetErrorCallback(OnError);
    if (!glfwInit()) {
        *error = "cannot open a window (" + lastGlfwError + ")";
        return false;
    }
    // A 4.5 compatibility context where the driver names one; otherwise whatever it
    // gives by default, which on Mesa is the newest compatibility context.
    GLFWwindow* window = MakeWindow(width, height, title, true);
    if (!window) window = MakeWindow(width, height, title, false);
    if (!window) {
        *error = "cannot open a window with an OpenGL context (" + lastGlfwError + ")";
        return false;
    }
    window_ = window;
    glfwSetWindowUserPointer(window, &keys_);
    glfwSetKeyCallback(window, OnKey);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    return true;
}

bool Window::ShouldClose() const {
    return glfwWindowShouldClose(Handle(window_));
}

void Window::SetTitle(const std::string& title) {
    glfwSetWindowTitle(Handle(window_), title.c_str());
}

void Window::Swap() {
    glfwSwapBuffers(Handle(window_));
}

void Window::Wait(double seconds) {
    if (seconds > 0.0)
        glfwWaitEventsTimeout(seconds);
    else
        glfwPollEvents();
}

std::vector<WindowKey> Window::TakeKeys() {
    std::vector<WindowKey> keys;
    keys.swap(keys_);
    return keys;
}

void ApplyKey(WindowKey key, double now, PlayState* play) {
    switch (key) {
        case WindowKey::Pause:
            play->paused = !play->paused;
            break;
        case WindowKey::Next:
            play->paused = true;
            play->frame = (play->frame + 1) % play->count;
            break;
        case WindowKey::Previous:
            play->paused = true;
            play->frame = (play->frame + play->count - 1) % play->count;
            break;
        default:
            return;
    }
    // Playing goes on from the frame shown.
    play->start = now - play->frame / play->rate;
}

int DueFrame(const PlayState& play, double now) {
    double elapsed = std::max(0.0, now - play.start);
    return static_cast<int>(std::fmod(std::floor(elapsed * play.rate), play.count));
}

}  // namespace viewer

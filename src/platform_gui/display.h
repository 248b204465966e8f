// The display back ends and the test driver.
//
// AMBREL_VIDEO chooses the back end: "sdl" shows the composed frame 1:1 in
// one SDL window of the screen's size, titled like the main window, turns
// SDL's input into window messages and a new window size into the screen's; "headless" keeps the last frame
// only. The default is sdl when DISPLAY or WAYLAND_DISPLAY is set.
//
// With AMBREL_TEST_SCRIPT (a file of commands ending in "quit") or
// AMBREL_TEST_SOCKET (a Unix socket that takes command lines and answers
// "ok" or "err <text>") a test driver runs inside message retrieval, so in
// modal loops too; each command runs once the loop is idle. Commands:
// down|move|up|tap|dbl X Y, key VK|NAME, keydown VK, keyup VK, char TEXT,
// wait MS, idle, snap FILE.png, dump FILE.json, answer-open PATH|cancel,
// answer-box yes|no|ok|cancel, show-next chooser|box (the next file chooser
// or message box is the platform's own dialog, headless too, answered by
// taps and keys), quit (kWmClose to the main window). Lines
// are at most 4096 bytes; the socket is private (0600) and serves only
// peers of the same user.
//
// A dump is one JSON object: "windows" (the top-levels in z order, each
// {"handle", "class", "id", "text" (a password edit's as "*"s), "rect" (screen,
// [left, top, right, bottom]), "visible", "enabled", "focused", "selection"
// (edits, [start, end]), "children"}), "focus", "capture", "active", "main"
// (handles, 0 for none), "screen" ([width, height]), "cursor" ("arrow" or "wait"), "beeps", "raises",
// "hotKeys" ([{"window", "id", "vk"}]), "modalDepth", "boxes" ([{"caption",
// "text", "answer"}]), then the registered sections by name.
//
// With a driver the clock is virtual
// (AMBREL_CLOCK=real keeps the system clock): the tick starts at 1,000,000,
// the calendar at AMBREL_CLOCK_START ("YYYY-MM-DDTHH:MM:SS", local) or the
// real time, and only `wait` moves them, stepping to each due timer.
#ifndef AMBREL_PLATFORM_GUI_DISPLAY_H_
#define AMBREL_PLATFORM_GUI_DISPLAY_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace platform {

// Starts the back end for the calling thread (which becomes the GUI
// thread), the driver and the clock, and makes SIGTERM, SIGINT and SIGHUP
// (unless started ignored) post kWmClose to the main window. Call once
// before creating windows. False, with the reason on standard error, when
// the back end cannot start or SDL reaches only a driver that shows nothing.
bool startDisplay();

// True once the window's display went away while the program ran (the X
// server ended): the main window was then closed as on SIGTERM, so that
// what the program keeps is saved, and the run should end non-zero.
bool displayLost();

// Lets a user choose a file of one of `folders` whose name ends in `filter`
// (empty: any) in the platform's own chooser (file_chooser.h), which lists
// the folders' files together: the path chosen, or
// nullopt when cancelled. Headless the answer is the driver's answer-open,
// the chooser after show-next chooser, else cancelled.
std::optional<std::string> getOpenFileName(WindowHandle owner, const std::vector<std::string>& folders,
                                           const std::string& filter);

// Driver extensions: a command answers "" when done, else the error text.
using DriverCommand = std::function<std::string(std::string_view arguments)>;
void registerDriverCommand(const std::string& name, DriverCommand command);
// A dump section answers a JSON value.
using DumpSection = std::function<std::string()>;
void registerDumpSection(const std::string& name, DumpSection section);

// A JSON string literal of UTF-8 text.
std::string jsonString(std::string_view text);

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_DISPLAY_H_

#pragma once
// A client connection to the test's X server ($DISPLAY): the whole screen
// as a picture, the pointer, and the windows by name.
#include <cstdint>
#include <string>
#include <vector>

namespace tsukimi::testing {

class XDisplay
{
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    bool Open() const { return display_ != nullptr; }

    int Width() const;
    int Height() const;
    // The root window's pixels as 0x00RRGGBB, row by row.
    std::vector<uint32_t> Screenshot();
    // Moves the pointer to (x, y) of the screen, as a player's mouse would.
    void MovePointer(int x, int y);
    // Mapped windows whose title is exactly `title`.
    int WindowsTitled(const std::string& title);
    // A window manager has taken the screen.
    bool HasWindowManager();

private:
    void* display_ = nullptr;
};

} // namespace tsukimi::testing

// The system menu's pictures: its frame with the title, and the plate a
// checked button wears (the plain and lit plates and the labels are the
// save screens').
#include "Pictures.h"

namespace demoart {

TCanvas MenuFrame()
{
    TCanvas c = Panel(400, 480, 22, 0xD0101830, 0xE0080C18, 0xD0E8DDB8);
    c.Text("MENU", 32, 22, 5, 0xFFF4E8C0);
    c.Box(32, 66, 32 + TCanvas::TextWidth("MENU", 5), 69, 0xC0C8A860);
    return c;
}

TCanvas CheckedButton()
{
    return Capsule(160, 44, 0xF0A07828, 0xF0503810, 0xFFFFE090);
}

} // namespace demoart

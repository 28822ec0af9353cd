#pragma once
// Input for the screen tests: the codes that pass this frame, and the
// pointer.
#include "script/ScriptInput.h"

#include <set>

namespace tsukimi::test {

class FrameInput final : public TScriptInputSource
{
public:
    bool Test(uint32_t code) const override { return codes.count(code) > 0; }
    int PointerX() const override { return x; }
    int PointerY() const override { return y; }
    std::set<uint32_t> codes;
    int x = 0, y = 0;
};

} // namespace tsukimi::test

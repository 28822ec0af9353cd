#pragma once
// The desktop's clipboard for text. Texts are Shift-JIS here; the desktop
// holds UTF-8.
#include <memory>
#include <string>
#include <string_view>

namespace tsukimi::platform {

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void SetText(std::string_view sjis) = 0;
    // Empty when the clipboard holds no text; characters without a
    // Shift-JIS form become "?".
    virtual std::string Text() const = 0;
};

// Keeps the text in memory.
class HeadlessClipboard final : public Clipboard
{
public:
    void SetText(std::string_view sjis) override { text_ = sjis; }
    std::string Text() const override { return text_; }

private:
    std::string text_;
};

// SDL's clipboard (needs SDL's video subsystem).
std::unique_ptr<Clipboard> CreateSdlClipboard();

} // namespace tsukimi::platform

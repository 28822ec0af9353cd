#pragma once
// The desktop's clipboard for text. Texts are Shift-JIS here; the desktop
// holds UTF-8. Images stay in the process: the latest image is kept until
// text replaces it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi::platform {

struct ClipboardImage
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // ARGB, rows top down
};

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    void SetText(std::string_view sjis)
    {
        image_.reset();
        PutText(sjis);
    }
    // Empty when the clipboard holds no text; characters without a
    // Shift-JIS form become "?".
    virtual std::string Text() const = 0;
    virtual bool HasText() const = 0;
    void SetImage(ClipboardImage image) { image_ = std::move(image); }
    // The image while it is the latest content.
    const std::optional<ClipboardImage>& Image() const { return image_; }

protected:
    virtual void PutText(std::string_view sjis) = 0;

private:
    std::optional<ClipboardImage> image_;
};

// Keeps the text in memory.
class HeadlessClipboard final : public Clipboard
{
public:
    std::string Text() const override { return text_; }
    bool HasText() const override { return !text_.empty(); }

protected:
    void PutText(std::string_view sjis) override { text_ = sjis; }

private:
    std::string text_;
};

// SDL's clipboard (needs SDL's video subsystem).
std::unique_ptr<Clipboard> CreateSdlClipboard();

} // namespace tsukimi::platform

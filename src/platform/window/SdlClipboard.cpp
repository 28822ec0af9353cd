/*
 * Backs the Clipboard interface with SDL's desktop clipboard, converting Shift-JIS to UTF-8 on
 * writes and back on reads; images stay in the base class.
 */
#include "platform/window/Clipboard.h"

#include "platform/system/TextCodec.h"

#include <SDL.h>

namespace tsukimi::platform {

namespace {

class SdlClipboard final : public Clipboard
{
public:
    std::string Text() const override
    {
        char* utf8 = SDL_GetClipboardText();
        if (!utf8) return {};
        std::string sjis = Utf8ToSjis(utf8);
        // SDL hands back its own allocated copy, so it is freed once converted.
        SDL_free(utf8);
        return sjis;
    }

    bool HasText() const override { return SDL_HasClipboardText() == SDL_TRUE; }

protected:
    void PutText(std::string_view sjis) override
    {
        const std::string utf8 = SjisToUtf8(sjis);
        SDL_SetClipboardText(utf8.c_str());
    }
};

} // namespace

std::unique_ptr<Clipboard> CreateSdlClipboard()
{
    return std::make_unique<SdlClipboard>();
}

} // namespace tsukimi::platform

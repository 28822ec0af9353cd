/*
 * Writes the text input settings as one save element and reads them back into a temporary copy,
 * which replaces the settings only once every field has been read, so a short stream leaves them
 * unchanged.
 */
#include "script/TextInputSettings.h"

#include "data/TextHelpers.h"

namespace tsukimi {

void TTextInputSettings::SaveToStream(TMemoryStream& stream) const
{
    WriteString(stream, Caption);
    WriteString(stream, Prompt);
    WriteString(stream, Text);
    stream.WriteI32(Limit);
}

bool TTextInputSettings::LoadFromStream(TMemoryStream& stream)
{
    const size_t start = stream.Position();
    try {
        TTextInputSettings loaded;
        loaded.Caption = ReadString(stream);
        loaded.Prompt = ReadString(stream);
        loaded.Text = ReadString(stream);
        loaded.Limit = stream.ReadI32();
        *this = std::move(loaded);
        return true;
    } catch (const StreamError&) {
        stream.Seek(start);
        return false;
    }
}

} // namespace tsukimi

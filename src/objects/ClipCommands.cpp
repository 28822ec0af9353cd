/*
 * Carries out "clip" commands on the clipboard of the utility host in the object manager's
 * environment. Without a host, the setting commands do nothing and the queries answer empty text
 * or 0, yet every clip code still counts as handled. Lists are looked up by name and must be of
 * list kind. Images are loaded through the script source, decoded by TARGB8888 and copied into a
 * ClipboardImage.
 */
#include "objects/ClipCommands.h"

#include "graphics/ARGB8888.h"
#include "objects/CommandArguments.h"
#include "objects/ObjectDataServices.h"
#include "objects/ObjectDispatch.h"
#include "objects/ObjectKinds.h"
#include "objects/TextLines.h"
#include "objects/UtilityObjectHost.h"
#include "objects/ZanObjectManager.h"
#include "script/CommandCodes.h"
#include "script/ScriptSource.h"
#include "script/ScriptText.h"
#include "script/ZanScript.h"

namespace tsukimi {

namespace {

// The list object named by argument 1; null for a missing name or another
// kind.
TZanObjectDataStringList* ListArgument(const TObjectCommandSite& site, const TCommandTokens& tokens)
{
    TZanObjectDataCustom* object =
        site.objects.FindObject(ArgumentText(site.context, tokens, 1), true);
    // The kind is checked before the cast; the cast still yields null if the object is not that
    // class.
    if (!object || object->Kind() != kinds::List) return nullptr;
    return dynamic_cast<TZanObjectDataStringList*>(object);
}

// "\cb": the image file's pixels; nullopt when missing or undecodable.
std::optional<platform::ClipboardImage> LoadClipImage(const TObjectCommandSite& site,
                                                      const TCommandTokens& tokens)
{
    // With an empty resolved name or no script source, nothing is loaded and nothing is returned.
    const std::string name = site.context.ResolveFile(ArgumentText(site.context, tokens, 1));
    TScriptSource* source = site.owner.Reader().Source();
    std::optional<TMemoryStream> data =
        source && !name.empty() ? source->LoadData(name) : std::nullopt;
    if (!data) return std::nullopt;
    TARGB8888 image;
    // A decoder exception is treated like a failed load.
    try {
        if (!image.LoadFromBytes(data->Bytes(), name) || !image.Buffer()) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const TALSGBitmap& bitmap = *image.Buffer();
    platform::ClipboardImage out{bitmap.Width(), bitmap.Height(), {}};
    // The rows are copied one after another, so the image holds width times height pixels in row
    // order.
    out.pixels.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        out.pixels.insert(out.pixels.end(), bitmap.Row(y), bitmap.Row(y) + out.width);
    return out;
}

int ContentKind(const platform::Clipboard& clipboard)
{
    // An image answers 2 even when text is also present; text alone answers 1 and an empty
    // clipboard answers 0.
    if (clipboard.Image()) return 2;
    return clipboard.HasText() ? 1 : 0;
}

} // namespace

bool RunClipCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens)
{
    TObjectCommandContext& context = site.context;
    TUtilityObjectHost* host = site.objects.Environment().utility;
    switch (code) {
    case PackCommand("ct"):
        if (host) host->Clipboard().SetText(ArgumentText(context, tokens, 1));
        return true;
    case PackCommand("pt"):
        AnswerText(context, host ? host->Clipboard().Text() : std::string());
        return true;
    case PackCommand("gt"):
        AnswerInt(context, host ? ContentKind(host->Clipboard()) : 0);
        return true;
    case PackCommand("cl"):
        if (TZanObjectDataStringList* list = ListArgument(site, tokens); list && host)
            host->Clipboard().SetText(LinesWithBreaks(list->Lines()));
        return true;
    case PackCommand("pl"): {
        TZanObjectDataStringList* list = ListArgument(site, tokens);
        // Without text on the clipboard the list is left as it is; otherwise its lines are
        // replaced, not appended to.
        if (!list || !host || !host->Clipboard().HasText()) return true;
        const std::string text = host->Clipboard().Text();
        list->Lines().clear();
        for (const std::string_view line : SplitLines(text))
            list->Lines().emplace_back(line);
        return true;
    }
    case PackCommand("cb"):
        if (!host) return true;
        if (std::optional<platform::ClipboardImage> image = LoadClipImage(site, tokens))
            host->Clipboard().SetImage(std::move(*image));
        return true;
    // Accepted and answered by doing nothing.
    case PackCommand("ci"):
        return true;
    default:
        // An unknown code returns false so the caller can try other handlers.
        return false;
    }
}

} // namespace tsukimi

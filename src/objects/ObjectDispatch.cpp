#include "objects/ObjectDispatch.h"

#include "objects/CameraCommands.h"
#include "objects/CommonVisualCommands.h"
#include "objects/EffectCommands.h"
#include "objects/MessageCommands.h"
#include "objects/ObjectDataMessage.h"
#include "objects/ObjectDataServices.h"
#include "objects/ObjectDataVisual.h"
#include "objects/ObjectKinds.h"
#include "objects/PathCommands.h"
#include "objects/SystemKeyCommands.h"
#include "objects/ZanObjectManager.h"
#include "script/CommandCodes.h"
#include "script/ZanScript.h"

namespace tsukimi {

namespace {

// "\\mem": the comment lines of the element's animation into a list.
void CopyMemo(const TObjectCommandSite& site, const TImageLib& element, const TCommandTokens& tokens)
{
    const TReturnValue target = site.context.Argument(tokens, 1);
    auto* list = dynamic_cast<TZanObjectDataStringList*>(site.objects.FindObject(target.Text, true));
    if (!list) {
        site.context.Report(MemoNeedsList);
        return;
    }
    list->Lines() = AnimationMemoLines(element);
}

bool VisualChain(const TObjectCommandSite& site, TZanObjectDataCustom& object, uint32_t code,
                 const TCommandTokens& tokens)
{
    auto* visual = dynamic_cast<TZanObjectDataVisual*>(&object);
    if (!visual) return false;
    if (code == PackCommand("mem")) {
        CopyMemo(site, visual->Element(), tokens);
        return true;
    }
    return RunCommonVisualCommand(site.context, visual->Element(), object.View(), site.screen.width,
                                  site.screen.height, code, tokens);
}

} // namespace

bool RunObjectCommand(const TObjectCommandSite& site, TZanObjectDataCustom& object, uint32_t code,
                      const TCommandTokens& tokens)
{
    switch (object.Kind()) {
    case kinds::Msg:
        return VisualChain(site, object, code, tokens) ||
               RunMessageCommand(site.context, static_cast<TZanObjectDataMessage&>(object).Window(),
                                 code, tokens);
    case kinds::Img:
    case kinds::SImg:
    case kinds::Btn:
    case kinds::SBtn:
    case kinds::Csr:
    case kinds::SCsr:
        // Button commands follow the common ones once buttons exist.
        return VisualChain(site, object, code, tokens);
    case kinds::Path:
        return RunPathCommand(site.context, site.owner.Path(), code, tokens);
    case kinds::Cam:
        return RunCameraCommand(site.context, site.owner.Camera(), site.screen.width, site.screen.height,
                                code, tokens);
    case kinds::Eff:
        return RunEffectCommand(site.context, site.owner, code, tokens);
    case kinds::SKey:
        return RunSystemKeyCommand(site.context, site.owner, code, tokens);
    case kinds::SLog:
        return RunReadLogCommand(site.context, site.owner, code, tokens);
    case kinds::FLog:
        return RunFileLogCommand(site.context, site.owner, code, tokens);
    case kinds::Tcp:
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

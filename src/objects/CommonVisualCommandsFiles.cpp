// Files of the element: the main file and layer files, the animation's
// image and sound slots, the slot option texts, solid rectangles and the
// size queries.
#include "objects/CommonVisualCommandsCall.h"
#include "scene/ImageLib.h"
#include "scene/RectAnimation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace tsukimi {

namespace {

// \l：画像のロードに失敗：
constexpr std::string_view LoadFailed = "\\l\x81" "F\x89\xe6\x91\x9c\x82\xcc\x83\x8d\x81[\x83h\x82\xc9\x8e\xb8\x94s\x81" "F";
// \li：画像のロードに失敗：No
constexpr std::string_view SlotImageFailed = "\\li\x81" "F\x89\xe6\x91\x9c\x82\xcc\x83\x8d\x81[\x83h\x82\xc9\x8e\xb8\x94s\x81" "FNo";
// \ls：サウンドのロードに失敗：No
constexpr std::string_view SlotSoundFailed = "\\ls\x81" "F\x83T\x83" "E\x83\x93\x83h\x82\xcc\x83\x8d\x81[\x83h\x82\xc9\x8e\xb8\x94s\x81" "FNo";
// \?li：範囲外を指定しました。
constexpr std::string_view SlotImageRange = "\\?li\x81" "F\x94\xcd\x88\xcd\x8aO\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B";
// \?ls：範囲外を指定しました。
constexpr std::string_view SlotSoundRange = "\\?ls\x81" "F\x94\xcd\x88\xcd\x8aO\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B";
// \fo：範囲外を指定しました。０～３１までです。
constexpr std::string_view OptionRange = "\\fo\x81" "F\x94\xcd\x88\xcd\x8aO\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B\x82O\x81`\x82R\x82P\x82\xdc\x82\xc5\x82\xc5\x82\xb7\x81" "B";
// \?fo：範囲外を指定しました。０～３１までです。
constexpr std::string_view OptionQueryRange = "\\?fo\x81" "F\x94\xcd\x88\xcd\x8aO\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B\x82O\x81`\x82R\x82P\x82\xdc\x82\xc5\x82\xc5\x82\xb7\x81" "B";
// Used as an inclusive upper bound, so "\?l" gives five answers, indexes 0..4.
constexpr int QueriedLayerFiles = 4; // "\?l": the main file and layer files 0..3

bool IsSlot(int32_t slot)
{
    return slot >= 0 && slot < TImageLib::SlotCount;
}

// A main name the element builds as a solid rectangle instead of a file.
bool IsRectangleDescription(std::string_view name)
{
    return ParseRectDescription(name).has_value();
}

// A name as the element loads it: through the path resolver unless empty.
std::string ResolveName(TVisualCommandCall& call, const std::string& name)
{
    // Empty names skip the resolver, so unset layer arguments stay empty.
    return name.empty() ? std::string() : call.context.ResolveFile(name);
}

void LoadFiles(TVisualCommandCall& call)
{
    std::array<std::string, TImageLib::FileCount> given;
    for (size_t i = 0; i < given.size(); ++i)
        given[i] = call.Text(i + 1);
    std::string main = given[0];
    // A rectangle description is not a file name, so it bypasses the resolver and reaches the
    // element unchanged.
    if (!IsRectangleDescription(main)) {
        // A main file the resolver cannot find goes to the element as it was
        // given: the element's own lookup fails and it empties itself like
        // after any failed load.
        const std::string resolved = ResolveName(call, given[0]);
        if (!resolved.empty()) main = resolved;
    }
    std::array<std::string, TImageLib::LayerFileCount> layers;
    // Unlike the main file, a layer the resolver returns empty for is passed on empty.
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i] = ResolveName(call, given[i + 1]);
    if (!call.element.Load(main, layers, false)) {
        std::string message(LoadFailed);
        // The report names the main and first layer arguments as given, not as resolved.
        message += given[0] + ":" + given[1];
        call.Report(message);
    }
}

std::string SlotMessage(std::string_view head, int32_t slot, const std::string& file)
{
    std::string message(head);
    // Example: head SlotImageFailed, slot 3 and file "a.png" give the head followed by "3:a.png".
    message += IntToText(slot) + ":" + file;
    return message;
}

bool SlotImageHolds(const TImageLib& element, int32_t slot)
{
    // At yields null for an index past the list, and that is checked before the entry is used.
    const TABMPImageData10* entry = element.Animation().Images().At(static_cast<size_t>(slot));
    // A slot counts as loaded if it holds either a still image or a nested animation.
    return entry != nullptr && (entry->Image() != nullptr || entry->Animation() != nullptr);
}

bool SlotSoundHolds(const TImageLib& element, int32_t slot)
{
    const TABMPSoundData10* entry = element.Animation().Sounds().At(static_cast<size_t>(slot));
    // A sound slot counts as loaded only when its payload has bytes.
    return entry != nullptr && !entry->payload.empty();
}

// "\li" and "\ls": "@" or an empty name clears the slot.
void LoadSlot(TVisualCommandCall& call, bool image)
{
    const int32_t slot = call.Int(1);
    const std::string file = call.Text(2);
    // Both arguments are evaluated before the range check. An out-of-range slot is ignored without
    // a report, unlike "\?li" and "\?ls".
    if (!IsSlot(slot)) return;
    TImageLib& e = call.element;
    // "@" is the cleared-slot marker; QuerySlot turns it back into an empty answer.
    if (file.empty() || file == "@") {
        if (image)
            e.LoadSlotImage(slot, "@");
        else
            e.LoadSlotSound(slot, "@");
        return;
    }
    const std::string name = ResolveName(call, file);
    bool loaded = false;
    if (!name.empty()) {
        if (image) {
            e.LoadSlotImage(slot, name);
            loaded = SlotImageHolds(e, slot);
        } else {
            e.LoadSlotSound(slot, name);
            loaded = SlotSoundHolds(e, slot);
        }
    }
    // The failure report covers both a name the resolver could not find and a load that left the
    // slot empty. It names the file as the script gave it.
    if (!loaded) call.Report(SlotMessage(image ? SlotImageFailed : SlotSoundFailed, slot, file));
}

// "\?li" and "\?ls": a cleared slot answers empty.
void QuerySlot(TVisualCommandCall& call, bool image)
{
    const int32_t slot = call.Int(1);
    // Results are cleared before the range check, so an out-of-range query also wipes the earlier
    // answers.
    call.BeginQuery();
    if (!IsSlot(slot)) {
        call.Report(image ? SlotImageRange : SlotSoundRange);
        return;
    }
    const std::string& name =
        image ? call.element.SlotImageName(slot) : call.element.SlotSoundName(slot);
    call.AnswerStr(0, name == "@" ? std::string_view() : std::string_view(name));
}

void SetOption(TVisualCommandCall& call)
{
    const int32_t slot = call.Int(1);
    const std::string text = call.Text(2);
    if (!IsSlot(slot)) {
        call.Report(OptionRange);
        return;
    }
    call.element.SetSlotOption(slot, text);
}

void QueryOption(TVisualCommandCall& call)
{
    const int32_t slot = call.Int(1);
    call.BeginQuery();
    if (!IsSlot(slot)) {
        call.Report(OptionQueryRange);
        return;
    }
    call.AnswerStr(0, call.element.SlotOption(slot));
}

void SetDefaultOption(TVisualCommandCall& call)
{
    const int32_t slot = call.Int(1);
    const std::string text = call.Text(2);
    // Out-of-range indexes against DefaultOptionCount are ignored without a report.
    if (slot >= 0 && slot < TImageLib::DefaultOptionCount)
        call.element.SetDefaultOption(slot, text);
}

void QueryDefaultOption(TVisualCommandCall& call)
{
    const int32_t slot = call.Int(1);
    call.BeginQuery();
    // Out of range, the query clears the results and sets no answer.
    if (slot >= 0 && slot < TImageLib::DefaultOptionCount)
        call.AnswerStr(0, call.element.DefaultOption(slot));
}

void QueryFiles(TVisualCommandCall& call)
{
    call.BeginQuery();
    // The loop is inclusive: main file at index 0, then layer files 0..3 at 1..4.
    for (int i = 0; i <= QueriedLayerFiles; ++i)
        call.AnswerStr(i, call.element.FileName(i));
}

void GetMainFile(TVisualCommandCall& call) // a get command: older results stay
{
    const std::string& name = call.element.FileName(0);
    // The int at index 0 flags whether a main file is set, and the string at index 0 holds its
    // name.
    call.AnswerInt(0, name.empty() ? 0 : 1);
    call.AnswerStr(0, name);
}

void FillRectangle(TVisualCommandCall& call)
{
    const auto a = call.Ints<5>(); // x, y, w, h, colour
    char description[96];
    // Example: 10, 20, 30, 40, -1 give "rect,10,20,30,40,$ffffffff". The colour is printed as
    // eight hex digits of its unsigned value.
    std::snprintf(description, sizeof description, "rect,%d,%d,%d,%d,$%.8x", a[0], a[1], a[2], a[3],
                  static_cast<unsigned>(a[4]));
    call.element.Load(description);
}

// "\?wh": the animation's canvas, or one image slot; anything out of
// range answers 0.
void QuerySize(TVisualCommandCall& call)
{
    // Emptiness is tested first because Int alone cannot tell a blank argument from slot 0.
    const bool whole = call.Empty(1);
    const int32_t slot = call.Int(1);
    call.BeginQuery();
    const TAnimationBMP& animation = call.element.Animation();
    if (whole) {
        call.AnswerInt(0,
                       static_cast<int32_t>(std::min<uint32_t>(animation.Data().width, INT32_MAX)));
        call.AnswerInt(
            1, static_cast<int32_t>(std::min<uint32_t>(animation.Data().height, INT32_MAX)));
        return;
    }
    // Only the lower bound is checked here. A slot past the list makes At return null inside
    // SlotImageHolds, so nothing is answered.
    if (slot < 0 || !SlotImageHolds(call.element, slot)) return;
    const TABMPImageData10& entry = *animation.Images().At(static_cast<size_t>(slot));
    call.AnswerInt(0, entry.Width());
    call.AnswerInt(1, entry.Height());
}

} // namespace

bool RunFileCommand(TVisualCommandCall& call, uint32_t code)
{
    // VisualCode is constexpr, so each case label is a packed code fixed at compile time. Two
    // names packing alike would be duplicate labels and fail to compile.
    switch (code) {
    case VisualCode("l"):
        LoadFiles(call);
        return true;
    case VisualCode("?l"):
        QueryFiles(call);
        return true;
    case VisualCode("gf"):
        GetMainFile(call);
        return true;
    case VisualCode("li"):
        LoadSlot(call, true);
        return true;
    case VisualCode("?li"):
        QuerySlot(call, true);
        return true;
    case VisualCode("ls"):
        LoadSlot(call, false);
        return true;
    case VisualCode("?ls"):
        QuerySlot(call, false);
        return true;
    case VisualCode("fo"):
        SetOption(call);
        return true;
    case VisualCode("?fo"):
        QueryOption(call);
        return true;
    case VisualCode("flt"):
        SetDefaultOption(call);
        return true;
    case VisualCode("?flt"):
        QueryDefaultOption(call);
        return true;
    case VisualCode("fr"):
        FillRectangle(call);
        return true;
    case VisualCode("?wh"):
        QuerySize(call);
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

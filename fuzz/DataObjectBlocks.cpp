// The save blocks of a timer and of a file reader from arbitrary bytes: the
// first byte picks the block (even: timer, odd: file reader). Nothing may
// crash or read past the input. A timer that loads must keep its fields in
// range while it runs, and save and load back the same; a file reader that
// loads reads its file again and saves its name back.
#include "ImageLibFuzzContext.h"
#include "objects/ObjectDataFile.h"
#include "objects/ZanTimer.h"
#include "script/ScriptSource.h"

#include <cstddef>
#include <cstdint>

using namespace tsukimi;

namespace {

// Every name reads as the same small file.
class AnyNameSource final : public TScriptSource
{
public:
    std::string ResolveName(std::string_view name) override { return std::string(name); }
    std::optional<TMemoryStream> LoadData(std::string_view) override
    {
        return TMemoryStream(std::string_view("a=1\r\nb=$2\n\nc"));
    }
};

void RunTimer(TMemoryStream& stream)
{
    int firings = 0;
    TZanTimer timer([&firings](const std::string&, const std::string&) {
        ++firings;
        return true;
    });
    if (!timer.LoadRecord(stream)) return;
    if (timer.Label().size() > TZanTimer::LabelCapacity || timer.Interval() < 0) __builtin_trap();
    for (const uint32_t ms : {0u, 16u, 350u, 0x7FFFFFFFu}) {
        timer.Update(0xFFFFFFFFu, ms, ms);
        if (timer.Accumulated() < 0) __builtin_trap();
    }
    if (firings > 4 * TZanTimer::MaxFiringsPerUpdate) __builtin_trap();
    TMemoryStream saved;
    timer.SaveRecord(saved);
    saved.Seek(0);
    TZanTimer again;
    if (!again.LoadRecord(saved) || again.Describe() != timer.Describe() ||
        again.Accumulated() != timer.Accumulated() || again.Mode() != timer.Mode())
        __builtin_trap();
}

void RunFileReader(TMemoryStream& stream)
{
    AnyNameSource source;
    TZanObjectDataFile file("0_F,0", 21, 0, &source);
    if (!fuzz::LoadsWithoutError([&] { file.LoadFromStream(stream); })) return;
    (void)file.Reader().Value("b");
    TMemoryStream saved;
    file.SaveToStream(saved);
    saved.Seek(0);
    TZanObjectDataFile again("0_F,0", 21, 0, &source);
    if (!fuzz::LoadsWithoutError([&] { again.LoadFromStream(saved); })) __builtin_trap();
    if (again.Reader().FileName() != file.Reader().FileName()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    TMemoryStream stream(data + 1, size - 1);
    if (data[0] % 2 == 0)
        RunTimer(stream);
    else
        RunFileReader(stream);
    return 0;
}

/*
 * Writes frame-numbered lines converted from Shift-JIS to UTF-8 and flushes after each; good_
 * stays false after any failed write.
 */
#include "shell/TextLogFile.h"

#include "platform/system/TextCodec.h"

namespace tsukimi {

bool TTextLogFile::Open(const std::string& path)
{
    out_.open(path, std::ios::binary | std::ios::trunc);
    return out_.is_open();
}

void TTextLogFile::Line(std::string_view sjis)
{
    if (!out_.is_open()) return;
    out_ << frame_ << ' ' << platform::SjisToUtf8(sjis) << '\n';
    out_.flush();
    good_ = good_ && static_cast<bool>(out_);
}

} // namespace tsukimi

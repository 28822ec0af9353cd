#pragma once
// Swapping two save files of "SaveData\": each content goes under the
// other's name; with one of them missing the file moves. A failure leaves
// both files as they were.
#include <string_view>

namespace tsukimi {

namespace platform {
class FileSystem;
}

// `first` and `second` are names under "SaveData\". True when swapped (a
// file with itself, or two missing files, change nothing and succeed).
bool SwapSaveFiles(platform::FileSystem& files, std::string_view first, std::string_view second);

} // namespace tsukimi

#pragma once
// The Shift-JIS texts of the error messages of the list, file reader and
// "misc" objects (the UTF-8 text of each is in its comment).
#include <string_view>

namespace tsukimi::data_object_messages {

// 範囲外の行にアクセスしました： (after "\s:", "\?s:" or "\?n:")
inline constexpr std::string_view OutOfRangeLine =
    "\x94\xcd\x88\xcd\x8aO\x82\xcc\x8ds\x82\xc9\x83"
    "A\x83N\x83Z\x83X\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
    "F";
// \l:ファイルの読み込みに失敗：
inline constexpr std::string_view LoadFailed =
    "\\l:\x83t\x83@\x83"
    "C\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s\x81"
    "F";
// \asn:オブジェクトが存在しません：
inline constexpr std::string_view AssignMissing =
    "\\asn:\x83I\x83u\x83W\x83"
    "F\x83N\x83g\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x81"
    "F";
// \asn:異なるオブジェクトはAssignできません：
inline constexpr std::string_view AssignOtherKind =
    "\\asn:\x88\xd9\x82\xc8\x82\xe9\x83I\x83u\x83W\x83"
    "F\x83N\x83g\x82\xcd"
    "Assign\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81"
    "F";
// \fout:指定されたファイルが見つかりません
inline constexpr std::string_view CopyOutMissing =
    "\\fout:\x8ew\x92\xe8\x82\xb3\x82\xea\x82\xbd\x83t\x83@\x83"
    "C\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

} // namespace tsukimi::data_object_messages

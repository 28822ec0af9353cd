#pragma once
// fontconfig's best match for a family among the faces that cover Japanese.
#include <string>

struct _FcConfig;

namespace tsukimi::platform {

struct FaceMatch
{
    std::string path;   // empty: no Japanese face matched
    std::string family; // the matched face's family (UTF-8)
    int index = 0;      // the face within its file
};

// `family` in UTF-8; empty asks for any Japanese face.
FaceMatch MatchJapaneseFace(_FcConfig* config, const std::string& family);

} // namespace tsukimi::platform

#pragma once
// The Ogg Vorbis file-reading library as the decoders see it: one entry
// point per call they make, each the library call of that name (linked in,
// so loading cannot fail), and the stream callbacks over our memory streams.
// One instance per process.
#include "data/MemoryStream.h"

#include <cstdint>
#include <string>
#include <string_view>

struct OggVorbis_File;
struct vorbis_info;
struct vorbis_comment;

namespace tsukimi {

class TVorbisFileDLL
{
public:
    // The process's library.
    static TVorbisFileDLL& Instance();

    // Records the module path and installs the entry points; always true.
    bool LoadLibraryFile(std::string_view path);
    bool Loaded() const { return loaded_; }
    const std::string& ModulePath() const { return modulePath_; }

    // Opens `stream` (which the decoder then owns and frees through the close
    // callback); < 0 on failure.
    int (*wu_ov_open_callbacks)(TMemoryStream* stream, OggVorbis_File* vf) = nullptr;
    int (*wu_ov_clear)(OggVorbis_File* vf) = nullptr;
    vorbis_info* (*wu_ov_info)(OggVorbis_File* vf, int link) = nullptr;
    vorbis_comment* (*wu_ov_comment)(OggVorbis_File* vf, int link) = nullptr;
    int64_t (*wu_ov_pcm_total)(OggVorbis_File* vf, int link) = nullptr;
    double (*wu_ov_time_total)(OggVorbis_File* vf, int link) = nullptr;
    // Little-endian signed 16-bit samples; bytes produced, 0 at the end, < 0
    // on error.
    long (*wu_ov_read)(OggVorbis_File* vf, char* buffer, int length) = nullptr;
    int (*wu_ov_time_seek)(OggVorbis_File* vf, double seconds) = nullptr;
    double (*wu_ov_time_tell)(OggVorbis_File* vf) = nullptr;
    long (*wu_ov_seekable)(OggVorbis_File* vf) = nullptr;
    // The number of logical streams (links) of a seekable file.
    long (*wu_ov_streams)(OggVorbis_File* vf) = nullptr;
    // Builds (and frees) a decoder for `link` once; false when its setup
    // header does not make one. The library keeps the codebooks of a setup
    // that failed half-built and accepts them on the next attempt, then
    // divides by their zero sizes while decoding: a stream is only safe to
    // read or seek once this has succeeded for each of its links.
    static bool BuildsDecoder(OggVorbis_File* vf, int link);
    // The library's processor selection: nothing to select here.
    int (*wu_DetectCPU)() = nullptr;
    void (*wu_SetCPUType)(int type) = nullptr;

private:
    TVorbisFileDLL() = default;
    bool loaded_ = false;
    std::string modulePath_;
};

} // namespace tsukimi

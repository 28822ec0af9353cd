/*
 * Adapts the linked-in Vorbis file library to the decoders' function-pointer table. Read, seek,
 * close and tell callbacks let the library run over a TMemoryStream. Instance fills the table once
 * per process. OpenCallbacks passes the stream as the library's data source, and the close
 * callback frees it when the file is cleared.
 */
#include "sound/VorbisFileDLL.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <memory>

namespace tsukimi {
namespace {

size_t ReadCallback(void* destination, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0) return 0;
    auto* stream = static_cast<TMemoryStream*>(source);
    // Only whole items are counted: 10 bytes read with size 4 gives 2.
    return stream->ReadSome(destination, size * count) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int origin)
{
    auto* stream = static_cast<TMemoryStream*>(source);
    int64_t base = 0;
    // SEEK_SET keeps base 0.
    if (origin == SEEK_CUR) base = static_cast<int64_t>(stream->Position());
    else if (origin == SEEK_END) base = static_cast<int64_t>(stream->Size());
    const int64_t target = base + offset;
    // A target before the start or past the end is refused, and the position is left unchanged.
    if (target < 0 || target > static_cast<int64_t>(stream->Size())) return -1;
    stream->Seek(static_cast<size_t>(target));
    return 0;
}

int CloseCallback(void* source)
{
    delete static_cast<TMemoryStream*>(source);
    return 0;
}

long TellCallback(void* source)
{
    return static_cast<long>(static_cast<TMemoryStream*>(source)->Position());
}

int OpenCallbacks(TMemoryStream* stream, OggVorbis_File* vf)
{
    const ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    const int result = ov_open_callbacks(stream, vf, nullptr, 0, callbacks);
    // On failure the library has not taken the stream: the caller frees it.
    return result;
}

long Read(OggVorbis_File* vf, char* buffer, int length)
{
    int section = 0;
    // The arguments ask for little-endian, 16-bit, signed samples; the section number is
    // discarded.
    return ov_read(vf, buffer, length, 0, 2, 1, &section);
}

int64_t PcmTotal(OggVorbis_File* vf, int link)
{
    return ov_pcm_total(vf, link);
}

int DetectCPU()
{
    return 0;
}

void SetCPUType(int) {}

} // namespace

bool TVorbisFileDLL::BuildsDecoder(OggVorbis_File* vf, int link)
{
    vorbis_info* info = ov_info(vf, link);
    if (!info) return false;
    vorbis_dsp_state dsp{};
    // The state is cleared only after a successful init.
    if (vorbis_synthesis_init(&dsp, info) != 0) return false;
    vorbis_dsp_clear(&dsp);
    return true;
}

TVorbisFileDLL& TVorbisFileDLL::Instance()
{
    // Linked in: loaded before first use, whatever boot does.
    static TVorbisFileDLL library;
    // As a function-local static, this runs once, on the first call, even when several threads
    // call it.
    static const bool loaded = library.LoadLibraryFile({});
    (void)loaded;
    return library;
}

bool TVorbisFileDLL::LoadLibraryFile(std::string_view path)
{
    // An empty path records the default module name.
    modulePath_ = path.empty() ? std::string("vorbisfile.dll") : std::string(path);
    wu_ov_open_callbacks = OpenCallbacks;
    wu_ov_clear = ov_clear;
    wu_ov_info = ov_info;
    wu_ov_comment = ov_comment;
    wu_ov_pcm_total = PcmTotal;
    wu_ov_time_total = ov_time_total;
    wu_ov_read = Read;
    wu_ov_time_seek = ov_time_seek;
    wu_ov_time_tell = ov_time_tell;
    wu_ov_seekable = ov_seekable;
    wu_ov_streams = ov_streams;
    wu_DetectCPU = DetectCPU;
    wu_SetCPUType = SetCPUType;
    wu_SetCPUType(wu_DetectCPU());
    loaded_ = true;
    return true;
}

} // namespace tsukimi

/*
 * Encodes interleaved 16-bit PCM into an in-memory Ogg Vorbis stream with libvorbis VBR and
 * libogg. The three header packets are flushed onto their own pages first. Audio then goes in
 * chunks of 1024 frames, each drained through analysis, bitrate management and page output, and a
 * zero-length write ends the input. Pages are appended header then body to one byte vector, and
 * every libvorbis and libogg state is cleared before the normal return.
 */
#include "sound/OggEncoder.h"

#include <vorbis/vorbisenc.h>

namespace tsukimi {

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality,
                                     const std::vector<std::string>& comments, uint32_t serial)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Refused parameters yield an empty vector; only the info struct exists yet, so it alone is
    // cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const auto& text : comments) vorbis_comment_add(&comment, text.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));
    ogg_page page;
    ogg_packet packet;
    // Copies whatever `page` holds, so it is only called right after a flush or pageout has filled
    // it.
    const auto append = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page) != 0) append();

    // A trailing sample that does not complete a frame is dropped: with 2 channels and 5 samples,
    // frames is 2.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t step = 1024;
    bool eos = false;
    for (size_t at = 0; !eos;) {
        const size_t n = std::min(step, frames - at);
        // Once every frame is in, writing zero frames tells the encoder that input has ended, so
        // it emits its final packets.
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            // De-interleaves into one float array per channel, dividing by 32768 so that -32768
            // becomes -1.0.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(at + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // If draining produced no page marked end-of-stream, the remaining packets are forced out
        // as a last page and the loop stops.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page) != 0) append();
            eos = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace tsukimi

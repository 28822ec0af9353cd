/*
 * Wraps libjpeg for three jobs: decoding into a new bitmap (DecodeJpeg, which throws
 * ImageDecodeError), decoding into a bitmap that a callback picks once the size is known
 * (DecodeJpegInto, which returns a bool), and encoding a bitmap or grey samples. libjpeg's fatal
 * errors are turned into a longjmp back to the setjmp in RunDecode, RunDecodeInto or RunEncode.
 * For that reason, every object with a destructor is created by their callers, so the jump skips
 * no destructor. A progress monitor caps the scan count and the limits cap libjpeg's working
 * memory.
 */
#include "graphics/JpegCodec.h"

#include "graphics/ImageErrors.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <jpeglib.h>

namespace tsukimi {
namespace {

// Real files have a few dozen scans; thousands only slow a decode down.
constexpr int MaxScans = 1000;
// The least working memory libjpeg is allowed, 64 MiB, whatever the pixel limit.
constexpr uint64_t MinWorkMemory = uint64_t{64} << 20;

// pub must stay the first member: the callbacks get only info->err, which points at pub, and cast
// it back to the whole ErrorManager.
struct ErrorManager
{
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    // What went wrong, in libjpeg's words or ours.
    char reason[JMSG_LENGTH_MAX] = "";
};

// Records our own reason and jumps back; it never returns into libjpeg.
[[noreturn]] void Fail(j_common_ptr info, const char* reason)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(errors->reason, sizeof errors->reason, "%s", reason);
    std::longjmp(errors->jump, 1);
}

// Replaces libjpeg's default exit: formats libjpeg's message into reason, then jumps back.
void ErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->pub.format_message(info, errors->reason);
    std::longjmp(errors->jump, 1);
}

// Warnings and trace messages are dropped.
void Silent(j_common_ptr) {}

// libjpeg calls this as a decode progresses; once the input passes 1000 scans the decode fails
// with "too many scans". Compressors are ignored.
void CheckScans(j_common_ptr info)
{
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxScans) Fail(info, "too many scans");
}

void InstallErrors(ErrorManager& errors)
{
    // jpeg_std_error fills in the defaults first, which the next two lines then override.
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    errors.pub.output_message = Silent;
}

struct Decoder
{
    jpeg_decompress_struct info{};
    ErrorManager errors;
    jpeg_progress_mgr progress{};
    // Set as soon as the object is created, so the destructor destroys it only after a create has
    // happened.
    bool created = false;
    ~Decoder()
    {
        if (created) jpeg_destroy_decompress(&info);
    }
};

struct DecodeJob
{
    Decoder* decoder = nullptr;
    std::span<const uint8_t> bytes;
    JpegOutput output = JpegOutput::Colour;
    TImageLimits limits;
    TALSGBitmap* bitmap = nullptr;
    std::vector<uint8_t>* greyRow = nullptr;
};

// grey * 0x010101 copies the sample into B, G and R, with opaque alpha: 0x80 gives 0xFF808080.
void Widen(const uint8_t* grey, uint32_t* out, int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = 0xFF000000u | grey[x] * 0x010101u;
}

// Header, limits and output settings shared by both decoders.
void StartDecode(Decoder& decoder, std::span<const uint8_t> bytes, const TImageLimits& limits,
                 J_COLOR_SPACE space)
{
    jpeg_decompress_struct& info = decoder.info;
    jpeg_create_decompress(&info);
    decoder.created = true;
    decoder.progress.progress_monitor = CheckScans;
    info.progress = &decoder.progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The size from the header is checked before any pixel memory is allocated.
    if (!limits.Allows(info.image_width, info.image_height))
        Fail(reinterpret_cast<j_common_ptr>(&info), "too large");
    info.dct_method = JDCT_ISLOW;
    info.do_block_smoothing = FALSE;
    info.do_fancy_upsampling = TRUE;
    info.scale_num = info.scale_denom = 1;
    info.buffered_image = FALSE;
    info.out_color_space = space;
    // For example, maxPixels of 16M gives 128 MiB, and the result is clamped to fit a long.
    const uint64_t memory =
        std::max<uint64_t>(MinWorkMemory, static_cast<uint64_t>(limits.maxPixels) * 8);
    info.mem->max_memory_to_use = static_cast<long>(
        std::min<uint64_t>(memory, static_cast<uint64_t>(std::numeric_limits<long>::max())));
    jpeg_start_decompress(&info);
}

// Everything libjpeg may jump out of runs here; the objects with
// destructors live in the caller.
bool RunDecode(DecodeJob& job)
{
    jpeg_decompress_struct& info = job.decoder->info;
    // A later error jump comes back here with a nonzero value, and the decode reports false.
    if (setjmp(job.decoder->errors.jump)) return false;
    StartDecode(*job.decoder, job.bytes, job.limits,
                job.output == JpegOutput::Colour ? JCS_EXT_BGRA : JCS_GRAYSCALE);
    const int width = static_cast<int>(info.output_width),
              height = static_cast<int>(info.output_height);
    if (!job.bitmap->SetSize(width, height, job.limits))
        Fail(reinterpret_cast<j_common_ptr>(&info), "too large");
    if (job.output == JpegOutput::Colour) {
        while (info.output_scanline < info.output_height) {
            // Colour output is BGRA, four bytes per pixel like a bitmap row, so each row is
            // decoded straight into the bitmap.
            JSAMPROW row =
                reinterpret_cast<JSAMPROW>(job.bitmap->Row(static_cast<int>(info.output_scanline)));
            jpeg_read_scanlines(&info, &row, 1);
        }
    } else {
        job.greyRow->resize(static_cast<size_t>(width));
        JSAMPROW row = job.greyRow->data();
        while (info.output_scanline < info.output_height) {
            // y is taken before the read, because jpeg_read_scanlines advances output_scanline.
            const int y = static_cast<int>(info.output_scanline);
            jpeg_read_scanlines(&info, &row, 1);
            Widen(row, job.bitmap->Row(y), width);
        }
    }
    return true;
}

struct IntoJob
{
    Decoder* decoder = nullptr;
    std::span<const uint8_t> bytes;
    JpegRows rows = JpegRows::Colour;
    const JpegTarget* target = nullptr;
    TImageLimits limits;
    std::vector<uint8_t>* scratch = nullptr;
};

// The alpha byte of each pixel (the fourth in memory).
void WriteAlpha(const uint8_t* grey, uint32_t* out, int width)
{
    // Writes only byte 3 of each pixel and leaves the colour bytes as they were.
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    for (int x = 0; x < width; ++x)
        bytes[4 * x + 3] = grey[x];
}

bool RunDecodeInto(IntoJob& job)
{
    jpeg_decompress_struct& info = job.decoder->info;
    if (setjmp(job.decoder->errors.jump)) return false;
    const bool colour = job.rows == JpegRows::Colour;
    StartDecode(*job.decoder, job.bytes, job.limits, colour ? JCS_EXT_BGRA : JCS_GRAYSCALE);
    const int width = static_cast<int>(info.output_width),
              height = static_cast<int>(info.output_height);
    // The target sees the decoded size and may decline; a null bitmap aborts the decode and still
    // counts as success.
    TALSGBitmap* bitmap = (*job.target)(width, height);
    if (!bitmap) {
        jpeg_abort_decompress(&info);
        return true;
    }
    // Copying is clipped to the smaller of the image and the bitmap in each direction.
    const int rows = std::min(height, bitmap->Height()), columns = std::min(width, bitmap->Width());
    // Rows wider than the bitmap, or below it, go through the scratch row.
    const bool direct = colour && width <= bitmap->Width();
    // One scratch row: four bytes per pixel for colour, one for grey. Grey rows always pass
    // through it.
    job.scratch->resize(static_cast<size_t>(width) * (colour ? 4 : 1));
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        const bool inside = y < rows;
        JSAMPROW row =
            inside && direct ? reinterpret_cast<JSAMPROW>(bitmap->Row(y)) : job.scratch->data();
        jpeg_read_scanlines(&info, &row, 1);
        // Rows below the bitmap are decoded into scratch and dropped; rows decoded directly need
        // no copy.
        if (!inside || direct) continue;
        // Colour copies only the columns that fit; grey becomes the alpha of the pixels already in
        // the bitmap.
        if (colour)
            std::memcpy(bitmap->Row(y), row, static_cast<size_t>(columns) * 4);
        else
            WriteAlpha(row, bitmap->Row(y), columns);
    }
    return true;
}

struct Encoder
{
    jpeg_compress_struct info{};
    ErrorManager errors;
    bool created = false;
    // libjpeg's memory destination allocates this buffer; the destructor frees it, also after a
    // failed encode.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~Encoder()
    {
        if (created) jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

// The rows to compress: BGRX pixels of a bitmap, or grey samples.
struct EncodeSource
{
    const TALSGBitmap* bitmap = nullptr;
    std::span<const uint8_t> grey;
    int width = 0, height = 0;

    // A bitmap row, or the grey row at y * width; the const_cast exists only because libjpeg takes
    // a non-const row that it reads.
    JSAMPROW Row(int y) const
    {
        const void* row = bitmap
                              ? static_cast<const void*>(bitmap->Row(y))
                              : grey.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        return const_cast<JSAMPROW>(static_cast<const JSAMPLE*>(row));
    }
};

bool RunEncode(Encoder& encoder, const EncodeSource& source, int quality)
{
    jpeg_compress_struct& info = encoder.info;
    if (setjmp(encoder.errors.jump)) return false;
    jpeg_create_compress(&info);
    encoder.created = true;
    jpeg_mem_dest(&info, &encoder.buffer, &encoder.size);
    info.image_width = static_cast<JDIMENSION>(source.width);
    info.image_height = static_cast<JDIMENSION>(source.height);
    // BGRX input: the fourth byte of each pixel is ignored.
    info.input_components = source.bitmap ? 4 : 1;
    info.in_color_space = source.bitmap ? JCS_EXT_BGRX : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    info.dct_method = JDCT_ISLOW;
    info.smoothing_factor = 0;
    // quality is already clamped to 0..100; TRUE keeps the quantization tables baseline.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = source.Row(static_cast<int>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

std::optional<std::vector<uint8_t>> Encode(const EncodeSource& source, int quality)
{
    Encoder encoder;
    encoder.info.err = &encoder.errors.pub;
    InstallErrors(encoder.errors);
    if (!RunEncode(encoder, source, std::clamp(quality, 0, 100))) return std::nullopt;
    // Copies the output out of libjpeg's buffer, which the encoder's destructor then frees.
    return std::vector<uint8_t>(encoder.buffer, encoder.buffer + encoder.size);
}

} // namespace

std::unique_ptr<TALSGBitmap> DecodeJpeg(std::span<const uint8_t> bytes, JpegOutput output,
                                        const TImageLimits& limits)
{
    Decoder decoder;
    decoder.info.err = &decoder.errors.pub;
    InstallErrors(decoder.errors);
    auto bitmap = std::make_unique<TALSGBitmap>();
    std::vector<uint8_t> greyRow;
    DecodeJob job{&decoder, bytes, output, limits, bitmap.get(), &greyRow};
    // Empty input is rejected with the reason "empty file" before libjpeg sees it.
    if (bytes.empty()) throw ImageDecodeError("JPEG: undecodable data", "empty file");
    if (!RunDecode(job)) throw ImageDecodeError("JPEG: undecodable data", decoder.errors.reason);
    return bitmap;
}

bool DecodeJpegInto(std::span<const uint8_t> bytes, JpegRows rows, const JpegTarget& target,
                    const TImageLimits& limits)
{
    // Empty input returns false without calling the target.
    if (bytes.empty()) return false;
    Decoder decoder;
    decoder.info.err = &decoder.errors.pub;
    InstallErrors(decoder.errors);
    std::vector<uint8_t> scratch;
    IntoJob job{&decoder, bytes, rows, &target, limits, &scratch};
    return RunDecodeInto(job);
}

std::optional<std::vector<uint8_t>> EncodeJpeg(const TALSGBitmap& bitmap, int quality)
{
    // A bitmap with no pixels gives none, without starting libjpeg.
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return std::nullopt;
    return Encode({&bitmap, {}, bitmap.Width(), bitmap.Height()}, quality);
}

std::optional<std::vector<uint8_t>> EncodeGreyJpeg(std::span<const uint8_t> samples, int width,
                                                   int height, int quality)
{
    if (width <= 0 || height <= 0) return std::nullopt;
    // Division avoids overflow in width * height: a width of 100 and 250 samples give 2 full rows,
    // fewer than a height of 3, so the result is none.
    if (samples.size() / static_cast<size_t>(width) < static_cast<size_t>(height))
        return std::nullopt;
    return Encode({nullptr, samples, width, height}, quality);
}

} // namespace tsukimi

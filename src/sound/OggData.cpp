/*
 * Decodes an Ogg Vorbis stream through the vorbisfile library into 16-bit stereo at 44100 Hz,
 * duplicating samples of mono or 22050 Hz sources, mixing more channels down with fixed weights
 * and resampling other rates. Each render decodes in chunks, jumps at loop points taken from the
 * COMMENT tag, then runs the optional FFT equaliser, the gain control and the volume and pan ramps
 * before writing 16-bit or 32-bit output. lock_ guards the decoder state: public methods take it
 * and call the Locked variants. For streaming, RenderHalf and MixHalfInto fill the two halves of
 * mix_ in turn, and play position and levels are estimated from the clock since the last render.
 */
#include "sound/OggData.h"

#include "data/TextHelpers.h"
#include "platform/system/TextCodec.h"
#include "sound/Resampler.h"
#include "sound/VorbisFileDLL.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tsukimi {
namespace {

// The message of a failed open and of an oversized whole decode.
constexpr char kReadFailed[] = "ファイルの読み込みに失敗";
constexpr double kBytesPerSecond = 176400.0;     // 16-bit stereo at 44100 Hz
constexpr double kMixBytesPerSecond = 352800.0;  // 32-bit pairs at 44100 Hz
// No decoded sound is larger than this.
constexpr uint64_t kMaxDecodedBytes = uint64_t{128} << 20;

// Half away from zero.
int64_t Round(double x)
{
    // Non-finite inputs give 0 rather than what llround yields for them.
    return std::isfinite(x) ? std::llround(x) : 0;
}

double Finite(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

double ParseReal(const std::string& text, bool& valid)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Valid only when the whole non-empty text is consumed; an invalid or non-finite value reads
    // as 0.
    valid = !text.empty() && end && *end == '\0';
    return valid ? Finite(value) : 0.0;
}

bool ParseInteger(const std::string& text, int64_t& out)
{
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // out is left untouched on failure.
    if (text.empty() || !end || *end != '\0') return false;
    out = value;
    return true;
}

// The value of the first comment named `name` (ASCII case ignored).
std::optional<std::string> CommentValue(const std::vector<std::string>& comments, std::string_view name)
{
    for (const auto& comment : comments) {
        const size_t equals = comment.find('=');
        // The name must be exactly the part before the first '='; "comment=..." matches the name
        // COMMENT.
        if (equals == std::string::npos || equals != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < equals && same; ++i)
            same = std::tolower(static_cast<unsigned char>(comment[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return comment.substr(equals + 1);
    }
    return std::nullopt;
}

// Whether every link of an opened stream can be read and sought safely: the
// decoder divides by the rates and lengths it reports and by the sizes its
// setup header gives, so each must be valid before the first read or seek.
bool SafeToDecode(TVorbisFileDLL& library, OggVorbis_File* vf)
{
    // Only seekable streams pass, and every link needs 1 to 255 channels, a positive rate, a
    // non-negative length and a decoder that can be built.
    if (library.wu_ov_seekable(vf) == 0) return false;
    const long links = library.wu_ov_streams(vf);
    if (links < 1) return false;
    for (int link = 0; link < links; ++link) {
        const vorbis_info* info = library.wu_ov_info(vf, link);
        if (!info || info->channels < 1 || info->channels > 255 || info->rate < 1) return false;
        const double seconds = library.wu_ov_time_total(vf, link);
        if (library.wu_ov_pcm_total(vf, link) < 0 || !std::isfinite(seconds) || seconds < 0)
            return false;
        if (!TVorbisFileDLL::BuildsDecoder(vf, link)) return false;
    }
    return true;
}

// One key per rate and channel count (up to 255 channels).
constexpr int FormatKey(int rate, int channels)
{
    // With at most 255 channels each rate and count give a distinct key, usable as constant case
    // labels in ReadFormat.
    return rate * 256 + channels;
}

// The left and right weights of each channel of a stream of more than two,
// in the Vorbis channel order up to eight (front left, centre, front right,
// then the sides and rears; the low-frequency channel, last, is left out);
// beyond eight the order is the encoder's, so the channels go left and
// right in turn. Each side's weights add up to 1: the mix cannot clip.
std::vector<std::array<float, 2>> MixdownWeights(int channels)
{
    using W = std::array<float, 2>;
    constexpr float h = 0.70710678f; // -3 dB
    const W left{1, 0}, right{0, 1}, centre{h, h}, rearLeft{h, 0}, rearRight{0, h},
        back{0.5f, 0.5f}, none{0, 0};
    std::vector<W> weights;
    switch (channels) {
    case 3:
        weights = {left, centre, right};
        break;
    case 4:
        weights = {left, right, rearLeft, rearRight};
        break;
    case 5:
        weights = {left, centre, right, rearLeft, rearRight};
        break;
    case 6:
        weights = {left, centre, right, rearLeft, rearRight, none};
        break;
    case 7:
        weights = {left, centre, right, rearLeft, rearRight, back, none};
        break;
    case 8:
        weights = {left, centre, right, rearLeft, rearRight, rearLeft, rearRight, none};
        break;
    default:
        // Beyond eight channels, even ones go left and odd ones right.
        for (int c = 0; c < channels; ++c)
            weights.push_back(c % 2 == 0 ? left : right);
    }
    // Normalised per side. Example, 5 channels, left: 1 + 0.707 + 0.707 = 2.414, so front left
    // weighs 0.414, centre and rear left 0.293 each.
    for (size_t side = 0; side < 2; ++side) {
        float sum = 0;
        for (const W& w : weights)
            sum += w[side];
        for (W& w : weights)
            w[side] = sum > 0 ? w[side] / sum : 0;
    }
    return weights;
}

} // namespace

// --- Ramps ---------------------------------------------------------------------

void TOggData::Ramp::Set(double value, double seconds)
{
    // Ramps hold fixed-point integers in units of RampOne.
    target = static_cast<int64_t>(Finite(value) * static_cast<double>(RampOne));
    // Durations under 10 ms, and NaN, apply the value at once.
    if (!(seconds >= 0.01)) {
        current = target;
        step = 0;
    } else {
        // The step is per frame at 44100 frames per second: from 0 to 1 in 1 s each frame adds
        // RampOne / 44100.
        step = static_cast<int64_t>(static_cast<double>(target - current) / (seconds * 44100.0));
    }
}

void TOggData::Ramp::Advance()
{
    if (step == 0) return;
    const int64_t distance = target - current;
    // Within one step of the target the ramp lands on it and stops; otherwise it moves one step.
    if (std::llabs(distance) < std::llabs(step)) {
        current = target;
        step = 0;
    }
    current += step;
}

// --- Life --------------------------------------------------------------------------

TOggData::TOggData(uint32_t mixBytes, std::function<uint32_t()> now)
    : now_(std::move(now)), vf_(std::make_unique<OggVorbis_File>()), mixBytes_(mixBytes & ~7u),
      mix_(static_cast<size_t>(mixBytes_) / 2, 0)
{
    // mixBytes is cut to whole 8-byte frames of 32-bit pairs, and mix_ holds two halves of that
    // size. The decoder record starts zeroed; decoderOpen_ alone says whether it must be cleared.
    std::memset(vf_.get(), 0, sizeof(OggVorbis_File));
    volume_.Set(1.0, 0);
    pan_.Set(0.0, 0);
    agc_.Disable();
}

TOggData::~TOggData()
{
    Close();
}

bool TOggData::Open(std::unique_ptr<TMemoryStream> stream)
{
    if (!stream) return false;
    // Any earlier stream is closed first, so a failed open leaves the object closed.
    Close();
    auto& library = TVorbisFileDLL::Instance();
    const uint64_t start = stream->Position();
    // The stream is deleted here if the open fails; once open, wu_ov_clear releases it.
    TMemoryStream* raw = stream.release();
    std::lock_guard guard(lock_);
    if (library.wu_ov_open_callbacks(raw, vf_.get()) < 0) {
        delete raw;
        std::memset(vf_.get(), 0, sizeof(OggVorbis_File));
        throw TOggError(kReadFailed);
    }
    const auto refuse = [&](std::string detail) {
        library.wu_ov_clear(vf_.get()); // frees the stream
        std::memset(vf_.get(), 0, sizeof(OggVorbis_File));
        throw TOggError(kReadFailed, std::move(detail));
    };
    // A stream failing these checks is cleared and refused before any read or seek.
    if (!SafeToDecode(library, vf_.get())) refuse({});
    // A rate too large for an int is checked as 0.
    if (const long rate = library.wu_ov_info(vf_.get(), -1)->rate;
        !TResampler::Supports(rate > INT32_MAX ? 0 : static_cast<int>(rate)))
        refuse(std::to_string(rate) + " Hz is not played (" + std::to_string(TResampler::MinRate) +
               " to " + std::to_string(TResampler::MaxRate) + " Hz are)");
    decoderOpen_ = true;
    startPosition_ = start;
    // The vendor and each comment go through Utf8ToSjis; without a length table each comment is
    // empty.
    if (vorbis_comment* comment = library.wu_ov_comment(vf_.get(), -1)) {
        vendor_ = comment->vendor ? platform::Utf8ToSjis(comment->vendor) : std::string();
        for (int i = 0; i < comment->comments; ++i) {
            const char* text = comment->user_comments[i];
            const int length = comment->comment_lengths ? comment->comment_lengths[i] : 0;
            if (text) comments_.push_back(platform::Utf8ToSjis(std::string_view(text, static_cast<size_t>(std::max(length, 0)))));
        }
    }
    if (vorbis_info* info = library.wu_ov_info(vf_.get(), -1)) {
        channels_ = info->channels;
        rate_ = static_cast<int>(info->rate);
    }
    // A negative total from the library counts as 0 frames.
    totalFrames_ = std::max<int64_t>(library.wu_ov_pcm_total(vf_.get(), -1), 0);
    length_ = static_cast<float>(std::max(Finite(library.wu_ov_time_total(vf_.get(), -1)), 0.0));
    sizeBytes_ = static_cast<uint64_t>(totalFrames_) * 4u;
    // After rate_ is set, since sample-based loop points are divided by it.
    ParseLoopPoints();
    if (channels_ > 2) {
        mixdown_ = MixdownWeights(channels_);
        adaptation_ = std::to_string(channels_) + " channels mixed down to stereo";
    }
    // Mono or stereo at 44100 or 22050 Hz is converted by duplication in ReadFormat; more channels
    // at 44100 Hz are only mixed down; every other case gets a resampler. Example: 48000 Hz stereo
    // and 22050 Hz six-channel both resample.
    const bool exact = channels_ <= 2 && (rate_ == 44100 || rate_ == 22050);
    if (!exact && rate_ != 44100) resampler_ = std::make_unique<TResampler>(rate_);
    open_ = true;
    return true;
}

void TOggData::Close()
{
    {
        std::lock_guard guard(lock_);
        CloseLocked();
    }
    agc_.Reset();
    agc_.Disable();
}

void TOggData::CloseLocked()
{
    // Stopped first, while the decoder is still open, so the seek to 0 reaches it.
    StopLocked();
    comments_.clear();
    vendor_.clear();
    channels_ = rate_ = 0;
    totalFrames_ = 0;
    length_ = 0;
    sizeBytes_ = 0;
    lastReported_ = 0;
    open_ = false;
    if (decoderOpen_) {
        TVorbisFileDLL::Instance().wu_ov_clear(vf_.get()); // frees the stream
        decoderOpen_ = false;
    }
    std::fill(mix_.begin(), mix_.end(), 0);
    std::memset(vf_.get(), 0, sizeof(OggVorbis_File));
    loops_.fill({});
    resampler_.reset();
    resamplerEnded_ = false;
    mixdown_.clear();
    adaptation_.clear();
}

// --- Transport -----------------------------------------------------------------

void TOggData::Play(bool loop)
{
    std::lock_guard guard(lock_);
    // Only flags change: playing resumes wherever the decoder stands.
    playing_ = true;
    loop_ = loop;
}

void TOggData::Pause()
{
    std::lock_guard guard(lock_);
    PauseLocked();
}

void TOggData::PauseLocked()
{
    playing_ = false;
    // The loop flag is cleared too, so a later Play must pass it again.
    loop_ = false;
}

void TOggData::Stop()
{
    std::lock_guard guard(lock_);
    StopLocked();
}

void TOggData::StopLocked()
{
    PauseLocked();
    // decodeStart_ 0 makes GetPlayPosition report 0 until the next render.
    decodeStart_ = 0;
    lastReported_ = 0;
    SeekDecoder(0.0);
    loopDone_.fill(0);
    std::fill(mix_.begin(), mix_.end(), 0);
}

void TOggData::SeekDecoder(double seconds)
{
    if (!decoderOpen_) return;
    TVorbisFileDLL::Instance().wu_ov_time_seek(vf_.get(), seconds);
    // Frames buffered in the resampler belong to the old position and are dropped.
    if (resampler_) resampler_->Reset();
    resamplerEnded_ = false;
}

double TOggData::TellLocked() const
{
    if (!decoderOpen_) return 0.0;
    return std::max(Finite(TVorbisFileDLL::Instance().wu_ov_time_tell(vf_.get())), 0.0);
}

void TOggData::Seek(double seconds)
{
    std::lock_guard guard(lock_);
    SeekLocked(seconds);
}

void TOggData::SeekLocked(double seconds)
{
    if (!open_) return;
    // Clamped to 0..length; a seek to the current time or on an unseekable stream leaves the
    // decoder alone. Clearing lastReported_ lets the next position go back.
    const double target = std::clamp(Finite(seconds), 0.0, static_cast<double>(length_));
    if (target != TellLocked() && TVorbisFileDLL::Instance().wu_ov_seekable(vf_.get()) != 0) SeekDecoder(target);
    lastReported_ = 0;
}

// --- Levels ----------------------------------------------------------------------

void TOggData::SetVolume(double seconds, double volume)
{
    std::lock_guard guard(lock_);
    // Volume is clamped to 0..64, pan below to -1..1.
    volume_.Set(std::clamp(Finite(volume), 0.0, 64.0), seconds);
}

void TOggData::SetPan(double seconds, double pan)
{
    std::lock_guard guard(lock_);
    pan_.Set(std::clamp(Finite(pan), -1.0, 1.0), seconds);
}

void TOggData::SetPlayerVolume(double volume)
{
    std::lock_guard guard(lock_);
    // 256 is unity: 0.5 gives 128.
    playerVolume_ = static_cast<int32_t>(std::clamp<int64_t>(Round(volume * 256), INT32_MIN, INT32_MAX));
}

void TOggData::SetCategoryVolume(double volume)
{
    std::lock_guard guard(lock_);
    categoryVolume_ = static_cast<int32_t>(std::clamp<int64_t>(Round(volume * 256), INT32_MIN, INT32_MAX));
}

float TOggData::GetVolume() const
{
    std::lock_guard guard(lock_);
    return static_cast<float>(static_cast<double>(volume_.current) / static_cast<double>(RampOne));
}

float TOggData::GetTargetVolume() const
{
    std::lock_guard guard(lock_);
    return static_cast<float>(static_cast<double>(volume_.target) / static_cast<double>(RampOne));
}

float TOggData::GetPan() const
{
    std::lock_guard guard(lock_);
    return static_cast<float>(static_cast<double>(pan_.current) / static_cast<double>(RampOne));
}

TPLAYSTATE TOggData::GetState() const
{
    if (!open_) return psNONE;
    if (!playing_) return psSTOP;
    return loop_ ? psLOOP : psPLAY;
}

TPLAYSTATE TOggData::GetReportedState() const
{
    if (playing_) return GetState();
    // While not playing, the state stored by the last render or half call is reported, so it turns
    // to stopped only after one of those has seen it.
    return static_cast<TPLAYSTATE>(snapshot_.load());
}

TOggLoopSlot TOggData::Loop(int slot) const
{
    std::lock_guard guard(lock_);
    return slot >= 0 && slot < LoopSlots ? loops_[static_cast<size_t>(slot)] : TOggLoopSlot{};
}

// --- Positions ---------------------------------------------------------------------

double TOggData::GetDecodePosition()
{
    std::lock_guard guard(lock_);
    return TellLocked();
}

double TOggData::SecondsSinceRender() const
{
    // The 32-bit difference read as signed stays right across a clock wrap and is negative while
    // the render base lies ahead.
    const auto elapsed = static_cast<int32_t>(Now() - static_cast<uint32_t>(renderBase_));
    return elapsed / 1000.0;
}

double TOggData::GetPlayPosition()
{
    std::lock_guard guard(lock_);
    // 0 after an open or stop until the next render.
    if (decodeStart_ == 0.0f) return 0.0;
    // whole is the time of both halves of the ring. The estimate is the decoder time at the last
    // render less half the ring plus the time since (at most whole), kept between the decoder less
    // whole and the smaller of length and decoder. Example: mixBytes 35280 gives a 0.2 s ring;
    // decodeStart 10.0 with 0.05 s elapsed gives 9.95.
    const double whole = static_cast<double>(mix_.size() * 4) / kMixBytesPerSecond;
    const double decoded = TellLocked();
    double r = decodeStart_ - whole / 2 + std::min(SecondsSinceRender(), whole);
    r = std::min({r, static_cast<double>(length_), decoded});
    r = std::max(r, decoded - whole);
    // A step back shorter than the ring repeats the last value; longer ones, and any after a seek
    // or loop jump cleared lastReported_, are reported.
    if (r < lastReported_ && lastReported_ - r < whole) r = lastReported_;
    lastReported_ = static_cast<float>(r);
    return r;
}

double TOggData::GetLevel(int kind)
{
    std::lock_guard guard(lock_);
    const size_t total = mix_.size() * 4; // bytes
    const double whole = static_cast<double>(total) / kMixBytesPerSecond;
    const double e = SecondsSinceRender();
    // Outside the time the ring covers, or with no ring, the level is 0.
    if (total == 0 || !(e >= 0 && e <= whole)) return 0.0;
    uint64_t offset = static_cast<uint64_t>(Round(e * kMixBytesPerSecond)) & ~uint64_t{7};
    // The read starts in the half halfLast_ does not name: with halfLast_ 0 the offset moves into
    // the second half.
    if (halfLast_ == 0) offset += mixBytes_;
    const size_t frames = total / 8;
    size_t frame = static_cast<size_t>((offset % total) / 8);
    int64_t left = 0, right = 0;
    // Mean absolute value of 256 frames, wrapping around the ring; 32767 is one side's full scale,
    // so the sum of both (any other kind) reaches 2, and 32-bit mixed values can exceed either.
    for (int i = 0; i < 256; ++i) {
        left += std::llabs(mix_[frame * 2]);
        right += std::llabs(mix_[frame * 2 + 1]);
        frame = (frame + 1) % frames;
    }
    left /= 256;
    right /= 256;
    if (kind == 0) return static_cast<double>(left) / 32767.0;
    if (kind == 1) return static_cast<double>(right) / 32767.0;
    return static_cast<double>(left + right) / 32767.0;
}

void TOggData::SkipSilence(int threshold)
{
    std::lock_guard guard(lock_);
    if (!open_) return;
    double position = TellLocked();
    // Reads 256 samples at a time and jumps 0.2 s ahead while a block's mean absolute sample stays
    // at or below threshold.
    while (position < length_) {
        int16_t block[256] = {};
        const int64_t got = ReadFormat(block, sizeof block);
        if (got <= 0) break;
        int64_t sum = 0;
        const size_t values = static_cast<size_t>(got) / 2;
        for (size_t i = 0; i < values; ++i) sum += std::abs(block[i]);
        if (sum / static_cast<int64_t>(values) > threshold) break;
        SeekDecoder(position + 0.2);
        const double reached = TellLocked();
        if (reached <= position) break; // the position stopped advancing
        position = reached;
    }
    // Having skipped to within 0.2 s of the end, playback starts from 0; otherwise it backs off
    // 0.2 s before the first loud block.
    if (position > length_ - 0.2) position = 0;
    position = std::max(position - 0.2, 0.0);
    SeekDecoder(position);
}

// --- Equaliser and gain control ------------------------------------------------------

void TOggData::SetBand(int index, double seconds, float gain)
{
    std::lock_guard guard(lock_);
    SetBandLocked(index, seconds, gain);
}

void TOggData::SetBandLocked(int index, double seconds, float gain)
{
    if (index < 0 || index >= Bands) return;
    Band& band = bands_[static_cast<size_t>(index)];
    // A non-finite gain becomes 1; below 1 ms it applies at once, else the step is per frame at
    // 44100 Hz.
    band.target = std::isfinite(gain) ? gain : 1.0f;
    if (!(seconds >= 0.001)) {
        band.current = band.target;
        band.step = 0;
    } else {
        band.step = static_cast<float>((band.target - band.current) / (seconds * 44100.0));
    }
}

void TOggData::SetCurveLocked(double seconds, const float* points, int count)
{
    for (int i = 0; i < Bands; ++i) {
        // Band i sits at x = i (count - 1) / 255 among the control points: band 0 is the first
        // point, band 255 the last, and with 4 points band 85 is the second.
        const double x = static_cast<double>(i) * (count - 1) / 255.0;
        const int j = static_cast<int>(x);
        const double t = x - j;
        const auto at = [&](int k) { return static_cast<double>(points[std::clamp(k, 0, count - 1)]); };
        const double p0 = at(std::max(j - 1, 0)), p1 = at(j), p2 = at(std::min(j + 1, count - 1)),
                     p3 = at(std::min(j + 2, count - 1));
        // Hermite interpolation with tangents p2 - p0 and p3 - p1, quartered where the two points
        // are equal so a flat run stays nearly flat; negatives become 0.
        double m1 = p2 - p0, m2 = p3 - p1;
        if (p1 == p2) {
            m1 /= 4;
            m2 /= 4;
        }
        const double value = p1 * (1 + 2 * t) * (1 - t) * (1 - t) + p2 * t * t * (3 - 2 * t) +
                             m1 * t * (1 - t) * (1 - t) + m2 * t * t * (t - 1);
        SetBandLocked(i, seconds, static_cast<float>(std::max(value, 0.0)));
    }
}

void TOggData::SetBandCurve4(double seconds, const std::array<float, 4>& points)
{
    std::lock_guard guard(lock_);
    SetCurveLocked(seconds, points.data(), 4);
}

void TOggData::SetBandCurve8(double seconds, const std::array<float, 8>& points)
{
    std::lock_guard guard(lock_);
    SetCurveLocked(seconds, points.data(), 8);
}

float TOggData::BandGain(int index) const
{
    std::lock_guard guard(lock_);
    return index >= 0 && index < Bands ? bands_[static_cast<size_t>(index)].current : 1.0f;
}

float TOggData::BandTarget(int index) const
{
    std::lock_guard guard(lock_);
    return index >= 0 && index < Bands ? bands_[static_cast<size_t>(index)].target : 1.0f;
}

void TOggData::SetAGC(int target, int threshold, float step, float initialGain)
{
    std::lock_guard guard(lock_);
    agc_.Set(target, threshold, step, initialGain);
}

void TOggData::DisableAGC()
{
    std::lock_guard guard(lock_);
    agc_.Disable();
}

bool TOggData::EqualiserActive() const
{
    for (const Band& band : bands_)
        if (std::fabs(band.current - 1.0f) + std::fabs(band.target - 1.0f) > 0.01f) return true;
    return false;
}

void TOggData::Equalise(int16_t* samples, size_t frames)
{
    size_t position = 0;
    while (position < frames) {
        // Blocks take up to 192 new frames but write 128, overlapping the next by 64; a shorter
        // last block writes all it takes. Example: 400 frames run blocks at 0, 128 and 256 writing
        // 128, 128 and 144.
        const size_t fresh = std::min<size_t>(frames - position, 192);
        const size_t written = fresh == 192 ? 128 : fresh;
        EqualiseBlock(samples + position * 2, fresh, samples + position * 2, written);
        position += written;
    }
}

// One block: 64 history frames and `fresh` new ones (padded with the last),
// filtered; writes `written` frames from the first new one.
void TOggData::EqualiseBlock(const int16_t* samples, size_t fresh, int16_t* out, size_t written)
{
    constexpr size_t N = 256, H = 64;
    for (Band& band : bands_) {
        if (band.step == 0) continue;
        // Band ramps advance once per block, by the number of new frames in it.
        const float delta = band.step * static_cast<float>(fresh);
        if (std::fabs(band.target - band.current) < std::fabs(delta)) {
            band.current = band.target;
            band.step = 0;
        } else {
            band.current += delta;
        }
    }
    float left[N], right[N];
    for (size_t i = 0; i < H; ++i) {
        left[i] = historyLeft_[i];
        right[i] = historyRight_[i];
    }
    // Past the new frames the last one is repeated to fill the 256-frame block.
    for (size_t i = 0; i < N - H; ++i) {
        const size_t from = std::min(i, fresh - 1);
        left[H + i] = samples[from * 2];
        right[H + i] = samples[from * 2 + 1];
    }
    // The history becomes the 64 frames just before where the next block starts.
    const size_t keep = fresh == 192 ? 128 : fresh;
    for (size_t i = 0; i < H; ++i) {
        historyLeft_[i] = left[keep + i];
        historyRight_[i] = right[keep + i];
    }
    float* re = fft_.Real();
    float* im = fft_.Imag();
    // Left and right ride one complex transform as its real and imaginary parts, so a single pass
    // filters both channels.
    for (size_t i = 0; i < N; ++i) {
        re[i] = left[i] * fft_.Window(i);
        im[i] = right[i] * fft_.Window(i);
    }
    fft_.Transform(false);
    for (size_t k = 0; k < N; ++k) {
        // Bins below 128 use even bands, the rest odd bands counted down: bin 0 uses band 0, 127
        // band 254, 128 band 255, 255 band 1.
        const float gain = k < 128 ? bands_[2 * k].current : bands_[2 * (255 - k) + 1].current;
        re[k] *= gain;
        im[k] *= gain;
    }
    fft_.Transform(true);
    for (size_t i = 0; i < written; ++i) {
        const size_t at = H + i;
        // Dividing by the window undoes the analysis window; only frames after the 64 of history
        // are written.
        const float l = std::clamp(re[at] * fft_.InverseWindow(at), -32767.0f, 32767.0f);
        const float r = std::clamp(im[at] * fft_.InverseWindow(at), -32767.0f, 32767.0f);
        out[i * 2] = static_cast<int16_t>(std::lround(l));
        out[i * 2 + 1] = static_cast<int16_t>(std::lround(r));
    }
}

void TOggData::ApplyGains(const int16_t* in, size_t frames, void* out, bool accumulate)
{
    auto* wide = static_cast<int32_t*>(out);
    auto* narrow = static_cast<int16_t*>(out);
    // Player and category volumes multiply with 256 as unity.
    const int64_t c = int64_t{playerVolume_} * categoryVolume_ / 256;
    for (size_t i = 0; i < frames; ++i) {
        volume_.Advance();
        pan_.Advance();
        // Ramp values are taken above their low 32 bits; a positive pan lowers only the left gain,
        // a negative one only the right.
        const int64_t v = volume_.current / (int64_t{1} << 32);
        const int64_t p = pan_.current / (int64_t{1} << 32);
        const int64_t gl = c * v * (256 - std::max<int64_t>(p, 0)) / 65536;
        const int64_t gr = c * v * (256 + std::min<int64_t>(p, 0)) / 65536;
        const int64_t l = gl * in[i * 2] / 256;
        const int64_t r = gr * in[i * 2 + 1] / 256;
        // With accumulate the 32-bit values are stored, not added; MixHalfInto does the adding.
        // 16-bit output is clamped to plus or minus 32767.
        if (accumulate) {
            wide[i * 2] = static_cast<int32_t>(std::clamp<int64_t>(l, INT32_MIN, INT32_MAX));
            wide[i * 2 + 1] = static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
        } else {
            narrow[i * 2] = static_cast<int16_t>(std::clamp<int64_t>(l, -32767, 32767));
            narrow[i * 2 + 1] = static_cast<int16_t>(std::clamp<int64_t>(r, -32767, 32767));
        }
    }
}

// --- Decoding ----------------------------------------------------------------------------

uint32_t TOggData::Granularity() const
{
    // A 22050 Hz frame becomes two output frames, so chunks there stay multiples of 8 bytes.
    return rate_ == 22050 ? 8u : 4u;
}

int64_t TOggData::ReadFormat(int16_t* out, uint32_t n)
{
    auto& library = TVorbisFileDLL::Instance();
    auto* buffer = reinterpret_cast<char*>(decodeBuffer_.data());
    const int16_t* in = decodeBuffer_.data();
    switch (FormatKey(rate_, channels_)) {
    case FormatKey(44100, 2):
        // Each case returns bytes of 16-bit stereo output. Mono reads half of n and copies each
        // sample to both sides; 22050 Hz stereo writes each frame twice; 22050 Hz mono reads a
        // quarter and writes each sample four times. Example: n 4096 at 22050 Hz mono reads 1024
        // bytes and returns 4096.
        return library.wu_ov_read(vf_.get(), reinterpret_cast<char*>(out), static_cast<int>(n));
    case FormatKey(44100, 1): {
        const long got = library.wu_ov_read(vf_.get(), buffer, static_cast<int>(n / 2));
        if (got <= 0) return got;
        for (long i = 0; i < got / 2; ++i) out[2 * i] = out[2 * i + 1] = in[i];
        return got * 2;
    }
    case FormatKey(22050, 2): {
        const long got = library.wu_ov_read(vf_.get(), buffer, static_cast<int>(n / 2));
        if (got <= 0) return got;
        for (long i = 0; i < got / 4; ++i) {
            out[4 * i] = out[4 * i + 2] = in[2 * i];
            out[4 * i + 1] = out[4 * i + 3] = in[2 * i + 1];
        }
        return got * 2;
    }
    case FormatKey(22050, 1): {
        const long got = library.wu_ov_read(vf_.get(), buffer, static_cast<int>(n / 4));
        if (got <= 0) return got;
        for (long i = 0; i < got / 2; ++i) out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = out[4 * i + 3] = in[i];
        return got * 4;
    }
    default:
        return resampler_ ? ReadResampled(out, n) : ReadMixedDown(out, n);
    }
}

// Up to `frames` frames of the stream's own channels into the decode buffer
// (as many as fit); the library's answer.
long TOggData::ReadFrames(size_t frames)
{
    const size_t channels = static_cast<size_t>(channels_);
    // At most what the decode buffer holds; the library answers in bytes of source frames.
    frames = std::min(frames, decodeBuffer_.size() / channels);
    return TVorbisFileDLL::Instance().wu_ov_read(vf_.get(),
                                                 reinterpret_cast<char*>(decodeBuffer_.data()),
                                                 static_cast<int>(frames * channels * 2));
}

void TOggData::ToStereo(const int16_t* in, size_t frames, int16_t* out) const
{
    const size_t channels = static_cast<size_t>(channels_);
    for (size_t i = 0; i < frames; ++i) {
        const int16_t* frame = in + i * channels;
        // Mono sends its one sample to both sides, as channels - 1 is then 0.
        if (channels <= 2) {
            out[2 * i] = frame[0];
            out[2 * i + 1] = frame[channels - 1];
            continue;
        }
        float left = 0, right = 0;
        for (size_t c = 0; c < channels; ++c) {
            left += mixdown_[c][0] * frame[c];
            right += mixdown_[c][1] * frame[c];
        }
        out[2 * i] = static_cast<int16_t>(std::clamp<long>(std::lround(left), -32768, 32767));
        out[2 * i + 1] = static_cast<int16_t>(std::clamp<long>(std::lround(right), -32768, 32767));
    }
}

// More than two channels at 44100 Hz: mixed down, nothing else.
int64_t TOggData::ReadMixedDown(int16_t* out, uint32_t n)
{
    const long got = ReadFrames(n / 4);
    if (got <= 0) return got;
    // Library bytes become frames at 2 bytes per sample per channel.
    const size_t frames = static_cast<size_t>(got) / (2 * static_cast<size_t>(channels_));
    ToStereo(decodeBuffer_.data(), frames, out);
    return static_cast<int64_t>(frames * 4);
}

// Other rates: decoded (and mixed down to stereo) into the resampler, taken
// out at 44100 Hz.
int64_t TOggData::ReadResampled(int16_t* out, uint32_t n)
{
    for (;;) {
        // The resampler is drained first and more is decoded only when it yields nothing; at the
        // stream's end the end flag lets it give out what it holds, then 0 is returned.
        const size_t made = resampler_->Take(out, n / 4, resamplerEnded_);
        if (made > 0) return static_cast<int64_t>(made * 4);
        if (resamplerEnded_) return 0;
        const long got = ReadFrames(decodeBuffer_.size());
        if (got < 0) return got;
        if (got == 0) {
            resamplerEnded_ = true;
            continue;
        }
        const size_t frames = static_cast<size_t>(got) / (2 * static_cast<size_t>(channels_));
        int16_t stereo[2 * std::tuple_size_v<decltype(decodeBuffer_)>];
        ToStereo(decodeBuffer_.data(), frames, stereo);
        resampler_->Feed(stereo, frames);
    }
}

// n bytes of output read straight on: the end of the stream seeks back to 0
// and either ends the read (no loop) or goes on from the start.
int64_t TOggData::DecodePlain(int16_t* out, uint32_t n)
{
    uint32_t produced = 0;
    bool rewound = false;
    while (produced < n) {
        // out holds 16-bit values while produced counts bytes, hence the halving.
        const int64_t got = ReadFormat(out + produced / 2, n - produced);
        if (got < 0) {
            PauseLocked();
            return got;
        }
        if (got == 0) {
            // A looping stream that yields nothing even from its start would
            // spin here: it renders silence instead.
            if (rewound) break;
            SeekDecoder(0.0);
            lastReported_ = 0;
            rewound = true;
            // At the end the decoder rewinds to 0 either way; without looping, playback pauses
            // with what was produced.
            if (!loop_) {
                PauseLocked();
                break;
            }
            continue;
        }
        rewound = false;
        produced += static_cast<uint32_t>(got);
    }
    return produced;
}

// One chunk starting at stream time `start`: the first loop point whose
// trigger lies inside it jumps back to its target.
int64_t TOggData::DecodeChunk(int16_t* out, uint32_t n, double start)
{
    // n is cut to whole output frames of the source rate.
    n -= n % Granularity();
    if (n == 0) return 0;
    const double duration = n / kBytesPerSecond;
    int firing = -1;
    for (int i = 0; i < LoopSlots; ++i) {
        const TOggLoopSlot& slot = loops_[static_cast<size_t>(i)];
        // A count of 0 marks an unused slot; -1 repeats without limit.
        if (slot.count == 0) continue;
        // A trigger already behind the chunk start clears that slot's counter, so a used-up loop
        // arms again once playback has passed it.
        if (slot.trigger < start) {
            loopDone_[static_cast<size_t>(i)] = 0;
            continue;
        }
        const bool armed = slot.count == -1 || slot.count > loopDone_[static_cast<size_t>(i)];
        // Of the armed triggers inside the chunk, the earliest fires.
        if (armed && slot.trigger <= start + duration &&
            (firing < 0 || slot.trigger < loops_[static_cast<size_t>(firing)].trigger))
            firing = i;
    }
    if (firing < 0) return DecodePlain(out, n);
    const TOggLoopSlot& slot = loops_[static_cast<size_t>(firing)];
    if (slot.count != -1) ++loopDone_[static_cast<size_t>(firing)];
    // Bytes up to the trigger, cut to whole frames and kept within the chunk. Example: start 10.0
    // s, trigger 10.05 s, n 17640: 8820 bytes are decoded, then the decoder jumps to the target
    // for the other 8820.
    uint64_t m = static_cast<uint64_t>(std::max<int64_t>(Round((slot.trigger - start) * kBytesPerSecond), 0));
    m -= m % Granularity();
    m = std::min<uint64_t>(m, n);
    const int64_t first = DecodePlain(out, static_cast<uint32_t>(m));
    // No jump when the first part ended short or playback paused.
    if (first < 0 || static_cast<uint64_t>(first) < m || !playing_) return first;
    SeekDecoder(slot.target);
    lastReported_ = 0;
    const int64_t rest = DecodePlain(out + m / 2, n - static_cast<uint32_t>(m));
    if (rest < 0) return rest;
    return first + rest;
}

uint32_t TOggData::Render(void* buffer, uint32_t n, bool accumulate, int64_t offsetMs)
{
    std::lock_guard guard(lock_);
    return RenderLocked(buffer, n, accumulate, offsetMs);
}

uint32_t TOggData::RenderLocked(void* buffer, uint32_t n, bool accumulate, int64_t offsetMs)
{
    // Recorded before the volume check below can pause the stream.
    snapshot_ = GetState();
    const int64_t silent = RampOne / 100;
    // Once volume and its target are both under 1 %, playback pauses, so a fade to zero ends the
    // sound.
    if (volume_.current < silent && volume_.target < silent) PauseLocked();
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (!open_ || !playing_) {
        std::memset(bytes, 0, n);
        return 0;
    }
    // Base time for the position and level estimates, moved back by offsetMs.
    renderBase_ = static_cast<int64_t>(Now()) - offsetMs;
    decodeStart_ = static_cast<float>(TellLocked());
    // 32-bit output takes 8 bytes per frame against 4 decoded, so half as many bytes are decoded.
    const uint32_t unit = accumulate ? 8 : 4;
    uint32_t produced = 0;
    while (n - produced >= unit) {
        uint32_t outBytes = std::min(n - produced, ChunkBytes);
        outBytes -= outBytes % unit;
        const uint32_t decodeBytes = accumulate ? outBytes / 2 : outBytes;
        chunkBuffer_.fill(0);
        // Each chunk starts where the decoder stands: after a loop jump
        // earlier in this render the time is the jump's target, not the
        // render's start plus what it produced.
        const int64_t got = DecodeChunk(chunkBuffer_.data(), decodeBytes, TellLocked());
        if (got <= 0) break;
        const size_t frames = static_cast<size_t>(got) / 4;
        if (EqualiserActive()) Equalise(chunkBuffer_.data(), frames);
        agc_.Process(chunkBuffer_.data(), frames * 2);
        ApplyGains(chunkBuffer_.data(), frames, bytes + produced, accumulate);
        produced += static_cast<uint32_t>(frames) * unit;
        // A short chunk means the stream ended or paused.
        if (static_cast<uint64_t>(got) < decodeBytes || !playing_) break;
    }
    // The rest is zeroed; the result counts bytes written.
    std::memset(bytes + produced, 0, n - produced);
    return produced;
}

uint32_t TOggData::RenderHalf(int64_t offsetMs)
{
    std::lock_guard guard(lock_);
    if (!open_ || !playing_) {
        // A stream that ended by itself renders no more: the reported state
        // follows once the mix has moved past its last half, so waits on it
        // end.
        snapshot_ = GetState();
        return 0;
    }
    halfBefore_ = halfLast_;
    // halfLast_ flips between 0 and mixBytes_; dividing that byte offset by 4 indexes the 32-bit
    // values.
    halfLast_ = halfLast_ == 0 ? mixBytes_ : 0;
    return RenderLocked(mix_.data() + halfLast_ / 4, mixBytes_, true, offsetMs);
}

const int32_t* TOggData::MixBufferHalf() const
{
    return mix_.data() + halfLast_ / 4;
}

bool TOggData::MixHalfInto(int64_t offsetMs, int32_t* accumulator)
{
    std::lock_guard guard(lock_);
    if (!open_ || !playing_) {
        snapshot_ = GetState(); // as in RenderHalf
        return false;
    }
    halfBefore_ = halfLast_;
    halfLast_ = halfLast_ == 0 ? mixBytes_ : 0;
    int32_t* half = mix_.data() + halfLast_ / 4;
    // Nothing rendered leaves the accumulator as it was.
    if (RenderLocked(half, mixBytes_, true, offsetMs) == 0) return false;
    // A partly rendered half is zero past what was produced, so only zeros are added there.
    for (uint32_t i = 0; i < mixBytes_ / 4; ++i) accumulator[i] += half[i];
    return true;
}

// --- Loop points and whole files ------------------------------------------------------

void TOggData::ParseLoopPoints()
{
    const auto value = CommentValue(comments_, "COMMENT");
    if (!value) return;
    size_t start = 0;
    // Each line of the COMMENT tag, split at '\n' with a trailing '\r' removed, is read
    // case-insensitively as "*looptime" or "*loopsample" followed by slot, target, trigger and
    // count.
    while (start <= value->size()) {
        size_t end = value->find('\n', start);
        if (end == std::string::npos) end = value->size();
        std::string line = value->substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto fields = SplitText(",", LowerText(line), true, 5, true);
        const bool seconds = fields[0] == "*looptime";
        if (!seconds && fields[0] != "*loopsample") continue;
        int64_t slot = 0;
        // An unparsable slot reads as 0 and out-of-range slots are skipped; invalid numbers read
        // as 0, an unparsable count as -1.
        if (!ParseInteger(fields[1], slot)) slot = 0;
        if (slot < 0 || slot >= LoopSlots) continue;
        bool valid = false;
        double target = ParseReal(fields[2], valid);
        double trigger = ParseReal(fields[3], valid);
        if (!seconds) {
            // Sample positions become seconds: at 44100 Hz, 441000 is 10 s.
            target = rate_ > 0 ? target / rate_ : 0.0;
            trigger = rate_ > 0 ? trigger / rate_ : 0.0;
        }
        int64_t count = -1;
        if (!ParseInteger(fields[4], count)) count = -1;
        TOggLoopSlot& entry = loops_[static_cast<size_t>(slot)];
        entry.target = static_cast<float>(Finite(target));
        entry.trigger = static_cast<float>(Finite(trigger));
        entry.count = static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX));
    }
}

std::optional<TMemoryStream> TOggData::DecodeWhole(TMemoryStream& stream, std::string* adaptation)
{
    if (stream.Size() == 0) return std::nullopt;
    // The decoder works on a copy, so the caller's stream is not moved; a failed open throws
    // rather than returning empty.
    auto copy = std::make_unique<TMemoryStream>(stream.Data(), stream.Size());
    TOggData decoder(44100);
    decoder.Open(std::move(copy));
    if (adaptation) *adaptation = decoder.Adaptation();
    decoder.SetVolume(0, 1.0);
    decoder.Play(false);
    // Sized from the decoded length (22050 Hz files decode to twice their
    // own frame count).
    const int rate = std::max(decoder.Rate(), 1);
    // Example: 48000 frames at 48000 Hz are 192000 bytes, scaled to 176400, plus 4096 is 180496,
    // rounded up to 1 KiB is 181248.
    uint64_t size = static_cast<uint64_t>(decoder.TotalFrames()) * 4u;
    if (rate == 22050) size *= 2;
    else if (rate != 44100) size = (size * 44100u + static_cast<uint64_t>(rate) - 1) / static_cast<uint64_t>(rate) + 4096;
    size = std::max<uint64_t>(size, 32768);
    size = (size + 1023) / 1024 * 1024;
    if (size > kMaxDecodedBytes) throw TOggError(kReadFailed);
    TMemoryStream out;
    out.SetSize(static_cast<size_t>(size));
    // Rendered in one 16-bit call; bytes after the decoded end are zero.
    decoder.Render(out.Data(), static_cast<uint32_t>(size), false, 0);
    out.Rewind();
    return out;
}

} // namespace tsukimi

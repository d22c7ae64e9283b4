/*
 * Turns a picture, or a function giving an optional colour per pixel, into compact bytes and lays
 * them back onto a picture. Encode writes width and height as LEB128 numbers, then RunWriter
 * merges neighbouring pixels of equal presence and colour into runs. Read checks a byte sequence
 * completely before keeping it. ApplyTo then decodes runs without checks of its own, so it needs
 * layers from Encode or a successful Read. ToImage lays a layer over a one-colour picture of its
 * size.
 */
#include "picture_layer.h"

#include <cstring>

namespace raumsonde {

namespace {

// Unsigned LEB128, seven bits per byte with the lowest first and the high bit set on all but the
// last: 300 (0x12C) gives 0xAC, then 0x02.
void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Reads one LEB128 number of at most 63 bits; false when cut short or longer.
bool GetNumber(std::span<const std::uint8_t> in, std::size_t& at, std::uint64_t& v) {
    // At most nine bytes (shifts 0 to 56), so the value never passes 63 bits; a ninth byte that
    // still has its high bit set fails.
    v = 0;
    for (int shift = 0; shift < 63; shift += 7) {
        if (at >= in.size()) return false;
        const std::uint8_t byte = in[at++];
        v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

// With each side at most 2^30, width × height is at most 2^60, and both sides fit in int.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 30;

// Holds one open run and writes it only when the next pixel cannot join it, so the caller must
// Flush after the last pixel.
class RunWriter {
public:
    explicit RunWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void Add(const std::optional<Rgb>& pixel) {
        const bool set = pixel.has_value();
        const Rgb colour = pixel.value_or(Rgb{0, 0, 0});
        // Unset pixels join any unset run; set ones join only a set run of the same colour. Red,
        // red, none, none gives one run of two red pixels, then one of two unset.
        if (length_ > 0 && set == set_ && (!set || colour == colour_)) {
            ++length_;
            return;
        }
        Flush();
        set_ = set;
        colour_ = colour;
        length_ = 1;
    }
    void Flush() {
        if (length_ == 0) return;
        // The head is length × 2 + set: three set pixels give 7, three unset pixels give 6; only
        // set runs carry colour bytes.
        PutNumber(out_, length_ << 1 | (set_ ? 1u : 0u));
        if (set_) out_.insert(out_.end(), {colour_.R, colour_.G, colour_.B});
        length_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    bool set_ = false;
    Rgb colour_{0, 0, 0};
    std::uint64_t length_ = 0;
};

}  // namespace

PictureLayer PictureLayer::Encode(int width, int height,
                                  const std::function<std::optional<Rgb>(int x, int y)>& pixel) {
    PictureLayer layer;
    layer.width_ = width;
    layer.height_ = height;
    PutNumber(layer.runs_, static_cast<std::uint64_t>(width));
    PutNumber(layer.runs_, static_cast<std::uint64_t>(height));
    // The runs start after the two size numbers; ApplyTo begins there.
    layer.firstRun_ = layer.runs_.size();
    RunWriter writer(layer.runs_);
    // Same order as RgbImage's bytes, which ApplyTo's single walk relies on.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) writer.Add(pixel(x, y));
    writer.Flush();
    return layer;
}

PictureLayer PictureLayer::Encode(const RgbImage& picture) {
    // Each pixel is set, so runs break only where the colour changes.
    return Encode(picture.Width(), picture.Height(), [&picture](int x, int y) { return std::optional(picture.At(x, y)); });
}

std::optional<PictureLayer> PictureLayer::Read(std::span<const std::uint8_t> runs) {
    std::size_t at = 0;
    std::uint64_t width = 0, height = 0;
    if (!GetNumber(runs, at, width) || !GetNumber(runs, at, height)) return std::nullopt;
    // The size is bounded before the product is taken, so the sums below cannot overflow.
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) return std::nullopt;
    const std::size_t first = at;
    std::uint64_t covered = 0;
    while (at < runs.size()) {
        std::uint64_t head = 0;
        if (!GetNumber(runs, at, head)) return std::nullopt;
        const std::uint64_t length = head >> 1;
        // A run longer than the pixels still uncovered is refused before it is added, so covered
        // never passes width × height.
        if (length == 0 || length > width * height - covered) return std::nullopt;
        covered += length;
        if (head & 1) {
            // at is at most runs.size() here, so the subtraction cannot wrap.
            if (runs.size() - at < 3) return std::nullopt;
            at += 3;
        }
    }
    // Too few runs fail here: a 2 × 2 layer with the single head 4 (two unset pixels) covers 2 of
    // 4 pixels.
    if (covered != width * height) return std::nullopt;
    PictureLayer layer;
    layer.width_ = static_cast<int>(width);
    layer.height_ = static_cast<int>(height);
    // The bytes are kept as given, so Runs() equals the input.
    layer.runs_.assign(runs.begin(), runs.end());
    layer.firstRun_ = first;
    return layer;
}

void PictureLayer::ApplyTo(RgbImage& picture) const {
    // The walk below writes exactly width × height pixels, so a picture of any other size must be
    // left alone.
    if (picture.Width() != width_ || picture.Height() != height_ || picture.IsNull()) return;
    // Rows have no padding: the picture's pixels are one sequence, as the runs are.
    std::uint8_t* out = picture.Bytes();
    std::size_t at = firstRun_;
    const std::span<const std::uint8_t> in(runs_);
    while (at < in.size()) {
        std::uint64_t head = 0;
        // The result is ignored, because layers come only from Encode or from a Read that checked
        // these bytes.
        GetNumber(in, at, head);
        const std::uint64_t length = head >> 1;
        if (head & 1) {
            const std::uint8_t rgb[3] = {in[at], in[at + 1], in[at + 2]};
            at += 3;
            for (std::uint64_t i = 0; i < length; ++i, out += 3) std::memcpy(out, rgb, 3);
        } else {
            // Unset pixels keep what the picture had.
            out += 3 * length;
        }
    }
}

RgbImage PictureLayer::ToImage(Rgb under) const {
    // A layer with no pixels gives a null picture, since RgbImage needs both sides at least 1.
    if (width_ == 0 || height_ == 0) return {};
    RgbImage picture(width_, height_, under);
    ApplyTo(picture);
    return picture;
}

}  // namespace raumsonde

#include "jpeg_decoding_cost.h"

#include <QByteArray>
#include <QList>
#include <algorithm>

namespace {

// The file's bytes in order, read a block at a time.
class ByteSource {
  public:
    explicit ByteSource(QIODevice& file) : file_(file) {}

    std::optional<int> Next() {
        if (at_ == block_.size()) {
            block_ = file_.read(kBlockBytes);
            at_ = 0;
            if (block_.isEmpty()) {
                return std::nullopt;
            }
        }
        return static_cast<unsigned char>(block_[at_++]);
    }
    // A big-endian 16-bit field.
    std::optional<int> Next16() {
        const auto high = Next();
        const auto low = Next();
        if (!high || !low) {
            return std::nullopt;
        }
        return *high << 8 | *low;
    }
    bool Skip(qint64 count) {
        const qint64 inBlock = std::min<qint64>(count, block_.size() - at_);
        at_ += inBlock;
        count -= inBlock;
        return count == 0 || file_.skip(count) == count;
    }

  private:
    static constexpr qint64 kBlockBytes = 64 << 10;
    QIODevice& file_;
    QByteArray block_;
    qsizetype at_ = 0;
};

// The code of the next marker, passing over what lies before it as libjpeg does: the
// entropy-coded data of a scan, and stray bytes in a damaged file.
std::optional<int> NextMarker(ByteSource& bytes) {
    for (;;) {
        std::optional<int> byte;
        do {
            byte = bytes.Next();
        } while (byte && *byte != 0xff);
        do {  // any number of 0xff may stand before a marker's code
            byte = bytes.Next();
        } while (byte && *byte == 0xff);
        if (!byte) {
            return std::nullopt;
        }
        if (*byte != 0) {  // 0xff 0x00 is a data byte of 0xff
            return byte;
        }
    }
}

constexpr int kStartOfImage = 0xd8;
constexpr int kEndOfImage = 0xd9;
constexpr int kStartOfScan = 0xda;

bool IsStartOfFrame(int marker) {
    // 0xc4, 0xc8 and 0xcc in this range define tables instead.
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}
bool IsProgressive(int marker) {
    return marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
}
// Markers that carry no length and no fields: the restart markers and TEM.
bool StandsAlone(int marker) {
    return (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01;
}

qint64 DivideRoundingUp(qint64 value, qint64 by) {
    return (value + by - 1) / by;
}
qint64 RoundUp(qint64 value, qint64 to) {
    return DivideRoundingUp(value, to) * to;
}

constexpr qint64 kBlockSide = 8;
constexpr qint64 kCoefficientBytes = 64 * 2;  // a block's coefficients, 16 bits each

struct Component {
    int id = 0;
    int across = 1;  // sampling factors
    int down = 1;
};

struct Frame {
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    QList<Component> components;
    int mostAcross = 1;
    int mostDown = 1;

    // A component's blocks across and down, as libjpeg counts them.
    qint64 BlocksAcross(const Component& c) const {
        return DivideRoundingUp(width * c.across, kBlockSide * mostAcross);
    }
    qint64 BlocksDown(const Component& c) const {
        return DivideRoundingUp(height * c.down, kBlockSide * mostDown);
    }
    // The blocks of the coefficient buffers: each component's, rounded up to whole groups of
    // its sampling factors.
    qint64 BufferedBlocks() const {
        qint64 blocks = 0;
        for (const Component& c : components) {
            blocks += RoundUp(BlocksAcross(c), c.across) * RoundUp(BlocksDown(c), c.down);
        }
        return blocks;
    }
};

// The frame's fields after a start-of-frame marker; nothing where libjpeg would refuse them.
std::optional<Frame> ReadFrame(ByteSource& bytes, int marker) {
    const auto length = bytes.Next16();
    const auto precision = bytes.Next();
    const auto height = bytes.Next16();
    const auto width = bytes.Next16();
    const auto count = bytes.Next();
    if (!length || !precision || !height || !width || !count || *width == 0 || *height == 0 ||
        *count == 0 || *length != 8 + 3 * *count) {
        return std::nullopt;
    }
    Frame frame{*width, *height, IsProgressive(marker), {}, 1, 1};
    for (int index = 0; index < *count; ++index) {
        const auto id = bytes.Next();
        const auto sampling = bytes.Next();
        const auto table = bytes.Next();
        if (!id || !sampling || !table) {
            return std::nullopt;
        }
        const Component component{*id, *sampling >> 4, *sampling & 0xf};
        if (component.across < 1 || component.across > 4 || component.down < 1 ||
            component.down > 4) {
            return std::nullopt;
        }
        frame.mostAcross = std::max(frame.mostAcross, component.across);
        frame.mostDown = std::max(frame.mostDown, component.down);
        frame.components.append(component);
    }
    return frame;
}

// The components that a scan holds; nothing where libjpeg would refuse the scan.
std::optional<QList<Component>> ReadScanComponents(ByteSource& bytes, const Frame& frame) {
    const auto length = bytes.Next16();
    const auto count = bytes.Next();
    constexpr int kMostInScan = 4;
    if (!length || !count || *count < 1 || *count > kMostInScan || *length != 6 + 2 * *count) {
        return std::nullopt;
    }
    QList<Component> held;
    for (int index = 0; index < *count; ++index) {
        const auto id = bytes.Next();
        const auto tables = bytes.Next();
        if (!id || !tables) {
            return std::nullopt;
        }
        const auto found = std::find_if(frame.components.begin(), frame.components.end(),
                                        [&](const Component& c) { return c.id == *id; });
        if (found == frame.components.end()) {
            return std::nullopt;
        }
        held.append(*found);
    }
    if (!bytes.Skip(3)) {  // the spectral band and the approximation bits
        return std::nullopt;
    }
    return held;
}

// The blocks that one scan passes over: a single component's own blocks, or the whole picture's
// units of interleaved blocks.
qint64 BlocksOfScan(const Frame& frame, const QList<Component>& held) {
    if (held.size() == 1) {
        return frame.BlocksAcross(held[0]) * frame.BlocksDown(held[0]);
    }
    qint64 blocksPerUnit = 0;
    for (const Component& c : held) {
        blocksPerUnit += qint64(c.across) * c.down;
    }
    return DivideRoundingUp(frame.width, kBlockSide * frame.mostAcross) *
           DivideRoundingUp(frame.height, kBlockSide * frame.mostDown) * blocksPerUnit;
}

std::optional<JpegDecodingCost> ReadCost(ByteSource& bytes) {
    if (bytes.Next() != 0xff || bytes.Next() != kStartOfImage) {
        return std::nullopt;
    }
    std::optional<Frame> frame;
    JpegDecodingCost cost;
    bool scanned = false;
    // Up to the first scan, as libjpeg reads the header; then, for a buffered file, on to its
    // end, as libjpeg reads such a file before it gives a row.
    for (std::optional<int> marker; (marker = NextMarker(bytes)) && *marker != kEndOfImage;) {
        if (StandsAlone(*marker)) {
            continue;
        }
        if (*marker == kStartOfImage || (IsStartOfFrame(*marker) && frame)) {
            break;  // libjpeg ends its reading there
        }
        if (IsStartOfFrame(*marker)) {
            if (!(frame = ReadFrame(bytes, *marker))) {
                break;
            }
            continue;
        }
        if (*marker == kStartOfScan) {
            const auto held = frame ? ReadScanComponents(bytes, *frame) : std::nullopt;
            if (!held) {
                break;
            }
            if (!scanned && !frame->progressive && held->size() == frame->components.size()) {
                return cost;  // decoded row by row
            }
            if (!scanned) {
                cost.blocks = frame->BufferedBlocks();
                cost.bufferedBytes = cost.blocks * kCoefficientBytes;
            }
            scanned = true;
            cost.blockPasses += BlocksOfScan(*frame, *held);
            continue;
        }
        const auto length = bytes.Next16();
        if (!length || *length < 2 || !bytes.Skip(*length - 2)) {
            break;
        }
    }
    if (!scanned) {
        return std::nullopt;
    }
    return cost;
}

}  // namespace

std::optional<JpegDecodingCost> ReadJpegDecodingCost(QIODevice& file) {
    const qint64 position = file.pos();
    if (!file.seek(0)) {
        return std::nullopt;
    }
    ByteSource bytes(file);
    const std::optional<JpegDecodingCost> cost = ReadCost(bytes);
    file.seek(position);
    return cost;
}

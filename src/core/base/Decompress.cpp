#include "core/base/Decompress.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxCodeBits = 13;
constexpr unsigned kLookupSize = 1u << kMaxCodeBits;

// A decoding table indexed by the next 13 input bits, first bit lowest. Each entry holds the symbol whose
// code those bits begin with (low 8 bits) and that code's length (bits 8-11). The stream stores every code
// bit inverted, first bit the most significant.
struct HuffmanTable {
    std::array<uint16_t, kLookupSize> entries{};
};

// Builds a table at compile time from the run-length form of the code lengths. A set of lengths that is
// over-subscribed or incomplete does not compile, so every 13-bit pattern decodes to a symbol.
template <std::size_t Runs>
consteval HuffmanTable makeTable(const uint8_t (&runs)[Runs], unsigned symbolCount) {
    std::array<uint8_t, 256> lengths{};
    unsigned n = 0;
    for (uint8_t run : runs) {
        for (int repeat = (run >> 4) + 1; repeat > 0; --repeat) {
            if (n >= symbolCount || (run & 15) == 0)
                throw "bad code-length table";
            lengths[n++] = run & 15;
        }
    }
    if (n != symbolCount)
        throw "code-length table does not cover every symbol";

    std::array<unsigned, kMaxCodeBits + 1> count{};
    for (unsigned s = 0; s < n; ++s)
        ++count[lengths[s]];
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        left = left * 2 - static_cast<int>(count[len]);
        if (left < 0)
            throw "over-subscribed code";
    }
    if (left != 0)
        throw "incomplete code";

    // Canonical codes: shorter codes first, then by symbol value.
    std::array<unsigned, kMaxCodeBits + 2> nextCode{};
    unsigned code = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        code = (code + count[len - 1]) << 1;
        nextCode[len] = code;
    }
    HuffmanTable table;
    for (unsigned s = 0; s < n; ++s) {
        const unsigned len = lengths[s];
        const unsigned c = nextCode[len]++;
        unsigned index = 0;
        for (unsigned i = 0; i < len; ++i)
            index |= (1u - ((c >> (len - 1 - i)) & 1u)) << i;
        for (unsigned high = 0; high < (kLookupSize >> len); ++high)
            table.entries[index | (high << len)] = static_cast<uint16_t>(s | (len << 8));
    }
    return table;
}

constexpr HuffmanTable kLiteralTable = makeTable(implode::kLiteralCodeLengths, 256);
constexpr HuffmanTable kLengthTable = makeTable(implode::kLengthCodeLengths, 16);
constexpr HuffmanTable kDistanceTable = makeTable(implode::kDistanceCodeLengths, 64);

class Exploder {
public:
    Exploder(const BlastInFunc& in, const BlastOutFunc& out) : in_(in), out_(out) {}

    int run() {
        int result = decode();
        // Whatever was decoded before an end or a damaged spot is still handed out.
        if (result != kBlastOutputFailed && next_ > 0 && out_(window_.data(), next_) != 0 &&
            result == kBlastOK)
            result = kBlastOutputFailed;
        return result;
    }

private:
    int decode() {
        unsigned literalCoding = 0;
        unsigned dictBits = 0;
        if (!bits(8, literalCoding) || !bits(8, dictBits))
            return kBlastInputEnded;
        if (literalCoding > 1)
            return kBlastBadLiteralCoding;
        if (dictBits < 4 || dictBits > 6)
            return kBlastBadDictionarySize;

        for (;;) {
            unsigned flag = 0;
            if (!bits(1, flag))
                return kBlastInputEnded;
            if (flag == 0) {
                unsigned literal = 0;
                if (!(literalCoding ? symbol(kLiteralTable, literal) : bits(8, literal)))
                    return kBlastInputEnded;
                window_[next_++] = static_cast<unsigned char>(literal);
                if (next_ == implode::kWindowSize && !flush())
                    return kBlastOutputFailed;
                continue;
            }

            unsigned lengthSymbol = 0;
            unsigned extra = 0;
            if (!symbol(kLengthTable, lengthSymbol) || !bits(implode::kLengthExtraBits[lengthSymbol], extra))
                return kBlastInputEnded;
            unsigned length = implode::kLengthBase[lengthSymbol] + extra;
            if (length == implode::kEndLength)
                return kBlastOK;

            unsigned distanceSymbol = 0;
            unsigned low = 0;
            const unsigned shift = length == 2 ? 2 : dictBits;
            if (!symbol(kDistanceTable, distanceSymbol) || !bits(shift, low))
                return kBlastInputEnded;
            // At most 64 << 6 = 4,096: never beyond the window once it has been filled.
            const unsigned distance = (distanceSymbol << shift) + low + 1;
            if (first_ && distance > next_)
                return kBlastDistanceTooFar;

            while (length > 0) {
                unsigned from =
                    next_ >= distance ? next_ - distance : next_ + implode::kWindowSize - distance;
                unsigned piece = std::min(length, implode::kWindowSize - std::max(from, next_));
                length -= piece;
                // Byte by byte: a match may overlap the bytes it writes.
                for (; piece > 0; --piece)
                    window_[next_++] = window_[from++];
                if (next_ == implode::kWindowSize && !flush())
                    return kBlastOutputFailed;
            }
        }
    }

    bool flush() {
        if (out_(window_.data(), next_) != 0)
            return false;
        next_ = 0;
        first_ = false;
        return true;
    }

    // Takes one more input byte into the bit buffer, asking the input function when its bytes are used up.
    bool loadByte() {
        if (inLeft_ == 0) {
            inLeft_ = in_(&inPtr_);
            if (inLeft_ == 0 || inPtr_ == nullptr) {
                inLeft_ = 0;
                return false;
            }
        }
        bitBuf_ |= static_cast<uint64_t>(*inPtr_++) << bitCount_;
        bitCount_ += 8;
        --inLeft_;
        return true;
    }

    // n bits (at most 8), first bit lowest.
    bool bits(unsigned n, unsigned& value) {
        while (bitCount_ < n) {
            if (!loadByte())
                return false;
        }
        value = static_cast<unsigned>(bitBuf_ & ((1u << n) - 1));
        bitBuf_ >>= n;
        bitCount_ -= n;
        return true;
    }

    bool symbol(const HuffmanTable& table, unsigned& value) {
        // Use the bytes already supplied without asking the input function for more.
        while (bitCount_ <= 56 && inLeft_ > 0)
            loadByte();
        for (;;) {
            // Missing bits read as zero: an entry no longer than the bits at hand is the right one, a longer
            // one only says that more input is needed.
            const uint16_t entry = table.entries[bitBuf_ & (kLookupSize - 1)];
            const unsigned length = entry >> 8;
            if (length <= bitCount_) {
                value = entry & 0xFF;
                bitBuf_ >>= length;
                bitCount_ -= length;
                return true;
            }
            if (!loadByte())
                return false;
        }
    }

    const BlastInFunc& in_;
    const BlastOutFunc& out_;
    const unsigned char* inPtr_ = nullptr;
    unsigned inLeft_ = 0;
    uint64_t bitBuf_ = 0;
    unsigned bitCount_ = 0;
    std::array<unsigned char, implode::kWindowSize> window_{};
    unsigned next_ = 0;
    bool first_ = true; // the first window has not been handed out yet
};

} // namespace

int blast(const BlastInFunc& in, const BlastOutFunc& out) {
    return Exploder(in, out).run();
}

unsigned blast_in_glue(const DecompressReadProc& read, unsigned char* buffer, const unsigned char** data) {
    uint16_t count = kExplodeInputBlock;
    read(reinterpret_cast<char*>(buffer), &count);
    *data = buffer;
    return std::min(count, kExplodeInputBlock);
}

int blast_out_glue(const DecompressWriteProc& write, unsigned char* data, unsigned length) {
    uint16_t count = static_cast<uint16_t>(length);
    write(reinterpret_cast<char*>(data), &count);
    return 0;
}

int explode(const DecompressReadProc& read, const DecompressWriteProc& write, std::span<char>) {
    std::array<unsigned char, kExplodeInputBlock> input{};
    return blast([&](const unsigned char** data) { return blast_in_glue(read, input.data(), data); },
                 [&](unsigned char* data, unsigned length) { return blast_out_glue(write, data, length); });
}

int decompressUsingZLIB(const DecompressReadProc& read, const DecompressWriteProc& write,
                        std::span<char> inputBuffer) {
    std::array<char, kZLIBBlock> ownInput{};
    char* input = inputBuffer.size() >= kZLIBBlock ? inputBuffer.data() : ownInput.data();
    std::array<unsigned char, kZLIBBlock> output{};

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return -1;
    int status = Z_OK;
    do {
        uint16_t count = kZLIBBlock;
        read(input, &count);
        if (count == 0)
            break;
        stream.next_in = reinterpret_cast<Bytef*>(input);
        stream.avail_in = std::min(count, kZLIBBlock);
        do {
            stream.next_out = output.data();
            stream.avail_out = kZLIBBlock;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_STREAM_ERROR ||
                status == Z_MEM_ERROR) {
                inflateEnd(&stream);
                return -1;
            }
            uint16_t produced = static_cast<uint16_t>(kZLIBBlock - stream.avail_out);
            if (produced > 0)
                write(reinterpret_cast<char*>(output.data()), &produced);
        } while (stream.avail_out == 0);
    } while (status != Z_STREAM_END);
    return inflateEnd(&stream) == Z_OK ? 0 : -1;
}

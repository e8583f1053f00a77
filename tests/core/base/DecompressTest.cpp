/*
 * Checks blast, explode and decompressUsingZLIB by decoding streams built in memory and comparing
 * the output, the result codes and the sizes of the pieces handed out. zlib makes its own test
 * streams; for implode a small encoder here chooses matches and passes them to a bit writer that
 * uses the decoder's own code length tables. Shared datasets go through that encoder, then through
 * runBlast or runCallbacks, which play the reader and the writer and record each call. Because
 * encoder and decoder share tables, a wrong table could cancel out in a round trip, so hand-made
 * byte streams and, where installed, a second decoder give an independent check.
 */
#include "core/base/Decompress.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef TF_HAVE_DYNAMITE
extern "C" {
#include <libdynamite.h>
}
#endif

namespace {

using Bytes = std::vector<unsigned char>;

// ---- A small implode encoder for the tests: greedy matches over a hash chain ----------------------------

struct CodeBook {
    // Both arrays are indexed by symbol. Entries past the end of an alphabet keep length 0, and
    // writing such a symbol would emit no bits at all.
    std::array<unsigned, 256> code{};
    std::array<unsigned, 256> length{};
};

// Expands run-length packed code lengths and assigns canonical codes: shorter codes come first,
// and within one length codes rise with the symbol number. In each byte the high nibble plus one
// is the repeat count and the low nibble the length, so 0x23 means three symbols of length 3. The
// runs must not expand to more than 256 symbols.
template <std::size_t N>
CodeBook canonicalCodes(const uint8_t (&runs)[N]) {
    CodeBook book;
    unsigned n = 0;
    for (uint8_t run : runs)
        for (int r = 0; r <= run >> 4; ++r)
            book.length[n++] = run & 15;
    std::array<unsigned, 16> count{};
    for (unsigned s = 0; s < n; ++s)
        ++count[book.length[s]];
    std::array<unsigned, 16> next{};
    // The first code of each length follows the last code of the length before, with one bit
    // appended. Lengths 1, 2, 2 give next[1] = 0 and next[2] = (0 + 1) << 1 = 2, so the codes are
    // 0, 10 and 11. A symbol of length 0 would be counted in count[0] and shift every code, so the
    // tables must not hold one.
    for (unsigned len = 1, code = 0; len < 16; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (unsigned s = 0; s < n; ++s)
        book.code[s] = next[book.length[s]]++;
    return book;
}

// The book is built on the first call and kept, so encoding many symbols does not expand the table
// again. The two functions below work the same way.
const CodeBook& literalCodes() {
    static const CodeBook book = canonicalCodes(implode::kLiteralCodeLengths);
    return book;
}
const CodeBook& lengthCodes() {
    static const CodeBook book = canonicalCodes(implode::kLengthCodeLengths);
    return book;
}
const CodeBook& distanceCodes() {
    static const CodeBook book = canonicalCodes(implode::kDistanceCodeLengths);
    return book;
}

// Writes the symbols of one implode stream.
class ImplodeWriter {
public:
    // Writes the two header bytes at once, so every stream starts with them and the first symbol
    // begins on a byte boundary. The values are not checked, which lets a test pass any
    // combination.
    ImplodeWriter(unsigned literalCoding, unsigned dictBits)
        : literalCoding_(literalCoding), dictBits_(dictBits) {
        bits(literalCoding, 8);
        bits(dictBits, 8);
    }

    // A 0 bit marks a literal. With literalCoding 0 the byte follows as 8 plain bits, otherwise as
    // its code from the literal book.
    void literal(unsigned char c) {
        bits(0, 1);
        if (literalCoding_)
            code(literalCodes(), c);
        else
            bits(c, 8);
    }

    // Writes a 1 bit, the length, then distance - 1 split into a coded upper part and raw low
    // bits. With dictBits 4, distance 300 gives 299 = 18 * 16 + 11: symbol 18, then 11 in four
    // bits. Length 2 has just two low bits whatever the window, and the length goes first because
    // a decoder needs it to know the split. The distance must be from 1 to maxDistance(length).
    void match(unsigned length, unsigned distance) {
        bits(1, 1);
        lengthSymbol(length);
        const unsigned shift = length == 2 ? 2 : dictBits_;
        code(distanceCodes(), (distance - 1) >> shift);
        bits((distance - 1) & ((1u << shift) - 1), shift);
    }

    // Ends the stream with a match flag and the reserved end length, which has no distance after
    // it. Call it once, last: a partly filled byte is pushed with zero bits on top, but the
    // accumulator is not reset.
    Bytes finish() {
        bits(1, 1);
        lengthSymbol(implode::kEndLength);
        if (count_ > 0)
            out_.push_back(static_cast<unsigned char>(acc_));
        return out_;
    }

    // The coded upper part has 64 values, so the reach is 64 << 4 = 1,024 up to 64 << 6 = 4,096
    // bytes, but just 64 << 2 = 256 for a match of length 2.
    unsigned maxDistance(unsigned length) const { return 64u << (length == 2 ? 2 : dictBits_); }

private:
    void lengthSymbol(unsigned length) {
        for (unsigned s = 0; s < 16; ++s) {
            const unsigned base = implode::kLengthBase[s];
            // Testing length >= base first keeps the unsigned subtraction from wrapping. Each
            // symbol covers base up to base + 2^extra - 1, and the search does not depend on the
            // order of the bases.
            if (length >= base && length - base < (1u << implode::kLengthExtraBits[s])) {
                code(lengthCodes(), s);
                bits(length - base, implode::kLengthExtraBits[s]);
                return;
            }
        }
        ADD_FAILURE() << "no length symbol for " << length;
    }

    // Codes go out inverted, first bit the most significant.
    void code(const CodeBook& book, unsigned symbol) {
        for (unsigned i = book.length[symbol]; i-- > 0;)
            bits(~(book.code[symbol] >> i) & 1u, 1);
    }

    // Packs the lowest bit of value first, filling each byte from bit 0 upwards. Plain numbers go
    // through here whole, while code() sends one bit at a time to get the opposite order.
    void bits(unsigned value, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            acc_ |= ((value >> i) & 1u) << count_;
            if (++count_ == 8) {
                out_.push_back(static_cast<unsigned char>(acc_));
                acc_ = 0;
                count_ = 0;
            }
        }
    }

    unsigned literalCoding_;
    unsigned dictBits_;
    Bytes out_;
    unsigned acc_ = 0;
    unsigned count_ = 0;
};

// Encodes data greedily: at each position it takes the longest match found, then tries length 2,
// and otherwise writes a literal. Positions are kept as int with -1 for none, so the data must be
// smaller than 2 GB.
Bytes implodeForTest(const Bytes& data, unsigned literalCoding, unsigned dictBits) {
    ImplodeWriter w(literalCoding, dictBits);
    // A match of kEndLength would be read as the end of the stream, so the longest usable match is
    // one byte shorter.
    constexpr unsigned kMaxLength = implode::kEndLength - 1;
    const unsigned far = w.maxDistance(3);
    std::vector<int> head(1 << 16, -1);
    std::vector<int> prev(data.size(), -1);
    // Reads three bytes, so callers must make sure that p + 2 lies inside the data. The mask
    // matches the 65,536 entries of head.
    auto hash = [&](std::size_t p) { return (data[p] * 251u + data[p + 1] * 31u + data[p + 2]) & 0xFFFF; };
    // Puts p at the front of its chain: head holds the newest position for a hash and prev links
    // to older ones. The last two positions are left out because they have no three bytes to hash.
    auto insert = [&](std::size_t p) {
        if (p + 2 < data.size()) {
            prev[p] = head[hash(p)];
            head[hash(p)] = static_cast<int>(p);
        }
    };
    // Compares up to the end of the data, and a + n may run past b. Such an overlap is valid
    // because a decoder copies byte by byte: in a run of equal bytes, distance 1 gives a match of
    // the full length.
    auto common = [&](std::size_t a, std::size_t b) {
        unsigned n = 0;
        while (b + n < data.size() && n < kMaxLength && data[a + n] == data[b + n])
            ++n;
        return n;
    };

    std::size_t pos = 0;
    while (pos < data.size()) {
        unsigned bestLength = 0;
        unsigned bestDistance = 0;
        if (pos + 2 < data.size()) {
            int chain = 64;
            // Chains run from near to far, so the walk can stop at the first candidate beyond
            // reach. The limit of 64 steps bounds the time on data such as long runs, where nearly
            // every position shares one hash.
            for (int c = head[hash(pos)]; c >= 0 && chain-- > 0 && pos - c <= far; c = prev[c]) {
                const unsigned n = common(c, pos);
                // The strict comparison keeps the nearest of equally long matches. Candidates may
                // merely share the hash, so n can be 0.
                if (n > bestLength) {
                    bestLength = n;
                    bestDistance = static_cast<unsigned>(pos - c);
                }
            }
        }
        // A hash collision can leave a length of 1 or 2 at a distance that length 2 cannot encode.
        // That result is dropped and the pair is searched for afresh within maxDistance(2),
        // nearest first. The last byte of the data has no pair and becomes a literal.
        if (bestLength < 3 && pos + 1 < data.size()) {
            bestLength = 0;
            for (unsigned d = 1; d <= std::min<std::size_t>(pos, w.maxDistance(2)); ++d)
                if (data[pos - d] == data[pos] && data[pos - d + 1] == data[pos + 1]) {
                    bestLength = 2;
                    bestDistance = d;
                    break;
                }
        }
        const unsigned step = bestLength >= 2 ? bestLength : 1;
        if (bestLength >= 2)
            w.match(bestLength, bestDistance);
        else
            w.literal(data[pos]);
        // Positions inside a match are inserted too, so later matches can start there. Inserting
        // after the search keeps a position from finding itself at distance 0.
        for (unsigned i = 0; i < step; ++i)
            insert(pos + i);
        pos += step;
    }
    return w.finish();
}

// ---- Test data ------------------------------------------------------------------------------------------

Bytes wordText(std::size_t size, unsigned seed) {
    static const char* const words[] = {"invoice ", "payment ", "deposit ",   "Customer ",
                                        "vendor ",  "amount ",  "12.50 ",     "1,024.00 ",
                                        "due\n",    "Net 30 ",  "Tallyfold ", "tax "};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        const char* word = words[rng() % std::size(words)];
        out.insert(out.end(), word, word + std::strlen(word));
    }
    out.resize(size);
    return out;
}

Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out)
        b = static_cast<unsigned char>(rng());
    return out;
}

// Every byte value, long runs (the longest matches at distance 1), a 4,096-byte block repeated (the farthest
// distance), short pairs (matches of length 2) and matches of every length symbol.
Bytes mixedData() {
    Bytes out;
    for (int i = 0; i < 256; ++i)
        out.push_back(static_cast<unsigned char>(i));
    out.insert(out.end(), 3000, 'z');
    // The second copy lies exactly 4,096 bytes after the first, which is in reach with dictBits 6
    // but not with 4 or 5. Random content leaves little else to match.
    Bytes block = randomBytes(4096, 7);
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), block.begin(), block.end());
    for (int i = 0; i < 400; ++i) {
        out.push_back(static_cast<unsigned char>(i * 37));
        out.push_back(static_cast<unsigned char>(i * 37 + 1));
        out.push_back(static_cast<unsigned char>(i));
    }
    // Matches of 100 and 200 bytes.
    Bytes piece = randomBytes(300, 8);
    out.insert(out.end(), piece.begin(), piece.end());
    // The inverted byte differs from the one that followed the same n bytes in piece, so the match
    // stops at exactly n.
    for (unsigned n : {100u, 200u}) {
        out.insert(out.end(), piece.begin(), piece.begin() + n);
        out.push_back(static_cast<unsigned char>(~piece[n]));
    }
    Bytes text = wordText(9000, 3);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

struct Dataset {
    const char* name;
    Bytes data;
};

// Built once and shared by the tests. The empty set gives a stream of header and end code alone,
// and 70,000 zeros fill 17 windows of 4,096 bytes and leave 368 over.
const std::vector<Dataset>& datasets() {
    static const std::vector<Dataset> sets = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"text", wordText(20000, 1)},
        {"random", randomBytes(10000, 2)},
        {"zeros", Bytes(70000, 0)},
        {"mixed", mixedData()},
    };
    return sets;
}

// ---- Running the decoders -------------------------------------------------------------------------------

struct BlastRun {
    int result = 0;
    Bytes output;
    std::vector<unsigned> pieces;
};

// blast over a byte string, handed out `chunk` bytes at a time.
BlastRun runBlast(const Bytes& input, std::size_t chunk = 4096, int failOnPiece = -1) {
    BlastRun run;
    std::size_t pos = 0;
    run.result = blast(
        [&](const unsigned char** data) -> unsigned {
            const std::size_t n = std::min(chunk, input.size() - pos);
            *data = input.data() + pos;
            pos += n;
            return static_cast<unsigned>(n);
        },
        [&](unsigned char* data, unsigned length) {
            run.pieces.push_back(length);
            if (static_cast<int>(run.pieces.size()) - 1 == failOnPiece)
                return 1;
            run.output.insert(run.output.end(), data, data + length);
            return 0;
        });
    return run;
}

struct CallbackRun {
    int result = 0;
    Bytes output;
    // The byte counts the decoder requested, one for each read call.
    std::vector<uint16_t> asked;
    std::vector<uint16_t> pieces;
};

using Decoder = int (*)(const DecompressReadProc&, const DecompressWriteProc&, std::span<char>);

// Either decompressor over the archive reader's callbacks; the reader supplies at most `chunk` bytes and
// claims `overclaim` more than it wrote.
CallbackRun runCallbacks(Decoder decoder, const Bytes& input, std::size_t chunk = 65535,
                         std::span<char> workBuffer = {}, uint16_t overclaim = 0) {
    CallbackRun run;
    std::size_t pos = 0;
    run.result = decoder(
        [&](char* buffer, uint16_t* count) {
            // The count is both request and answer, so the request is recorded before it is
            // overwritten.
            run.asked.push_back(*count);
            // The smallest of the chunk, the request and the rest of the input is copied, so the
            // buffer is never overrun even when the count reported afterwards is larger. At the
            // end of the input the reader reports 0 without any overclaim, otherwise the decoder
            // would never see the end.
            const std::size_t n = std::min({chunk, std::size_t(*count), input.size() - pos});
            if (n > 0)
                std::memcpy(buffer, input.data() + pos, n);
            pos += n;
            *count = static_cast<uint16_t>(n == 0 ? 0 : std::min<std::size_t>(n + overclaim, 65535));
        },
        [&](char* buffer, uint16_t* count) {
            run.pieces.push_back(*count);
            run.output.insert(run.output.end(), buffer, buffer + *count);
        },
        workBuffer);
    return run;
}

// An empty prefix passes, so a decoder that stopped before any output is accepted as well.
bool isPrefix(const Bytes& prefix, const Bytes& of) {
    return prefix.size() <= of.size() && std::equal(prefix.begin(), prefix.end(), of.begin());
}

// ---- Implode --------------------------------------------------------------------------------------------

TEST(Explode, HandMadeStreams) {
    struct Case {
        const char* name;
        Bytes stream;
        std::string expected;
    };
    // In both streams the third byte is 0x82: a 0 flag, then the low seven bits of 'A' (0x41),
    // lowest first. In the first stream the next byte holds the last bit of 'A' and the 1 flag of
    // the end code, which goes on as seven 0 bits and eight 1 bits.
    const Case cases[] = {
        // Plain literals, 1K window: "A" then the end code.
        {"one literal", {0x00, 0x04, 0x82, 0x02, 0xFE, 0x01}, "A"},
        // Two literals and one overlapping match of 11 bytes at distance 2.
        {"overlapping match", {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F}, "AIAIAIAIAIAIA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BlastRun run = runBlast(c.stream);
        EXPECT_EQ(run.result, kBlastOK);
        EXPECT_EQ(std::string(run.output.begin(), run.output.end()), c.expected);
    }
}

TEST(Explode, RoundTripsEveryCodingAndWindowSize) {
    for (const Dataset& set : datasets())
        for (unsigned literalCoding : {0u, 1u})
            for (unsigned dictBits : {4u, 5u, 6u}) {
                SCOPED_TRACE(testing::Message()
                             << set.name << " coding " << literalCoding << " dict " << dictBits);
                const Bytes stream = implodeForTest(set.data, literalCoding, dictBits);
                // An empty dataset must give success with no output call at all, which the checks
                // on the pieces below allow.
                const BlastRun run = runBlast(stream);
                ASSERT_EQ(run.result, kBlastOK);
                EXPECT_TRUE(run.output == set.data);
                // Full windows, then the rest; never an empty piece.
                for (std::size_t i = 0; i < run.pieces.size(); ++i)
                    EXPECT_EQ(run.pieces[i],
                              i + 1 < run.pieces.size() ? implode::kWindowSize : run.pieces[i]);
                EXPECT_EQ(std::count(run.pieces.begin(), run.pieces.end(), 0u), 0);
            }
}

TEST(Explode, MatchesTheSystemDecoder) {
#ifndef TF_HAVE_DYNAMITE
    GTEST_SKIP() << "no system DCL decoder installed";
#else
    struct Io {
        const Bytes* input;
        std::size_t pos = 0;
        Bytes output;
    };
    // These lambdas capture nothing so that they convert to the plain function pointers the C
    // library takes; their state travels through the cookie.
    auto reader = [](void* buffer, size_t size, void* cookie) -> size_t {
        Io& io = *static_cast<Io*>(cookie);
        const size_t n = std::min(size, io.input->size() - io.pos);
        std::memcpy(buffer, io.input->data() + io.pos, n);
        io.pos += n;
        return n;
    };
    auto writer = [](void* buffer, size_t size, void* cookie) -> size_t {
        auto* bytes = static_cast<unsigned char*>(buffer);
        static_cast<Io*>(cookie)->output.insert(static_cast<Io*>(cookie)->output.end(), bytes, bytes + size);
        return size;
    };
    // It reads plain literals only.
    for (const Dataset& set : datasets())
        for (unsigned dictBits : {4u, 5u, 6u}) {
            SCOPED_TRACE(testing::Message() << set.name << " dict " << dictBits);
            const Bytes stream = implodeForTest(set.data, 0, dictBits);
            Io io{&stream, 0, {}};
            // Both decoders read the same stream, so an error shared by the encoder and blast
            // would show up here.
            ASSERT_EQ(dynamite_explode(reader, writer, &io), DYNAMITE_SUCCESS);
            EXPECT_TRUE(io.output == set.data);
            EXPECT_TRUE(runBlast(stream).output == io.output);
        }
#endif
}

TEST(Explode, BadStreamsAnswerTheirCode) {
    // The writer does not compare a distance with the output so far, so it can produce matches
    // that reach before the first byte.
    ImplodeWriter tooFar(0, 4);
    tooFar.match(3, 1);
    ImplodeWriter tooFarLater(1, 6);
    tooFarLater.literal('x');
    tooFarLater.literal('y');
    // Two bytes exist and the match asks for distance 3. With a third literal the same match
    // copies x, y, z and then the new x, giving "xyzxyzx".
    tooFarLater.match(4, 3);
    ImplodeWriter fits(1, 6); // the same match one byte later is fine
    for (char c : std::string("xyz"))
        fits.literal(c);
    fits.match(4, 3);

    struct Case {
        const char* name;
        Bytes stream;
        int result;
        std::string output;
    };
    const Case cases[] = {
        {"literal coding 2", {0x02, 0x04, 0x82, 0x02, 0xFE, 0x01}, kBlastBadLiteralCoding, ""},
        {"dictionary size 7", {0x00, 0x07, 0x82, 0x02, 0xFE, 0x01}, kBlastBadDictionarySize, ""},
        {"dictionary size 3", {0x01, 0x03}, kBlastBadDictionarySize, ""},
        {"no input", {}, kBlastInputEnded, ""},
        {"header cut short", {0x00}, kBlastInputEnded, ""},
        {"no end code", {0x00, 0x04, 0x82, 0x02}, kBlastInputEnded, "A"},
        {"match before the first byte", tooFar.finish(), kBlastDistanceTooFar, ""},
        {"match reaching one byte too far", tooFarLater.finish(), kBlastDistanceTooFar, "xy"},
        {"match reaching the first byte", fits.finish(), kBlastOK, "xyzxyzx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BlastRun run = runBlast(c.stream);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(std::string(run.output.begin(), run.output.end()), c.output);
        // Bytes decoded before an error must arrive in one piece, and with nothing decoded the
        // writer must not be called.
        EXPECT_EQ(run.pieces.size(), c.output.empty() ? 0u : 1u);
    }
}

TEST(Explode, StreamCutShortHandsOutWhatWasDecoded) {
    const Bytes data = wordText(12000, 5);
    for (unsigned literalCoding : {0u, 1u}) {
        const Bytes stream = implodeForTest(data, literalCoding, 6);
        // Cuts of 2 and 3 bytes leave the header alone and the header with one byte of symbols.
        // The last byte always holds bits of the end code, so even the longest cut stream is
        // unfinished.
        for (std::size_t cut : {std::size_t(2), std::size_t(3), stream.size() / 3, stream.size() / 2,
                                stream.size() - 2, stream.size() - 1}) {
            SCOPED_TRACE(testing::Message() << "coding " << literalCoding << " cut at " << cut);
            const BlastRun run = runBlast(Bytes(stream.begin(), stream.begin() + cut), 1000);
            EXPECT_EQ(run.result, kBlastInputEnded);
            EXPECT_TRUE(isPrefix(run.output, data));
            // The part of a window decoded before the cut is handed out too.
            if (cut >= stream.size() / 3) {
                // A remainder shows that a partly filled window was delivered. Even if all 12,000
                // bytes were decoded before the cut, 12,000 % 4,096 = 3,808 is not 0.
                EXPECT_NE(run.output.size() % 4096, 0u);
            }
        }
    }
}

TEST(Explode, OutputFailureStopsDecoding) {
    // 10,000 bytes make three pieces, 4,096 + 4,096 + 1,808, so index 0 is a full window and index
    // 2 is the final flush.
    const Bytes data = wordText(10000, 6);
    const Bytes stream = implodeForTest(data, 1, 6);
    // A failure on a full window ends at once.
    BlastRun run = runBlast(stream, 4096, 0);
    EXPECT_EQ(run.result, kBlastOutputFailed);
    EXPECT_EQ(run.pieces, std::vector<unsigned>{implode::kWindowSize});
    // A failure on the last piece turns success into a failure.
    run = runBlast(stream, 4096, 2);
    EXPECT_EQ(run.result, kBlastOutputFailed);
    EXPECT_EQ(run.pieces.size(), 3u);
    // ... but does not hide an earlier error.
    run = runBlast(Bytes(stream.begin(), stream.end() - 1), 4096, 2);
    EXPECT_EQ(run.result, kBlastInputEnded);
}

TEST(Explode, OverArchiveCallbacks) {
    const Bytes data = mixedData();
    const Bytes stream = implodeForTest(data, 1, 5);
    // Input in any block sizes, and a reader that claims more than it was asked for.
    struct Case {
        std::size_t chunk;
        uint16_t overclaim;
    };
    // In the last case the reader claims up to 64,096 bytes for a request of 4,096, so the decoder
    // must not believe more than it asked for. On a short final read the surplus lies behind the
    // end code and cannot change the output.
    for (Case c : {Case{65535, 0}, Case{1, 0}, Case{333, 0}, Case{4096, 60000}}) {
        SCOPED_TRACE(testing::Message() << "chunk " << c.chunk << " overclaim " << c.overclaim);
        const CallbackRun run = runCallbacks(explode, stream, c.chunk, {}, c.overclaim);
        EXPECT_EQ(run.result, kBlastOK);
        EXPECT_TRUE(run.output == data);
        EXPECT_TRUE(std::all_of(run.asked.begin(), run.asked.end(), [](uint16_t n) { return n == 4096; }));
        EXPECT_TRUE(std::all_of(run.pieces.begin(), run.pieces.end(), [](uint16_t n) { return n <= 4096; }));
    }
    // A writer's own failure (count set to 0) is the archive reader's business: decoding goes on.
    std::size_t pos = 0;
    unsigned pieces = 0;
    const int result = explode(
        [&](char* buffer, uint16_t* count) {
            *count = static_cast<uint16_t>(std::min<std::size_t>(*count, stream.size() - pos));
            std::memcpy(buffer, stream.data() + pos, *count);
            pos += *count;
        },
        [&](char*, uint16_t* count) {
            *count = 0;
            ++pieces;
        });
    EXPECT_EQ(result, kBlastOK);
    // Rounds up to whole windows: the 22,250 bytes of mixedData make five full pieces and one of
    // 1,770.
    EXPECT_EQ(pieces, (data.size() + 4095) / 4096);
}

// ---- zlib -----------------------------------------------------------------------------------------------

Bytes deflateForTest(const Bytes& data, const Bytes& dictionary = {}) {
    z_stream s{};
    EXPECT_EQ(deflateInit(&s, Z_BEST_COMPRESSION), Z_OK);
    if (!dictionary.empty())
        deflateSetDictionary(&s, dictionary.data(), static_cast<uInt>(dictionary.size()));
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH is enough to reach
    // Z_STREAM_END. The buffer is trimmed to total_out afterwards.
    Bytes out(deflateBound(&s, data.size()));
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

TEST(ZLIB, LargeStreamArrivesInOrderInSmallPieces) {
    const Bytes data = wordText(100000, 9);
    const Bytes stream = deflateForTest(data);
    // Makes sure the input needs several refills of the block; a shorter stream would not test the
    // order of the pieces of input.
    ASSERT_GT(stream.size(), 4u * kZLIBBlock);
    std::array<char, kZLIBBlock> workBuffer{};
    struct Case {
        std::size_t chunk;
        uint16_t overclaim;
    };
    for (Case c : {Case{65535, 0}, Case{100, 0}, Case{2048, 60000}}) {
        SCOPED_TRACE(testing::Message() << "chunk " << c.chunk << " overclaim " << c.overclaim);
        const CallbackRun run = runCallbacks(decompressUsingZLIB, stream, c.chunk, workBuffer, c.overclaim);
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.output == data);
        // 100,000 bytes in pieces of at most 2,048 need at least 49 calls.
        EXPECT_GT(run.pieces.size(), 48u);
        EXPECT_TRUE(
            std::all_of(run.pieces.begin(), run.pieces.end(), [](uint16_t n) { return n > 0 && n <= 2048; }));
        EXPECT_TRUE(std::all_of(run.asked.begin(), run.asked.end(), [](uint16_t n) { return n == 2048; }));
    }
}

TEST(ZLIB, DamagedAndShortStreams) {
    const Bytes data = wordText(30000, 10);
    const Bytes good = deflateForTest(data);
    Bytes badHeader = good;
    // The low four bits of the first byte name the compression method, which must be 8 in a zlib
    // stream.
    badHeader[0] = 0x00;
    Bytes badBlock = good;
    // The zlib header takes two bytes, so byte 2 starts the first deflate block: bit 0 is the
    // final-block flag and bits 1 and 2 are the type. Setting both type bits gives 3.
    badBlock[2] |= 0x06; // block type 3 does not exist
    Bytes badChecksum = good;
    // The stream ends with the Adler-32 of the data, so this damage can be noticed only after all
    // the data has been decoded.
    badChecksum.back() ^= 0x01;
    Bytes trailing = good;
    trailing.insert(trailing.end(), {0xDE, 0xAD, 0xBE, 0xEF});

    struct Case {
        const char* name;
        Bytes stream;
        int result;
        bool wholeOutput; // else only a prefix
    };
    // Input that runs out early counts as a normal end with result 0, so a caller cannot tell a
    // cut stream from a whole one by the result alone. Damaged data and a missing dictionary give
    // -1.
    const Case cases[] = {
        {"bad header", badHeader, -1, false},
        {"bad block type", badBlock, -1, false},
        {"bad checksum", badChecksum, -1, false},
        {"needs a preset dictionary", deflateForTest(data, wordText(500, 11)), -1, false},
        {"cut short", Bytes(good.begin(), good.begin() + good.size() / 2), 0, false},
        {"no input", {}, 0, false},
        {"bytes after the end", trailing, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No work buffer is passed here, so these cases also run the decoder with an empty span.
        const CallbackRun run = runCallbacks(decompressUsingZLIB, c.stream, 2048);
        EXPECT_EQ(run.result, c.result);
        EXPECT_TRUE(c.wholeOutput ? run.output == data : isPrefix(run.output, data));
    }
}

} // namespace

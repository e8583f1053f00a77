#pragma once

// Decompression of the files inside backup archives: the PKWare DCL implode method and zlib's deflate,
// both streamed through a read and a write callback so that a file may run across several volumes.
// The compressed data come from outside and are checked throughout: a damaged stream ends with an error
// code, never with a read or write outside a buffer.

#include <cstdint>
#include <functional>
#include <span>

// Callbacks of the archive reader. The read callback is told in *count how many bytes are wanted, fills
// the buffer and sets *count to the bytes supplied (0: no more input). The write callback consumes *count
// bytes of the buffer; it may set *count to 0 on its own failure, which the decompressors do not look at.
using DecompressReadProc = std::function<void(char* buffer, uint16_t* count)>;
using DecompressWriteProc = std::function<void(char* buffer, uint16_t* count)>;

// Format constants of the implode method. Code lengths are stored one byte per run of symbols: low four
// bits the length, high four bits the run length minus one. Codes are canonical and at most 13 bits.
namespace implode {
inline constexpr uint8_t kLiteralCodeLengths[98] = {
    11, 124, 8,  7,  28, 7,  188, 13,  76,  4,   10,  8,   12, 10, 12, 10, 8,  23, 8,  9,  7,  6,  7,  8,  7,
    6,  55,  8,  23, 24, 12, 11,  7,   9,   11,  12,  6,   7,  22, 5,  7,  24, 6,  11, 9,  6,  7,  22, 7,  11,
    38, 7,   9,  8,  25, 11, 8,   11,  9,   12,  8,   12,  5,  38, 5,  38, 5,  11, 7,  5,  6,  21, 6,  10, 53,
    8,  7,   24, 10, 27, 44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173};
inline constexpr uint8_t kLengthCodeLengths[6] = {2, 35, 36, 53, 38, 23};
inline constexpr uint8_t kDistanceCodeLengths[7] = {2, 20, 53, 230, 247, 151, 248};
// Match length of each length symbol: the base plus that many further bits.
inline constexpr uint16_t kLengthBase[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
inline constexpr uint8_t kLengthExtraBits[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
// The length that ends a stream.
inline constexpr unsigned kEndLength = 519;
// The window: the longest distance, and the size of the pieces handed out.
inline constexpr unsigned kWindowSize = 4096;
} // namespace implode

// Results of blast (and explode).
enum : int {
    kBlastOK = 0,
    kBlastOutputFailed = 1,       // the output function answered non-zero
    kBlastInputEnded = 2,         // the input ran out before the end code
    kBlastBadLiteralCoding = -1,  // first byte not 0 or 1
    kBlastBadDictionarySize = -2, // second byte not 4, 5 or 6
    kBlastDistanceTooFar = -3,    // a match reaches before the first output byte
};

// The input function answers how many bytes it has and points *data at them (0: no more input); the
// output function takes decoded bytes and answers non-zero on failure. Each carries its own context.
using BlastInFunc = std::function<unsigned(const unsigned char** data)>;
using BlastOutFunc = std::function<int(unsigned char* data, unsigned length)>;

// Decodes one implode stream. Output arrives in pieces of at most 4,096 bytes; on an error other than
// an output failure the bytes decoded so far are still handed out.
int blast(const BlastInFunc& in, const BlastOutFunc& out);

// Size of the input blocks explode asks for.
inline constexpr uint16_t kExplodeInputBlock = 4096;

// Asks the read callback for one block into buffer (kExplodeInputBlock bytes) and points *data at it.
// An answer above the block size is cut to it.
unsigned blast_in_glue(const DecompressReadProc& read, unsigned char* buffer, const unsigned char** data);
// Passes the bytes to the write callback; always answers 0.
int blast_out_glue(const DecompressWriteProc& write, unsigned char* data, unsigned length);

// blast over the archive reader's callbacks; the work buffer is not needed. Answers blast's result.
int explode(const DecompressReadProc& read, const DecompressWriteProc& write,
            std::span<char> workBuffer = {});

// Size of the input and output blocks of decompressUsingZLIB.
inline constexpr uint16_t kZLIBBlock = 2048;

// Inflates a zlib stream: input in blocks of up to 2,048 bytes read into inputBuffer (its first 2,048
// bytes are used; with a smaller or empty span an own buffer is used), output in pieces of at most 2,048
// bytes. Answers 0, or -1 when the stream cannot be set up, the data are damaged or the clean-up fails.
// Input that ends early is not an error here: the archive reader tracks that itself.
int decompressUsingZLIB(const DecompressReadProc& read, const DecompressWriteProc& write,
                        std::span<char> inputBuffer = {});

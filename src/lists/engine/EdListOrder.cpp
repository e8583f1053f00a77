/*
 * Keeps a sequence of 16-bit record numbers in shared chunks and serves look-ups, searches and
 * edits on it. Reads go through locate, which turns a position into a chunk and an offset; writers
 * first unshare the chunk or map page they touch, then correct the counts. Insertion and erasure
 * are the primitives under resize, move and rotate, and they split, drop or join chunks
 * afterwards. chunks_, starts_ and ids_ run in parallel and placeOfId_ leads from an id back to
 * its place, so splitting or dropping a chunk ends in restart.
 */
#include "lists/engine/EdListOrder.h"

#include <algorithm>

namespace {

// A chunk is split into chunks of kTarget entries once it holds more than kLimit; two neighbours that
// together hold at most kTarget are joined.
constexpr size_t kTarget = 256;
// The gap between 256 and 512 keeps a chunk that was just split or joined from being split again
// by the next few insertions.
constexpr size_t kLimit = 2 * kTarget;

} // namespace

size_t EdListOrder::chunkLimit() {
    return kLimit;
}

// The position must be below size_, so that a chunk exists. The chunk of the previous call is
// tried first, which makes a walk over neighbouring positions cheap. Otherwise, with starts 0, 256
// and 400, position 300 finds 400 as the first start above it, which gives chunk 1 and offset 44.
EdListOrder::Located EdListOrder::locate(size_t position) const {
    size_t c = lastChunk_;
    if (c < chunks_.size() && starts_[c] <= position && position < starts_[c] + chunks_[c]->size()) {
        return {c, position - starts_[c]};
    }
    // No chunk is empty, so the starts rise strictly.
    c = size_t(std::upper_bound(starts_.begin(), starts_.end(), uint32_t(position)) - starts_.begin()) - 1;
    lastChunk_ = c;
    return {c, position - starts_[c]};
}

int16_t EdListOrder::operator[](size_t position) const {
    if (position >= size_) {
        return 0;
    }
    const Located at = locate(position);
    return (*chunks_[at.chunk])[at.offset];
}

// Copies on write: a chunk that another order still points at is duplicated, so the change stays
// in this one. The reference holds only until the chunk's pointer is replaced or erased.
EdListOrder::Chunk& EdListOrder::own(size_t chunk) {
    auto& shared = chunks_[chunk];
    if (shared.use_count() > 1) {
        shared = std::make_shared<Chunk>(*shared);
    }
    return *shared;
}

// Record 300 is looked up in page 1 at entry 44. Numbers of 0 and below, and numbers whose page
// was never made, count as 0.
uint16_t EdListOrder::countOf(int16_t rec) const {
    const size_t at = size_t(rec) >> kPageBits;
    return rec > 0 && at < pages_.size() && pages_[at] ? pages_[at]->counts[size_t(rec) & kPageMask] : 0;
}

// rec must be positive, since a negative one would become a huge page number. It is const because
// find mends the map through it.
EdListOrder::Page& EdListOrder::page(int16_t rec) const {
    const size_t at = size_t(rec) >> kPageBits;
    if (pages_.size() <= at) {
        pages_.resize(at + 1);
    }
    auto& shared = pages_[at];
    if (!shared) {
        shared = std::make_shared<Page>();
    } else if (shared.use_count() > 1) {
        shared = std::make_shared<Page>(*shared);
    }
    return *shared;
}

// Entries that enter or leave the sequence are counted here, because find relies on the counts to
// skip its scan.
void EdListOrder::count(int16_t rec, int delta, uint16_t id) {
    if (rec <= 0) {
        return;
    }
    Page& p = page(rec);
    const size_t i = size_t(rec) & kPageMask;
    p.counts[i] = uint16_t(p.counts[i] + delta);
    // A removal cannot tell which chunk holds a remaining duplicate, so the noted id stays as it
    // is and callers pass 0.
    if (delta > 0) {
        p.chunkOf[i] = id;
    }
}

// The place of the id is not valid yet: assign sets it directly, splitIfLarge through restart.
uint16_t EdListOrder::newId() {
    if (!freeIds_.empty()) {
        const uint16_t id = freeIds_.back();
        freeIds_.pop_back();
        return id;
    }
    placeOfId_.push_back(0);
    return uint16_t(placeOfId_.size() - 1);
}

// Takes the chunk before fromChunk as correct and recomputes starts and places from there on.
// fromChunk may equal the number of chunks, after the last one was dropped; then only lastChunk_
// is reset.
void EdListOrder::restart(size_t fromChunk) {
    uint32_t start = fromChunk == 0 ? 0 : uint32_t(starts_[fromChunk - 1] + chunks_[fromChunk - 1]->size());
    for (size_t c = fromChunk; c < chunks_.size(); ++c) {
        starts_[c] = start;
        placeOfId_[ids_[c]] = uint16_t(c);
        start += uint32_t(chunks_[c]->size());
    }
    lastChunk_ = 0;
}

// Builds everything anew: 600 entries give chunks of 256, 256 and 88. Ids start from 0 again, so
// the pages have to go too, or old counts and ids would stay in the map.
void EdListOrder::assign(const std::vector<int16_t>& recs) {
    chunks_.clear();
    starts_.clear();
    ids_.clear();
    placeOfId_.clear();
    freeIds_.clear();
    pages_.clear();
    size_ = recs.size();
    lastChunk_ = 0;
    for (size_t first = 0; first < recs.size(); first += kTarget) {
        const size_t last = std::min(recs.size(), first + kTarget);
        const uint16_t id = newId();
        chunks_.push_back(std::make_shared<Chunk>(recs.begin() + std::ptrdiff_t(first),
                                                  recs.begin() + std::ptrdiff_t(last)));
        starts_.push_back(uint32_t(first));
        ids_.push_back(id);
        placeOfId_[id] = uint16_t(chunks_.size() - 1);
        for (size_t p = first; p < last; ++p) {
            count(recs[p], 1, id);
        }
    }
}

void EdListOrder::set(size_t position, int16_t rec) {
    if (position >= size_) {
        return;
    }
    const Located at = locate(position);
    const int16_t old = (*chunks_[at.chunk])[at.offset];
    // Leaving here when nothing changes keeps a shared chunk shared.
    if (old == rec) {
        return;
    }
    own(at.chunk)[at.offset] = rec;
    count(old, -1, 0);
    count(rec, 1, ids_[at.chunk]);
}

void EdListOrder::resize(size_t n, int16_t fill) {
    if (n < size_) {
        eraseRange(n, size_);
    } else if (n > size_) {
        insertAt(size_, std::vector<int16_t>(n - size_, fill));
    }
}

std::vector<int16_t> EdListOrder::slice(size_t first, size_t last) const {
    last = std::min(last, size_);
    std::vector<int16_t> out;
    if (first >= last) {
        return out;
    }
    out.reserve(last - first);
    for (size_t p = first; p < last;) {
        const Located at = locate(p);
        const Chunk& chunk = *chunks_[at.chunk];
        // Takes what is left of the range or of the chunk, whichever is less, so locate runs once
        // per chunk and not once per entry.
        const size_t n = std::min(last - p, chunk.size() - at.offset);
        out.insert(out.end(), chunk.begin() + std::ptrdiff_t(at.offset),
                   chunk.begin() + std::ptrdiff_t(at.offset + n));
        p += n;
    }
    return out;
}

// Goes through set, so equal entries leave shared chunks alone and positions past the end are
// ignored.
void EdListOrder::overwrite(size_t first, const std::vector<int16_t>& recs) {
    for (size_t i = 0; i < recs.size(); ++i) {
        set(first + i, recs[i]);
    }
}

// A positive number with count 0 ends at once, one with count 1 is tried in the chunk the map
// names, and the others are scanned for. A miss answers last after it was cut to the size, so with
// the default arguments that is size() and not npos.
size_t EdListOrder::find(int16_t rec, size_t first, size_t last) const {
    last = std::min(last, size_);
    if (first >= last) {
        return last;
    }
    const uint16_t times = countOf(rec);
    if (rec > 0) {
        if (times == 0) {
            return last;
        }
        if (times == 1) {
            // The map's chunk; it may be behind after a duplicate went away, and is then mended below.
            const uint16_t id = pages_[size_t(rec) >> kPageBits]->chunkOf[size_t(rec) & kPageMask];
            // The noted id may have been freed, or freed and given to another chunk. The
            // comparison with ids_ catches the first case, the search inside the chunk the second.
            const size_t c = id < placeOfId_.size() ? placeOfId_[id] : chunks_.size();
            if (c < chunks_.size() && ids_[c] == id) {
                const Chunk& chunk = *chunks_[c];
                const auto hit = std::find(chunk.begin(), chunk.end(), rec);
                if (hit != chunk.end()) {
                    const size_t p = starts_[c] + size_t(hit - chunk.begin());
                    // This is the only occurrence, so a place outside the range is a miss and
                    // needs no scan.
                    return p >= first && p < last ? p : last;
                }
            }
        }
    }
    for (size_t p = first; p < last;) {
        const Located at = locate(p);
        const Chunk& chunk = *chunks_[at.chunk];
        const size_t n = std::min(last - p, chunk.size() - at.offset);
        const auto from = chunk.begin() + std::ptrdiff_t(at.offset);
        const auto hit = std::find(from, from + std::ptrdiff_t(n), rec);
        if (hit != from + std::ptrdiff_t(n)) {
            // Mends the map, so that the next search for this number goes straight to its chunk.
            if (times == 1) {
                page(rec).chunkOf[size_t(rec) & kPageMask] = ids_[at.chunk];
            }
            return p + size_t(hit - from);
        }
        p += n;
    }
    return last;
}

void EdListOrder::insertAt(size_t position, const std::vector<int16_t>& recs) {
    if (recs.empty() || position > size_) {
        return;
    }
    if (chunks_.empty()) {
        assign(recs);
        return;
    }
    // A position equal to size_ means appending. locate cannot be asked for it, so the end of the
    // last chunk is set by hand.
    Located at{chunks_.size() - 1, chunks_.back()->size()};
    if (position < size_) {
        at = locate(position);
    }
    Chunk& chunk = own(at.chunk);
    chunk.insert(chunk.begin() + std::ptrdiff_t(at.offset), recs.begin(), recs.end());
    for (int16_t rec : recs) {
        count(rec, 1, ids_[at.chunk]);
    }
    size_ += recs.size();
    // The starts are corrected here because restart runs only if a split follows.
    for (size_t c = at.chunk + 1; c < chunks_.size(); ++c) {
        starts_[c] += uint32_t(recs.size());
    }
    splitIfLarge(at.chunk);
}

// A chunk of 512 stays whole; 513 entries become 256, 256 and 1. The first run keeps the old id,
// so only the entries of later runs need a new one in the map.
void EdListOrder::splitIfLarge(size_t chunk) {
    if (chunks_[chunk]->size() <= kLimit) {
        return;
    }
    // Without own, moving the entries out would also empty the chunk of a copy that shares it.
    Chunk whole = std::move(own(chunk));
    std::vector<std::shared_ptr<Chunk>> runs;
    for (size_t first = 0; first < whole.size(); first += kTarget) {
        const size_t last = std::min(whole.size(), first + kTarget);
        runs.push_back(std::make_shared<Chunk>(whole.begin() + std::ptrdiff_t(first),
                                               whole.begin() + std::ptrdiff_t(last)));
    }
    chunks_[chunk] = runs.front();
    std::vector<uint16_t> ids;
    for (size_t k = 1; k < runs.size(); ++k) {
        const uint16_t id = newId();
        ids.push_back(id);
        for (int16_t rec : *runs[k]) {
            if (rec > 0) {
                page(rec).chunkOf[size_t(rec) & kPageMask] = id;
            }
        }
    }
    const auto at = std::ptrdiff_t(chunk + 1);
    chunks_.insert(chunks_.begin() + at, runs.begin() + 1, runs.end());
    ids_.insert(ids_.begin() + at, ids.begin(), ids.end());
    starts_.insert(starts_.begin() + at, ids.size(), 0);
    restart(chunk);
}

// Keeps the rule that no chunk is empty, on which the search in locate rests. The map may still
// name the freed id, which find checks for.
void EdListOrder::dropIfEmpty(size_t chunk) {
    if (!chunks_[chunk]->empty()) {
        return;
    }
    freeIds_.push_back(ids_[chunk]);
    chunks_.erase(chunks_.begin() + std::ptrdiff_t(chunk));
    ids_.erase(ids_.begin() + std::ptrdiff_t(chunk));
    starts_.erase(starts_.begin() + std::ptrdiff_t(chunk));
    restart(chunk);
}

// first stays put while last shrinks, because the entries behind close up. Erasing 200 to 599 from
// chunks of 256 takes 56 entries in the first round and leaves last at 544.
void EdListOrder::eraseRange(size_t first, size_t last) {
    last = std::min(last, size_);
    if (first >= last) {
        return;
    }
    size_t touched = 0;
    while (first < last) {
        const Located at = locate(first);
        Chunk& chunk = own(at.chunk);
        const size_t n = std::min(last - first, chunk.size() - at.offset);
        const auto from = chunk.begin() + std::ptrdiff_t(at.offset);
        for (auto it = from; it != from + std::ptrdiff_t(n); ++it) {
            count(*it, -1, 0);
        }
        chunk.erase(from, from + std::ptrdiff_t(n));
        size_ -= n;
        last -= n;
        for (size_t c = at.chunk + 1; c < chunks_.size(); ++c) {
            starts_[c] -= uint32_t(n);
        }
        touched = at.chunk;
        // Noted before dropIfEmpty, which may destroy the chunk this reference points to.
        const bool emptied = chunk.empty();
        dropIfEmpty(at.chunk);
        // The place now belongs to the chunk behind, so stepping back lets the chunks on both
        // sides of the gap be joined.
        if (emptied && touched > 0) {
            --touched;
        }
        if (chunks_.empty()) {
            return;
        }
    }
    // Joins the chunk where the entries went with its next neighbour when both have become small.
    touched = std::min(touched, chunks_.size() - 1);
    if (touched + 1 < chunks_.size() && chunks_[touched]->size() + chunks_[touched + 1]->size() <= kTarget) {
        const Chunk next = *chunks_[touched + 1];
        Chunk& into = own(touched);
        into.insert(into.end(), next.begin(), next.end());
        // The moved entries take the left chunk's id before the right one's is freed for reuse.
        for (int16_t rec : next) {
            if (rec > 0) {
                page(rec).chunkOf[size_t(rec) & kPageMask] = ids_[touched];
            }
        }
        own(touched + 1).clear();
        dropIfEmpty(touched + 1);
    }
}

// The target counts in the sequence after the removal: in A B C D, moving 1 to 3 leaves A C D and
// then puts B at 3.
void EdListOrder::move(size_t from, size_t to) {
    if (from >= size_ || to >= size_ || from == to) {
        return;
    }
    const int16_t rec = (*this)[from];
    eraseRange(from, from + 1);
    insertAt(to, {rec});
}

void EdListOrder::rotate(size_t first, size_t middle, size_t last) {
    last = std::min(last, size_);
    if (first >= middle || middle >= last) {
        return;
    }
    const size_t left = middle - first;
    const size_t right = last - middle;
    // Lifts out the shorter block. For 0, 2 and 5, the two front entries go back in at 5 - 2 = 3,
    // so the old positions read 2 3 4 0 1.
    if (left <= right) {
        const std::vector<int16_t> block = slice(first, middle);
        eraseRange(first, middle);
        insertAt(last - left, block);
    } else {
        const std::vector<int16_t> block = slice(middle, last);
        eraseRange(middle, last);
        insertAt(first, block);
    }
}

// n entries of one chunk, from `at` (position p), take the source's entries at the same positions: read
// chunk by chunk and only the entries that differ written, so that a copy between indexes whose chunks
// lie differently costs no look-up per entry.
void EdListOrder::copyPiece(const EdListOrder& source, Located at, size_t p, size_t n) {
    for (size_t done = 0; done < n;) {
        const Located from = source.locate(p + done);
        const Chunk& theirs = *source.chunks_[from.chunk];
        const size_t m = std::min(n - done, theirs.size() - from.offset);
        const auto given = theirs.begin() + std::ptrdiff_t(from.offset);
        const auto held = chunks_[at.chunk]->begin() + std::ptrdiff_t(at.offset + done);
        // Most often the two already agree: only the entries from the first difference on are looked at.
        for (auto k = size_t(std::mismatch(given, given + std::ptrdiff_t(m), held).first - given); k < m;
             ++k) {
            const int16_t rec = given[std::ptrdiff_t(k)];
            const size_t offset = at.offset + done + k;
            // Read through chunks_ again and not through held, since own may have replaced the
            // chunk that held points into.
            const int16_t old = (*chunks_[at.chunk])[offset];
            if (old != rec) {
                own(at.chunk)[offset] = rec;
                count(old, -1, 0);
                count(rec, 1, ids_[at.chunk]);
            }
        }
        done += m;
    }
}

void EdListOrder::copyRange(const EdListOrder& source, size_t first, size_t last) {
    if (first == 0 && last >= size_ && size_ == source.size_) {
        // All of it: the copy shares the source's chunks and map. Pointers both already share are left
        // alone, so a copy made again after a small change touches only what changed.
        if (this != &source) {
            const auto adopt = [](auto& mine, const auto& theirs) {
                mine.resize(theirs.size());
                for (size_t i = 0; i < theirs.size(); ++i) {
                    if (mine[i] != theirs[i]) {
                        mine[i] = theirs[i];
                    }
                }
            };
            adopt(chunks_, source.chunks_);
            adopt(pages_, source.pages_);
            // The pages name chunks by id, so the id tables have to come from the same source as
            // the pages.
            starts_ = source.starts_;
            ids_ = source.ids_;
            placeOfId_ = source.placeOfId_;
            freeIds_ = source.freeIds_;
            size_ = source.size_;
            lastChunk_ = 0;
        }
        return;
    }
    last = std::min({last, size_, source.size_});
    for (size_t p = first; p < last;) {
        const Located at = locate(p);
        const size_t chunkSize = chunks_[at.chunk]->size();
        const size_t n = std::min(last - p, chunkSize - at.offset);
        const Located from = source.locate(p);
        if (at.offset == 0 && from.offset == 0 && n == chunkSize &&
            source.chunks_[from.chunk]->size() == chunkSize) {
            // Whole chunks at the same places: the source's is taken over, only changed entries counted.
            const auto& theirs = source.chunks_[from.chunk];
            if (chunks_[at.chunk] != theirs) {
                const Chunk& mine = *chunks_[at.chunk];
                for (size_t i = 0; i < chunkSize; ++i) {
                    if (mine[i] != (*theirs)[i]) {
                        count(mine[i], -1, 0);
                        count((*theirs)[i], 1, ids_[at.chunk]);
                    }
                }
                // Replaced only after counting, since mine refers to the chunk being let go. The
                // id and the starts stay, as both chunks have the same size.
                chunks_[at.chunk] = theirs;
            }
        } else {
            copyPiece(source, at, p, n);
        }
        p += n;
    }
}

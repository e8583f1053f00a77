#include "printing/Art.h"

namespace {

ArtMaker& artMaker() {
    static ArtMaker maker;
    return maker;
}

} // namespace

void SetArtMaker(ArtMaker maker) {
    artMaker() = std::move(maker);
}

std::unique_ptr<Art> MakeArt() {
    return artMaker().make ? artMaker().make() : nullptr;
}

void UnPutArt(uint16_t code) {
    if (artMaker().unput)
        artMaker().unput(code);
}

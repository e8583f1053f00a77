#pragma once

// A piece of printer artwork (the logo of slot 0) as the printers see it. The artwork itself (its picture,
// storage and rendering) is the artwork's own; it registers a maker with SetArtMaker at start-up. Without
// one, no artwork can be made: a stored artwork name then fails to load and leaves its slot empty.

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Art {
public:
    virtual ~Art() = default;
    // Loads the artwork stored under the code with the stored name.
    virtual bool get(uint16_t code, const QString& name) = 0;
    // Stores the artwork under the code.
    virtual bool put(uint16_t code) = 0;
    virtual QString name() const = 0;
    // Draws the artwork into the box, in elements of the page being drawn.
    virtual bool render(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // The artwork's picture (a logo), and a new one for it.
    virtual QImage image() const { return {}; }
    virtual void setImage(const QImage&) {}
};

// Removes the artwork stored under the code (through the maker's store); nothing without a maker.
void UnPutArt(uint16_t code);

struct ArtMaker {
    std::function<std::unique_ptr<Art>()> make;
    std::function<void(uint16_t code)> unput;
};
void SetArtMaker(ArtMaker maker);
std::unique_ptr<Art> MakeArt();

// The program's artwork: a picture kept as PNG bytes in the stored print data (kind 4) under its code,
// drawn scaled into its box with its proportions kept. Stored bytes are untrusted: only a PNG of at most
// 4 MB and 4,000 x 4,000 pixels is read.
void RegisterStoredPictureArt();

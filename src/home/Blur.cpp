/*
 * Blurs an image by running one row of weights along the rows and then along the columns, which
 * equals the full two-dimensional blur, up to rounding, at far less cost: with radius 1 each pixel
 * takes 14 samples instead of 49. The weights are cached between calls.
 */
#include "home/Blur.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace home {

namespace {

const std::vector<float>& kernelFor(double radius) {
    static QHash<int, std::vector<float>> kernels;
    // Radii are told apart to a hundredth: 1.001 and 1.004 share key 100 and the kernel of
    // whichever came first.
    const int key = int(std::lround(radius * 100));
    auto it = kernels.find(key);
    if (it != kernels.end())
        return *it;
    // Three sigmas each way hold nearly all the weight; radius 1 gives half = 3 and 7 weights.
    const int half = int(std::ceil(3 * radius));
    std::vector<float> k(std::size_t(2 * half + 1));
    double sum = 0;
    for (int i = -half; i <= half; ++i) {
        const double v = std::exp(-(i * i) / (2 * radius * radius));
        k[std::size_t(i + half)] = float(v);
        sum += v;
    }
    // Scaled to a sum of 1, so an even area keeps its brightness.
    for (float& v : k)
        v = float(v / sum);
    return *kernels.insert(key, std::move(k));
}

// One pass along rows (horizontal) or columns, edges clamped to transparent.
void pass(const QImage& from, QImage& to, const std::vector<float>& k, bool horizontal) {
    const int half = int(k.size() / 2);
    const int w = from.width();
    const int h = from.height();
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(to.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int i = -half; i <= half; ++i) {
                const int sx = horizontal ? x + i : x;
                const int sy = horizontal ? y : y + i;
                // Samples outside count as transparent and their weight is not made up for, so an
                // opaque image fades at its borders. This is also why colours must be
                // premultiplied: they then fade along with alpha.
                if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                    continue;
                const QRgb p = reinterpret_cast<const QRgb*>(from.constScanLine(sy))[sx];
                const float f = k[std::size_t(i + half)];
                a += f * float(qAlpha(p));
                r += f * float(qRed(p));
                g += f * float(qGreen(p));
                b += f * float(qBlue(p));
            }
            out[x] = qRgba(int(r + 0.5f), int(g + 0.5f), int(b + 0.5f), int(a + 0.5f));
        }
    }
}

} // namespace

QImage GaussianBlur(const QImage& image, double radius) {
    if (radius <= 0 || image.isNull())
        return image;
    const std::vector<float>& k = kernelFor(radius);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage across(source.size(), QImage::Format_ARGB32_Premultiplied);
    pass(source, across, k, true);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    pass(across, result, k, false);
    return result;
}

} // namespace home

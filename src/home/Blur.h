#pragma once

// The soft glows of the home page: a separable Gaussian blur of ours, sigma = the radius.

#include <QImage>

namespace home {

// The image blurred with a Gaussian of sigma = radius (premultiplied ARGB out); a radius of 0 or less
// answers the image unchanged. The kernel of each radius is made once.
QImage GaussianBlur(const QImage& image, double radius);

} // namespace home
